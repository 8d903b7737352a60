"""Every gallery chart's document (examples/cookbook/charts.json) gives, through the service, the bytes
the Python host gives for the same document: every format, SVG, the image map and the text
alternatives."""

import base64
import json

import jsonschema
import pytest

from cookbook import snippets
from cookbook.charts import CHARTS, draw, with_links

OUTPUTS = ["PNG{}", "GIF{}", "JPG{}", "BMP{}", "SVG{}", "ImageMapText", "AltText", "DataTableHTML"]
TYPES = {"PNG": "image/png", "GIF": "image/gif", "JPG": "image/jpeg", "BMP": "image/bmp", "SVG": "image/svg+xml"}


def href(k):
    return f"/detail/{k}"


def document_of(chart, get, *calls):
    """The chart's document, every map area with a link of its own, calls added after its own."""
    document = with_links(chart.document, href)
    return {**document, "calls": document["calls"] + list(calls), "get": get}


def python_results(chart, names, scale=None):
    d = draw(chart, href)
    if scale:
        d.Scale = scale
    return [getattr(d, name) for name in names]


@pytest.mark.parametrize("chart", CHARTS, ids=lambda c: c.name)
def test_every_output_equals_the_python_hosts(server, chart):
    names = [n.format(chart.kind) for n in OUTPUTS]
    status, headers, body = server.post(document_of(chart, names))
    assert status == 200, body
    assert headers["content-type"] == "application/json"
    for name, got, expected in zip(names, json.loads(body), python_results(chart, names)):
        assert (base64.b64decode(got) if isinstance(expected, bytes) else got) == expected, name


@pytest.mark.parametrize("chart", CHARTS, ids=lambda c: c.name)
def test_one_picture_is_the_answer_itself(server, chart):
    """Each format alone, with its own type; the last one at Scale 2, put after the calls."""
    for prefix, media_type in TYPES.items():
        name = f"{prefix}{chart.kind}"
        status, headers, body = server.post(document_of(chart, name))
        assert (status, headers["content-type"]) == (200, media_type), body
        expected = python_results(chart, [name])[0]
        assert body == (expected.encode() if isinstance(expected, str) else expected), name
    status, _, body = server.post(document_of(chart, f"PNG{chart.kind}", ["Scale", 2]))
    assert status == 200 and body == python_results(chart, [f"PNG{chart.kind}"], scale=2)[0]


@pytest.mark.parametrize("chart", CHARTS, ids=lambda c: c.name)
def test_the_gallery_pages_document_and_img_line_give_its_picture(server, chart):
    """The chart service's tab under each chart: its document posted as shown, and its <img> line's
    URL, each answer the gallery's PNG."""
    document, url = snippets.service_parts(snippets.service_snippet(chart))
    expected = getattr(draw(chart), f"PNG{chart.kind}")
    connection = server.connection()
    try:
        for method, target, body in (("POST", "/chart", document.encode()), ("GET", url, None)):
            status, headers, answer = server.request(method, target, body, connection=connection)
            assert (status, headers["content-type"]) == (200, "image/png"), (method, answer)
            assert answer == expected, method
    finally:
        connection.close()


def test_gallery_documents_meet_the_members_schema(server):
    status, headers, body = server.request("GET", "/members")
    assert (status, headers["content-type"]) == (200, "application/schema+json")
    schema = json.loads(body)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    for chart in CHARTS:
        validator.validate(document_of(chart, [f"PNG{chart.kind}", "ImageMapText"]))
    refused = {"get": "PNGPie", "calls": [["SavePNGPie", "x.png"]]}
    assert not validator.is_valid(refused), "members the service refuses are not in the schema"
    assert not validator.is_valid({"Widht": 400, "get": "PNGPie"}), "an unknown put"
