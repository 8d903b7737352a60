"""The gallery's charts, each defined once as a chart document (charts.json), and how the Python host
draws one: the document's puts, then its calls in order, a list argument calling the member once per
item (the bulk forms add_data, add_points and add_grouped_data where the package has them)."""

import functools
import importlib
import json
import os
from dataclasses import dataclass
from typing import Any, Callable

import plotvane

CHARTS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "charts.json")
CALLS = "calls"
# The Python package's bulk forms: the member each stands for.
BULK = {"AddData": "add_data", "AddPoints": "add_points", "AddGroupedData": "add_grouped_data"}
# AddPoints is no member: the bulk form of AddPoint, one line's points.
POINTS = "AddPoints"


@dataclass(frozen=True)
class Chart:
    name: str  # also the id of its figure on the gallery page
    caption: str
    kind: str  # the output members' suffix: Pie, Bar, Line, StackedBar
    document: dict[str, Any]  # puts, then "calls": [[member, args...], ...]

    def puts(self) -> list[tuple[str, Any]]:
        return [(k, v) for k, v in self.document.items() if k != CALLS]

    def calls(self) -> list[list[Any]]:
        return list(self.document.get(CALLS, []))


def load(path: str = CHARTS_FILE) -> list[Chart]:
    with open(path, encoding="utf-8") as f:
        return [Chart(c["name"], c["caption"], c["kind"], c["document"]) for c in json.load(f)]


CHARTS = load()


def rows(call: list[Any]) -> int:
    """How many times a call calls its member: the length of its lists, or once."""
    return max((len(a) for a in call[1:] if isinstance(a, list)), default=1)


def is_bulk(call: list[Any]) -> bool:
    return call[0] == POINTS or any(isinstance(a, list) for a in call[1:])


def row(call: list[Any], k: int) -> list[Any]:
    """The arguments of the k-th single call of a bulk call."""
    return [a[k] if isinstance(a, list) else a for a in call[1:]]


@functools.cache
def member_table() -> dict[tuple[str, str], tuple[list[str], list[str]]]:
    """(name, "get" | "put" | "method") -> (parameter names, parameter types) of every member of IDraw2."""
    module: Any = importlib.import_module("plotvane._plotvane")
    return {(name, kind): (params.split(), list(types)) for name, _, kind, params, types, _ in module._member_table()}


def methods() -> set[str]:
    """Names of the members that are methods: a call of any other name is a put."""
    return {name for name, kind in member_table() if kind == "method"}


def play(d: plotvane.Draw, document: dict[str, Any]) -> None:
    """Gives d a chart document's puts and calls, as the chart service does."""
    called = methods()
    for name, value in document.items():
        if name != CALLS:
            setattr(d, name, value)
    for call in document.get(CALLS, []):
        name, args = call[0], call[1:]
        if name in BULK and is_bulk(call):
            getattr(d, BULK[name])(*args)
        elif is_bulk(call):
            for k in range(rows(call)):
                getattr(d, name)(*row(call, k))
        elif name in called:
            getattr(d, name)(*args)
        else:
            setattr(d, name, *args)


def with_links(document: dict[str, Any], href: Callable[[int], str]) -> dict[str, Any]:
    """The document with the k-th map area linked to href(k) rather than to the chart's anchor."""
    calls, links = [], 0
    for call in document.get(CALLS, []):
        if call[0] == "AddMapArea":
            n = rows(call)
            call = [call[0], [href(links + k) for k in range(n)] if is_bulk(call) else href(links), *call[2:]]
            links += n
        calls.append(call)
    return {**document, CALLS: calls}


def draw(chart: Chart, href: Callable[[int], str] | None = None) -> plotvane.Draw:
    """A Draw object set up as the chart says; with href, the k-th map area linked to href(k)."""
    d = plotvane.Draw()
    play(d, with_links(chart.document, href) if href else chart.document)
    return d
