"""What one hostile request costs the server: for the most costly document found of each family of knobs,
the server's CPU seconds (user and system, from /proc) and the growth of its peak resident size, each
request alone against a fresh server with the default flags.

    python3 bench/service/hostile.py build [family ...]
"""

import base64
import http.client
import json
import os
import pathlib
import re
import subprocess
import sys
import threading
import time
import zlib

BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
PICK = sys.argv[2:]
LINE = [["AddPoint", x, (x * 7) % 11, "3C82D2", "Office"] for x in range(20)]
PIE = [["AddData", "North", 120, "FF0000"], ["AddData", "South", 80, "00A000"]]
LONG = "x" * 10000
BIG = {"Width": 5000, "Height": 5000}
# Twenty thousand bars, each a map area, so that each ImageMapText is 15 MB of text.
MAPPED = [["AddData", ["n" * 40] * 20000, 1, "R"], ["SetImageMapParams", "m", True, True, True],
          ["AddMapArea", ["u" * 100] * 20000, "h", "e"], ["PNGBar"]]


def d_target(document):
    z = zlib.compressobj(9, zlib.DEFLATED, -15)
    raw = z.compress(json.dumps(document, separators=(",", ":")).encode()) + z.flush()
    return "/chart?d=" + base64.urlsafe_b64encode(raw).decode().rstrip("=")


def get(document):
    return "GET", d_target(document), None


def post(document):
    return "POST", "/chart", json.dumps(document, separators=(",", ":")).encode()


# (family, what, request)
HOSTILE = [
    ("axis", "XTop and YTop 60000, XGrad and YGrad 1, Prefix of 10,000", get(
        {"XTop": 60000, "YTop": 60000, "XGrad": 1, "YGrad": 1, "Prefix": LONG, "calls": LINE, "get": "PNGLine"})),
    ("axis", "dates, DateFormatString of 110,000", post(
        {**BIG, "UseXAxisDates": True, "DateFormatString": "yyyy mm dd " * 10000, "XTop": 60000, "XGrad": 1,
         "calls": [["AddPoint", 40000, 1, "FF0000", "a"], ["AddPoint", 45000, 3, "FF0000", "a"]], "get": "PNGLine"})),
    ("text", "Title of 4 MB at TitleSize 1000", post({**BIG, "Title": "W" * 4_000_000, "TitleSize": 1000, "calls": PIE,
                                                      "get": "PNGPie"})),
    ("text", "2,000 free texts of 5,000 at TextSize 500", post(
        {**BIG, "TextSize": 500, "calls": PIE + [["AddText", ["W" * 5000] * 2000, 10, 10, 45]], "get": "PNGPie"})),
    ("points", "200,000 points in 20,000 lines", post(
        {"calls": [["AddPoints", list(range(200000)), [k % 97 for k in range(200000)], "FF0000",
                    [f"l{k % 20000}" for k in range(200000)]]], "get": "PNGLine"})),
    ("points", "200,000 points that draw nothing", get(
        {"ShowLine": False, "calls": [["AddPoints", [1] * 200000, 1, "FF0000", ""]], "get": "PNGLine"})),
    ("markers", "60,000 markers of size 60000", get(
        {"calls": LINE + [["AddMarker", [i % 20 for i in range(60000)], [i % 11 for i in range(60000)], 5, 60000,
                           "0000FF"]], "get": "PNGLine"})),
    ("lines", "60,000 extra lines 50 wide", get(
        {"calls": PIE + [["AddExtraLine", [0] * 60000, 0, 400, 300, 50, 0, "0000FF"]], "get": "PNGPie"})),
    ("list", "64 BMPs of 2000 x 2000", post({"Width": 2000, "Height": 2000, "calls": PIE, "get": ["BMPPie"] * 64})),
    ("pixels", "500 PNGs at 5000 x 5000 in the calls", post({**BIG, "calls": PIE + [["PNGPie"]] * 500,
                                                              "get": "DataCount"})),
    ("svg", "64 SVG lines of 100,000 points", post(
        {"calls": [["AddPoints", list(range(100000)), [k % 97 for k in range(100000)], "FF0000", "a"]],
         "get": ["SVGLine"] * 64})),
    ("texts", "7 ImageMapTexts of 20,000 areas, a 13 kB GET", get({"calls": MAPPED, "get": ["ImageMapText"] * 7})),
]


class Server:
    def __init__(self):
        self.process = subprocess.Popen([str(BUILD / "service" / "plotvane-server"), "--address=127.0.0.1",
                                         "--port=0", "--metrics-port=0"], stdout=subprocess.PIPE, text=True)
        self.port = json.loads(self.process.stdout.readline())["port"]
        threading.Thread(target=lambda: [None for _ in self.process.stdout], daemon=True).start()  # the log

    def cpu_seconds(self):
        fields = pathlib.Path(f"/proc/{self.process.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def memory(self, field):
        status = pathlib.Path(f"/proc/{self.process.pid}/status").read_text()
        return int(re.search(rf"^{field}:\s+(\d+) kB", status, re.M).group(1)) * 1024

    def stop(self):
        self.process.terminate()
        self.process.wait(30)


def cost(method, target, body):
    """(status, answer bytes, CPU seconds, peak growth in bytes) of one request to a fresh server."""
    server = Server()
    try:
        time.sleep(0.2)
        at_rest, before = server.memory("VmRSS"), server.cpu_seconds()
        connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=300)
        connection.request(method, target, body)
        response = connection.getresponse()
        answer = response.read()
        time.sleep(0.1)
        return response.status, len(answer), server.cpu_seconds() - before, server.memory("VmHWM") - at_rest
    finally:
        server.stop()


def main():
    mib = 1 << 20
    print(f"{'family':8} {'request':>10} {'status':>6} {'answer':>10} {'CPU s':>6} {'peak +MiB':>9}  document")
    for family, what, (method, target, body) in HOSTILE:
        if PICK and family not in PICK:
            continue
        status, answer, cpu, grown = cost(method, target, body)
        size = len(target) + len(body or b"")
        print(f"{family:8} {size:10,} {status:6} {answer:10,} {cpu:6.2f} {grown / mib:9.1f}  {what}", flush=True)


if __name__ == "__main__":
    main()
