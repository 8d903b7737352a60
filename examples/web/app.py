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
from typing import Callable, cast

import plotvane

REGIONS = [("North", 120, "E6503C"), ("South", 95, "FABE32"), ("East", 60, "5AAA50"), ("West", 48, "3C82D2")]
MONTHS = [("Jan", 82), ("Feb", 95), ("Mar", 91), ("Apr", 110), ("May", 104), ("Jun", 128)]
VISITS = {"Web": ("3C82D2", [30, 42, 38, 51, 47, 60, 58]), "Shop": ("E6503C", [22, 25, 31, 28, 35, 33, 40])}
PRODUCTS = [("Hardware", "3C82D2"), ("Software", "E6503C"), ("Services", "5AAA50")]
QUARTERS = {"Q1": [40, 25, 10], "Q2": [45, 30, 12], "Q3": [38, 36, 15], "Q4": [52, 41, 18]}

# Extension: (output member prefix, content type).
FORMATS = {"png": ("PNG", "image/png"), "gif": ("GIF", "image/gif"), "jpg": ("JPG", "image/jpeg"),
           "bmp": ("BMP", "image/bmp")}


def link(d: plotvane.Draw, chart: str, element: str, title: str) -> None:
    # The map escapes URL and title for their attributes; the element is quoted for the path.
    d.AddMapArea(f"/click/{chart}/{urllib.parse.quote(element)}", title, "")


def region_pie(d: plotvane.Draw) -> None:
    for name, amount, colour in REGIONS:
        d.AddData(name, amount, colour)
        link(d, "pie", name, f"{name}: {amount}")


def monthly_bars(d: plotvane.Draw) -> None:
    d.ShowGrid = True
    d.ShowBarTotal = True
    d.add_data([month for month, _ in MONTHS], [amount for _, amount in MONTHS], ["3C82D2"] * len(MONTHS))
    for month, amount in MONTHS:
        link(d, "bar", month, f"{month}: {amount}")


def daily_visits(d: plotvane.Draw) -> None:
    d.PointStyle = plotvane.psxDot
    d.PointSize = 3
    for line, (colour, counts) in VISITS.items():
        d.add_points(range(1, len(counts) + 1), counts, colour, line)
        for day, count in enumerate(counts, 1):
            link(d, "line", f"{line}-{day}", f"{line}, day {day}: {count}")


def quarterly_revenue(d: plotvane.Draw) -> None:
    for quarter, amounts in QUARTERS.items():
        for (product, colour), amount in zip(PRODUCTS, amounts):
            d.AddGroupedData(quarter, product, amount, colour)
            link(d, "stacked", f"{quarter}-{product}", f"{product}, {quarter}: {amount}")


@dataclass(frozen=True)
class Chart:
    title: str
    kind: str  # the output members' suffix: Pie, Bar, Line, StackedBar
    graph_type: plotvane.TxGraphType
    data: Callable[[plotvane.Draw], None]
    # Legend entries take the link of their position, which matches the data only
    # where every legend entry is one item (pie, bars); lines and stacks keep theirs unlinked.
    legend_links: bool

    def draw(self, name: str) -> plotvane.Draw:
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


def chart_figure(name: str, chart: Chart) -> str:
    try:
        d = chart.draw(name)
        d.DummyGraph(chart.graph_type)  # renders only for the map, which describes this very picture
    except plotvane.Error as e:
        return f'<figure><figcaption>{html.escape(chart.title)}: {html.escape(str(e))}</figcaption></figure>'
    return (f'<figure><img id="chart-{name}" src="/chart/{name}.png" width="{d.Width}" '
            f'height="{d.Height}" usemap="#{name}" alt="{html.escape(chart.title)}">{d.ImageMapText}</figure>')


def dashboard_page() -> str:
    figures = "\n".join(chart_figure(name, chart) for name, chart in CHARTS.items())
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Sales dashboard</title>\n"
            "<style>body{display:flex;flex-wrap:wrap;align-items:flex-start;margin:8px;font-family:sans-serif}"
            " figure{margin:0 8px 8px 0} img{display:block;border:0}</style></head>\n"
            f"<body>\n{figures}\n</body></html>\n")


class DashboardServer(ThreadingHTTPServer):
    """A threading server (one thread per connection) that keeps the latest clicks."""

    def __init__(self, address: tuple[str, int], verbose: bool) -> None:
        super().__init__(address, Handler)
        self.clicks: collections.deque[list[str]] = collections.deque(maxlen=1000)  # bounded
        self.clicks_lock = threading.Lock()
        self.verbose = verbose


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, so every response carries its length

    @property
    def dashboard(self) -> DashboardServer:
        return cast(DashboardServer, self.server)

    def do_GET(self) -> None:
        parts = urllib.parse.urlsplit(self.path).path.strip("/").split("/")
        try:
            if parts == [""]:
                self.reply(200, "text/html; charset=utf-8", dashboard_page().encode())
            elif parts[0] == "chart" and len(parts) == 2:
                self.chart_picture(parts[1])
            elif parts[0] == "click" and len(parts) == 3 and parts[1] in CHARTS:
                self.record_click(parts[1], urllib.parse.unquote(parts[2]))
            elif parts == ["clicks"]:
                with self.dashboard.clicks_lock:
                    clicks = list(self.dashboard.clicks)
                self.reply(200, "application/json", json.dumps(clicks).encode())
            else:
                self.reply(404, "text/plain; charset=utf-8", b"Not found.\n")
        except plotvane.Error as e:
            self.reply(500, "text/plain; charset=utf-8", f"{e}\n".encode())

    def chart_picture(self, file_name: str) -> None:
        name, _, extension = file_name.partition(".")
        if name not in CHARTS or extension not in FORMATS:
            self.reply(404, "text/plain; charset=utf-8", b"Not found.\n")
            return
        chart = CHARTS[name]
        prefix, content_type = FORMATS[extension]
        picture: bytes = getattr(chart.draw(name), prefix + chart.kind)
        self.reply(200, content_type, picture)

    def record_click(self, chart: str, element: str) -> None:
        with self.dashboard.clicks_lock:
            self.dashboard.clicks.append([chart, element])
        body = (f'<!DOCTYPE html>\n<title>Click</title><p id="ack">You clicked {html.escape(element)} '
                f'on the {html.escape(chart)} chart.</p><p><a href="/">Back to the dashboard</a></p>\n')
        self.reply(200, "text/html; charset=utf-8", body.encode())

    def reply(self, status: int, content_type: str, body: bytes) -> None:
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format: str, *args: object) -> None:
        if self.dashboard.verbose:
            super().log_message(format, *args)


def make_server(host: str = "127.0.0.1", port: int = 0, verbose: bool = False) -> DashboardServer:
    """The dashboard's server; port 0 picks a free port."""
    return DashboardServer((host, port), verbose)


if __name__ == "__main__":
    args = [a for a in sys.argv[1:] if a != "--quiet"]
    with make_server(port=int(args[0]) if args else 8000, verbose="--quiet" not in sys.argv) as server:
        print(f"Dashboard on http://127.0.0.1:{server.server_port}/", flush=True)
        server.serve_forever()
