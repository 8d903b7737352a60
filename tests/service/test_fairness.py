"""Shares of the drawing time: a client that keeps the workers busy waits (429 with a Retry-After
that is enough) once another client draws, and the client behind a trusted proxy is the one it
names."""

import json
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
