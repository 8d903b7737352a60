"""IDraw2's members in the Python host: found by name like IDraw's, typed in the stubs."""

import ast
import math

import pytest

import plotvane
from stubs import stub_members


@pytest.fixture
def d():
    d = plotvane.Draw()
    d.AddData("North", 120, "FF0000")
    d.AddData("South & <West>", 80, "00A000")
    return d


@pytest.mark.parametrize("before, put, expected", [
    (None, 2, 2.0), (None, 1.5, 1.5), (None, 0.5, 1.0), (None, -2, 1.0), (None, 4.5, 4.0),
    (None, math.inf, 4.0), (None, -math.inf, 1.0), (3.25, math.nan, 3.25), (None, math.nan, 1.0),
])
def test_scale_is_held_to_one_to_four_and_nan_keeps_it(before, put, expected):
    d = plotvane.Draw()
    assert d.Scale == 1.0
    if before is not None:
        d.Scale = before
    d.Scale = put
    assert d.Scale == expected and isinstance(d.Scale, float)


def test_scale_takes_numbers_only(d):
    with pytest.raises(plotvane.ArgumentError):
        d.Scale = "big"
    assert d.Scale == 1.0


def test_imalt_is_a_flag(d):
    assert d.IMAlt is False
    d.IMAlt = 1
    assert d.IMAlt is True
    d.imalt = False
    assert d.IMAlt is False


def outcome(read):
    """The member's result, or the message it failed with."""
    try:
        return ("text", read())
    except plotvane.Error as e:
        assert e.hresult == plotvane.E_UNEXPECTED and e.source == "Plotvane64.Draw"
        return ("failed", str(e))


@pytest.mark.parametrize("kind", ["Pie", "Bar", "Line", "StackedBar"])
def test_svg_text_and_file_are_one_document(d, tmp_path, kind):
    d.Title = "Caf\u00e9 \u2713 \U0001D11E"
    path = tmp_path / ("chart-%s.svg" % kind)
    text = outcome(lambda: getattr(d, "SVG" + kind))
    saved = outcome(lambda: getattr(d, "SaveSVG" + kind)(str(path)))
    if text[0] == "failed":
        assert saved == text and not path.exists()
    else:
        assert saved == ("text", None)
        data = path.read_bytes()
        assert not data.startswith(b"\xef\xbb\xbf")
        assert data.decode("utf-8") == text[1]


def test_text_alternatives_are_read_only_texts(d):
    d.DummyGraph(plotvane.gtPie)
    for name in ("AltText", "DataTableHTML", "SVGPie"):
        kind, value = outcome(lambda: getattr(d, name))
        assert kind == "failed" or isinstance(value, str)
        with pytest.raises(plotvane.MemberError):
            setattr(d, name, "x")


@pytest.mark.parametrize("name, returns, settable", [
    ("SVGPie", "str", False), ("SVGStackedBar", "str", False), ("AltText", "str", False),
    ("DataTableHTML", "str", False), ("Scale", "float", True), ("IMAlt", "bool", True),
])
def test_stubs_type_the_properties(name, returns, settable):
    definitions = stub_members()[name]
    getter = definitions[0]
    assert [ast.unparse(decorator) for decorator in getter.decorator_list] == ["property"]
    assert ast.unparse(getter.returns) == returns
    assert len(definitions) == (2 if settable else 1)
    if settable:
        assert ast.unparse(definitions[1].args.args[1].annotation) == returns


@pytest.mark.parametrize("name, dispid", [("SaveSVGPie", 1004), ("SaveSVGBar", 1005), ("SaveSVGLine", 1006),
                                          ("SaveSVGStackedBar", 1007)])
def test_stubs_type_the_save_methods(name, dispid):
    (method,) = stub_members()[name]
    assert [(a.arg, ast.unparse(a.annotation) if a.annotation else None) for a in method.args.args] == \
        [("self", None), ("FileName", "str")]
    assert ast.unparse(method.returns) == "None"
    assert ast.get_docstring(method).splitlines()[-1] == "%s (DISPID %d): FileName BSTR." % (name, dispid)


def test_text_alternatives_describe_the_last_chart(d):
    d.Title = "Regions"
    d.DummyGraph(plotvane.gtPie)
    alt = d.AltText
    assert "Regions" in alt and "North" in alt and "120" in alt
    table = d.DataTableHTML
    assert table.startswith("<table") and "<caption>Regions</caption>" in table
    assert "South &amp; &lt;West&gt;" in table and "<West>" not in table


def test_a_work_budget_bounds_a_chart_built_from_user_input_and_the_object_draws_again():
    d = plotvane.Draw()
    for x in range(20):
        d.AddPoint(x, x % 7, "3C82D2", "Line")
    d.XTop = d.YTop = 60000  # what a hostile form might pass on
    d.XGrad = d.YGrad = 1
    d.Prefix = "x" * 10000
    d.WorkBudget = 100000
    with pytest.raises(plotvane.Error, match=r"^The drawing needs more work than WorkBudget allows \(100000 units\)\.$"):
        d.PNGLine
    assert d.WorkUsed > 100000
    d.Prefix = ""
    d.XTop = d.YTop = 20
    assert d.PNGLine.startswith(b"\x89PNG") and 0 < d.WorkUsed < 100000
