"""Load test of the dashboard: concurrent clients on 127.0.0.1 for a fixed time.

    PYTHONPATH=build/python python3 examples/web/loadtest.py [--clients 8] [--seconds 20]

Starts examples/web/app.py in a process of its own, warms it up, then lets the clients
(a process each) request the page and every drawable chart in turn over keep-alive connections. Every
response must be 200 and every picture must decode; the server's resident memory is
sampled throughout and must stay flat after the warm-up. The run is bounded in time and
in requests. Prints requests per second and the memory figures; exits 1 on any failure.
"""

import argparse
import http.client
import io
import multiprocessing
import os
import re
import subprocess
import sys
import threading
import time

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
CHARTS = ["pie", "bar", "line", "stacked"]


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"VmRSS:\s+(\d+) kB", f.read()).group(1))


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # user + system


def start_server():
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "app.py"), "0", "--quiet"],
                              stdout=subprocess.PIPE, text=True)
    port = int(re.search(r":(\d+)/", server.stdout.readline()).group(1))
    return server, port


def chart_paths(port):
    """The page and the picture of every chart, each checked once."""
    paths = ["/"]
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    for name in CHARTS:
        connection.request("GET", f"/chart/{name}.png")
        response = connection.getresponse()
        body = response.read()
        if response.status == 200:
            paths.append(f"/chart/{name}.png")
        else:
            raise RuntimeError(f"{name}: {response.status} {body[:200]!r}")
    connection.close()
    return paths


def run_clients(port, paths, count, seconds, max_requests):
    """Each client, a process of its own, requests the paths in turn until the time or the
    shared request budget ends. Returns the requests answered, the errors and the time taken."""
    budget = multiprocessing.Value("q", max_requests)
    results = multiprocessing.Queue()
    deadline = time.time() + seconds
    clients = [multiprocessing.Process(target=client, args=(port, paths, i, deadline, budget, results))
               for i in range(count)]
    started = time.monotonic()
    for c in clients:
        c.start()
    answered, errors = 0, []
    for _ in clients:
        n, e = results.get(timeout=seconds + 60)
        answered += n
        errors += e
    for c in clients:
        c.join(10)
    return answered, errors, time.monotonic() - started


def client(port, paths, first, deadline, budget, results):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    answered, errors, i = 0, [], first
    while time.time() < deadline:
        with budget.get_lock():
            if budget.value <= 0:
                break
            budget.value -= 1
        path = paths[i % len(paths)]
        i += 1
        try:
            connection.request("GET", path)
            response = connection.getresponse()
            check(path, response, response.read())
            answered += 1
        except Exception as e:  # noqa: BLE001  every failure is reported, none ends the run early
            errors.append(f"{path}: {e}")
            connection.close()
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.close()
    results.put((answered, errors))


def check(path, response, body):
    if response.status != 200:
        raise RuntimeError(f"status {response.status}")
    if path == "/":
        if not body.rstrip().endswith(b"</html>"):
            raise RuntimeError("page cut short")
        return
    image = Image.open(io.BytesIO(body))
    image.load()  # decodes every row, checking the stream
    if image.format != "PNG" or image.size != (400, 300):
        raise RuntimeError(f"{image.format} {image.size}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--clients", type=int, default=8)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--warmup", type=float, default=5)
    parser.add_argument("--max-requests", type=int, default=200_000)
    parser.add_argument("--max-growth-kib", type=int, default=4096, help="allowed RSS growth after the warm-up")
    args = parser.parse_args()

    server, port = start_server()
    try:
        paths = chart_paths(port)
        print(f"server pid {server.pid} on port {port}; paths {paths}")
        _, warm_errors, _ = run_clients(port, paths, args.clients, args.warmup, args.max_requests)
        before, cpu_before = resident_kib(server.pid), cpu_seconds(server.pid)

        samples, stop = [], threading.Event()

        def sample():
            while not stop.wait(0.5):
                samples.append(resident_kib(server.pid))

        sampler = threading.Thread(target=sample)
        sampler.start()
        requests, errors, elapsed = run_clients(port, paths, args.clients, args.seconds, args.max_requests)
        stop.set()
        sampler.join()
        after, cpu = resident_kib(server.pid), cpu_seconds(server.pid) - cpu_before
    finally:
        server.terminate()
        server.wait(10)

    errors = warm_errors + errors
    print(f"{args.clients} clients, {elapsed:.1f} s: {requests} requests, {requests / elapsed:.1f} requests/s, "
          f"{len(errors)} errors; server CPU {cpu:.1f} s ({1000 * cpu / max(requests, 1):.2f} ms a request)")
    print(f"server RSS after warm-up {before / 1024:.1f} MiB, after the run {after / 1024:.1f} MiB, "
          f"highest while running {max(samples, default=after) / 1024:.1f} MiB")
    for e in errors[:10]:
        print("error:", e)
    growth = after - before
    if errors or growth > args.max_growth_kib:
        print(f"FAILED: {len(errors)} errors, RSS grew by {growth} KiB")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
