"""A small sales dashboard served with Python's standard library only.

    PYTHONPATH=build/python python3 examples/web/app.py [port] [--quiet]

Every chart is drawn anew for every request: the page carries each chart's
image map, the picture comes from /chart/<name>.<format> as the encoded bytes
of the output member, and every slice, bar, point and legend entry links to
/click/<chart>/<element>, which records the click and acknowledges it.
A chart kind is one entry of CHARTS.
"""

import collections
import html
import json
import sys
import threading
import urllib.parse
from dataclasses import dataclass
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from typing import Callable

import plotvane

REGIONS = [("North", 120, "E6503C"), ("South", 95, "FABE32"), ("East", 60, "5AAA50"), ("West", 48, "3C82D2")]
MONTHS = [("Jan", 82), ("Feb", 95), ("Mar", 91), ("Apr", 110), ("May", 104), ("Jun", 128)]
VISITS = {"Web": ("3C82D2", [30, 42, 38, 51, 47, 60, 58]), "Shop": ("E6503C", [22, 25, 31, 28, 35, 33, 40])}
PRODUCTS = [("Hardware", "3C82D2"), ("Software", "E6503C"), ("Services", "5AAA50")]
QUARTERS = {"Q1": [40, 25, 10], "Q2": [45, 30, 12], "Q3": [38, 36, 15], "Q4": [52, 41, 18]}

# Extension: (output member prefix, content type).
FORMATS = {"png": ("PNG", "image/png"), "gif": ("GIF", "image/gif"), "jpg": ("JPG", "image/jpeg"),
           "bmp": ("BMP", "image/bmp")}


def link(d, chart, element, title):
    # The map escapes URL and title for their attributes; the element is quoted for the path.
    d.AddMapArea(f"/click/{chart}/{urllib.parse.quote(element)}", title, "")


def region_pie(d):
    for name, amount, colour in REGIONS:
        d.AddData(name, amount, colour)
        link(d, "pie", name, f"{name}: {amount}")


def monthly_bars(d):
    d.ShowGrid = True
    d.ShowBarTotal = True
    for month, amount in MONTHS:
        d.AddData(month, amount, "3C82D2")
        link(d, "bar", month, f"{month}: {amount}")


def daily_visits(d):
    d.PointStyle = plotvane.psxDot
    d.PointSize = 3
    for line, (colour, counts) in VISITS.items():
        for day, count in enumerate(counts, 1):
            d.AddPoint(day, count, colour, line)
            link(d, "line", f"{line}-{day}", f"{line}, day {day}: {count}")


def quarterly_revenue(d):
    for quarter, amounts in QUARTERS.items():
        for (product, colour), amount in zip(PRODUCTS, amounts):
            d.AddGroupedData(quarter, product, amount, colour)
            link(d, "stacked", f"{quarter}-{product}", f"{product}, {quarter}: {amount}")


@dataclass(frozen=True)
class Chart:
    title: str
    kind: str  # the output members' suffix: Pie, Bar, Line, StackedBar
    graph_type: int
    data: Callable
    # Legend entries take the link of their position, which matches the data only
    # where every legend entry is one item (pie, bars); lines and stacks keep theirs unlinked.
    legend_links: bool

    def draw(self, name):
        d = plotvane.Draw()
        d.Title = self.title
        d.TitleX, d.TitleY = 10, 8
        d.SetImageMapParams(name, True, True, self.legend_links)
        self.data(d)
        return d


CHARTS = {
    "pie": Chart("Sales by region", "Pie", plotvane.gtPie, region_pie, True),
    "bar": Chart("Sales per month", "Bar", plotvane.gtBar, monthly_bars, True),
    "line": Chart("Visits per day", "Line", plotvane.gtLine, daily_visits, False),
    "stacked": Chart("Revenue per quarter", "StackedBar", plotvane.gtStackedBar, quarterly_revenue, False),
}


def chart_figure(name, chart):
    try:
        d = chart.draw(name)
        d.DummyGraph(chart.graph_type)  # renders only for the map, which describes this very picture
    except plotvane.Error as e:
        return f'<figure><figcaption>{html.escape(chart.title)}: {html.escape(str(e))}</figcaption></figure>'
    return (f'<figure><img id="chart-{name}" src="/chart/{name}.png" width="{d.Width}" '
            f'height="{d.Height}" usemap="#{name}" alt="{html.escape(chart.title)}">{d.ImageMapText}</figure>')


def dashboard_page():
    figures = "\n".join(chart_figure(name, chart) for name, chart in CHARTS.items())
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Sales dashboard</title>\n"
            "<style>body{display:flex;flex-wrap:wrap;align-items:flex-start;margin:8px;font-family:sans-serif}"
            " figure{margin:0 8px 8px 0} img{display:block;border:0}</style></head>\n"
            f"<body>\n{figures}\n</body></html>\n")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, so every response carries its length

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path).path.strip("/").split("/")
        try:
            if parts == [""]:
                self.reply(200, "text/html; charset=utf-8", dashboard_page().encode())
            elif parts[0] == "chart" and len(parts) == 2:
                self.chart_picture(parts[1])
            elif parts[0] == "click" and len(parts) == 3 and parts[1] in CHARTS:
                self.record_click(parts[1], urllib.parse.unquote(parts[2]))
            elif parts == ["clicks"]:
                with self.server.clicks_lock:
                    clicks = list(self.server.clicks)
                self.reply(200, "application/json", json.dumps(clicks).encode())
            else:
                self.reply(404, "text/plain; charset=utf-8", b"Not found.\n")
        except plotvane.Error as e:
            self.reply(500, "text/plain; charset=utf-8", f"{e}\n".encode())

    def chart_picture(self, file_name):
        name, _, extension = file_name.partition(".")
        if name not in CHARTS or extension not in FORMATS:
            self.reply(404, "text/plain; charset=utf-8", b"Not found.\n")
            return
        chart = CHARTS[name]
        prefix, content_type = FORMATS[extension]
        self.reply(200, content_type, getattr(chart.draw(name), prefix + chart.kind))

    def record_click(self, chart, element):
        with self.server.clicks_lock:
            self.server.clicks.append([chart, element])
        body = (f'<!DOCTYPE html>\n<title>Click</title><p id="ack">You clicked {html.escape(element)} '
                f'on the {html.escape(chart)} chart.</p><p><a href="/">Back to the dashboard</a></p>\n')
        self.reply(200, "text/html; charset=utf-8", body.encode())

    def reply(self, status, content_type, body):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


def make_server(host="127.0.0.1", port=0, verbose=False):
    """A threading server (one thread per connection); port 0 picks a free port."""
    server = ThreadingHTTPServer((host, port), Handler)
    server.clicks = collections.deque(maxlen=1000)  # the latest clicks, bounded
    server.clicks_lock = threading.Lock()
    server.verbose = verbose
    return server


if __name__ == "__main__":
    args = [a for a in sys.argv[1:] if a != "--quiet"]
    with make_server(port=int(args[0]) if args else 8000, verbose="--quiet" not in sys.argv) as server:
        print(f"Dashboard on http://127.0.0.1:{server.server_port}/", flush=True)
        server.serve_forever()
