"""The gallery in headless Chromium: each chart's SVG looks like its PNG, the elements of an inline
SVG are links, and on a screen of device scale factor 2 the Scale 2 PNG of an <img srcset> serves
with the chart's own image map."""

import io
import sys

import numpy
import pytest
from PIL import Image
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from support import AREA, EXAMPLES, hex_colour, inside

sys.path.insert(0, str(EXAMPLES))
import gallery  # noqa: E402
from cookbook.charts import CHARTS, draw  # noqa: E402

ENTRIES = {chart.name: chart for chart in CHARTS}
AGREEMENT = 0.97  # share of pixels of the SVG's screenshot that match the PNG's
TOLERANCE = 48  # per channel: anti-aliased edges and text differ a little, a wrong colour does not

# What is clicked: (gallery entry, index of the linked element, colour drawn there).
CLICKS = {
    "pie wedge": ("pie", 2, "5AAA50"),  # East
    "bar": ("bar_vertical", 3, "3C82D2"),  # Apr
    "line point": ("line_dates", 6, "E6503C"),  # 7 March
}


@pytest.fixture(scope="module")
def gallery_folder(gallery_run):
    return gallery_run[0]


def wait_for_pictures(browser):
    WebDriverWait(browser, 20).until(lambda b: b.execute_script(
        "return [...document.images].every(i => i.complete && i.naturalWidth > 0)"))


def screenshot(browser, selector):
    element = browser.find_element("css selector", selector)
    browser.execute_script("arguments[0].scrollIntoView()", element)  # wholly in view: figures are tall
    return Image.open(io.BytesIO(element.screenshot_as_png)).convert("RGB")


def agreement(a, b):
    """Share of pixels whose every channel differs by at most TOLERANCE."""
    x = numpy.asarray(a, dtype=numpy.int16)
    y = numpy.asarray(b, dtype=numpy.int16)
    return float((numpy.abs(x - y).max(axis=2) <= TOLERANCE).mean())


def test_svg_and_png_look_alike(browser, gallery_folder, capsys):
    browser.get((gallery_folder / "index.html").as_uri())
    wait_for_pictures(browser)
    shares = {}
    for name in ENTRIES:
        png = screenshot(browser, f"figure#{name} .pair > img")
        svg = screenshot(browser, f"figure#{name} .svg > svg")
        assert png.size == svg.size == (400, 300), name
        shares[name] = agreement(png, svg)
    with capsys.disabled():
        print("\nSVG against PNG, share of agreeing pixels:")
        for name, share in shares.items():
            print(f"  {name:24} {100 * share:6.2f}%")
    assert {n: s for n, s in shares.items() if s < AGREEMENT} == {}
    # The comparison can fail: a picture and a blank one of its size are far apart.
    blank = Image.new("RGB", (400, 300), "white")
    assert agreement(png, blank) < AGREEMENT


def link_of(name, k):
    return f"#{name}-{k}"


@pytest.fixture(scope="module")
def click_page(tmp_path_factory):
    """A page of the clicked charts, every element with a link of its own: each as inline SVG and as
    an <img srcset> with its map."""
    folder = tmp_path_factory.mktemp("clicks")
    maps, body = {}, []
    for name in dict.fromkeys(name for name, _, _ in CLICKS.values()):
        entry = ENTRIES[name]
        d = draw(entry, lambda k, name=name: link_of(name, k))
        svg = gallery.inline(getattr(d, f"SVG{entry.kind}"))
        getattr(d, f"SavePNG{entry.kind}")(str(folder / f"{name}.png"))
        d.Scale = gallery.SCALE
        getattr(d, f"SavePNG{entry.kind}")(str(folder / gallery.high_density(name)))
        maps[name] = d.ImageMapText
        body.append(f'<div id="svg-{name}">{svg}</div><img id="img-{name}" src="{name}.png" '
                    f'srcset="{gallery.high_density(name)} {gallery.SCALE}x" width="{d.Width}" height="{d.Height}" '
                    f'usemap="#{name}">{maps[name]}')
    page = folder / "clicks.html"
    page.write_text('<!DOCTYPE html><html><head><meta charset="utf-8"><style>body{margin:0}'
                    ' svg,img{display:block}</style></head><body>' + "".join(body) + "</body></html>",
                    encoding="utf-8")
    return page, maps


