"""The forms of a request and what a client of a service expects of the answers: GET with d= and
json=, list gets, ETags and 304, caching headers, gzip, the result cache, health, metrics and the
log line of every request."""

import base64
import gzip
import http.client
import json
import re
import socket
import time
import urllib.parse

import plotvane
from service import d_parameter, running

DOCUMENT = {"Width": 400, "Height": 300, "Title": "Sales", "ShowPercent": True,
            "calls": [["AddData", "North", 120, "FF0000"], ["AddData", "South", 80, "00AA00"]], "get": "PNGPie"}


def python_pie(*gets):
    d = plotvane.Draw()
    d.Width, d.Height, d.Title, d.ShowPercent = 400, 300, "Sales", True
    d.AddData("North", 120, "FF0000")
    d.AddData("South", 80, "00AA00")
    return [getattr(d, g) if isinstance(g, str) else getattr(d, g[0])(*g[1:]) for g in gets]


def test_get_with_d_and_json_gives_the_post_answer(server):
    posted = server.post(DOCUMENT)
    by_d = server.request("GET", "/chart?d=" + d_parameter(DOCUMENT))
    by_json = server.request("GET", "/chart?json=" + urllib.parse.quote(json.dumps(DOCUMENT)))
    expected = python_pie("PNGPie")[0]
    for status, headers, body in (posted, by_d, by_json):
        assert (status, headers["content-type"], body) == (200, "image/png", expected)
    assert posted[1]["etag"] == by_json[1]["etag"], "the same document text, the same tag"
    assert by_d[1]["cache-control"] == "public, max-age=31536000, immutable"
    assert "cache-control" not in posted[1], "a POST answer is not for caches to keep"


def test_a_list_get_returns_every_result_in_order(server):
    gets = ["PNGPie", "ImageMapText", "AltText", "DataTableHTML", ["ReadName", 1], ["ReadValue", 0], "DataCount",
            "ShowPercent", "SVGPie"]
    status, headers, body = server.post({**DOCUMENT, "get": gets})
    assert (status, headers["content-type"]) == (200, "application/json")
    results = json.loads(body)
    expected = python_pie(*gets)
    assert base64.b64decode(results[0]) == expected[0]
    assert results[1:] == expected[1:]


def test_text_answers_and_their_types(server):
    cases = [("ImageMapText", "text/plain; charset=utf-8"), ("SVGPie", "image/svg+xml"),
             ("DataCount", "application/json")]
    for get, media_type in cases:
        status, headers, body = server.post({**DOCUMENT, "get": get})
        assert (status, headers["content-type"]) == (200, media_type), get
        expected = python_pie(get)[0]
        assert body == (expected.encode() if isinstance(expected, str) else json.dumps(expected).encode()), get


def test_etag_and_if_none_match(server):
    target = "/chart?d=" + d_parameter(DOCUMENT)
    status, headers, _ = server.request("GET", target)
    tag = headers["etag"]
    assert re.fullmatch(r'"[0-9a-f]{32}"', tag)
    renders = render_count(server)
    for header in (tag, f'"other", {tag}', f"W/{tag}", "*"):
        status, headers, body = server.request("GET", target, headers={"If-None-Match": header})
        assert (status, body, headers["etag"]) == (304, b"", tag), header
        assert headers["cache-control"] == "public, max-age=31536000, immutable"
    assert render_count(server) == renders, "a 304 draws nothing"
    other = {**DOCUMENT, "Title": "Other"}
    assert server.request("GET", "/chart?d=" + d_parameter(other), headers={"If-None-Match": tag})[0] == 200


def render_count(server):
    text = server.metrics()
    return int(re.search(r"^plotvane_render_seconds_count (\d+)$", text, re.M).group(1))


def test_gzip_for_svg_and_json_when_asked(server):
    for get, compressed in (("SVGPie", True), (["PNGPie", "AltText"], True), ("PNGPie", False)):
        plain = server.post({**DOCUMENT, "get": get})
        zipped = server.post({**DOCUMENT, "get": get}, headers={"Accept-Encoding": "gzip, deflate"})
        if compressed:
            assert zipped[1]["content-encoding"] == "gzip" and zipped[1]["vary"] == "Accept-Encoding"
            assert gzip.decompress(zipped[2]) == plain[2]
            assert zipped[1]["etag"] != plain[1]["etag"], "each coding has its own strong tag"
        else:
            assert "content-encoding" not in zipped[1] and zipped[2] == plain[2]
        assert "content-encoding" not in plain[1]
    refused = server.post({**DOCUMENT, "get": "SVGPie"}, headers={"Accept-Encoding": "gzip;q=0"})
    assert "content-encoding" not in refused[1]


def test_the_cache_answers_a_repeated_document_without_drawing():
    with running("--cache-bytes=1000000") as cached, running("--cache-bytes=0") as uncached:
        for server, hit in ((cached, True), (uncached, False)):
            first, again = server.post(DOCUMENT), server.post(DOCUMENT)
            assert first[2] == again[2] == python_pie("PNGPie")[0]
            assert render_count(server) == (1 if hit else 2)
            time.sleep(0.2)
            chart_lines = [line for line in server.log if line["path"] == "/chart"]
            assert [line["cache"] for line in chart_lines] == [False, hit]


def test_health_readiness_and_metrics(server):
    assert server.request("GET", "/healthz")[:3:2] == (200, b"ok\n")
    assert server.request("GET", "/readyz")[:3:2] == (200, b"ready\n")
    server.post(DOCUMENT)
    server.request("GET", "/nothing")
    assert server.request("GET", "/metrics")[0] == 404, "not on the public port"
    c = http.client.HTTPConnection("127.0.0.1", server.metrics_port, timeout=30)
    c.request("GET", "/metrics")
    response = c.getresponse()
    assert response.getheader("content-type").startswith("text/plain; version=0.0.4")
    text = response.read().decode()
    c.close()
    for pattern in (r'^plotvane_requests_total\{status="200"\} [1-9]\d*$', r'^plotvane_requests_total\{status="404"\} [1-9]',
                    r'^plotvane_render_seconds_bucket\{le="\+Inf"\} [1-9]', r"^plotvane_queue_length 0$",
                    r"^plotvane_cache_hits_total \d+$", r"^# TYPE plotvane_render_seconds histogram$"):
        assert re.search(pattern, text, re.M), pattern


def test_one_json_log_line_per_request():
    with running() as server:
        server.post(DOCUMENT)
        server.request("GET", "/missing")
        with socket.create_connection(("127.0.0.1", server.port)) as halfway:
            halfway.sendall(b"GET /chart HTTP/1.1\r\nHost: x\r\n")  # and gone before the headers end
            time.sleep(0.1)
        time.sleep(0.2)
        first, second, third = server.log[:3]
        assert first["method"] == "POST" and first["status"] == 200 and first["bytes"] == len(python_pie("PNGPie")[0])
        assert first["ms"] > 0 and first["cache"] is False
        assert (second["method"], second["path"], second["status"]) == ("GET", "/missing", 404)
        assert (third["status"], third["ended"]) == (0, "client closed")
        assert "ended" not in first
