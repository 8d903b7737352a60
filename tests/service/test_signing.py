"""Signed chart URLs: with --signing-keys the server draws GET /chart only for a URL signed by one of its
keys (by Python's plotvane.sign_url or Node's signUrl) and not expired, and POST /chart only with a
bearer token of --tokens; every refusal says which fault it is."""

import base64
import contextlib
import io
import json
import shutil
import subprocess
import time
import urllib.parse

import plotvane
import pytest

from cookbook import snippets
from service import CHILD_ENV, ROOT, SERVER, d_parameter, running

KEYS = {"k2": bytes(range(32)), "k1.old": b"the older key, still honoured..."}
UNKNOWN = ("k9", bytes(32))
TOKEN = "token-of-the-page-writer"
DOCUMENT = {"calls": [["AddData", "North", 120, "FF0000"], ["AddData", "South", 80, "00AA00"]], "get": "PNGPie"}
NODE = shutil.which("node") or "/usr/bin/node"


def key_text(key):
    return base64.b64encode(key).decode()


KEYS_FILE = "".join(f"{k}:{key_text(v)}\n" for k, v in KEYS.items())


def secret_file(folder, name, text, mode=0o600):
    path = folder / name
    path.write_text(text)
    path.chmod(mode)
    return path


@pytest.fixture(scope="module")
def signed(tmp_path_factory):
    folder = tmp_path_factory.mktemp("signing")
    keys = secret_file(folder, "keys.txt", KEYS_FILE)
    tokens = secret_file(folder, "tokens.txt", f"# the page writer\n{TOKEN}\n")
    with running(f"--signing-keys={keys}", f"--tokens={tokens}") as server:
        yield server


def later(seconds=3600):
    return int(time.time()) + seconds


def python(url="/chart", document=DOCUMENT, key_id="k2", key=None, expires=None):
    return plotvane.sign_url(url, document, key_id=key_id, key=KEYS[key_id] if key is None else key,
                             expires=later() if expires is None else expires)


def node(url="/chart", document=DOCUMENT, key_id="k2", expires=None):
    """signUrl of the Node.js package (node/signing.js, which require("plotvane") exports), the key as its Base64."""
    script = ("const { signUrl } = require(process.argv[1]);"
              "const [url, document, keyId, key, expires] = JSON.parse(process.argv[2]);"
              "process.stdout.write(signUrl(url, document, { keyId, key, expires }));")
    arguments = json.dumps([url, document, key_id, key_text(KEYS[key_id]), later() if expires is None else expires])
    return subprocess.run([NODE, "-e", script, str(ROOT / "node" / "signing.js"), arguments], env=CHILD_ENV,
                          capture_output=True, text=True, check=True, timeout=60).stdout


def changed(url, at, by="A"):
    """url with its character at `at` replaced (by another than it was)."""
    return url[:at] + (by if url[at] != by else "B") + url[at + 1:]


def target(url):
    parts = urllib.parse.urlsplit(url)
    return parts.path + "?" + parts.query


# (case, method, URL, status, what the detail says)
CASES = [
    ("Python, the current key", "GET", lambda: python(), 200, None),
    ("Python, the older key given as its Base64", "GET", lambda: python(key_id="k1.old", key=key_text(KEYS["k1.old"])),
     200, None),
    ("Python, a whole URL", "GET", lambda: python("https://charts.example/chart"), 200, None),
    ("Node.js", "GET", lambda: node(), 200, None),
    ("Node.js, json= of the URL's own", "GET",
     lambda: node("/chart?json=" + urllib.parse.quote(json.dumps(DOCUMENT)), None, "k1.old"), 200, None),
    ("HEAD, signed", "HEAD", lambda: python(), 200, None),
    ("an escape's case changed: the same once decoded, not as sent", "GET",
     lambda: node("/chart?json=" + urllib.parse.quote(json.dumps(DOCUMENT)), None).replace("%7B", "%7b"), 403,
     "Bad signature"),
    ("no signature", "GET", lambda: "/chart?d=" + d_parameter(DOCUMENT), 403, "Missing signature"),
    ("HEAD, no signature", "HEAD", lambda: "/chart?d=" + d_parameter(DOCUMENT), 403, None),
    ("a byte of d= changed", "GET", lambda: changed(python(), 20), 403, "Bad signature"),
    ("a byte of Node's d= changed", "GET", lambda: changed(node(), 30), 403, "Bad signature"),
    ("exp= put later", "GET", lambda: python().replace("&exp=", "&exp=9"), 403, "Bad signature"),
    ("exp passed", "GET", lambda: python(expires=later(-1)), 403, "Expired"),
    ("Node.js, exp passed", "GET", lambda: node(expires=later(-1)), 403, "Expired"),
    ("unknown kid", "GET", lambda: plotvane.sign_url("/chart", DOCUMENT, key_id=UNKNOWN[0], key=UNKNOWN[1],
                                                     expires=later()), 403, "Unknown key"),
    ("kid= of another key", "GET", lambda: python().replace("kid=k2", "kid=k1.old"), 403, "Bad signature"),
    ("sig not last", "GET", lambda: python() + "&Width=800", 403, "not the URL's last parameter"),
]


