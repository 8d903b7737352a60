"""The gallery renders every entry in every format and shows each with its image map."""

import re
import sys

from support import EXAMPLES, open_picture, run_example

sys.path.insert(0, str(EXAMPLES))
import gallery  # noqa: E402


def test_every_entry_in_every_format_with_its_map(tmp_path):
    printed = run_example("gallery.py", tmp_path)
    index = (tmp_path / "index.html").read_text()
    assert printed.strip().splitlines()[-1] == f"Gallery: {tmp_path / 'index.html'}"
    drawn = []
    for entry in gallery.GALLERY:
        block = re.search(rf'<figure id="{entry.name}">.*?</figure>', index).group(0)
        for prefix, extension in gallery.FORMATS:
            open_picture((tmp_path / f"{entry.name}.{extension}").read_bytes(), (400, 300))
        assert f'<img src="{entry.name}.png" width="400" height="300" usemap="#{entry.name}"' in block
        # Hovering shows a title: the map's areas carry the titles the entry registered.
        assert re.search(rf'<area shape="\w+" coords="[\d,]+" href="#{entry.name}" title="[^"]+"', block), entry.name
        drawn.append(entry.name)
    assert "pie" in drawn

