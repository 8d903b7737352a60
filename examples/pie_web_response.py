"""A pie chart served as PNG bytes straight from a WSGI application.

    PYTHONPATH=build/python python3 examples/pie_web_response.py 8000

then open http://127.0.0.1:8000/ in a browser. Any WSGI server can host
`application`; the chart is drawn anew for every request.
"""

import sys
from collections.abc import Callable, Iterable
from wsgiref.simple_server import make_server

import plotvane

VISITORS = [("Europe", 4200, "3C82D2"), ("Americas", 3100, "E6503C"), ("Asia", 2600, "FABE32"), ("Other", 900, "5AAA50")]


def pie_png() -> bytes:
    d = plotvane.Draw()
    d.Title = "Visitors by continent"
    d.TitleX, d.TitleY = 10, 10
    d.ShowPercent = True  # slices labelled with their share of the total
    names, counts, colours = zip(*VISITORS)
    d.add_data(names, counts, colours)
    return d.PNGPie  # the PNG file as bytes


def application(environ: dict[str, object], start_response: Callable[..., object]) -> Iterable[bytes]:
    body = pie_png()
    start_response("200 OK", [("Content-Type", "image/png"), ("Content-Length", str(len(body)))])
    return [body]


if __name__ == "__main__":
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 8000  # 0 picks a free port
    with make_server("127.0.0.1", port, application) as server:
        print(f"Serving the pie on http://127.0.0.1:{server.server_port}/", flush=True)
        server.serve_forever()
