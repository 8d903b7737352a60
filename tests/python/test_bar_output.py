"""Bar and stacked bar charts through the Python host, read back by PIL."""

import base64
import io

import pytest
from PIL import Image

import plotvane

RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)

# Points inside the drawn bars of the charts below, by kind and orientation.
POINTS = {
    # Three bars on the default plot: top 30, W 42, G 41, bars from columns 71, 154, 237.
    ("Bar", True): [((5, 5), WHITE), ((90, 240), RED), ((175, 240), GREEN), ((258, 240), BLUE)],
    # Horizontal: W = G = 41, bars on rows 187-227, 105-145, 23-63 from column 50.
    ("Bar", False): [((5, 5), WHITE), ((100, 210), RED), ((100, 125), GREEN), ((60, 45), BLUE)],
    # Stacks A (red 10, green 20) and B (blue 5): top 30.
    ("StackedBar", True): [((5, 5), WHITE), ((100, 230), RED), ((100, 100), GREEN), ((230, 240), BLUE)],
    ("StackedBar", False): [((5, 5), WHITE), ((70, 190), RED), ((150, 190), GREEN), ((60, 60), BLUE)],
}
KIND = {"Bar": plotvane.gtBar, "StackedBar": plotvane.gtStackedBar}
FORMATS = [("PNG", "PNG", plotvane.ifPNG), ("GIF", "GIF", plotvane.ifGIF), ("BMP", "BMP", plotvane.ifBMP)]


def chart(kind, vertical):
    d = plotvane.Draw()
    d.VerticalBars = vertical
    d.ShowLegend = False
    if kind == "Bar":
        for name, value, colour in [("North", 30, "FF0000"), ("South", 20, "00FF00"), ("East", 10, "0000FF")]:
            d.AddData(name, value, colour)
    else:
        d.AddGroupedData("A", "x", 10, "FF0000")
        d.AddGroupedData("B", "z", 5, "0000FF")
        d.AddGroupedData("A", "y", 20, "00FF00")
    return d


CASES = [(kind, vertical) for kind in ("Bar", "StackedBar") for vertical in (True, False)]


@pytest.mark.parametrize("kind, vertical", CASES)
def test_every_format_and_delivery_holds_the_bars(kind, vertical, tmp_path):
    d = chart(kind, vertical)
    for prop, pil_format, fmt in FORMATS:
        data = getattr(d, prop + kind)
        image = Image.open(io.BytesIO(data))
        assert image.format == pil_format and image.mode == "P" and image.size == (400, 300)
        rgb = image.convert("RGB")
        for point, colour in POINTS[kind, vertical]:
            assert rgb.getpixel(point) == colour, (prop, point)
        target = tmp_path / (prop + kind)
        getattr(d, "Save" + prop + kind)(str(target))
        assert target.read_bytes() == data
        assert d.Base64Out(KIND[kind], fmt).replace("\r\n", "") == base64.b64encode(data).decode()
    jpeg = Image.open(io.BytesIO(getattr(d, "JPG" + kind)))
    assert jpeg.format == "JPEG"
    for point, colour in POINTS[kind, vertical]:
        assert max(abs(a - b) for a, b in zip(jpeg.getpixel(point), colour)) <= 8, point
    handle = d.BMPHandle(KIND[kind])
    assert plotvane.GetHandleInfo(handle) == (400, 300, 4)
    assert plotvane.DeleteObject(handle) is True


def test_dummy_graph_fills_the_read_backs_and_keeps_the_settings():
    d = plotvane.Draw()
    for name, value in [("A", 10), ("B", 20), ("C", 30), ("D", 40)]:
        d.AddData(name, value, "FF0000")
    d.DummyGraph(plotvane.gtBar)
    assert (d.ReadBarWidth, d.ReadBarGap, d.FirstBarPos, d.LastBarPos) == (32, 31, 80, 269)
    assert (d.ReadYTop, d.ReadYGrad, d.YPixelsPerUnit, d.XPixelsPerUnit) == (40, 10, 5, 63)
    assert (d.BarWidth, d.BarGap, d.YTop, d.YGrad) == (0, 0, 0, 0)

    d.VerticalBars = False
    d.BarWidth = 20
    d.DummyGraph(plotvane.gtBar)
    # G = (250 - 80) / 4 = 42, S 44: the first bar centred 22 + 10 above the origin.
    assert (d.ReadBarWidth, d.ReadBarGap, d.FirstBarPos, d.LastBarPos) == (20, 42, 218, 218 - 3 * 62)
    assert (d.XPixelsPerUnit, d.YPixelsPerUnit) == (5, 62)
    assert (d.BarWidth, d.BarGap) == (20, 0)


def test_stacked_chart_switches_percent_off():
    d = chart("StackedBar", True)
    d.ShowPercent = True
    d.DummyGraph(plotvane.gtStackedBar)
    assert d.ShowPercent is False
    assert d.ReadYTop == 30
