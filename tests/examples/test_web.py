"""The dashboard in examples/web, opened in headless Chromium: clicks on a wedge, a bar, a point and
a legend entry reach their URLs, and the screenshot shows the pictures the server drew."""

import io
import sys
import threading
import urllib.request

import pytest
from PIL import Image
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.support.ui import WebDriverWait

from support import AREA, EXAMPLES, hex_colour, inside, open_picture

sys.path.insert(0, str(EXAMPLES / "web"))
import app  # noqa: E402


def size(shape, coords):  # a rectangle's corners come in the order they were drawn
    return abs((coords[2] - coords[0]) * (coords[3] - coords[1])) if shape == "rect" else 0


# What is clicked: (chart, element linked, which of that element's areas, colour drawn there).
BIGGEST = lambda areas: max(areas, key=lambda a: size(*a))  # noqa: E731  the bar, not its name or legend
TARGETS = {
    "pie wedge": ("pie", "North", lambda areas: areas[0], "E6503C"),
    "pie legend entry": ("pie", "East", lambda areas: areas[-2], "5AAA50"),  # its square; the text follows
    "bar": ("bar", "Apr", BIGGEST, "3C82D2"),
    "line point": ("line", "Shop-4", lambda areas: areas[0], "E6503C"),
}
# Colours each chart must show in the screenshot.
CHART_COLOURS = {
    "pie": [c for _, _, c in app.REGIONS],
    "bar": ["3C82D2"],
    "line": [c for c, _ in app.VISITS.values()],
    "stacked": [c for _, c in app.PRODUCTS],
}


@pytest.fixture(scope="module")
def server():
    httpd = app.make_server()
    thread = threading.Thread(target=httpd.serve_forever, daemon=True)
    thread.start()
    yield httpd, f"http://127.0.0.1:{httpd.server_port}"
    httpd.shutdown()
    httpd.server_close()


def open_dashboard(browser, base):
    browser.get(base + "/")
    WebDriverWait(browser, 20).until(lambda b: b.execute_script(
        "return [...document.images].every(i => i.complete && i.naturalWidth > 0)"))


def image_box(browser, name):
    left, top, width, height = browser.execute_script(
        "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
        "return [r.left, r.top, r.width, r.height];", f"chart-{name}")
    return round(left), round(top), round(width), round(height)


def map_areas(browser, name):
    """(shape, coords, href) of every area of the chart's map, in document order."""
    markup = browser.execute_script("return document.querySelector(arguments[0]).outerHTML;", f'map[name="{name}"]')
    return [(shape, [int(n) for n in coords.split(",")], href) for shape, coords, href in AREA.findall(markup)]


@pytest.mark.parametrize("target", TARGETS)
def test_click_reaches_the_url_of_the_element(server, browser, target):
    chart, element, pick, colour = TARGETS[target]
    httpd, base = server
    open_dashboard(browser, base)
    href = f"/click/{chart}/{element}"
    shape, coords = pick([(s, c) for s, c, h in map_areas(browser, chart) if h == href])
    left, top, _, _ = image_box(browser, chart)
    x, y = inside(shape, coords)
    picture = open_picture(urllib.request.urlopen(f"{base}/chart/{chart}.png", timeout=30).read())
    assert picture.getpixel((x, y)) == hex_colour(colour), "the point clicked is on the element"

    actions = ActionBuilder(browser)
    actions.pointer_action.move_to_location(left + x, top + y)
    actions.pointer_action.click()
    actions.perform()
    WebDriverWait(browser, 20).until(lambda b: b.current_url == base + href)
    assert browser.find_element("id", "ack").text == f"You clicked {element} on the {chart} chart."
    with httpd.clicks_lock:
        assert list(httpd.clicks)[-1] == [chart, element]


def test_screenshot_shows_every_drawable_chart(server, browser):
    _, base = server
    open_dashboard(browser, base)
    screen = Image.open(io.BytesIO(browser.get_screenshot_as_png())).convert("RGB")
    shown = []
    for name, colours in CHART_COLOURS.items():
        chart = app.CHARTS[name]
        left, top, width, height = image_box(browser, name)
        drawn = open_picture(urllib.request.urlopen(f"{base}/chart/{name}.png", timeout=30).read(), (width, height))
        on_screen = screen.crop((left, top, left + width, top + height))
        assert {hex_colour(c) for c in colours} <= {c for _, c in on_screen.getcolors(1 << 24)}, name
        differing = sum(1 for a, b in zip(on_screen.getdata(), drawn.getdata())
                        if max(abs(p - q) for p, q in zip(a, b)) > 2)
        assert differing == 0, f"{name}: {differing} pixels differ from the picture served"
        shown.append(name)
    assert "pie" in shown
