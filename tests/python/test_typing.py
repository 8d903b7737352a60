"""The stubs: mypy --strict accepts every example script and rejects misuse of Draw, and every
member's docstring is its help."""

import ast
import os
import subprocess
import sys

import plotvane
from stubs import stub_members

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACKAGE = os.path.dirname(os.path.dirname(os.path.abspath(plotvane.__file__)))
EXAMPLES = ["examples/bar_trend_line.py", "examples/gallery.py", "examples/line_dates.py",
            "examples/pie_web_response.py", "examples/stacked_image_map.py", "examples/web/app.py"]

MISUSED = """
import plotvane
d = plotvane.Draw()
d.Widht = 400
d.AddData("North", "lots", "FF0000")
d.Version = "mine"
d.DummyGraph(7)
n: str = d.DataCount
"""


def mypy(*args, cwd):
    env = dict(os.environ, MYPYPATH=PACKAGE)
    return subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", *args],
                          cwd=cwd, env=env, capture_output=True, text=True)


def test_every_example_passes_mypy_strict():
    done = mypy(*EXAMPLES, cwd=SOURCE)
    assert done.returncode == 0, done.stdout + done.stderr


def test_misuse_of_draw_is_rejected(tmp_path):
    script = tmp_path / "misused.py"
    script.write_text(MISUSED)
    done = mypy(str(script), cwd=str(tmp_path))
    assert done.returncode == 1, done.stdout + done.stderr
    expected = ['misused.py:4: error: "Draw" has no attribute "Widht"',
                'misused.py:5: error: Argument 2 to "AddData" of "Draw" has incompatible type "str"; expected "float"',
                'misused.py:6: error: Property "Version" defined in "Draw" is read-only',
                'misused.py:7: error: Argument 1 to "DummyGraph" of "Draw" has incompatible type "int"; '
                'expected "TxGraphType"',
                'misused.py:8: error: Incompatible types in assignment (expression has type "int", variable has type "str")']
    for line in expected:
        assert line in done.stdout, done.stdout


def test_stubs_name_every_member_and_enumeration_the_module_has():
    with open(os.path.join(os.path.dirname(plotvane.__file__), "__init__.pyi"), encoding="utf-8") as f:
        tree = ast.parse(f.read())
    classes = {node.name: node for node in tree.body if isinstance(node, ast.ClassDef)}
    draw_members = {node.name for node in classes["Draw"].body if isinstance(node, ast.FunctionDef)}
    assert set(dir(plotvane.Draw())) | {"__init__", "add_data", "add_points", "add_grouped_data"} == draw_members
    for name in ("TxGridStyle", "TxPointStyle", "TxGraphType", "TxTextAlign", "TxStackedTextAlign", "TxImageFormat"):
        runtime = getattr(plotvane, name)
        stubbed = {node.targets[0].id: node.value.value for node in classes[name].body if isinstance(node, ast.Assign)}
        assert stubbed == {member.name: member.value for member in runtime}
        assert all(getattr(plotvane, member.name) is member for member in runtime)


def test_enumeration_properties_read_back_as_their_intenum():
    d = plotvane.Draw()
    d.GridStyle = plotvane.gsDash
    assert type(d.GridStyle) is plotvane.TxGridStyle and d.GridStyle == 2
    d.PointStyle = 7  # put of an unaccepted style stores none
    assert d.PointStyle is plotvane.psxNone


def test_every_members_docstring_carries_its_help_default_and_range():
    docs = {name: ast.get_docstring(definitions[0]) or "" for name, definitions in stub_members().items()}
    help = plotvane._plotvane._member_help()
    assert len(help) == 218
    for entry in help:
        doc = docs[entry["name"]]
        assert doc.startswith(entry["text"]), entry["name"]
        assert ("Default: %s." % entry["default"] in doc) == (entry["default"] is not None), entry["name"]
        assert ("Range: %.15g to %.15g." % (entry["minimum"], entry["maximum"]) in doc if entry["minimum"] is not None
                else "Range:" not in doc), entry["name"]
    assert docs["Scale"].splitlines()[:3] == [
        "Picture pixels per chart pixel of the raster outputs, for high-density screens; the image map stays in "
        "chart pixels. Values are held to 1 to 4.", "", "Default: 1. Range: 1 to 4."]
