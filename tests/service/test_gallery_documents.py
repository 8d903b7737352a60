"""Every gallery chart written as a document gives, through the service, the bytes the Python host
gives for the same calls: every format, SVG, the image map and the text alternatives."""

import base64
import json

import jsonschema
import pytest

import gallery
import plotvane
from service import Recorder

OUTPUTS = ["PNG{}", "GIF{}", "JPG{}", "BMP{}", "SVG{}", "ImageMapText", "AltText", "DataTableHTML"]
TYPES = {"PNG": "image/png", "GIF": "image/gif", "JPG": "image/jpeg", "BMP": "image/bmp", "SVG": "image/svg+xml"}


def href(k):
    return f"/detail/{k}"


def document_of(entry):
    recorder = Recorder()
    gallery.set_up(recorder, entry, href)
    return recorder


def python_results(entry, names, scale=None):
    d = plotvane.Draw()
    gallery.set_up(d, entry, href)
    if scale:
        d.Scale = scale
    return [getattr(d, name) for name in names]


@pytest.mark.parametrize("entry", gallery.GALLERY, ids=lambda e: e.name)
def test_every_output_equals_the_python_hosts(server, entry):
    names = [n.format(entry.kind) for n in OUTPUTS]
    status, headers, body = server.post(document_of(entry).with_get(names))
    assert status == 200, body
    assert headers["content-type"] == "application/json"
    for name, got, expected in zip(names, json.loads(body), python_results(entry, names)):
        assert (base64.b64decode(got) if isinstance(expected, bytes) else got) == expected, name


@pytest.mark.parametrize("entry", gallery.GALLERY, ids=lambda e: e.name)
def test_one_picture_is_the_answer_itself(server, entry):
    """Each format alone, with its own type; the last one at Scale 2, put after the calls."""
    recorder = document_of(entry)
    for prefix, media_type in TYPES.items():
        name = f"{prefix}{entry.kind}"
        status, headers, body = server.post(recorder.with_get(name))
        assert (status, headers["content-type"]) == (200, media_type), body
        expected = python_results(entry, [name])[0]
        assert body == (expected.encode() if isinstance(expected, str) else expected), name
    scaled = {**recorder.with_get(f"PNG{entry.kind}"), "calls": recorder.calls + [["Scale", 2]]}
    status, _, body = server.post(scaled)
    assert status == 200 and body == python_results(entry, [f"PNG{entry.kind}"], scale=2)[0]


def test_gallery_documents_meet_the_members_schema(server):
    status, headers, body = server.request("GET", "/members")
    assert (status, headers["content-type"]) == (200, "application/schema+json")
    schema = json.loads(body)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    for entry in gallery.GALLERY:
        validator.validate(document_of(entry).with_get([f"PNG{entry.kind}", "ImageMapText"]))
    refused = {"get": "PNGPie", "calls": [["SavePNGPie", "x.png"]]}
    assert not validator.is_valid(refused), "members the service refuses are not in the schema"
    assert not validator.is_valid({"Widht": 400, "get": "PNGPie"}), "an unknown put"
