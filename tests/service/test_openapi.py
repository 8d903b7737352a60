"""GET /openapi.json: an OpenAPI 3.1 document that a validator from the npm registry accepts, whose
references resolve (the chart document's schema to the one /members serves), and which lists what the
server really answers: its routes, parameters, media types and every problem with the fields it has."""

import copy
import gzip
import json
import shutil
import subprocess
import urllib.parse

import jsonschema
import pytest

from service import CHILD_ENV, ROOT

NODE = shutil.which("node") or "/usr/bin/node"
VALIDATOR = ROOT / "tests" / "service" / "validate_openapi.mjs"
PIE = {"calls": [["AddData", "North", 120, "FF0000"]], "get": "PNGPie"}


@pytest.fixture(scope="module")
def openapi(server):
    status, headers, body = server.request("GET", "/openapi.json")
    assert (status, headers["content-type"]) == (200, "application/json")
    return json.loads(body)


def validate(documents, references):
    done = subprocess.run([NODE, str(VALIDATOR)], input=json.dumps({"documents": documents, "references": references}),
                          cwd=ROOT, env=CHILD_ENV,
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def test_the_validator_accepts_it_with_the_members_schema_and_refuses_it_broken(server, openapi):
    """The validator resolves the external reference with the schema /members serves."""
    members = json.loads(server.request("GET", "/members")[2])
    no_place = copy.deepcopy(openapi)
    del no_place["components"]["parameters"]["d"]["in"]
    elsewhere = copy.deepcopy(openapi)
    elsewhere["components"]["schemas"]["Document"]["$ref"] = "/schema"
    accepted, *refused = validate([openapi, no_place, elsewhere], {"/members": members})
    assert (accepted["valid"], accepted["version"]) == (True, "3.1"), accepted["errors"]
    assert [r["valid"] for r in refused] == [False, False]


def resolve(document, reference, base, server):
    """The object a $ref names: in the document, or served at a path of the server."""
    url = urllib.parse.urljoin(base, reference)
    where, _, pointer = url.partition("#")
    if where != base:
        status, _, body = server.request("GET", urllib.parse.urlsplit(where).path)
        assert status == 200, reference
        document = json.loads(body)
    for part in filter(None, pointer.split("/")):
        document = document[part]
    return document


def references(node):
    if isinstance(node, dict):
        if "$ref" in node:
            yield node["$ref"]
        for value in node.values():
            yield from references(value)
    elif isinstance(node, list):
        for value in node:
            yield from references(value)


def test_every_reference_resolves_and_the_document_schema_is_the_members_one(server, openapi):
    base = f"http://127.0.0.1:{server.port}/openapi.json"
    for reference in set(references(openapi)):
        resolve(openapi, reference, base, server)
    body = openapi["paths"]["/chart"]["post"]["requestBody"]["content"]["application/json"]["schema"]
    schema = resolve(openapi, resolve(openapi, body["$ref"], base, server)["$ref"], base, server)
    assert schema == json.loads(server.request("GET", "/members")[2])
    jsonschema.Draft202012Validator(schema).validate(PIE)


def test_the_routes_parameters_and_media_types(openapi):
    paths = openapi["paths"]
    assert set(paths["/chart"]) == {"get", "head", "post"}
    for path in ("/members", "/openapi.json", "/healthz", "/readyz", "/metrics"):
        assert set(paths[path]) == {"get", "head"}, path
    parameters = [p["$ref"].rsplit("/", 1)[1] for p in paths["/chart"]["get"]["parameters"]]
    assert parameters == ["d", "json", "kid", "exp", "sig"]
    chart = openapi["components"]["responses"]["Chart"]["content"]
    assert set(chart) == {"image/png", "image/gif", "image/jpeg", "image/bmp", "image/svg+xml", "text/plain",
                          "application/json"}
    assert paths["/chart"]["post"]["security"] == [{}, {"bearerToken": []}]


PROBLEMS = [400, 401, 403, 404, 405, 413, 414, 422, 429, 500, 501, 503]

# (method, target, body): a request the server answers with a problem, and the status it gives.
ANSWERED = [
    ("GET", "/chart", None, 400),
    ("GET", "/chart?d=AAAA", None, 400),
    ("POST", "/chart", json.dumps({"calls": [["AddDta", 1]], "get": "PNGPie"}), 400),
    ("POST", "/chart", json.dumps({"calls": PIE["calls"], "get": ["PNGPie", ["ReadName", 70000]]}), 400),
    ("POST", "/members", "", 405),
    ("GET", "/chart?json=" + "x" * 40000, None, 414),
    ("POST", "/chart", json.dumps({"Width": 6000, "Height": 6000, **PIE}), 422),
    ("GET", "/nothing", None, 404),
]


def test_every_problem_is_described_with_the_fields_the_server_gives(server, openapi):
    responses = openapi["components"]["responses"]
    problem_schema = openapi["components"]["schemas"]["Problem"]
    for status in PROBLEMS:
        content = responses[f"Problem{status}"]["content"]
        assert content == {"application/problem+json": {"schema": {"$ref": "#/components/schemas/Problem"}}}
    given = set()
    for method, target, body, status in ANSWERED:
        answer_status, headers, answer = server.request(method, target, body.encode() if body is not None else None)
        assert (answer_status, headers["content-type"]) == (status, "application/problem+json")
        problem = json.loads(answer)
        jsonschema.Draft202012Validator(problem_schema).validate(problem)
        given |= problem.keys()
        path = urllib.parse.urlsplit(target).path
        if path in openapi["paths"] and method.lower() in openapi["paths"][path]:
            assert str(status) in openapi["paths"][path][method.lower()]["responses"], (method, target)
    assert given == set(problem_schema["properties"]), "every field described, and only those"


def test_gzip_when_asked(server):
    plain = server.request("GET", "/openapi.json")
    zipped = server.request("GET", "/openapi.json", headers={"Accept-Encoding": "gzip"})
    assert zipped[1]["content-encoding"] == "gzip" and gzip.decompress(zipped[2]) == plain[2]
    assert len(zipped[2]) < len(plain[2]) / 3
