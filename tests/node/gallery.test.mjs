// Every gallery chart drawn through the Node.js host with the calls the Python
// host makes (examples/gallery.py, recorded by gallery_calls.py) gives the same
// PNG and SVG bytes.
import assert from "node:assert/strict";
import { test } from "node:test";

import { Draw } from "plotvane";
import { python } from "./support.mjs";

const charts = JSON.parse(python("gallery_calls.py"));

// Makes a recorded call on a Node.js Draw.
function replay(d, [kind, name, value]) {
    if (kind === "put") d[name] = value;
    else d[name](...value);
}

test("the gallery has every chart kind", () => {
    assert.deepEqual(new Set(charts.map((c) => c.kind)), new Set(["Pie", "Bar", "Line", "StackedBar"]));
});

for (const chart of charts) {
    test(`${chart.name}: PNG and SVG equal the Python host's`, () => {
        const d = new Draw();
        for (const call of chart.calls) replay(d, call);
        const [png, svg] = Object.keys(chart.outputs);
        assert.ok(d[png].equals(Buffer.from(chart.outputs[png], "base64")), png);
        assert.equal(d[svg], chart.outputs[svg]);
    });
}
