"""Prints, as JSON, what every gallery chart does to its Draw object through the Python host and the
pictures it gets, so the Node.js host's tests can make the same calls and compare the bytes:

    PYTHONPATH=build/python python3 tests/node/gallery_calls.py

[{"name", "kind", "calls": [["put", name, value] | ["call", name, args] | ["bulk", name, args]],
  "outputs": {member: PNG as Base64 | SVG text}}]
"""

import base64
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples"))

import gallery  # noqa: E402
import plotvane  # noqa: E402

# The Python bulk calls and their Node.js names.
BULK = {"add_data": "addData", "add_points": "addPoints", "add_grouped_data": "addGroupedData"}


def plain(value):
    """A column or value as JSON holds it (tuples, ranges and numpy arrays as lists)."""
    return value if isinstance(value, (str, int, float, bool)) else [plain(v) for v in value]


class Recording:
    """A Draw object that writes down every put and call made on it, in order."""

    def __init__(self):
        object.__setattr__(self, "draw", plotvane.Draw())
        object.__setattr__(self, "calls", [])

    def __setattr__(self, name, value):
        self.calls.append(["put", name, value])
        setattr(self.draw, name, value)

    def __getattr__(self, name):
        member = getattr(self.draw, name)
        if name in BULK:
            return lambda *args: (self.calls.append(["bulk", BULK[name], [plain(a) for a in args]]), member(*args))[1]
        return lambda *args: (self.calls.append(["call", name, list(args)]), member(*args))[1]


def chart(entry):
    d = Recording()
    gallery.set_up(d, entry, lambda k: f"/detail/{k}")
    png, svg = getattr(d.draw, f"PNG{entry.kind}"), getattr(d.draw, f"SVG{entry.kind}")
    return {"name": entry.name, "kind": entry.kind, "calls": d.calls,
            "outputs": {f"PNG{entry.kind}": base64.b64encode(png).decode(), f"SVG{entry.kind}": svg}}


if __name__ == "__main__":
    json.dump([chart(entry) for entry in gallery.GALLERY], sys.stdout)
