// Every chart kind in every format, written to files through render(), which
// draws on Node's thread pool while the event loop stays free:
//
//     node examples/node/charts.mjs [folder]      (default: out/node)
//
// A chart is a kind (the output members' suffix), the properties to set and the data.
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";

import { Draw, psxCircle } from "plotvane";

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun"];
const SALES = [82, 95, 91, 110, 104, 128];
const PRODUCTS = [["Hardware", "3C82D2"], ["Software", "E6503C"], ["Services", "5AAA50"]];
const QUARTERS = { Q1: [40, 25, 10], Q2: [45, 30, 12], Q3: [38, 36, 15], Q4: [52, 41, 18] };
const FORMATS = /** @type {const} */ ([["PNG", "png"], ["GIF", "gif"], ["JPG", "jpg"], ["BMP", "bmp"], ["SVG", "svg"]]);

/**
 * @typedef {"Pie" | "Bar" | "Line" | "StackedBar"} Kind
 * @typedef {{ name: string, kind: Kind, settings?: (d: Draw) => void, data: (d: Draw) => void }} Chart
 */

/** @param {Draw} d */
function regions(d) {
    d.addData(["North", "South", "East", "West"], [120, 95, 60, 48], ["E6503C", "FABE32", "5AAA50", "3C82D2"]);
}

/** @param {Draw} d */
function months(d) {
    d.addData(MONTHS, Float64Array.from(SALES), MONTHS.map(() => "3C82D2"));
}

/** @param {Draw} d */
function temperatures(d) {
    const days = Float64Array.from({ length: 15 }, (_, i) => i);
    d.addPoints(days, days.map((day) => 12 + 3 * Math.sin(day / 2)), "E6503C", "Hall");
    d.addPoints(days, days.map((day) => 16 + 3 * Math.sin(day / 3)), "3C82D2", "Office");
}

/** @param {Draw} d */
function quarters(d) {
    for (const [quarter, amounts] of Object.entries(QUARTERS))
        d.addGroupedData(PRODUCTS.map(() => quarter), PRODUCTS.map(([name]) => name), amounts, PRODUCTS.map(([, c]) => c));
}

/** @type {Chart[]} */
const CHARTS = [
    { name: "pie", kind: "Pie", data: regions, settings: (d) => { d.Title = "Sales by region"; d.ShowPercent = true; } },
    { name: "bars", kind: "Bar", data: months, settings: (d) => { d.ShowGrid = true; d.ShowBarTotal = true; } },
    { name: "bars_horizontal", kind: "Bar", data: months, settings: (d) => { d.VerticalBars = false; } },
    { name: "line", kind: "Line", data: temperatures,
      settings: (d) => { d.ShowGrid = true; d.PointStyle = psxCircle; d.PointSize = 3; } },
    { name: "stacked", kind: "StackedBar", data: quarters, settings: (d) => { d.ShowStackedValue = true; } },
];

/**
 * Writes one chart in every format; the file names.
 * @param {Chart} chart
 * @param {string} folder
 */
async function write(chart, folder) {
    const d = new Draw();
    chart.settings?.(d);
    chart.data(d);
    const files = [];
    for (const [prefix, extension] of FORMATS) {
        const file = path.join(folder, `${chart.name}.${extension}`);
        await writeFile(file, await d.render(/** @type {const} */ (`${prefix}${chart.kind}`)));
        files.push(file);
    }
    return files;
}

const folder = process.argv[2] ?? path.join("out", "node");
await mkdir(folder, { recursive: true });
const written = await Promise.all(CHARTS.map((chart) => write(chart, folder)));
for (const file of written.flat()) console.log(file);
