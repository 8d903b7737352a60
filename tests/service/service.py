"""Starting the real plotvane-server on a free loopback port, and talking to it over HTTP."""

import contextlib
import http.client
import json
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import threading

ROOT = pathlib.Path(__file__).resolve().parents[2]
SERVER = os.environ.get("PV_SERVER", str(ROOT / "build" / "service" / "plotvane-server"))
# The server built with AddressSanitizer (tests/CMakeLists.txt): it draws several times slower,
# reserves terabytes of address space, and keeps freed memory resident in its quarantine.
SANITIZED = os.environ.get("PV_SANITIZED") == "1"
# In the sanitized build this interpreter has a sanitizer runtime preloaded for the Python
# module; the programs it starts bring their own (or none) and must not get that one. The
# interpreter's leak check is off (it keeps memory to its end); the server's is on, so that a
# server stopped with a leak exits non-zero.
CHILD_ENV = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
if SANITIZED:
    CHILD_ENV["ASAN_OPTIONS"] = "detect_leaks=1"
sys.path.insert(0, str(ROOT / "examples"))  # the gallery's charts, cookbook.charts

from cookbook.snippets import d_parameter  # noqa: E402,F401  (GET /chart?d=, as the gallery's <img> lines have it)


class Server:
    """One plotvane-server process; its log lines (JSON) are collected as they come."""

    def __init__(self, *flags, port=0):
        self.errors = tempfile.TemporaryFile("w+")  # a pipe nobody reads could fill and stop the server
        self.process = subprocess.Popen([SERVER, "--address=127.0.0.1", f"--port={port}", "--metrics-port=0", *flags],
                                        env=CHILD_ENV,
                                        stdout=subprocess.PIPE, stderr=self.errors, text=True)
        first = json.loads(self.process.stdout.readline())
        assert first["event"] == "listening", first
        self.port, self.metrics_port = first["port"], first["metrics_port"]
        self.log = []
        self.reader = threading.Thread(target=self._read_log, daemon=True)
        self.reader.start()

    def _read_log(self):
        for line in self.process.stdout:
            self.log.append(json.loads(line))

    def connection(self, timeout=30):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)

    def request(self, method, target, body=None, headers=None, connection=None):
        """(status, headers as a dict with lower-case names, body bytes)."""
        c = connection or self.connection()
        try:
            c.request(method, target, body=body, headers=headers or {})
            r = c.getresponse()
            return r.status, {k.lower(): v for k, v in r.getheaders()}, r.read()
        finally:
            if connection is None:
                c.close()

    def metrics(self):
        """The text of /metrics, from the listener of its own."""
        c = http.client.HTTPConnection("127.0.0.1", self.metrics_port, timeout=30)
        try:
            c.request("GET", "/metrics")
            return c.getresponse().read().decode()
        finally:
            c.close()

    def post(self, document, **kw):
        return self.request("POST", "/chart", json.dumps(document).encode(), **kw)

    def error_output(self):
        self.errors.seek(0)
        return self.errors.read()

    def stop(self, timeout=30):
        """SIGTERM; the exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(timeout)
        self.reader.join(5)
        return code

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(10)


@contextlib.contextmanager
def running(*flags):
    server = Server(*flags)
    try:
        yield server
    finally:
        assert server.stop() == 0, server.error_output()
