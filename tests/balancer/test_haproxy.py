"""Two replicas behind HAProxy (service/haproxy.cfg) under 20 s of mixed charts: one replica is
killed outright and started again, then the other is stopped with SIGTERM and started again. Every
request gets its correct picture; none fails."""

import http.client
import itertools
import json
import pathlib
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "service"))
from service import CHILD_ENV, ROOT, Server  # noqa: E402  (puts examples/ on the path)
from cookbook.charts import CHARTS, draw  # noqa: E402
import plotvane  # noqa: E402

LOAD_SECONDS = 20
CLIENTS = 6


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def mixed_documents():
    """(document, expected bytes): every gallery chart in PNG, GIF and SVG."""
    cases = []
    for chart, prefix in itertools.product(CHARTS, ("PNG", "GIF", "SVG")):
        expected = getattr(draw(chart), prefix + chart.kind)
        cases.append(({**chart.document, "get": prefix + chart.kind},
                      expected.encode() if isinstance(expected, str) else expected))
    return cases


def unique_document(n):
    """A chart no replica has drawn before, so that some requests are drawn rather than cached."""
    document = {"Title": f"Request {n}", "calls": [["AddData", ["A", "B", "C"], [n % 7 + 1, 3, 5]]], "get": "PNGPie"}
    d = plotvane.Draw()
    d.Title = document["Title"]
    d.add_data(["A", "B", "C"], [n % 7 + 1, 3, 5])
    return document, d.PNGPie


class Balancer:
    def __init__(self, port, replicas):
        env = {**CHILD_ENV, "PV_BIND": f"127.0.0.1:{port}"}
        env.update({f"PV_REPLICA_{i + 1}": f"127.0.0.1:{p}" for i, p in enumerate(replicas)})
        self.process = subprocess.Popen(["haproxy", "-db", "-f", str(ROOT / "service" / "haproxy.cfg")], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.port = port

    def wait_ready(self, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=2)
                c.request("GET", "/readyz")
                if c.getresponse().status == 200:
                    return
            except OSError:
                pass
            time.sleep(0.1)
        raise AssertionError("HAProxy did not become ready")

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def client(port, cases, stop, counter, outcomes):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    for k in itertools.count():
        if stop.is_set():
            break
        document, expected = cases[k % len(cases)] if k % 2 else unique_document(next(counter))
        try:
            connection.request("POST", "/chart", json.dumps(document).encode())
            response = connection.getresponse()
            body = response.read()
            outcomes.append("ok" if response.status == 200 and body == expected else f"{response.status} wrong bytes")
        except (OSError, http.client.HTTPException) as e:
            outcomes.append(f"{type(e).__name__}: {e}")
            connection.close()
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.close()


def wait_until(condition, timeout=10):
    deadline = time.monotonic() + timeout
    while not condition() and time.monotonic() < deadline:
        time.sleep(0.05)
    assert condition()


def test_replicas_fail_and_return_without_a_failed_request():
    ports = [free_port(), free_port()]
    replicas = [Server(port=p) for p in ports]
    balancer = Balancer(free_port(), ports)
    stop, counter, outcomes = threading.Event(), itertools.count(), []
    try:
        balancer.wait_ready()
        cases = mixed_documents()
        threads = [threading.Thread(target=client, args=(balancer.port, cases, stop, counter, outcomes))
                   for _ in range(CLIENTS)]
        start = time.monotonic()
        for t in threads:
            t.start()
        time.sleep(3)
        replicas[0].kill()  # SIGKILL: its requests in flight are lost to it, and retried
        time.sleep(2)
        replicas[0] = Server(port=ports[0])
        time.sleep(3)
        assert replicas[1].stop() == 0  # SIGTERM: drains and exits 0
        replicas[1] = Server(port=ports[1])
        time.sleep(max(0.0, LOAD_SECONDS - (time.monotonic() - start)))
        stop.set()
        for t in threads:
            t.join(60)
        failures = [o for o in outcomes if o != "ok"]
        assert not failures, f"{len(failures)} of {len(outcomes)} failed: {sorted(set(failures))[:5]}"
        assert len(outcomes) > 200, len(outcomes)
        wait_until(lambda: all(any(line.get("status") == 200 for line in r.log) for r in replicas))
    finally:
        stop.set()
        balancer.stop()
        for r in replicas:
            r.kill()


# (case, request bytes, status): what HAProxy refuses itself, and what it frames one way only and
# hands to the replica to refuse.
AMBIGUOUS = [
    ("two Content-Lengths", b"POST /chart HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{} ", 400),
    ("a blank before the colon", b"POST /chart HTTP/1.1\r\nHost: x\r\nContent-Length : 2\r\n\r\n{}", 400),
    ("an unknown transfer coding", b"POST /chart HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n{}", 400),
    ("two Hosts", b"GET /healthz HTTP/1.1\r\nHost: x\r\nHost: y\r\n\r\n", 400),
    ("Content-Length and Transfer-Encoding",
     b"POST /chart HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400),
    ("HTTP/1.1 without Host", b"GET /healthz HTTP/1.1\r\n\r\n", 400),
    ("an encoded NUL in the path", b"GET /chart%00.png HTTP/1.1\r\nHost: x\r\n\r\n", 400),
]


def test_haproxy_refuses_ambiguous_framing_in_front():
    port = free_port()
    replica = Server(port=port)
    balancer = Balancer(free_port(), [port, port])
    try:
        balancer.wait_ready()
        for case, data, status in AMBIGUOUS:
            with socket.create_connection(("127.0.0.1", balancer.port), timeout=5) as s:
                s.sendall(data)
                answer = s.recv(65536)  # HAProxy keeps the connection of what it framed itself
            assert answer.startswith(b"HTTP/1.1 %d " % status), (case, answer[:200])
        time.sleep(0.3)
        assert not any(line.get("status") == 200 and line.get("method") == "POST" for line in replica.log)
    finally:
        balancer.stop()
        replica.kill()
