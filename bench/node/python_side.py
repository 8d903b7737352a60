"""The Python host's side of bench/node/charts.mjs: the benchmark charts of bench/python_compare.py
(their data and the calls that draw them), each chart's PNG and SVG, and its charts per second
through the Python host, as JSON on standard output:

    PYTHONPATH=build/python python3 bench/node/python_side.py [seconds per measurement]
"""
import base64
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

import plotvane  # noqa: E402
from python_compare import BARS, COLOURS, LINE_COLUMNS, PIE  # noqa: E402


def pie():
    d = plotvane.Draw()
    for (name, value), colour in zip(PIE, COLOURS):
        d.AddData(name, value, colour)
    return d


def bars():
    d = plotvane.Draw()
    d.ShowGrid = True
    for (name, value), colour in zip(BARS, COLOURS):
        d.AddData(name, value, colour)
    return d


def lines():
    d = plotvane.Draw()
    for k, (xs, ys) in enumerate(LINE_COLUMNS):
        d.add_points(xs, ys, COLOURS[k], "Line %d" % (k + 1))
    return d


CHARTS = {"pie": (pie, "Pie"), "bars": (bars, "Bar"), "lines": (lines, "Line")}


def rate(draw, seconds):
    draw()  # warm up: first-call costs (fonts) are not per chart
    count, start = 0, time.perf_counter()
    while time.perf_counter() - start < seconds:
        draw()
        count += 1
    return count / (time.perf_counter() - start)


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 3.0
    result = {"data": {"pie": PIE, "bars": BARS, "lines": [[list(xs), list(ys)] for xs, ys in LINE_COLUMNS],
                       "colours": COLOURS},
              "charts": {}}
    for name, (make, kind) in CHARTS.items():
        d = make()
        result["charts"][name] = {
            "png": base64.b64encode(getattr(d, "PNG" + kind)).decode(), "svg": getattr(d, "SVG" + kind),
            "rates": {"png": rate(lambda: getattr(make(), "PNG" + kind), seconds),
                      "svg": rate(lambda: getattr(make(), "SVG" + kind), seconds)}}
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
