"""Prints, as JSON, the PNG (Base64) and SVG the Python host draws for every gallery chart of
examples/cookbook/charts.json, so the Node.js host's tests can compare their bytes:

    PYTHONPATH=build/python python3 tests/node/gallery_outputs.py
"""

import base64
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples"))

from cookbook.charts import CHARTS, draw  # noqa: E402


def outputs(chart):
    d = draw(chart)
    return {f"PNG{chart.kind}": base64.b64encode(getattr(d, f"PNG{chart.kind}")).decode(),
            f"SVG{chart.kind}": getattr(d, f"SVG{chart.kind}")}


if __name__ == "__main__":
    json.dump({chart.name: outputs(chart) for chart in CHARTS}, sys.stdout)
