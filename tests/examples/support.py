"""Helpers shared by the tests of the example scripts, the gallery and the web application."""

import io
import os
import pathlib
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

