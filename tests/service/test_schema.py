"""The JSON Schema of GET /members explains every member from its help: a put's description,
default and range, a call's and a get's description."""

import json

import jsonschema
import pytest

import plotvane

HELP = {entry["name"]: entry for entry in plotvane._plotvane._member_help()}


@pytest.fixture(scope="module")
def schema(server):
    status, _, body = server.request("GET", "/members")
    assert status == 200
    return json.loads(body)


def test_every_put_has_its_help_the_default_of_a_new_object_and_its_range(schema):
    puts = {name: value for name, value in schema["properties"].items() if name not in ("calls", "get")}
    fresh = plotvane.Draw()
    writable = {name for name, _, kind, *_ in plotvane._plotvane._member_table() if kind == "put"}
    assert set(puts) == writable
    for name, put in puts.items():
        help = HELP[name]
        assert put["description"].startswith(help["text"] + " (put, DISPID"), name
        assert put["default"] == getattr(fresh, name), name
        assert jsonschema.Draft202012Validator({"allOf": put["allOf"]}).is_valid(put["default"]), name
        assert (put.get("minimum"), put.get("maximum")) == (help["minimum"], help["maximum"]), name
    assert puts["Width"]["default"] == 400 and puts["Width"]["maximum"] == 65535
    assert puts["GridStyle"]["default"] == plotvane.gsDot and puts["GridStyle"]["allOf"][0]["enum"] == [0, 1, 2]
    assert (puts["PointStyle"]["minimum"], puts["PointStyle"]["maximum"]) == (0, 4)
    assert puts["Scale"]["default"] == 1 and puts["BGColor"]["default"] == "FFFFFF" and puts["ShowLegend"]["default"] is True


def test_every_call_and_get_names_its_help(schema):
    calls = schema["properties"]["calls"]["items"]["anyOf"]
    for call in calls:
        name = call["prefixItems"][0]["const"]
        assert call["description"].startswith(HELP["AddPoint" if name == "AddPoints" else name]["text"]), name
    names, listed = schema["properties"]["get"]["anyOf"]
    assert listed["items"]["anyOf"][0] == names
    gets = {entry["const"]: entry["description"] for entry in names["anyOf"]}
    assert gets["PNGPie"].startswith(HELP["PNGPie"]["text"]) and gets["AltText"].startswith(HELP["AltText"]["text"])
    assert {"PNGLine", "SVGStackedBar", "Version", "Width"} <= gets.keys() and "BMPHandle" not in gets
