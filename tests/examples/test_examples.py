"""The example scripts run as a user runs them, and what they produce is a picture or a page."""

import re
import subprocess
import sys
import urllib.request

import pytest

from support import EXAMPLES, open_picture, run_example

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def test_pie_is_served_as_png_bytes():
    server = subprocess.Popen([sys.executable, str(EXAMPLES / "pie_web_response.py"), "0"],
                              stdout=subprocess.PIPE, text=True)
    try:
        url = re.search(r"http://\S+", server.stdout.readline()).group(0)
        with urllib.request.urlopen(url, timeout=30) as response:
            assert response.headers["Content-Type"] == "image/png"
            body = response.read()
        assert body.startswith(PNG_SIGNATURE) and int(response.headers["Content-Length"]) == len(body)
        picture = open_picture(body, (400, 300))
        colours = {colour for _, colour in picture.getcolors()}
        assert {(0x3C, 0x82, 0xD2), (0xE6, 0x50, 0x3C), (0xFA, 0xBE, 0x32), (0x5A, 0xAA, 0x50)} <= colours
    finally:
        server.terminate()
        server.wait(timeout=10)


@pytest.mark.parametrize("script, colour", [
    ("bar_trend_line.py", (0x3C, 0x82, 0xD2)),
    ("line_dates.py", (0xE6, 0x50, 0x3C)),
    ("stacked_image_map.py", (0x5A, 0xAA, 0x50)),
])
def test_saved_chart_is_a_picture_in_its_colours(tmp_path, script, colour):
    printed = run_example(script, tmp_path).split()
    picture = open_picture((tmp_path / script.replace(".py", ".png")).read_bytes(), (400, 300))
    assert printed[0] == str(tmp_path / script.replace(".py", ".png"))
    assert colour in {c for _, c in picture.getcolors(1 << 24)}


def test_stacked_page_links_every_segment(tmp_path):
    run_example("stacked_image_map.py", tmp_path)
    page = (tmp_path / "stacked_image_map.html").read_text()
    assert '<img src="stacked_image_map.png" width="400" height="300" usemap="#revenue"' in page
    map_html = re.search(r'<map name="revenue" id="revenue" >.*</map>', page).group(0)
    segments = re.findall(r'<area shape="rect" coords="(\d+),(\d+),(\d+),(\d+)" '
                          r'href="details\.html\?quarter=(Q\d)&amp;product=(\w+)" title="(\w+), (Q\d): (\d+)"', map_html)
    # Four quarters of three products, each segment a rectangle of its own.
    assert {(q, p) for *_, q, p, _, _, _ in segments} >= {(q, p) for q in ("Q1", "Q2", "Q3", "Q4")
                                                           for p in ("Hardware", "Software", "Services")}
    for *coords, quarter, product, title_product, title_quarter, _ in segments:
        assert (quarter, product) == (title_quarter, title_product)
        x1, y1, x2, y2 = map(int, coords)  # corners in the order the bar was drawn
        assert 0 <= min(x1, x2) < max(x1, x2) <= 400 and 0 <= min(y1, y2) < max(y1, y2) <= 300
