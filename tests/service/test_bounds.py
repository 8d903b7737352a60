"""What one document may cost the server: small requests that would take gigabytes or a huge picture are
refused (422, naming the limit's flag) before the memory is spent, and memory that runs out answers
that request, never stops the server."""

import json
import pathlib
import resource

import pytest

from service import SANITIZED, d_parameter, running

MiB = 1 << 20
DEFAULT_MEMORY_LIMIT = 512 * MiB

# A pie of 300 colours at the pixel limit: its BMP is 24-bit, 75 MB, 100 MB as Base64.
COLOURS = [f"{(i * 2654435761) & 0xFFFFFF:06X}" for i in range(300)]
BIG_PIE = {"Width": 5000, "Height": 5000, "PieDia": 4900, "CenterX": 2500, "CenterY": 2500,
           "calls": [["AddData", "", list(range(1, 301)), COLOURS]]}
PIE = [["AddData", "North", 120, "FF0000"], ["AddData", "South", 80, "00AA00"]]
POINTS = 100_000
LINE = {"Width": 1200, "Height": 900,
        "calls": [["AddPoints", list(range(POINTS)), [k % 97 for k in range(POINTS)], "FF0000", "line"]],
        "get": "PNGLine"}


def post(document):
    return "POST", "/chart", document if isinstance(document, bytes) else json.dumps(document).encode()


# (case, flags, request, status, limit, detail contains, where): where is ("call", i), ("get", i) or None.
HOSTILE = [
    ("a list get of the same large BMP four times", (), post({**BIG_PIE, "get": ["BMPPie"] * 4}), 422,
     "max-answer-bytes", "longer than 134217728 bytes", ("get", 1)),
    ("eight times", (), post({**BIG_PIE, "get": ["BMPPie"] * 8}), 422, "max-answer-bytes", "longer than", ("get", 1)),
    ("a small d= of 4 million points", (),
     ("GET", "/chart?d=" + d_parameter({"calls": [["AddPoints", [0] * 4_000_000, 0, "FF0000"]], "get": "PNGLine"}),
      None), 422, "max-request-memory", "over the limit of 536870912 bytes", ("call", 0)),
    ("one long name for every row of a bulk call", (),
     post({"calls": [["AddData", "n" * (256 << 10), list(range(1000)), "R"]], "get": "DataCount"}), 422,
     "max-request-memory", "of the server's memory", ("call", 0)),
    ("a picture over the pixel limit asked for in the calls", (),
     post({"Width": 23000, "Height": 23000, "calls": PIE + [["PNGPie"]], "get": "DataCount"}), 422, "max-pixels",
     "529000000 pixels", ("call", 2)),
    ("its Base64 in the calls", (),
     post({"Width": 23000, "Height": 23000, "calls": PIE + [["Base64Out", 0, 2]], "get": "DataCount"}), 422,
     "max-pixels", "over the limit of 25000000", ("call", 2)),
    ("a list get longer than the limit", (), post({"calls": PIE, "get": ["DataCount"] * 65}), 422, "max-gets",
     "65 entries, over the limit of 64", None),
    ("the answer limit", ("--max-answer-bytes=1000",), post({"calls": PIE, "get": ["DataCount", "PNGPie"]}), 422,
     "max-answer-bytes", "longer than 1000 bytes", ("get", 1)),
    ("the memory limit", ("--max-request-memory=50000000",), post({**LINE, "get": "DataCount"}), 422,
     "max-request-memory", "over the limit of 50000000 bytes", ("call", 0)),
    ("a drawing over the work limit", ("--max-work=5000",), post({"calls": PIE, "get": "PNGPie"}), 422, "max-work",
     "needs more work than WorkBudget allows", None),
    ("a document that raises the work budget", (), post({"calls": PIE + [["WorkBudget", 2_000_000_000]], "get": "PNGPie"}),
     422, "max-work", "over the service's limit of 10000000", ("call", 2)),
    ("drawings that share the work limit", ("--max-work=40000",), post({"calls": PIE + [["PNGPie"]] * 3, "get": "DataCount"}),
     422, "max-work", "needs more work than WorkBudget allows (8104 units)", ("call", 4)),
    ("or lifts it", (), post({"WorkBudget": 0, "calls": PIE, "get": "PNGPie"}), 422, "max-work", "WorkBudget 0 is over",
     None),
    ("texts of the answer share the work limit", ("--max-work=1000000",),
     post({"calls": PIE + [["AddMapArea", "x" * 20000, "North", ""]] * 2, "get": ["PNGPie"] + ["ImageMapText"] * 20}),
     422, "max-work", "need more work than is left", ("get", 6)),
    ("two get keys", (), post(b'{"calls": [["AddData", "a", 1, "R"]], "get": "PNGPie", "get": "SVGPie"}'), 400, None,
     'The key "get" appears more than once', None),
    ("an entry of more arguments than any member takes", (),
     post({"calls": [["ClearData"] + [0] * 1_000_000], "get": "DataCount"}), 400, None, "at most 16 arguments",
     ("call", 0)),
]


