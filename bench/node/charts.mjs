// Charts per second through the Node.js host, beside the same charts through the
// Python host and beside ECharts' server-side SVG rendering of the same data:
// the default pie (8 items), 12 bars with a grid and the line graph of 4 x 250
// points, 400 x 300, one thread. The data and the Python host's figures come from
// python_side.py (the charts of bench/python_compare.py); the Node.js host's
// pictures are checked to be the Python host's bytes first.
//
//     tools/bench_node.sh [seconds per measurement]
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

import * as echarts from "echarts";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const { Draw } = createRequire(import.meta.url)("../../node/index.js");
const WIDTH = 400, HEIGHT = 300;

const seconds = Number(process.argv[2] ?? 3);
const python = JSON.parse(execFileSync(process.env.PV_PYTHON ?? "/usr/bin/python3",
                                       [path.join(HERE, "python_side.py"), String(seconds)],
                                       { encoding: "utf8", maxBuffer: 64 << 20 }));
const { pie: PIE, bars: BARS, lines: LINES, colours: COLOURS } = python.data;

// The Node.js host's charts: the calls python_side.py makes.
const plotvane = {
    pie: ["Pie", () => {
        const d = new Draw();
        PIE.forEach(([name, value], i) => d.AddData(name, value, COLOURS[i]));
        return d;
    }],
    bars: ["Bar", () => {
        const d = new Draw();
        d.ShowGrid = true;
        BARS.forEach(([name, value], i) => d.AddData(name, value, COLOURS[i]));
        return d;
    }],
    lines: ["Line", () => {
        const d = new Draw();
        LINES.forEach(([xs, ys], k) => d.addPoints(Float64Array.from(xs), Float64Array.from(ys), COLOURS[k], `Line ${k + 1}`));
        return d;
    }],
};

const colour = (i) => `#${COLOURS[i]}`;

// ECharts' options for the same data, without animation.
const echartsOptions = {
    pie: () => ({
        animation: false, legend: { orient: "vertical", right: 10 },
        series: [{ type: "pie", radius: "60%", data: PIE.map(([name, value], i) => ({ name, value, itemStyle: { color: colour(i) } })) }],
    }),
    bars: () => ({
        animation: false, xAxis: { type: "category", data: BARS.map(([name]) => name) },
        yAxis: { type: "value", splitLine: { show: true } },
        series: [{ type: "bar", data: BARS.map(([, value], i) => ({ value, itemStyle: { color: colour(i) } })) }],
    }),
    lines: () => ({
        animation: false, legend: {}, xAxis: { type: "value" }, yAxis: { type: "value" },
        series: LINES.map(([xs, ys], k) => ({ type: "line", name: `Line ${k + 1}`, showSymbol: false, color: colour(k),
                                              data: xs.map((x, i) => [x, ys[i]]) })),
    }),
};

function echartsSvg(options) {
    const chart = echarts.init(null, null, { renderer: "svg", ssr: true, width: WIDTH, height: HEIGHT });
    chart.setOption(options());
    const svg = chart.renderToSVGString();
    chart.dispose();
    return svg;
}

function rate(draw) {
    draw();  // warm up: first-call costs (fonts, code) are not per chart
    let count = 0;
    const start = performance.now();
    while (performance.now() - start < seconds * 1000) {
        draw();
        ++count;
    }
    return count / ((performance.now() - start) / 1000);
}

const TITLES = { pie: "default pie (8 items)", bars: "12 bars with grid", lines: "line graph 4 x 250 points" };
const rows = [];
for (const [name, [kind, make]] of Object.entries(plotvane)) {
    const d = make();
    assert.ok(d[`PNG${kind}`].equals(Buffer.from(python.charts[name].png, "base64")), `${name}: PNG as the Python host's`);
    assert.equal(d[`SVG${kind}`], python.charts[name].svg, `${name}: SVG as the Python host's`);
    rows.push({
        chart: TITLES[name],
        "node PNG": rate(() => make()[`PNG${kind}`]),
        "python PNG": python.charts[name].rates.png,
        "node SVG": rate(() => make()[`SVG${kind}`]),
        "python SVG": python.charts[name].rates.svg,
        "echarts SVG": rate(() => echartsSvg(echartsOptions[name])),
    });
}

console.log(`charts per second, ${WIDTH} x ${HEIGHT}, one thread, ${seconds} s per measurement`);
const columns = ["node PNG", "python PNG", "node SVG", "python SVG", "echarts SVG"];
console.log("chart".padEnd(30) + columns.map((c) => c.padStart(13)).join("") + "  node/python PNG  node SVG/echarts");
for (const row of rows) {
    console.log(row.chart.padEnd(30) + columns.map((c) => row[c].toFixed(0).padStart(13)).join("") +
                (row["node PNG"] / row["python PNG"]).toFixed(2).padStart(17) +
                (row["node SVG"] / row["echarts SVG"]).toFixed(1).padStart(18));
}
