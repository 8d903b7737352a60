"""The Node.js examples: charts.mjs writes every chart kind in every format, and the web example
(web.mjs) in headless Chromium: a click on a wedge of the PNG page's image map and one on the inline
SVG's wedge reach their URLs, which the server counts."""

import json
import os
import shutil
import subprocess
import urllib.request

import pytest
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.support.ui import WebDriverWait

from support import AREA, EXAMPLES, hex_colour, inside, open_picture

COLOURS = {"North": "E6503C", "South": "FABE32"}
NODE = shutil.which("node") or "/usr/bin/node"
# The plain build's addon in plain Node.js: the sanitized suite's preloaded runtime stays out.
NODE_ENV = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}


def test_charts_script_writes_every_kind_in_every_format(tmp_path):
    done = subprocess.run([NODE, str(EXAMPLES / "node" / "charts.mjs"), str(tmp_path)], capture_output=True, text=True,
                          timeout=120, env=NODE_ENV)
    assert done.returncode == 0, done.stderr
    charts = ["pie", "bars", "bars_horizontal", "line", "stacked"]
    expected = {f"{c}.{e}" for c in charts for e in ("png", "gif", "jpg", "bmp", "svg")}
    assert {p.name for p in tmp_path.iterdir()} == expected
    for name in sorted(expected - {f"{c}.svg" for c in charts}):
        assert open_picture((tmp_path / name).read_bytes()).size == (400, 300), name
    for chart in charts:
        assert (tmp_path / f"{chart}.svg").read_text().startswith("<svg "), chart


@pytest.fixture(scope="module")
def base():
    server = subprocess.Popen([NODE, str(EXAMPLES / "node" / "web.mjs"), "0"], stdout=subprocess.PIPE, text=True,
                              env=NODE_ENV)
    try:
        line = server.stdout.readline()
        assert line.startswith("Serving the pie on "), line
        yield line.split()[-1].rstrip("/")
    finally:
        server.terminate()
        server.wait(10)


def get(url):
    return urllib.request.urlopen(url, timeout=30).read()


def wedge(base, region):
    """A point inside the region's wedge, from the PNG page's map, and the map's shape of it."""
    areas = [(shape, [int(n) for n in coords.split(",")]) for shape, coords, href in AREA.findall(get(base + "/").decode())
             if href == f"/region/{region}"]
    return inside(*areas[0])


def click(browser, element_id, x, y):
    left, top = browser.execute_script(
        "const r = document.getElementById(arguments[0]).getBoundingClientRect(); return [r.left, r.top];", element_id)
    actions = ActionBuilder(browser)
    actions.pointer_action.move_to_location(round(left) + x, round(top) + y)
    actions.pointer_action.click()
    actions.perform()


@pytest.mark.parametrize("page, region", [("/", "North"), ("/svg", "South")])
def test_click_on_a_wedge_reaches_its_region(base, browser, page, region):
    x, y = wedge(base, region)
    assert open_picture(get(base + "/pie.png")).getpixel((x, y)) == hex_colour(COLOURS[region])
    before = json.loads(get(base + "/clicks")).get(region, 0)
    browser.get(base + page)
    WebDriverWait(browser, 20).until(lambda b: b.execute_script(
        "const c = document.getElementById('chart'); return c.tagName != 'IMG' || (c.complete && c.naturalWidth > 0);"))
    click(browser, "chart", x, y)
    WebDriverWait(browser, 20).until(lambda b: b.current_url == f"{base}/region/{region}")
    assert json.loads(get(base + "/clicks"))[region] == before + 1
