"""The gallery renders every entry in every format, as SVG and at Scale 2, and shows each with its
image map, its SVG, its text alternative and its data."""

import html
import re
import sys
import xml.etree.ElementTree as ET

from support import EXAMPLES, open_picture

sys.path.insert(0, str(EXAMPLES))
import gallery  # noqa: E402
from cookbook.charts import CHARTS  # noqa: E402


def test_every_entry_in_every_format_with_its_map(gallery_run):
    tmp_path, printed = gallery_run
    index = (tmp_path / "index.html").read_text()
    assert printed.strip().splitlines()[-1] == f"Gallery: {tmp_path / 'index.html'}"
    drawn = []
    for entry in CHARTS:
        block = re.search(rf'<figure id="{entry.name}">.*?</figure>', index, re.S).group(0)
        for prefix, extension in gallery.FORMATS:
            open_picture((tmp_path / f"{entry.name}.{extension}").read_bytes(), (400, 300))
        assert f'<img src="{entry.name}.png" width="400" height="300" usemap="#{entry.name}"' in block
        # The high-density picture: every length doubled, offered through srcset with the same map.
        open_picture((tmp_path / f"{entry.name}@2x.png").read_bytes(), (800, 600))
        assert f'srcset="{entry.name}@2x.png 2x"' in block
        svg = ET.parse(tmp_path / f"{entry.name}.svg").getroot()
        assert svg.tag == "{http://www.w3.org/2000/svg}svg", entry.name
        assert '<div class="svg"><svg' in block, "the SVG stands inline, its links live"
        alt = html.unescape(re.search(r'<img [^>]*alt="([^"]*)"', block).group(1))
        assert alt.startswith(("Pie chart", "Vertical bar", "Horizontal bar", "Line graph", "Vertical stacked",
                               "Horizontal stacked")), alt
        assert "<table>" in block and "</table>" in block
        # Hovering shows a title: the map's areas carry the titles the entry registered.
        assert re.search(rf'<area shape="\w+" coords="[\d,]+" href="#{entry.name}" title="[^"]+"', block), entry.name
        drawn.append(entry.name)
    assert "pie" in drawn

