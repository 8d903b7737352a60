// Native memory given back: 100,000 objects made, drawn and dropped, the resident
// size sampled every 10,000 and compared with the first sample. A collected Draw
// frees its native object during the collection; Node.js keeps a few hundred
// bytes of its own for each wrapped object until the event loop turns, so the
// script may let the loop turn every so many objects, as a server's loop does.
//
//     node bench/node/memory.mjs [objects [objects between turns of the loop]]
//     (default 100000 objects, the loop turning every 100; 0: never)
import { createRequire } from "node:module";

const { Draw } = createRequire(import.meta.url)("../../node/index.js");
const objects = Number(process.argv[2] ?? 100000);
const turn = Number(process.argv[3] ?? 100);
const step = objects / 10;
const xs = Float64Array.from({ length: 50 }, (_, i) => i);

// A small chart of each kind in turn, drawn to its PNG or SVG.
const CHARTS = [
    (d) => { d.addData(["North", "South", "East"], [3, 2, 1]); return d.PNGPie; },
    (d) => { d.addData(["Q1", "Q2", "Q3", "Q4"], [4, 3, 5, 2], ["R", "R", "R", "R"]); return d.SVGBar; },
    (d) => { d.addPoints(xs, xs.map((x) => Math.sin(x / 5)), "E6503C", "line"); return d.PNGLine; },
];

console.log(`${objects} objects, the event loop turning ${turn ? `every ${turn}` : "never"}`);
const mib = (bytes) => (bytes / 2 ** 20).toFixed(1);
const start = performance.now();
let first = 0;
for (let i = 1; i <= objects; ++i) {
    CHARTS[i % CHARTS.length](new Draw());
    if (turn && i % turn === 0) await new Promise((resolve) => setImmediate(resolve));
    if (i % step === 0) {
        const rss = process.memoryUsage().rss;
        first ||= rss;
        console.log(`${String(i).padStart(7)} objects: rss ${mib(rss)} MiB (${((rss / first - 1) * 100).toFixed(1)}% from the first sample), ` +
                    `heap ${mib(process.memoryUsage().heapUsed)} MiB, ${((performance.now() - start) / i * 1000).toFixed(0)} us an object`);
    }
}