@pytest.mark.parametrize("case,method,url,status,detail", CASES, ids=[c[0] for c in CASES])
def test_signed_and_tampered_urls(signed, case, method, url, status, detail):
    answer_status, headers, body = signed.request(method, target(url()))
    assert answer_status == status, body
    if status == 200:
        assert headers["content-type"] == "image/png"
        if method == "GET":
            assert body == signed.post(DOCUMENT, headers={"Authorization": f"Bearer {TOKEN}"})[2]
    else:
        assert headers["content-type"] == "application/problem+json"
        assert detail is None or detail in json.loads(body)["detail"]


def test_any_byte_of_the_signed_query_changed_is_refused(signed):
    url = python()
    start, end = url.index("?") + 1, url.index("&sig=")
    connection = signed.connection()
    try:
        for at in range(start, end):
            assert signed.request("GET", changed(url, at), connection=connection)[0] == 403, changed(url, at)
    finally:
        connection.close()


# (case, Authorization, status, what the detail says)
POSTS = [
    ("no token", None, 401, "Authorization: Bearer"),
    ("another token", "Bearer token-of-someone-else-entirely", 401, "not one this server admits"),
    ("another scheme", f"Basic {TOKEN}", 401, "not one this server admits"),
    ("the token", f"Bearer {TOKEN}", 200, None),
]


@pytest.mark.parametrize("case,authorization,status,detail", POSTS, ids=[c[0] for c in POSTS])
def test_post_needs_a_bearer_token(signed, case, authorization, status, detail):
    headers = {"Authorization": authorization} if authorization else {}
    answer_status, headers, body = signed.post(DOCUMENT, headers=headers)
    assert answer_status == status, body
    if status == 401:
        assert headers["www-authenticate"] == "Bearer"
        assert detail in json.loads(body)["detail"]


def test_the_other_routes_stay_open(signed):
    for path in ("/members", "/openapi.json", "/healthz", "/readyz"):
        assert signed.request("GET", path)[0] == 200, path
    assert "plotvane_" in signed.metrics()


def test_the_cookbooks_signed_img_line_is_drawn(signed, tmp_path):
    secret_file(tmp_path, "keys.txt", KEYS_FILE)
    printed = io.StringIO()
    with contextlib.chdir(tmp_path), contextlib.redirect_stdout(printed):
        exec(snippets.SIGNED_IMG, {})
    url = html_src(printed.getvalue())
    status, headers, body = signed.request("GET", url)
    assert (status, headers["content-type"]) == (200, "image/png"), body
    d = plotvane.Draw()
    d.add_data(["North", "South"], [120, 80])
    assert body == d.PNGPie


def html_src(line):
    assert line.startswith('<img src="/chart?d='), line
    return line.split('"')[1]


# (case, keys file text, its mode, tokens file or None, what the error says)
STARTS = [
    ("a line that is no key", "k1 " + key_text(bytes(32)) + "\n", 0o600, None, "line 1: not key-id:base64-key"),
    ("a short key", "k1:" + key_text(bytes(8)) + "\n", 0o600, None, "the key of k1 has 8 bytes"),
    ("readable by every user", KEYS_FILE, 0o644, None, "may be read by every user"),
    ("a short token", KEYS_FILE, 0o600, "abc\n", "line 1: a token has at least 16 characters"),
]


@pytest.mark.parametrize("case,keys,mode,tokens,message", STARTS, ids=[c[0] for c in STARTS])
def test_a_bad_keys_or_tokens_file_stops_the_server_at_start(tmp_path, case, keys, mode, tokens, message):
    flags = [f"--signing-keys={secret_file(tmp_path, 'keys.txt', keys, mode)}"]
    if tokens is not None:
        flags.append(f"--tokens={secret_file(tmp_path, 'tokens.txt', tokens)}")
    done = subprocess.run([SERVER, "--address=127.0.0.1", "--port=0", *flags], env=CHILD_ENV, capture_output=True,
                          text=True, timeout=30)
    assert done.returncode == 1 and done.stdout == "", done
    assert message in done.stderr
