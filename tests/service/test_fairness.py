"""Shares of the drawing time: a client that keeps the workers busy waits (429 with a Retry-After
that is enough) once another client draws, and the client behind a trusted proxy is the one it
names. Cheap charts are not stuck behind expensive ones: those go to a lane of their own."""

import json
import threading
import time

from service import SANITIZED, running
from test_errors import slow_document


def as_client(address):
    return {"X-Forwarded-For": address}


# The light client's drawing must be short beside the half-life, or the heavy one's time decays
# below its share meanwhile; under ASan a drawing takes several times longer, and so the window.
HALF_LIFE = 5 if SANITIZED else 1


def test_a_client_past_its_share_waits_while_another_draws():
    with running("--threads=1", "--cache-bytes=0", f"--share-half-life={HALF_LIFE}",
                 "--trusted-proxy=127.0.0.1") as server:
        heavy, light = as_client("203.0.113.1"), as_client("198.51.100.2")
        started = time.monotonic()
        i = 0
        while time.monotonic() - started < 2.5 * HALF_LIFE:  # alone, it may keep the worker busy
            status, _, body = server.post(slow_document(i), headers=heavy)
            assert status == 200, body
            i += 1
        assert server.post(slow_document(-1), headers=light)[0] == 200
        status, headers, body = server.post(slow_document(i), headers=heavy)
        assert status == 429 and headers["content-type"] == "application/problem+json", body
        assert "more than its share" in json.loads(body)["detail"]
        wait = int(headers["retry-after"])
        assert 1 <= wait <= 3 * HALF_LIFE
        assert server.post(slow_document(-2), headers=light)[0] == 200, "the other client still draws"
        time.sleep(wait)
        assert server.post(slow_document(i), headers=heavy)[0] == 200, "after Retry-After it draws again"


def expensive(i):
    return {**slow_document(i), "Width": 2400, "Height": 1800}


def test_a_cheap_chart_passes_expensive_ones_that_wait():
    pie = {"calls": [["AddData", "North", 120, "FF0000"], ["AddData", "South", 80, "00AA00"]], "get": "PNGPie"}
    with running("--threads=2", "--queue=64", "--light-work=50000", "--cache-bytes=0") as server:
        started = time.monotonic()
        assert server.post(expensive(-1))[0] == 200
        alone = time.monotonic() - started
        stop = threading.Event()

        def keep_posting(k):
            i = 0
            while not stop.is_set():
                assert server.post(expensive(1000 * k + i))[0] == 200
                i += 1

        posters = [threading.Thread(target=keep_posting, args=(k,)) for k in range(6)]
        for t in posters:
            t.start()
        time.sleep(1)  # the heavy lane has a queue by now
        cheap_times = []
        for i in range(5):
            started = time.monotonic()
            assert server.post({**pie, "Title": f"cheap {i}"})[0] == 200
            cheap_times.append(time.monotonic() - started)
        stop.set()
        for t in posters:
            t.join()
        # Behind six expensive charts on two workers a cheap one would wait for two of them or more.
        assert max(cheap_times) < alone, (cheap_times, alone)
