"""What the service refuses, and every error as problem+json: the status, the member's own message,
the member's name and the index of the call or get."""

import json
import os
import threading

import pytest

from service import d_parameter, running

PIE = [["AddData", "North", 120, "FF0000"], ["AddData", "South", 80, "00AA00"]]


def nested(depth):
    return "[" * depth + "]" * depth


# (case, body, status, detail contains, member, where): where is ("call", i), ("get", i) or None.
DOCUMENT_CASES = [
    ("malformed JSON, its line and column", b'{"Width": 400,\n "calls": [}', 400,
     "Malformed JSON at line 2, column 12", None, None),
    ("not an object", b'[1, 2]', 400, "A chart document is a JSON object", None, None),
    ("no get", {"calls": PIE}, 400, 'no "get"', None, None),
    ("calls not a list", {"calls": {"AddData": 1}, "get": "PNGPie"}, 400, '"calls" is a list', None, None),
    ("a call without a name", {"calls": PIE + [[1, 2]], "get": "PNGPie"}, 400, "member name", None, ("call", 2)),
    ("unknown put", {"Widht": 400, "get": "PNGPie"}, 400, "Unknown name: Widht", "Widht", None),
    ("unknown call", {"calls": PIE + [["AddDta", "x"]], "get": "PNGPie"}, 400, "Unknown name: AddDta", "AddDta",
     ("call", 2)),
    ("unknown get in a list", {"calls": PIE, "get": ["PNGPie", "PNGPye"]}, 400, "Unknown name: PNGPye", "PNGPye",
     ("get", 1)),
    ("wrong type", {"calls": [["AddData", "a", "many", "R"]], "get": "PNGPie"}, 400,
     "Type mismatch: AddData (argument 2)", "AddData", ("call", 0)),
    ("value of no automation type", {"Title": {"text": "x"}, "get": "PNGPie"}, 400,
     "Type mismatch: a JSON object has no automation type", "Title", None),
    ("wrong argument count", {"calls": [["AddData", "a"]], "get": "PNGPie"}, 400,
     "Invalid number of parameters: AddData", "AddData", ("call", 0)),
    ("integer out of range", {"calls": [["ReadName", 70000]], "get": "PNGPie"}, 400, "Overflow: ReadName (argument 1)",
     "ReadName", ("call", 0)),
    ("a member's own message", {"calls": PIE, "get": ["PNGPie", ["Base64Out", 9, 0]]}, 400, "Invalid graph type.",
     "Base64Out", ("get", 1)),
    ("a read-only member put", {"calls": PIE + [["Version", "9"]], "get": "PNGPie"}, 400,
     "Member not found: Version cannot be used this way", "Version", ("call", 2)),
    ("a bulk row of the wrong type", {"calls": [["AddData", ["a", "b"], [1, "x"]]], "get": "PNGPie"}, 400,
     "AddData: Value[1]: Type mismatch", "AddData", ("call", 0)),
    ("bulk columns of different lengths", {"calls": [["AddPoints", [1, 2, 3], [4, 5], "FF0000"]], "get": "PNGLine"},
     400, "AddPoints: Y has 2 items where X has 3", "AddPoints", ("call", 0)),
    ("too deep nesting", b'{"get": "PNGPie", "Title": ' + nested(40).encode() + b'}', 400, "nests deeper than", None,
     None),
    ("invalid UTF-8", b'{"Title": "Sal\xe9s", "get": "PNGPie"}', 400, "Invalid encoding", None, None),
    ("Save... writes the server's files", {"calls": PIE + [["SaveGIFPie", "/tmp/pv-service-refused.gif"]],
                                           "get": "PNGPie"}, 400, "SaveGIFPie is not served", "SaveGIFPie",
     ("call", 2)),
    ("BMPHandle is the server's handle", {"calls": PIE, "get": [["BMPHandle", 0]]}, 400, "BMPHandle is not served",
     "BMPHandle", ("get", 0)),
    ("refused before anything runs", {"Widht": 1, "get": ["PNGPie", "savepngpie"]}, 400, "savepngpie is not served",
     "savepngpie", ("get", 1)),
    ("over the pixel limit", {"Width": 6000, "Height": 6000, "calls": PIE, "get": "PNGPie"}, 422,
     "over the limit of 25000000", "PNGPie", None),
    ("not before a call that does not paint", {"Width": 6000, "Height": 6000, "calls": PIE + [["Width", 400]],
                                               "get": "PNGPie"}, 200, None, None, None),
    ("nor for SVG", {"Width": 6000, "Height": 6000, "calls": PIE, "get": "SVGPie"}, 200, None, None, None),
    ("over it at Scale 2, put in the calls", {"Width": 3000, "Height": 3000, "calls": PIE + [["Scale", 2]],
                                              "get": "PNGPie"}, 422, "36000000 pixels", "PNGPie", None),
    ("over it before a call that draws", {"Width": 6000, "Height": 6000, "calls": PIE + [["DummyGraph", 0]],
                                          "get": "AltText"}, 422, "over the limit", "DummyGraph", ("call", 2)),
]


