"""The service's figures, each as a ratio measured in one run on this machine (tools/bench_service.sh):

  pie over HTTP    the default pie PNG through plotvane-server (keep-alive, wrk, no cache) against the
                   same chart drawn in-process by as many threads as the server has workers; target 0.8
  cached answer    the same answer from the result cache against nginx serving its bytes as a static
                   file; target 0.5
  CPU per chart    the server's CPU time (user and system, from /proc) per two-slice pie over keep-alive,
                   no cache, against the same document drawn in-process by service::RenderDocument on
                   one thread; target at most 1.25
  parse            a 100,000-point line document parsed against its whole run; target at most 0.2
  memory           resident size after 100,000 requests against after the first 1,000 (target within
                   20%), and the peak under 64 concurrent requests at the pixel limit against the
                   workers' bitmaps plus 100 MiB

    python3 bench/service/measure.py build [seconds per load]
"""

import base64
import http.client
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build")
SECONDS = int(sys.argv[2]) if len(sys.argv) > 2 else 10
THREADS = os.cpu_count()
PIE = {"calls": [["AddData", n, v, "R"] for n, v in (("North", 120), ("South", 100), ("East", 80), ("West", 60))],
       "get": "PNGPie"}
# The cheapest chart; the same document as BM_PieDocument.
TWO_SLICES = {"calls": [["AddData", "North", 120, "FF0000"], ["AddData", "South", 80, "00AA00"]], "get": "PNGPie"}


def d_target(document):
    z = zlib.compressobj(9, zlib.DEFLATED, -15)
    raw = z.compress(json.dumps(document).encode()) + z.flush()
    return "/chart?d=" + base64.urlsafe_b64encode(raw).decode().rstrip("=")


class Server:
    def __init__(self, *flags):
        self.process = subprocess.Popen([str(BUILD / "service" / "plotvane-server"), "--address=127.0.0.1", "--port=0",
                                         f"--threads={THREADS}", *flags], stdout=subprocess.PIPE, text=True)
        self.port = json.loads(self.process.stdout.readline())["port"]
        threading.Thread(target=lambda: [None for _ in self.process.stdout], daemon=True).start()  # the log

    def url(self, target):
        return f"http://127.0.0.1:{self.port}{target}"

    def memory(self, field):
        status = pathlib.Path(f"/proc/{self.process.pid}/status").read_text()
        return int(re.search(rf"^{field}:\s+(\d+) kB", status, re.M).group(1)) * 1024

    def cpu_seconds(self):
        """User and system time of the whole process so far."""
        fields = pathlib.Path(f"/proc/{self.process.pid}/stat").read_text().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        self.process.terminate()
        self.process.wait(30)


def wrk(url, seconds=SECONDS, connections=16):
    out = subprocess.run(["wrk", f"-t{min(THREADS, 2)}", f"-c{connections}", f"-d{seconds}s", url],
                         capture_output=True, text=True, check=True).stdout
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    assert not errors, out
    return float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))


def in_process():
    out = subprocess.run([str(BUILD / "bench" / "pv_service_bench"), "--benchmark_format=json",
                          "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=false"],
                         capture_output=True, text=True, check=True).stdout
    runs = json.loads(out)["benchmarks"]

    def best(name, key):
        values = [r[key] for r in runs if r["name"].startswith(name) and r.get("run_type") == "iteration"]
        return max(values) if key == "items_per_second" else min(values)

    return best("BM_PieInProcess", "items_per_second"), best("BM_LineDocumentParse", "real_time"), \
        best("BM_LineDocumentRender", "real_time"), best("BM_PieDocument", "cpu_time") / 1e6


def nginx_rate(body):
    folder = pathlib.Path(tempfile.mkdtemp(prefix="pv-nginx-"))
    (folder / "pie.png").write_bytes(body)
    port = 18000 + os.getpid() % 1000
    (folder / "nginx.conf").write_text(f"""worker_processes {THREADS};
pid {folder}/nginx.pid; error_log {folder}/error.log; daemon off;
events {{ worker_connections 1024; }}
http {{ access_log off; client_body_temp_path {folder}; proxy_temp_path {folder}; fastcgi_temp_path {folder};
  uwsgi_temp_path {folder}; scgi_temp_path {folder};
  server {{ listen 127.0.0.1:{port}; root {folder}; }} }}
""")
    nginx = subprocess.Popen(["nginx", "-c", str(folder / "nginx.conf"), "-p", str(folder)])
    try:
        time.sleep(0.5)
        return wrk(f"http://127.0.0.1:{port}/pie.png")
    finally:
        nginx.terminate()
        nginx.wait(10)


