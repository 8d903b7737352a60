// Every gallery chart's document (examples/cookbook/charts.json) played through
// the Node.js host gives the PNG and SVG bytes the Python host draws for it.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { Draw } from "plotvane";
import { ROOT, python } from "./support.mjs";

const charts = JSON.parse(readFileSync(path.join(ROOT, "examples", "cookbook", "charts.json"), "utf8"));
const expected = JSON.parse(python("gallery_outputs.py"));
// The bulk forms; AddPoints is the bulk form of AddPoint.
const BULK = { AddData: "addData", AddPoints: "addPoints", AddGroupedData: "addGroupedData" };

// A document's puts, then its calls, a list argument calling the member once per item.
function play(d, document) {
    for (const [name, value] of Object.entries(document)) if (name !== "calls") d[name] = value;
    for (const [name, ...args] of document.calls) {
        const lists = args.filter(Array.isArray);
        if (BULK[name] && (lists.length > 0 || name === "AddPoints")) d[BULK[name]](...args);
        else if (lists.length === 0) d[name](...args);
        else for (let k = 0; k < lists[0].length; k++) d[name](...args.map((a) => (Array.isArray(a) ? a[k] : a)));
    }
}

test("the gallery has every chart kind", () => {
    assert.deepEqual(new Set(charts.map((c) => c.kind)), new Set(["Pie", "Bar", "Line", "StackedBar"]));
});

for (const chart of charts) {
    test(`${chart.name}: PNG and SVG equal the Python host's`, () => {
        const d = new Draw();
        play(d, chart.document);
        const [png, svg] = [`PNG${chart.kind}`, `SVG${chart.kind}`];
        assert.ok(d[png].equals(Buffer.from(expected[chart.name][png], "base64")), png);
        assert.equal(d[svg], expected[chart.name][svg]);
    });
}