def memory_mib(pid):
    status = pathlib.Path(f"/proc/{pid}/status").read_text()
    return {k: int(v.split()[0]) * 1024 / MiB for k, v in (line.split(":", 1) for line in status.splitlines())
            if k in ("VmRSS", "VmHWM")}


def answer_and_growth(flags, request):
    """The answer and how much the server's peak resident size grew over its size at rest, in MiB."""
    with running(*flags) as server:
        at_rest = memory_mib(server.process.pid)["VmRSS"]
        response = server.request(*request[:2], body=request[2], connection=server.connection(timeout=120))
        return response, memory_mib(server.process.pid)["VmHWM"] - at_rest


@pytest.mark.parametrize("case,flags,request_,status,limit,detail,where", HOSTILE, ids=[c[0] for c in HOSTILE])
def test_a_hostile_document_is_refused_within_the_limits(case, flags, request_, status, limit, detail, where):
    (got, headers, body), grown = answer_and_growth(flags, request_)
    assert got == status, body[:300]
    assert grown < (DEFAULT_MEMORY_LIMIT + 64 * MiB) / MiB, f"{grown:.0f} MiB for one request"
    assert headers["content-type"] == "application/problem+json"
    problem = json.loads(body)
    assert problem["status"] == status and problem.get("limit") == limit and detail in problem["detail"]
    assert {k: problem[k] for k in ("call", "get") if k in problem} == (dict([where]) if where else {})


@pytest.mark.parametrize("document", [LINE, {**BIG_PIE, "get": "BMPPie"}], ids=["100,000 points", "a 24-bit BMP at the pixel limit"])
def test_what_the_limits_still_serve(document):
    (status, _, body), grown = answer_and_growth((), post(document))
    assert status == 200, body[:300]
    assert grown < DEFAULT_MEMORY_LIMIT / MiB


def cap_address_space(server, limit=2 << 30):
    resource.prlimit(server.process.pid, resource.RLIMIT_AS, (limit, limit))


@pytest.mark.skipif(SANITIZED, reason="AddressSanitizer reserves terabytes of address space: under a 2 GiB "
                                      "RLIMIT_AS its own mappings fail and it aborts the server")
def test_memory_that_runs_out_answers_the_request_and_the_server_goes_on():
    many_pictures = {**BIG_PIE, "get": ["BMPPie"] * 20}  # 2 GB of Base64
    with running() as bounded:
        cap_address_space(bounded)
        response = bounded.post(many_pictures, connection=bounded.connection(timeout=120))
        assert (response[0], json.loads(response[2])["limit"]) == (422, "max-answer-bytes")
    with running("--max-request-memory=100000000000", "--max-answer-bytes=100000000000", "--max-work=0") as unbounded:
        cap_address_space(unbounded)
        status, headers, body = unbounded.post(many_pictures, connection=unbounded.connection(timeout=120))
        assert (status, headers["content-type"]) == (503, "application/problem+json"), body[:300]
        assert "no memory" in json.loads(body)["detail"]
        assert unbounded.request("GET", "/healthz")[0] == 200
        assert unbounded.post({"calls": PIE, "get": "PNGPie"})[0] == 200
