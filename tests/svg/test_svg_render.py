"""Each chart file's SVG, read by an XML parser and rendered by rsvg-convert at
the chart's size, against the PNG of the same Draw object: the two agree on most
pixels (every channel within 48)."""
import os
import subprocess
import xml.etree.ElementTree as ET
from pathlib import Path

import pytest
from PIL import Image, ImageChops

CHARTS = sorted(Path(os.environ["CHART_DIR"]).glob("*.chart"))
CHANNEL_TOLERANCE = 48
REQUIRED_AGREEMENT = 0.97
SVG_NS = "{http://www.w3.org/2000/svg}"


@pytest.fixture(scope="module")
def rendered(tmp_path_factory):
    out = tmp_path_factory.mktemp("svg")
    subprocess.run([os.environ["SVG_CHARTS"], str(out), *map(str, CHARTS)], check=True)
    return out


def on_white(image):
    """The picture as seen on a white page (transparent pixels show the page)."""
    page = Image.new("RGBA", image.size, (255, 255, 255, 255))
    return Image.alpha_composite(page, image.convert("RGBA")).convert("RGB")


def agreement(a, b):
    """Share of pixels whose three channels each differ by at most the tolerance."""
    difference = ImageChops.difference(a, b).split()
    largest = ImageChops.lighter(ImageChops.lighter(difference[0], difference[1]), difference[2])
    histogram = largest.histogram()
    return sum(histogram[: CHANNEL_TOLERANCE + 1]) / (a.width * a.height)


@pytest.mark.parametrize("chart", CHARTS, ids=lambda p: p.stem)
def test_svg_parses_with_title_desc_and_links(rendered, chart):
    root = ET.parse(rendered / f"{chart.stem}.svg").getroot()
    assert root.tag == SVG_NS + "svg"
    assert root.get("role") == "img"
    png = Image.open(rendered / f"{chart.stem}.png")
    width, height = int(root.get("width")), int(root.get("height"))
    assert root.get("viewBox") == f"0 0 {width} {height}"
    # A chart at Scale k has a PNG k times the size of its SVG's chart units.
    scale = png.width // width
    assert scale >= 1 and (png.width, png.height) == (width * scale, height * scale)
    assert root.find(SVG_NS + "desc") is not None and root.find(SVG_NS + "desc").text.strip()
    for link in root.iter(SVG_NS + "a"):
        assert link.find(SVG_NS + "title") is not None


@pytest.mark.parametrize("chart", CHARTS, ids=lambda p: p.stem)
def test_rsvg_picture_agrees_with_the_png(rendered, chart):
    png = Image.open(rendered / f"{chart.stem}.png")
    drawn = rendered / f"{chart.stem}.rsvg.png"
    subprocess.run(["rsvg-convert", "-w", str(png.width), "-h", str(png.height), "-o", str(drawn),
                    str(rendered / f"{chart.stem}.svg")], check=True)
    svg = Image.open(drawn)
    assert svg.size == png.size
    share = agreement(on_white(png), on_white(svg))
    print(f"\n{chart.stem}: {share:.2%} of pixels agree")
    assert share >= REQUIRED_AGREEMENT
