"""Helpers shared by the tests of the example scripts, the gallery and the web application."""

import io
import os
import pathlib
import subprocess
import sys

import pytest
from PIL import Image

import plotvane

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
NOT_IMPLEMENTED = "Not implemented."


def run_example(script, *args, timeout=60):
    """Runs an example as a user would; xfails only while its chart kind is not drawable yet."""
    result = subprocess.run([sys.executable, str(EXAMPLES / script), *map(str, args)],
                            capture_output=True, text=True, timeout=timeout, env=os.environ)
    if result.returncode != 0:
        last = result.stderr.strip().splitlines()[-1] if result.stderr.strip() else ""
        if last == f"plotvane.Error: {NOT_IMPLEMENTED}":
            pytest.xfail(f"{script}: its chart kind raises '{NOT_IMPLEMENTED}'")
        pytest.fail(f"{script} failed:\n{result.stderr}")
    return result.stdout


def open_picture(data, size=None):
    """Decodes a picture completely; returns it as RGB."""
    image = Image.open(io.BytesIO(data))
    image.load()
    if size is not None:
        assert image.size == size
    return image.convert("RGB")


def require_kind(render, kind):
    """Skips while `render()` raises exactly 'Not implemented.'; any other error fails."""
    try:
        render()
    except plotvane.Error as e:
        if str(e) == NOT_IMPLEMENTED:
            pytest.skip(f"{kind} charts raise '{NOT_IMPLEMENTED}' until they land")
        raise
