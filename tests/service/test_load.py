"""Many clients at once, many idle connections, and a stop under load."""

import http.client
import json
import re
import signal
import socket
import threading
import time

import plotvane
from service import Server


def client_document(i, points=12):
    """A chart of its own for client i."""
    ys = [(i * 7 + k * 13) % 50 for k in range(points)]
    return {"Width": 300 + i, "Height": 200, "Title": f"Client {i}", "ShowGrid": True,
            "calls": [["AddPoints", list(range(points)), ys, "3C82D2", f"series {i}"]], "get": "PNGLine"}


def python_picture(document):
    d = plotvane.Draw()
    for name, value in document.items():
        if name not in ("calls", "get"):
            setattr(d, name, value)
    _, xs, ys, colour, name = document["calls"][0]
    d.add_points(xs, ys, colour, name)
    return getattr(d, document["get"])


def run_clients(count, work):
    results = [None] * count
    threads = [threading.Thread(target=lambda i=i: results.__setitem__(i, work(i))) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(60)
    return results


def test_32_clients_at_once_each_get_their_own_picture(server):
    def client(i):
        c = server.connection()
        try:  # three requests on one kept-alive connection: the socket stays open and the same
            answers, sockets = [], []
            for _ in range(3):
                answers.append(server.post(client_document(i), connection=c))
                sockets.append(c.sock)
            return answers, sockets
        finally:
            c.close()

    for i, (answers, sockets) in enumerate(run_clients(32, client)):
        expected = python_picture(client_document(i))
        assert [(status, body == expected) for status, _, body in answers] == [(200, True)] * 3, i
        assert sockets[0] is not None and sockets.count(sockets[0]) == 3, "kept alive"


def test_500_idle_connections_do_not_keep_a_request_waiting():
    server = Server("--max-client-connections=600")  # all from one address here
    idle = [socket.create_connection(("127.0.0.1", server.port), timeout=5) for _ in range(500)]
    try:
        idle[0].sendall(b"GET /chart HTTP/1.1\r\nHost: x\r\n")  # one that stops halfway through its headers
        start = time.monotonic()
        status, _, body = server.post(client_document(1))
        assert status == 200 and body == python_picture(client_document(1))
        assert time.monotonic() - start < 1.0
        for s in idle[1:]:  # still open: a peer that had closed would read as end of stream
            s.setblocking(False)
            try:
                assert s.recv(1) != b""
            except BlockingIOError:
                pass
    finally:
        for s in idle:
            s.close()
        assert server.stop() == 0


def in_flight(server):
    text = server.metrics()
    return int(re.search(r"^plotvane_requests_in_flight (\d+)$", text, re.M).group(1))


def test_sigterm_answers_every_request_in_flight_then_exits_0():
    server = Server("--threads=1", "--drain-seconds=120")
    try:
        # Bodies written beforehand, so all eight arrive together; one worker keeps the
        # last of them waiting while the first is drawn, even on a busy machine.
        documents = [client_document(i, points=80000) for i in range(8)]
        bodies = [json.dumps(d).encode() for d in documents]
        results = [None] * 8
        threads = [threading.Thread(target=lambda i=i: results.__setitem__(i, server.request("POST", "/chart", bodies[i])))
                   for i in range(8)]
        for t in threads:
            t.start()
        deadline = time.monotonic() + 60
        while (waiting := in_flight(server)) < 8 and time.monotonic() < deadline:  # the eight (/metrics has its own port)
            time.sleep(0.005)
        server.process.send_signal(signal.SIGTERM)
        assert waiting == 8
        for t in threads:
            t.join(60)
        assert server.process.wait(30) == 0
        for i, (status, headers, body) in enumerate(results):
            assert status == 200 and body == python_picture(documents[i]), i
        try:
            socket.create_connection(("127.0.0.1", server.port), timeout=2).close()
            accepted = True
        except ConnectionRefusedError:
            accepted = False
        assert not accepted, "the listening socket is closed"
        assert any(line.get("event") == "draining" for line in server.log)
    finally:
        server.kill()


def test_kept_alive_connections_that_go_on_asking_through_a_stop():
    """Requests that come on kept-alive connections while the server stops are answered
    (or refused while it stops) and it still exits 0. A race, so several rounds."""
    for _ in range(4):
        server = Server("--threads=2")
        stop, outcomes = threading.Event(), []

        def ask(i):
            c = server.connection(timeout=10)
            for n in range(100000):
                if stop.is_set():
                    break
                try:
                    status, headers, _ = server.request("POST", "/chart", json.dumps(client_document(i + n)).encode(),
                                                        connection=c)
                    outcomes.append(status)
                    if headers.get("connection") == "close":
                        break
                except (OSError, http.client.HTTPException):
                    break
            c.close()

        try:
            threads = [threading.Thread(target=ask, args=(i,)) for i in range(4)]
            for t in threads:
                t.start()
            time.sleep(0.3)
            assert server.stop() == 0
            stop.set()
            for t in threads:
                t.join(30)
            assert outcomes and set(outcomes) <= {200, 503}, sorted(set(outcomes))
        finally:
            server.kill()
