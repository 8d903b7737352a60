"""Writes the stubs of the package plotvane (__init__.pyi) from the member table
of the module just built and every member's help, so editors and type checkers
know every member of Draw and show its description, default and range:

    PYTHONPATH=build/python python3 python/write_stubs.py build/python/plotvane/__init__.pyi

Run by the build after each build of the module.
"""
import enum
import sys
from itertools import groupby

from plotvane import _plotvane

# Python types of the interface's types, as arguments and as results.
PYTHON_TYPES = {"BSTR": "str", "BOOL": "bool", "I4": "int", "I8": "int", "UI2": "int",
                "R4": "float", "R8": "float", "OLE_COLOR": "int", "VARIANT": "bytes"}
ACCESS = {("get",): "read-only", ("get", "put"): "read and write", ("put",): "write-only"}

HEADER = '''# Written by the build (python/write_stubs.py) from the member table of IDraw2.
"""Plotvane charts: plotvane.Draw() is the automation object Draw (interface IDraw2, which extends IDraw)."""
import enum
from typing import Any, Optional, Protocol, Tuple

__version__: str

class Error(Exception):
    """A member failed: str(e) is its message, e.hresult the status, e.source the ProgID."""
    hresult: int
    source: str

class MemberError(Error, AttributeError):
    """An unknown name, or a name used in a way the member does not allow."""

class ArgumentError(Error, TypeError):
    """A wrong argument count, a value of no automation type, or one out of range."""

class Column(Protocol):
    """A column of a bulk call: a sequence, or a one-dimensional buffer (numpy array, array.array)."""
    def __len__(self) -> int: ...
    def __getitem__(self, index: int, /) -> Any: ...

class Member:
    """A member that is called: a method, or a get with arguments."""
    def __call__(self, *args: Any, **kwargs: Any) -> Any: ...

def DeleteObject(handle: int) -> bool:
    """Frees a bitmap handle from BMPHandle; False when it is no live handle."""

def GetHandleInfo(handle: int) -> Optional[Tuple[int, int, int]]:
    """(width, height, bits per pixel) of a live bitmap handle, else None."""

'''

BULK = '''
    def add_data(self, names: Column, values: Column, colours: Optional[Column] = None) -> None:
        """AddData for each item of names and values (colours: one each; None: "R", random)."""
    def add_points(self, xs: Column, ys: Column, colour: str, name: str = "") -> None:
        """AddPoint for each x and y, all of one line (colour and name)."""
    def add_grouped_data(self, groups: Column, names: Column, values: Column, colours: Column) -> None:
        """AddGroupedData for each item of groups, names, values and colours."""
'''


def python_type(name, enumerations):
    return name if name in enumerations else PYTHON_TYPES[name]


def enumeration_stubs(enumerations):
    lines = []
    for name, cls in enumerations.items():
        lines.append("class %s(enum.IntEnum):" % name)
        lines += ["    %s = %d" % (member.name, member.value) for member in cls]
        lines.append("")
    for name in enumerations:
        lines += ["%s: %s" % (member.name, name) for member in enumerations[name]]
    return lines


def signature(param_names, param_types, enumerations):
    params = ["self"] + ["%s: %s" % (n, python_type(t, enumerations)) for n, t in zip(param_names.split(), param_types)]
    return ", ".join(params)


def number(value):
    return "%.15g" % value


def docstring(help, table_line):
    """The member's help, its default and range, then its table entry."""
    facts = []
    if help["default"] is not None:
        facts.append("Default: %s." % help["default"])
    if help["minimum"] is not None:
        facts.append("Range: %s to %s." % (number(help["minimum"]), number(help["maximum"])))
    paragraphs = [help["text"], " ".join(facts), table_line]
    return '        """%s"""' % "\n\n        ".join(p for p in paragraphs if p)


def method_stub(name, dispid, help, params, types, result, enumerations):
    returns = python_type(result, enumerations) if result else "None"
    listed = ", ".join("%s %s" % pair for pair in zip(params.split(), types)) or "no arguments"
    doc = "%s (DISPID %d): %s%s." % (name, dispid, listed, " -> " + result if result else "")
    return ["    def %s(%s) -> %s:" % (name, signature(params, types, enumerations), returns), docstring(help, doc)]


def property_stub(name, dispid, help, by_kind, enumerations):
    kind = by_kind["get"][2] if "get" in by_kind else by_kind["put"][1][-1]
    value = python_type(kind, enumerations)
    doc = "%s (DISPID %d): %s, %s." % (name, dispid, kind, ACCESS[tuple(sorted(by_kind))])
    lines = ["    @property", "    def %s(self) -> %s:" % (name, value), docstring(help, doc)]
    if "put" in by_kind:
        lines += ["    @%s.setter" % name, "    def %s(self, value: %s) -> None: ..." % (name, value)]
    return lines


def member_stub(name, accessors, help, enumerations):
    """A property (get and put without arguments) or a method, its help and table entry as docstring."""
    by_kind = {kind: (params, types, result) for _, _, kind, params, types, result in accessors}
    dispid = accessors[0][1]
    call = by_kind.get("method") or (by_kind["get"] if "get" in by_kind and by_kind["get"][0] else None)
    if call:
        return method_stub(name, dispid, help, *call, enumerations)
    return property_stub(name, dispid, help, by_kind, enumerations)


def stubs():
    enumerations = {name: value for name, value in vars(_plotvane).items() if isinstance(value, enum.EnumMeta)}
    lines = HEADER.splitlines() + enumeration_stubs(enumerations)
    lines += [""] + ["%s: int" % name for name in vars(_plotvane) if name.startswith(("E_", "DISP_E_"))]
    lines += ["", "class Draw:", '    """draw Object: the automation object Draw (interface IDraw2, which extends IDraw)."""',
              "    def __init__(self) -> None: ..."]
    help = {entry["name"]: entry for entry in _plotvane._member_help()}
    for name, accessors in groupby(_plotvane._member_table(), key=lambda entry: entry[0]):
        lines += member_stub(name, list(accessors), help[name], enumerations)
    return "\n".join(lines) + "\n" + BULK


def main():
    with open(sys.argv[1], "w", encoding="utf-8") as out:
        out.write(stubs())


if __name__ == "__main__":
    main()
