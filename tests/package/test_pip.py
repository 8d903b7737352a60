"""The package as its users get it: `pip install .` from a clean clone into a fresh
virtual environment, and the wheel of `pip wheel .` installed into another; each
used from outside the tree. Needs no package index."""

import os
import subprocess
import sys

import pytest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Draws from outside the tree and prints where the package came from.
USE = """
import importlib.metadata, io, plotvane
from PIL import Image
d = plotvane.Draw()
d.add_data(["North", "South"], [3.0, 1.0], ["FF0000", "0000FF"])
image = Image.open(io.BytesIO(d.PNGPie)).convert("RGB")
assert image.getpixel((225, 150)) == (255, 0, 0), image.getpixel((225, 150))
assert plotvane.__version__ == importlib.metadata.version("plotvane"), plotvane.__version__
print(plotvane.__file__)
"""

# Typed use: passes mypy --strict only when the installed package carries its stubs.
TYPED = """
import plotvane
d = plotvane.Draw()
d.Width = 500
width: int = d.Width
d.add_points([1, 2], [3, 4], "FF0000", "line")
png: bytes = d.PNGLine
"""


def run(*command, cwd):
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "VIRTUAL_ENV", "PYTHONHOME")}
    done = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True)
    assert done.returncode == 0, f"{command}\n{done.stdout}\n{done.stderr}"
    return done.stdout


def venv(folder):
    run("/usr/bin/python3", "-m", "venv", "--system-site-packages", folder, cwd="/")
    return os.path.join(folder, "bin")


def use_from_outside(bin_dir, where):
    os.makedirs(where, exist_ok=True)
    location = run(os.path.join(bin_dir, "python"), "-c", USE, cwd=where).strip()
    assert location.startswith(os.path.dirname(bin_dir)), location


@pytest.fixture(scope="module")
def clone(tmp_path_factory):
    folder = str(tmp_path_factory.mktemp("pip") / "plotvane")
    run("git", "clone", "--quiet", SOURCE, folder, cwd="/")
    return folder


@pytest.fixture(scope="module")
def installed(clone, tmp_path_factory):
    bin_dir = venv(str(tmp_path_factory.mktemp("pip") / "venv"))
    run(os.path.join(bin_dir, "pip"), "install", "--quiet", ".", cwd=clone)
    return bin_dir


def test_pip_install_from_a_clean_clone(installed, tmp_path):
    use_from_outside(installed, str(tmp_path))


def test_installed_package_is_typed(installed, tmp_path):
    script = tmp_path / "typed.py"
    script.write_text(TYPED)
    run(sys.executable, "-m", "mypy", "--strict", "--no-incremental",
        "--python-executable", os.path.join(installed, "python"), str(script), cwd=str(tmp_path))


def test_wheel_installs_into_another_environment(installed, clone, tmp_path):
    wheels = str(tmp_path / "wheels")
    run(os.path.join(installed, "pip"), "wheel", "--quiet", "--no-build-isolation", "--no-deps", "-w", wheels, ".",
        cwd=clone)
    [wheel] = os.listdir(wheels)
    bin_dir = venv(str(tmp_path / "venv"))
    run(os.path.join(bin_dir, "pip"), "install", "--quiet", os.path.join(wheels, wheel), cwd=str(tmp_path))
    use_from_outside(bin_dir, str(tmp_path / "elsewhere"))
