"""Bulk calls: add_data, add_points and add_grouped_data make exactly what the single
calls make, from any column kind, and refuse bad columns naming the argument."""

import array
import math

import numpy
import pytest

import plotvane

NAMES = ["North", "South", "East", "West", "Centre"]
VALUES = [120, 95.5, 60, 0.1, -35]
COLOURS = ["E6503C", "fabe32", "R", "#5AAA50", "not a colour"]
XS = [0, 1.5, 3, 4.25, 7]
YS = [12, -3, 40.125, 8, 22]


def reads(d):
    """Every read-back of the data list, then a rendering's figures and picture."""
    items = [(d.ReadName(i), d.ReadValue(i), d.ReadColor(i)) for i in range(d.DataCount)]
    return items, d.PNGBar, d.ReadYTop, d.ReadYGrad


def single_data(names, values, colours):
    d = plotvane.Draw()
    for name, value, colour in zip(names, values, colours):
        d.AddData(name, value, colour)
    return d


def single_points(d, xs, ys, colour, name):
    for x, y in zip(xs, ys):
        d.AddPoint(x, y, colour, name)


# Each kind of column a bulk call reads, made from a list of numbers.
NUMBER_COLUMNS = {
    "list": list,
    "tuple": tuple,
    "array.array d": lambda v: array.array("d", v),
    "memoryview": lambda v: memoryview(array.array("d", v)),
    "numpy float64": lambda v: numpy.array(v, dtype=numpy.float64),
    "numpy float32": lambda v: numpy.array(v, dtype=numpy.float32),
    "numpy strided": lambda v: numpy.repeat(numpy.array(v, dtype=numpy.float64), 2)[::2],
    "numpy big-endian": lambda v: numpy.array(v, dtype=">f8"),
}


@pytest.mark.parametrize("kind", NUMBER_COLUMNS)
def test_add_data_equals_single_calls(kind):
    values = NUMBER_COLUMNS[kind](VALUES)
    bulk = plotvane.Draw()
    bulk.add_data(numpy.array(NAMES), values, COLOURS)
    # The single calls get what a column's items are: float32 values as their floats.
    assert reads(bulk) == reads(single_data(NAMES, [float(v) for v in values], COLOURS))


@pytest.mark.parametrize("make", [lambda v: array.array("i", v), lambda v: numpy.array(v, dtype=numpy.int64),
                                  lambda v: numpy.array(v, dtype=numpy.uint8), list],
                         ids=["array.array i", "numpy int64", "numpy uint8", "list of int"])
def test_integer_columns_equal_single_calls_with_ints(make):
    ints = [3, 1, 4, 1, 5]
    bulk = plotvane.Draw()
    bulk.add_data(NAMES, make(ints), COLOURS)
    assert reads(bulk) == reads(single_data(NAMES, ints, COLOURS))


def test_add_data_without_colours_takes_random_colours_in_turn():
    bulk = plotvane.Draw()
    bulk.RNDColor = 7
    bulk.add_data(NAMES, VALUES)
    single = plotvane.Draw()
    single.RNDColor = 7
    for name, value in zip(NAMES, VALUES):
        single.AddData(name, value, "R")
    assert reads(bulk) == reads(single)


def test_items_are_coerced_as_single_call_arguments():
    names, values, colours = [1, 2.5, True], ["7", " 8.5 ", False], ["R", "00FF00", "0000FF"]
    bulk = plotvane.Draw()
    bulk.add_data(names, values, colours)
    assert reads(bulk) == reads(single_data(names, values, colours))


def test_nan_and_infinity_are_stored_as_single_calls_store_them():
    values = [math.nan, math.inf, 5]
    bulk = plotvane.Draw()
    bulk.add_data(["a", "b", "c"], numpy.array(values), ["R"] * 3)
    assert reads(bulk) == reads(single_data(["a", "b", "c"], values, ["R"] * 3))
    assert bulk.ReadValue(0) == 0