def server_cpu_per_chart(requests=4000, clients=2):
    """The server's CPU seconds per two-slice pie, each client posting it over one kept-alive connection."""
    server = Server("--cache-bytes=0")
    body = json.dumps(TWO_SLICES).encode()

    def post(n):
        connection = http.client.HTTPConnection("127.0.0.1", server.port, timeout=30)
        for _ in range(n):
            connection.request("POST", "/chart", body)
            response = connection.getresponse()
            response.read()
            assert response.status == 200, response.status
        connection.close()

    try:
        post(200)  # fonts and pools in place
        before = server.cpu_seconds()
        threads = [threading.Thread(target=post, args=(requests // clients,)) for _ in range(clients)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return (server.cpu_seconds() - before) / (requests // clients * clients)
    finally:
        server.stop()


def requests_answered(server):
    text = urllib.request.urlopen(server.url("/metrics")).read().decode()
    return sum(int(n) for n in re.findall(r'^plotvane_requests_total\{status="\d+"\} (\d+)$', text, re.M))


def steady_memory():
    server = Server("--cache-bytes=0")
    try:
        target = server.url(d_target(PIE))
        for _ in range(1000):
            urllib.request.urlopen(target).read()
        after_1000 = server.memory("VmRSS")
        while requests_answered(server) < 100000:
            wrk(target, seconds=5)
        return after_1000, server.memory("VmRSS"), requests_answered(server)
    finally:
        server.stop()


def peak_at_the_pixel_limit(width=2000, height=2000):
    server = Server(f"--max-pixels={width * height}", "--queue=64", "--cache-bytes=0")
    try:
        before = server.memory("VmHWM")
        results = []

        def client(i):
            document = {"Width": width, "Height": height, "Title": f"Client {i}", **PIE}
            request = urllib.request.Request(server.url("/chart"), json.dumps(document).encode())
            results.append(urllib.request.urlopen(request, timeout=300).status)

        threads = [threading.Thread(target=client, args=(i,)) for i in range(64)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert results == [200] * 64, results
        return before, server.memory("VmHWM"), THREADS * width * height * 4
    finally:
        server.stop()


def main():
    pie_in_process, parse_ms, render_ms, pie_cpu = in_process()
    server_cpu = server_cpu_per_chart()
    uncached = Server("--cache-bytes=0")
    try:
        pie_http = wrk(uncached.url(d_target(PIE)))
    finally:
        uncached.stop()
    cached = Server()
    try:
        target = cached.url(d_target(PIE))
        body = urllib.request.urlopen(target).read()
        pie_cached = wrk(target)
    finally:
        cached.stop()
    pie_nginx = nginx_rate(body)
    after_1000, after_all, answered = steady_memory()
    before_peak, peak, bitmaps = peak_at_the_pixel_limit()
    mib = 1 << 20
    print(f"machine: {THREADS} cores, load {os.getloadavg()[0]:.1f}; wrk {min(THREADS, 2)} threads, 16 connections, {SECONDS} s")
    print(f"pie over HTTP      {pie_http:8.0f}/s against {pie_in_process:8.0f}/s in-process: "
          f"{pie_http / pie_in_process:.2f} (target 0.8)")
    print(f"cached answer      {pie_cached:8.0f}/s against {pie_nginx:8.0f}/s from nginx: "
          f"{pie_cached / pie_nginx:.2f} (target 0.5)")
    print(f"CPU per chart      {server_cpu * 1e6:8.0f} us in the server against {pie_cpu * 1e6:8.0f} us in-process: "
          f"{server_cpu / pie_cpu:.2f} (target at most 1.25)")
    print(f"parse              {parse_ms:.1f} ms of a {render_ms:.1f} ms run: {parse_ms / render_ms:.3f} (target 0.2)")
    print(f"memory             {after_1000 / mib:.1f} MiB after 1,000 requests, {after_all / mib:.1f} MiB after "
          f"{answered:,}: {after_all / after_1000 - 1:+.1%} (target within 20%)")
    print(f"peak, 64 at the limit  {peak / mib:.1f} MiB (from {before_peak / mib:.1f} MiB) against {THREADS} "
          f"bitmaps {bitmaps / mib:.1f} MiB + 100 MiB")


if __name__ == "__main__":
    main()
