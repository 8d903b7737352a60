"""Requests a client on the open internet may send on purpose: ambiguous framing, bad targets, slow
heads and bodies, many connections from one address, bodies that fill the memory, and work for a
client that has gone. Raw sockets where http.client cannot send the bytes."""

import gzip
import json
import re
import socket
import threading
import time

import pytest

from service import SANITIZED, Server, running
from test_errors import slow_document

PIE = {"calls": [["AddData", "North", 120, "FF0000"], ["AddData", "South", 80, "00AA00"]], "get": "PNGPie"}


def exchange(port, data, timeout=5):
    """Sends `data` and reads until the server closes: (answer bytes, closed by the server)."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(data)
        answer = b""
        try:
            while chunk := s.recv(65536):
                answer += chunk
        except socket.timeout:
            return answer, False
        except ConnectionResetError:
            pass
        return answer, True


def parse(answer):
    """(status, headers with lower-case names, body) of one HTTP answer."""
    head, _, body = answer.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    headers = dict((k.strip().lower(), v.strip()) for k, _, v in (line.partition(":") for line in lines[1:]))
    return int(lines[0].split()[1]), headers, body


def request(target, *fields, body=b"", method=b"GET", version=b"HTTP/1.1"):
    return b"%s %s %s\r\n%s\r\n%s" % (method, target, version, b"".join(f + b"\r\n" for f in fields), body)


HOST = b"Host: x"
# (case, request bytes, status, detail contains): every one answered problem+json within 5 s and the
# connection closed, since what follows a faulty head cannot be told apart from its body.
HOSTILE = [
    ("Content-Length and Transfer-Encoding",
     request(b"/chart", HOST, b"Content-Length: 5", b"Transfer-Encoding: chunked", method=b"POST", body=b"0\r\n\r\n"),
     400, "both Content-Length and Transfer-Encoding"),
    ("two Content-Lengths", request(b"/chart", HOST, b"Content-Length: 2", b"Content-Length: 3", method=b"POST",
                                    body=b"{} "), 400, "more than one Content-Length"),
    ("a blank before the colon", request(b"/chart", HOST, b"Content-Length : 2", method=b"POST", body=b"{}"), 400,
     "not a token"),
    ("an unknown transfer coding", request(b"/chart", HOST, b"Transfer-Encoding: gzip", method=b"POST", body=b"{}"),
     501, "only chunked"),
    ("a coding before chunked", request(b"/chart", HOST, b"Transfer-Encoding: gzip, chunked", method=b"POST",
                                        body=b"0\r\n\r\n"), 501, "only chunked"),
    ("Transfer-Encoding in HTTP/1.0", request(b"/chart", b"Transfer-Encoding: chunked", method=b"POST",
                                              version=b"HTTP/1.0", body=b"0\r\n\r\n"), 400, "HTTP/1.0"),
    ("HTTP/1.1 without Host", request(b"/healthz"), 400, "exactly one Host"),
    ("two Hosts", request(b"/healthz", HOST, b"Host: y"), 400, "exactly one Host"),
    ("an encoded NUL in the path", request(b"/chart%00.png", HOST), 400, "NUL"),
    ("invalid percent-encoding", request(b"/chart%zz", HOST), 400, "two hexadecimal digits"),
    ("percent at the end", request(b"/chart?d=%4", HOST), 400, "two hexadecimal digits"),
    ("a blank in the target", request(b"/health z", HOST), 400, "blank"),
]


@pytest.mark.parametrize("case,data,status,detail", HOSTILE, ids=[c[0] for c in HOSTILE])
def test_ambiguous_framing_is_refused_and_closed(server, case, data, status, detail):
    start = time.monotonic()
    answer, closed = exchange(server.port, data)
    assert time.monotonic() - start < 5 and closed, answer
    got, headers, body = parse(answer)
    assert (got, headers["content-type"], headers["x-content-type-options"]) == (
        status, "application/problem+json", "nosniff"), answer
    assert detail in json.loads(body)["detail"]


def test_text_of_the_request_is_valid_utf8_in_the_answer_and_the_log():
    with running() as server:
        answer, _ = exchange(server.port, request(b"/\xff%FE%e2%82", HOST, b"Connection: close"))
        status, _, body = parse(answer)
        assert status == 404 and json.loads(body.decode("utf-8"))["detail"] == "There is nothing at /\ufffd\ufffd\ufffd."
        time.sleep(0.2)
        assert server.log[-1]["path"] == "/\ufffd\ufffd\ufffd"


# (Accept-Encoding, gzip expected)
CODINGS = [("GZIP", True), ("gzip;q=0", False), ("gzip;q=0.000", False), ("gzip ; q=0.5", True), ("x-gzip", True),
           ("*", True), ("*;q=0", False), ("identity", False), ("*, gzip;Q=0", False), ("br;q=1, *;q=0.1", True),
           ("gzip;q=2", False), ("deflate,\tgzip;q=1.000", True)]


@pytest.mark.parametrize("accept,compressed", CODINGS, ids=[c[0] for c in CODINGS])
def test_accept_encoding_as_rfc_9110_reads_it(server, accept, compressed):
    status, headers, body = server.post({**PIE, "get": "SVGPie"}, headers={"Accept-Encoding": accept})
    assert status == 200 and (headers.get("content-encoding") == "gzip") == compressed
    assert (gzip.decompress(body) if compressed else body).startswith(b"<")


def test_every_answer_says_nosniff_and_svg_runs_nothing(server):
    svg = server.post({**PIE, "get": "SVGPie"})
    assert svg[1]["content-security-policy"] == "default-src 'none'; style-src 'unsafe-inline'; sandbox"
    for status, headers, _ in (svg, server.post(PIE), server.request("GET", "/nothing"), server.request("GET", "/healthz")):
        assert headers["x-content-type-options"] == "nosniff", status
    assert "content-security-policy" not in server.post(PIE)[1]


def test_metrics_only_on_their_own_listener(server):
    assert server.request("GET", "/metrics")[0] == 404
    assert "plotvane_requests_total" in server.metrics()


def closed_at(s):
    """(when, what was read) once the server has closed `s` (its 408, or its end); None while open."""
    s.setblocking(False)
    try:
        data = s.recv(65536)
        return (time.monotonic(), data) if data is not None else None
    except BlockingIOError:
        return None
    except OSError:
        return time.monotonic(), b""


def test_slow_heads_are_closed_at_the_deadline_while_others_are_served():
    """50 clients send a header line every half second, which the idle timeout alone never ends."""
    with running("--request-seconds=2") as server:
        opened = time.monotonic()
        slow = [socket.create_connection(("127.0.0.1", server.port), timeout=5) for _ in range(50)]
        for s in slow:
            s.sendall(b"POST /chart HTTP/1.1\r\nHost: x\r\n")
        status, _, _ = server.post(PIE)
        assert status == 200 and time.monotonic() - opened < 2, "a new client is served meanwhile"
        ends = {}
        while len(ends) < len(slow) and time.monotonic() - opened < 8:
            for i, s in enumerate(slow):
                if i in ends:
                    continue
                if end := closed_at(s):
                    ends[i] = end
                    continue
                try:
                    s.sendall(b"X-Slow: 1\r\n")
                except OSError:
                    ends[i] = (time.monotonic(), b"")
            time.sleep(0.5)
        for s in slow:
            s.close()
        assert len(ends) == len(slow), f"{len(slow) - len(ends)} still open after 8 s"
        assert all(1.9 < at - opened < 4.5 for at, _ in ends.values()), sorted(at - opened for at, _ in ends.values())
        answered = [data for _, data in ends.values() if data]
        assert answered and all(data.startswith(b"HTTP/1.1 408 ") for data in answered), answered[:1]
        time.sleep(0.3)
        assert any(line.get("status") == 408 and line.get("ended") == "request deadline" for line in server.log)


def test_connections_from_one_address_are_limited():
    with running("--max-client-connections=8") as server:
        held = [socket.create_connection(("127.0.0.1", server.port), timeout=5) for _ in range(8)]
        extra, closed = exchange(server.port, request(b"/healthz", HOST))
        assert (extra, closed) == (b"", True), "the ninth is closed unanswered"
        held[0].sendall(request(b"/healthz", HOST))
        assert held[0].recv(4096).startswith(b"HTTP/1.1 200 ")
        for s in held:
            s.close()
        time.sleep(0.3)
        assert server.request("GET", "/healthz")[0] == 200


def rss_bytes(server):
    status = open(f"/proc/{server.process.pid}/status").read()
    return int(re.search(r"^VmRSS:\s+(\d+) kB", status, re.M).group(1)) * 1024


# The server's resident size while it holds what the limit lets in; under ASan its quarantine of freed
# blocks (256 MiB by default) stays resident too. Held without a limit, the 60 bodies would be 900 MiB.
RESIDENT_BOUND = (300 + (256 if SANITIZED else 0)) << 20


def test_unfinished_bodies_hold_no_more_than_the_limit():
    """60 bodies announced at 16 MiB, each sent but its last MiB: those beyond --max-bodies (default
    128 MiB) are refused at once."""
    with running() as server:
        held, refused, part = [], [], b" " * (15 << 20)
        for _ in range(60):
            s = socket.create_connection(("127.0.0.1", server.port), timeout=10)
            s.sendall(b"POST /chart HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n" % (16 << 20))
            try:
                s.sendall(part)
                held.append(s)
            except OSError:
                refused.append(s)
        try:
            time.sleep(0.5)
            assert rss_bytes(server) < RESIDENT_BOUND, rss_bytes(server)
            assert len(held) <= 9 and refused
            assert server.post(PIE)[0] == 200, "a small body still fits"
        finally:
            for s in held + refused:
                s.close()
        time.sleep(0.3)
        assert any(line["status"] == 503 for line in server.log)


def head(length):
    return b"POST /chart HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n" % length


def test_a_body_past_the_memory_left_is_answered_503():
    with running("--max-bodies=1000000", "--max-body=800000") as server:
        first = socket.create_connection(("127.0.0.1", server.port), timeout=5)
        first.sendall(head(700000) + b" " * 600000)
        time.sleep(0.3)
        answer, closed = exchange(server.port, head(700000))
        status, headers, body = parse(answer)
        assert (status, headers["retry-after"], headers["content-type"], closed) == (
            503, "1", "application/problem+json", True)
        first.sendall(b" " * 100000)
        assert parse(first.recv(65536))[0] == 400, "complete: read as the document it is"
        first.close()
        assert server.request("POST", "/chart", json.dumps(PIE).encode() + b" " * 700000)[0] == 200


def render_count(server):
    return int(re.search(r"^plotvane_render_seconds_count (\d+)$", server.metrics(), re.M).group(1))


def long_document(i, points=300000):
    """About a second of drawing, with a title of its own."""
    return {"Title": f"Long {i}", "calls": [["AddPoints", list(range(points)), [k % 97 for k in range(points)], "FF0000"]],
            "get": "PNGLine"}


def queued(server):
    return int(re.search(r"^plotvane_queue_length (\d+)$", server.metrics(), re.M).group(1))


def test_queued_work_of_a_client_that_has_gone_is_not_drawn():
    bodies = [json.dumps(slow_document(i)).encode() for i in range(1, 6)]
    with running("--threads=1") as server:
        first = threading.Thread(target=server.request, args=("POST", "/chart", json.dumps(long_document(0)).encode()))
        first.start()
        time.sleep(1 if SANITIZED else 0.2)  # its 4 MB read and on the worker; under ASan both take longer
        gone = [socket.create_connection(("127.0.0.1", server.port)) for _ in bodies]
        for s, body in zip(gone, bodies):  # queued behind the first, and closed before a worker takes them
            s.sendall(head(len(body)) + body)
        deadline = time.monotonic() + 10
        while queued(server) < len(gone) and time.monotonic() < deadline:
            time.sleep(0.01)
        for s in gone:
            s.close()
        first.join(30)
        time.sleep(0.5)
        assert render_count(server) == 1
        ended = [line for line in server.log if line.get("ended") == "client closed before its chart was drawn"]
        assert len(ended) == 5, server.log


def test_readyz_fails_while_the_workers_are_saturated():
    bodies = [json.dumps(long_document(i)).encode() for i in range(3)]
    with running("--threads=1", "--queue=2") as server:
        threads = [threading.Thread(target=server.request, args=("POST", "/chart", body)) for body in bodies]
        for t in threads:
            t.start()
        seen = set()
        deadline = time.monotonic() + 20
        while any(t.is_alive() for t in threads) and time.monotonic() < deadline:
            status, _, body = server.request("GET", "/readyz")
            seen.add((status, body))
            time.sleep(0.02)
        for t in threads:
            t.join(30)
        assert (503, b"saturated\n") in seen, seen
        assert server.request("GET", "/readyz")[:3:2] == (200, b"ready\n")