@pytest.mark.parametrize("kind", ["list", "numpy float64", "numpy strided", "array.array d"])
def test_add_points_equals_single_calls(kind):
    make = NUMBER_COLUMNS[kind]
    bulk, single = plotvane.Draw(), plotvane.Draw()
    bulk.add_points(make(XS), make(YS), "e6503c", "Web")
    bulk.add_points(make(XS), make([y / 2 for y in YS]), "3C82D2")
    single_points(single, XS, YS, "e6503c", "Web")
    single_points(single, XS, [y / 2 for y in YS], "3C82D2", "")
    pictures = [(d.PNGLine, d.ReadXTop, d.ReadYTop, d.ImageMapText) for d in (bulk, single)]
    assert pictures[0] == pictures[1]


def test_add_grouped_data_equals_single_calls():
    groups = ["Q1", "Q1", "Q2", "Q2", "Q3"]
    bulk, single = plotvane.Draw(), plotvane.Draw()
    bulk.add_grouped_data(groups, numpy.array(NAMES), numpy.array(VALUES), COLOURS)
    for row in zip(groups, NAMES, VALUES, COLOURS):
        single.AddGroupedData(*row)
    assert bulk.PNGStackedBar == single.PNGStackedBar
    assert (bulk.ReadYTop, bulk.ImageMapText) == (single.ReadYTop, single.ImageMapText)


def test_empty_columns_add_nothing():
    d = plotvane.Draw()
    d.add_data([], numpy.array([]), [])
    d.add_points(array.array("d"), [], "FF0000")
    assert d.DataCount == 0
    with pytest.raises(plotvane.Error, match="No data items or points defined"):
        d.PNGLine


@pytest.mark.parametrize("call, message", [
    (lambda d: d.add_data(NAMES, VALUES[:3]), r"add_data: values has 3 items where names has 5"),
    (lambda d: d.add_data(NAMES, VALUES, COLOURS[:2]), r"add_data: colours has 2 items where names has 5"),
    (lambda d: d.add_points([1, 2], numpy.zeros(3), "FF0000"), r"add_points: ys has 3 items where xs has 2"),
    (lambda d: d.add_grouped_data(["Q1"], ["a"], [1, 2], ["R"]),
     r"add_grouped_data: values has 2 items where groups has 1"),
    (lambda d: d.add_data(NAMES, [1, 2, "lots", 4, 5]), r"add_data: values\[2\]: Type mismatch"),
    (lambda d: d.add_data(NAMES, numpy.array([1, 2, 3, 4, 5], dtype=complex)),
     r"add_data: values\[0\]: Type mismatch: complex128 has no automation type"),
    (lambda d: d.add_data(NAMES, numpy.array([1, 2, 3, 4, 5], dtype=numpy.float16)),
     r"add_data: values\[0\]: Type mismatch: float16 has no automation type"),
    (lambda d: d.add_data(NAMES, [1, 2, 3, 4, None.__class__]), r"add_data: values\[4\]: Type mismatch"),
    (lambda d: d.add_data(["a"], numpy.array([2**64 - 1], dtype=numpy.uint64)), r"add_data: values\[0\]: Overflow"),
    (lambda d: d.add_data(["a"], [1e300 * 1e300j]), r"add_data: values\[0\]: Type mismatch"),
    (lambda d: d.add_data("abc", [1, 2, 3]), r"add_data: names: expected a sequence or a buffer of items, not str"),
    (lambda d: d.add_data(["a"], 5), r"add_data: values: expected a sequence or a buffer of items, not int"),
    (lambda d: d.add_data(["a", "b"], numpy.zeros((2, 2))), r"add_data: values: a column must be one-dimensional"),
    (lambda d: d.add_points([1], [2], 3.5j), r"add_points: colour: Type mismatch"),
    (lambda d: d.add_points([1], [2], "FF0000", name=[1]), r"add_points: name: Type mismatch"),
], ids=["lengths", "colour lengths", "point lengths", "group lengths", "text", "complex dtype", "float16 dtype",
        "type object", "uint64 overflow", "complex item", "str column", "scalar column", "two dimensions",
        "colour", "name"])
def test_bad_columns_raise_naming_the_argument_and_add_nothing(call, message):
    d = plotvane.Draw()
    with pytest.raises(plotvane.ArgumentError, match=message):
        call(d)
    assert d.DataCount == 0
    with pytest.raises(plotvane.Error, match="No data items or points defined"):
        d.DummyGraph(plotvane.gtLine)
