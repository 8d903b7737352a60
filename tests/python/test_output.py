"""Pictures through the Python host, read back by PIL."""

import base64
import io
import struct

import pytest
from PIL import Image

import plotvane

RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)

# Points of the pie below (centre 175,150, clockwise from the top: North, East, South).
POINTS = [((5, 5), WHITE), ((225, 150), RED), ((150, 220), BLUE), ((125, 100), GREEN), ((398, 298), WHITE)]


def base64_lines(data):
    """Lines of 76 characters, each full line ended by CRLF."""
    plain = base64.b64encode(data).decode()
    full, rest = divmod(len(plain), 76)
    return "".join(plain[i * 76:(i + 1) * 76] + "\r\n" for i in range(full)) + plain[full * 76:]


@pytest.fixture
def d():
    d = plotvane.Draw()
    d.AddData("North", 30, "FF0000")
    d.AddData("South", 20, "00FF00")
    d.AddData("East", 10, "0000FF")
    return d


@pytest.mark.parametrize("prop, pil_format", [("BMPPie", "BMP"), ("PNGPie", "PNG"), ("GIFPie", "GIF")])
def test_palette_pictures_hold_the_drawn_colours(d, prop, pil_format):
    data = getattr(d, prop)
    assert type(data) is bytes
    image = Image.open(io.BytesIO(data))
    assert image.format == pil_format and image.mode == "P" and image.size == (400, 300)
    rgb = image.convert("RGB")
    for point, colour in POINTS:
        assert rgb.getpixel(point) == colour, point
    used = {colour for _, colour in rgb.getcolors()}
    assert {RED, GREEN, BLUE, WHITE} <= used


def test_bmp_keeps_the_chart_pixel_format(d):
    header = d.BMPPie[:54]
    width, height, planes, bits = struct.unpack_from("<iiHH", header, 18)
    assert (width, height, planes, bits) == (400, 300, 1, 4)


def test_jpeg_is_close_to_the_drawn_colours(d):
    image = Image.open(io.BytesIO(d.JPGPie))
    assert image.format == "JPEG" and image.mode == "RGB"
    for point, colour in POINTS:
        assert max(abs(a - b) for a, b in zip(image.getpixel(point), colour)) <= 6, point


def test_files_and_base64_carry_the_same_bytes(d, tmp_path):
    for prop, fmt in [("PNGPie", plotvane.ifPNG), ("GIFPie", plotvane.ifGIF),
                      ("BMPPie", plotvane.ifBMP), ("JPGPie", plotvane.ifJPG)]:
        data = getattr(d, prop)
        target = tmp_path / (prop + ".out")
        getattr(d, "Save" + prop)(str(target))
        assert target.read_bytes() == data
        text = d.Base64Out(plotvane.gtPie, fmt)
        assert text == base64_lines(data)
    assert d.Base64Out(plotvane.gtPie, 4) == ""


def test_bitmap_handles_outlive_the_object(d):
    handles = [d.BMPHandle(plotvane.gtPie) for _ in range(2)]
    assert all(type(h) is int for h in handles) and handles[0] != handles[1]
    del d
    for h in handles:
        assert plotvane.GetHandleInfo(h) == (400, 300, 4)
        assert plotvane.DeleteObject(h) is True
        assert plotvane.GetHandleInfo(h) is None


def test_failures_arrive_as_errors_with_their_message(d, tmp_path):
    cases = [
        (lambda: d.GIFLine, "No data items or points defined."),
        (lambda: d.BMPHandle(9), "Invalid graph type."),
        (lambda: d.SavePNGPie(str(tmp_path / "no" / "pie.png")),
         'Cannot create file "%s". No such file or directory' % (tmp_path / "no" / "pie.png")),
    ]
    for call, message in cases:
        with pytest.raises(plotvane.Error) as failure:
            call()
        assert str(failure.value) == message
        assert failure.value.hresult == plotvane.E_UNEXPECTED

    d.ClearData()
    with pytest.raises(plotvane.Error, match="^No data items or points defined.$"):
        d.DummyGraph(plotvane.gtBar)
    d.AddData("Nothing", 0, "FF0000")  # a 0 x 0 picture
    with pytest.raises(plotvane.Error, match="^Cannot encode an empty picture as PNG.$"):
        d.PNGPie
    empty = d.BMPPie
    assert struct.unpack_from("<2sI", empty) == (b"BM", len(empty))
    assert struct.unpack_from("<ii", empty, 18) == (0, 0)


# A line graph: red rising from (0, 0) to (7, 7), blue falling from (0, 7) to (7, 0);
# both axes run to 8, so a unit is 31.25 pixels across and 25 up from (50, 250).
LINE_POINTS = [((5, 5), WHITE), ((175, 150), RED), ((50, 75), BLUE), ((50, 250), RED), ((398, 298), WHITE)]


@pytest.fixture
def line():
    d = plotvane.Draw()
    d.ShowLegend = False
    for x in range(8):
        d.AddPoint(x, x, "FF0000", "up")
    d.AddPoint(0, 7, "0000FF", "down")
    d.AddPoint(7, 0, "0000FF", "down")
    return d


@pytest.mark.parametrize("prop, pil_format", [("BMPLine", "BMP"), ("PNGLine", "PNG"), ("GIFLine", "GIF")])
def test_line_graph_pictures_hold_the_drawn_colours(line, prop, pil_format):
    image = Image.open(io.BytesIO(getattr(line, prop)))
    assert image.format == pil_format and image.mode == "P" and image.size == (400, 300)
    rgb = image.convert("RGB")
    for point, colour in LINE_POINTS:
        assert rgb.getpixel(point) == colour, point


def test_line_graph_as_jpeg(line):
    image = Image.open(io.BytesIO(line.JPGLine))
    assert image.format == "JPEG" and image.size == (400, 300)
    for point in [(5, 5), (398, 298)]:
        assert min(image.getpixel(point)) >= 250, point


def test_line_graph_files_base64_and_handles(line, tmp_path):
    for prop, fmt in [("PNGLine", plotvane.ifPNG), ("GIFLine", plotvane.ifGIF),
                      ("BMPLine", plotvane.ifBMP), ("JPGLine", plotvane.ifJPG)]:
        data = getattr(line, prop)
        target = tmp_path / (prop + ".out")
        getattr(line, "Save" + prop)(str(target))
        assert target.read_bytes() == data
        assert line.Base64Out(plotvane.gtLine, fmt) == base64_lines(data)
    handle = line.BMPHandle(plotvane.gtLine)
    assert plotvane.GetHandleInfo(handle) == (400, 300, 4)
    assert plotvane.DeleteObject(handle) is True


def test_line_graph_scale_reads_back(line):
    assert line.XPixelsPerUnit == 0 and line.ReadXTop == 0
    line.DummyGraph(plotvane.gtLine)
    assert (line.XTop, line.XGrad, line.YTop) == (0, 0, 0)
    assert (line.ReadXTop, line.ReadXGrad, line.ReadYTop) == (8, 2, 8)
    assert line.XPixelsPerUnit == 250 / line.ReadXTop
    assert line.YPixelsPerUnit == 200 / line.ReadYTop
    line.UseXAxisDates = True
    line.UseXAxisLabels = True
    with pytest.raises(plotvane.Error, match=r"^'1/1/1900' is not a valid floating point value\.$"):
        line.PNGLine