def problem_of(response):
    status, headers, body = response
    assert headers["content-type"] == "application/problem+json"
    problem = json.loads(body)
    assert problem["status"] == status and problem["type"] == "about:blank" and problem["title"]
    return problem


@pytest.mark.parametrize("case,body,status,detail,member,where", DOCUMENT_CASES, ids=[c[0] for c in DOCUMENT_CASES])
def test_a_document_that_cannot_run(server, case, body, status, detail, member, where):
    response = server.request("POST", "/chart", body if isinstance(body, bytes) else json.dumps(body).encode())
    assert response[0] == status, response[2]
    if status == 200:
        return
    problem = problem_of(response)
    assert detail in problem["detail"]
    assert problem.get("member") == member
    assert {k: problem[k] for k in ("call", "get") if k in problem} == (dict([where]) if where else {})
    assert "etag" not in response[1] and "cache-control" not in response[1]


def test_refused_members_touch_nothing(server):
    server.post({"calls": PIE + [["SavePNGPie", "/tmp/pv-service-refused.png"]], "get": "PNGPie"})
    assert not os.path.exists("/tmp/pv-service-refused.png")


# (case, method, target, status, detail contains, extra header)
REQUEST_CASES = [
    ("unknown path", "GET", "/charts", 404, "nothing at /charts", None),
    ("method on /chart", "DELETE", "/chart", 405, "DELETE is not allowed", ("allow", "GET, HEAD, POST")),
    ("method on /members", "POST", "/members", 405, "POST is not allowed", ("allow", "GET, HEAD")),
    ("GET without a document", "GET", "/chart", 400, "d= (Base64url", None),
    ("d= that is no Base64url", "GET", "/chart?d=%2B%2B%2B", 400, "not Base64url", None),
    ("d= that is no deflate stream", "GET", "/chart?d=AAAA", 400, "raw-deflate", None),
    ("target over the limit", "GET", "/chart?json=" + "x" * 40000, 414, "longer than 32768", None),
]


@pytest.mark.parametrize("case,method,target,status,detail,header", REQUEST_CASES, ids=[c[0] for c in REQUEST_CASES])
def test_a_request_the_server_does_not_serve(server, case, method, target, status, detail, header):
    response = server.request(method, target)
    assert response[0] == status, response[2]
    assert detail in problem_of(response)["detail"]
    if header:
        assert response[1][header[0]] == header[1]


def test_body_limit_refuses_before_reading_the_whole_body():
    with running("--max-body=1000") as small:
        small_document = json.dumps({"calls": PIE, "get": "DataCount"}).encode()
        assert small.request("POST", "/chart", small_document)[0] == 200
        big = json.dumps({"Title": "x" * 2000, "get": "PNGPie"}).encode()
        assert "larger than 1000 bytes" in problem_of(small.request("POST", "/chart", big))["detail"]
        # Announced by Content-Length and never sent: answered all the same, so it was not read.
        c = small.connection(timeout=5)
        c.putrequest("POST", "/chart")
        c.putheader("Content-Length", str(10 ** 9))
        c.endheaders()
        assert c.getresponse().status == 413
        # Chunked, without a length: refused once the chunks pass the limit.
        c = small.connection(timeout=5)
        c.request("POST", "/chart", body=iter([b"{" + b" " * 600] * 4), encode_chunked=True)
        assert c.getresponse().status == 413
        # A d= that inflates beyond the limit.
        bomb = d_parameter({"Title": "x" * 100000, "get": "PNGPie"})
        assert small.request("GET", "/chart?d=" + bomb)[0] == 413


def slow_document(i):
    return {"Width": 1200, "Height": 900, "calls": [["AddPoints", list(range(30000)), [k % 97 for k in range(30000)],
                                                     "FF0000", f"line {i}"]], "get": "PNGLine"}


def test_a_full_queue_answers_503_with_retry_after():
    with running("--threads=1", "--queue=0") as busy:
        results = [None] * 4
        threads = [threading.Thread(target=lambda i=i: results.__setitem__(i, busy.post(slow_document(i))))
                   for i in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        statuses = sorted(r[0] for r in results)
        assert statuses[0] == 200 and statuses[-1] == 503, statuses
        refused = next(r for r in results if r[0] == 503)
        assert refused[1]["retry-after"] == "1"
        assert "Every worker is busy" in problem_of(refused)["detail"]