def click_point(maps, name, k):
    """A point inside the element's first area (a wedge, bar or point before its label and legend)."""
    shape, coords = next((s, [int(n) for n in c.split(",")]) for s, c, h in AREA.findall(maps[name])
                         if h == link_of(name, k))
    return inside(shape, coords)


def click_at(browser, x, y):
    actions = ActionBuilder(browser)
    actions.pointer_action.move_to_location(x, y)
    actions.pointer_action.click()
    actions.perform()


def open_page(browser, page):
    browser.get(page.as_uri())
    wait_for_pictures(browser)


def box(browser, element_id):
    return browser.execute_script(
        "const r = document.getElementById(arguments[0]).getBoundingClientRect(); return [r.left, r.top];",
        element_id)


def scroll_to(browser, element_id):
    browser.execute_script("document.getElementById(arguments[0]).scrollIntoView()", element_id)


def expect_navigation_to(browser, fragment):
    WebDriverWait(browser, 10).until(lambda b: b.execute_script("return location.hash") == fragment)


@pytest.mark.parametrize("target", CLICKS)
def test_click_on_an_inline_svg_element_reaches_its_link(browser, click_page, target):
    page, maps = click_page
    name, k, colour = CLICKS[target]
    open_page(browser, page)
    scroll_to(browser, f"svg-{name}")
    x, y = click_point(maps, name, k)
    left, top = box(browser, f"svg-{name}")
    # The point is on the element's shape in the picture the browser drew.
    on_screen = Image.open(io.BytesIO(browser.get_screenshot_as_png())).convert("RGB")
    assert on_screen.getpixel((round(left + x), round(top + y))) == hex_colour(colour)
    click_at(browser, round(left + x), round(top + y))
    expect_navigation_to(browser, link_of(name, k))


def test_click_on_a_scale_2_picture_reaches_the_link_of_its_map(browser, click_page):
    page, maps = click_page
    name, k, colour = CLICKS["bar"]
    scale = gallery.SCALE
    browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                            {"width": 1400, "height": 1100, "deviceScaleFactor": scale, "mobile": False})
    try:
        open_page(browser, page)
        scroll_to(browser, f"img-{name}")
        source, natural = browser.execute_script(
            "const i = document.getElementById(arguments[0]); return [i.currentSrc, i.naturalWidth];", f"img-{name}")
        assert source.endswith(gallery.high_density(name)) and natural == 400, "the browser took the Scale 2 PNG"
        x, y = click_point(maps, name, k)
        left, top = box(browser, f"img-{name}")
        # The map's point, in screen pixels, is on the element in the bigger picture.
        on_screen = Image.open(io.BytesIO(browser.get_screenshot_as_png())).convert("RGB")
        assert on_screen.getpixel((round(scale * (left + x)), round(scale * (top + y)))) == hex_colour(colour)
        click_at(browser, round(left + x), round(top + y))
        expect_navigation_to(browser, link_of(name, k))
    finally:
        browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def test_code_tabs_show_one_hosts_code_at_a_time(browser, gallery_folder):
    """Each chart's code tabs work without script: the first shown at first, a click on a label or
    an arrow key on the focused tab shows that host's code instead."""
    browser.get((gallery_folder / "index.html").as_uri())
    assert browser.execute_script("return document.scripts.length") == 0
    name = "line_annotated"
    panels = browser.find_elements("css selector", f"figure#{name} .tabs > div.code")
    shown = lambda: [p.is_displayed() for p in panels]  # noqa: E731
    assert len(panels) == 5 and shown() == [True, False, False, False, False]
    label = browser.find_element("css selector", f'label[for="{name}-vbs"]')
    browser.execute_script("arguments[0].scrollIntoView()", label)
    label.click()
    assert shown() == [False, False, False, True, False]
    assert "Const psxDiagCross = 3" in panels[3].text
    browser.find_element("css selector", f"#{name}-vbs").send_keys(Keys.ARROW_RIGHT)
    assert shown() == [False, False, False, False, True]
    assert "d->AddMarker(" in panels[4].text
