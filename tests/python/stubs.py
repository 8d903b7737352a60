"""The stubs the build wrote, as the tests read them."""

import ast
import os

import plotvane


def stub_members():
    """The definitions of each member of Draw in the stubs, by name, in order (a property's get first)."""
    with open(os.path.join(os.path.dirname(plotvane.__file__), "__init__.pyi"), encoding="utf-8") as f:
        tree = ast.parse(f.read())
    draw = next(node for node in tree.body if isinstance(node, ast.ClassDef) and node.name == "Draw")
    members = {}
    for node in draw.body:
        if isinstance(node, ast.FunctionDef):
            members.setdefault(node.name, []).append(node)
    return members
