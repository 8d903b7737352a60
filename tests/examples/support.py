"""Helpers shared by the tests of the example scripts, the gallery and the web application."""

import io
import os
import pathlib
import re
import subprocess
import sys

import pytest
from PIL import Image


ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"


def run_example(script, *args, timeout=60):
    """Runs an example as a user would; any failure fails the test."""
    result = subprocess.run([sys.executable, str(EXAMPLES / script), *map(str, args)],
                            capture_output=True, text=True, timeout=timeout, env=os.environ)
    if result.returncode != 0:
        pytest.fail(f"{script} failed:\n{result.stderr}")
    return result.stdout


def open_picture(data, size=None):
    """Decodes a picture completely; returns it as RGB."""
    image = Image.open(io.BytesIO(data))
    image.load()
    if size is not None:
        assert image.size == size
    return image.convert("RGB")


# An image map's area as the engine writes it.
AREA = re.compile(r'<area shape="(\w+)" coords="([\d,]+)" href="([^"]*)"')


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def inside(shape, coords):
    """A pixel well inside an area."""
    if shape == "poly":  # a wedge: end, centre, start, then three points along the arc
        return (coords[2] + coords[8]) // 2, (coords[3] + coords[9]) // 2
    if shape == "circle":
        return coords[0], coords[1]
    return (coords[0] + coords[2]) // 2, (coords[1] + coords[3]) // 2
