"""The reference page of every member, written from the member table and the gallery's chart
documents: the checked-in copy is current, every member is on it with its type, access, default,
range, description and the gallery charts that use it, and headless Chromium shows all of them."""

import io
import json
import sys

import pytest
from PIL import Image

import plotvane
from support import ROOT

sys.path.insert(0, str(ROOT / "docs"))
import write_reference  # noqa: E402

CHARTS = json.loads((ROOT / "examples" / "cookbook" / "charts.json").read_text(encoding="utf-8"))
HELP = plotvane._plotvane._member_help()
GROUPS = ["Data", "Pie", "Bars", "Axes", "Line graph", "Texts and fonts", "Legend", "Image map", "Output", "Web"]


@pytest.fixture(scope="module")
def reference(tmp_path_factory):
    folder = tmp_path_factory.mktemp("reference")
    write_reference.write_reference(str(folder), "index.html")
    return folder


def test_the_checked_in_copy_is_what_the_table_and_the_gallery_give(tmp_path):
    write_reference.write_reference(str(tmp_path), "../out/index.html")
    for name in ("reference.md", "reference.html"):
        assert (tmp_path / name).read_text(encoding="utf-8") == (ROOT / "docs" / name).read_text(encoding="utf-8"), (
            f"docs/{name} is stale: PYTHONPATH=build/python python3 docs/write_reference.py docs "
            "--gallery ../out/index.html (tools/gallery.sh does it)")


def markdown_rows(reference):
    """Each member's row of reference.md, by name."""
    rows = {}
    for line in (reference / "reference.md").read_text(encoding="utf-8").splitlines():
        if line.startswith('| <a id="'):
            name = line.split('"')[1]
            assert name not in rows, name
            rows[name] = line
    return rows


def test_every_member_is_listed_with_its_facts(reference):
    rows = markdown_rows(reference)
    assert list(rows) == [entry["name"] for group in GROUPS for entry in HELP if entry["group"] == group]
    for entry in HELP:
        row = rows[entry["name"]]
        assert entry["text"] in row, entry["name"]
        if entry["default"] is not None:
            assert f"| `{entry['default']}` |" in row, entry["name"]
        if entry["minimum"] is not None:
            assert "| %.15g to %.15g |" % (entry["minimum"], entry["maximum"]) in row, entry["name"]
    assert rows["Width"].startswith('| <a id="Width"></a>`Width` | `I4` | read/write (IDraw) | `400` | 0 to 65535 |')
    assert "| `(Name BSTR, Value R8, Colour BSTR)` | method (IDraw) |" in rows["AddData"]
    assert "| `(Index UI2) -> BSTR` | get with arguments (IDraw) |" in rows["ReadName"]
    assert "| `R8` | read/write (IDraw2) | `1` | 1 to 4 |" in rows["Scale"]
    assert "| `BSTR` | read-only (IDraw) |" in rows["ImageMapText"]
    assert "| TxGridStyle |" in rows["GridStyle"]


def linked_charts(row):
    return [part.split("#")[1].split(")")[0] for part in row.split("](")[1:]]


def test_members_link_the_gallery_charts_that_use_them(reference):
    rows = markdown_rows(reference)
    names = [chart["name"] for chart in CHARTS]
    for name, row in rows.items():
        assert set(linked_charts(row)) <= set(names), name
    pies = [chart["name"] for chart in CHARTS if chart["kind"] == "Pie"]
    assert linked_charts(rows["PNGPie"]) == linked_charts(rows["SaveSVGPie"]) == pies
    # A chart uses what it puts at the top level and what it calls (AddPoints adds points).
    for chart in CHARTS:
        used = [key for key in chart["document"] if key not in ("calls", "get")]
        used += ["AddPoint" if call[0] == "AddPoints" else call[0] for call in chart["document"].get("calls", [])]
        for member in used:
            assert chart["name"] in linked_charts(rows[member]), (member, chart["name"])
    assert linked_charts(rows["BMPHandle"]) == [] and linked_charts(rows["CreateGUID"]) == []


def test_chromium_shows_every_member_in_its_group(browser, reference):
    browser.get((reference / "reference.html").as_uri())
    groups = browser.execute_script(
        "return [...document.querySelectorAll('section.group')].map(s => [s.id, s.querySelectorAll('tbody tr').length])")
    assert [count for _, count in groups[:-1]] == [sum(e["group"] == g for e in HELP) for g in GROUPS]
    shown = browser.execute_script(
        "return arguments[0].filter(n => { const r = document.getElementById(n); "
        "return r && r.getBoundingClientRect().height > 0 && r.closest('section.group'); })",
        [entry["name"] for entry in HELP])
    assert shown == [entry["name"] for entry in HELP]
    legend = browser.find_element("css selector", "section#group-legend")
    picture = Image.open(io.BytesIO(legend.screenshot_as_png)).convert("L")
    assert picture.width > 600 and picture.getextrema()[0] < 100, "the group is drawn, text and all"
