// The event loop while four 4000 x 3000 PNG charts draw through render(): a 1 ms
// timer keeps firing, and perf_hooks.monitorEventLoopDelay measures how late the
// loop runs (1 ms resolution). For contrast, the same four drawn synchronously.
//
//     node bench/node/event_loop.mjs
import { monitorEventLoopDelay } from "node:perf_hooks";
import { createRequire } from "node:module";

const { Draw } = createRequire(import.meta.url)("../../node/index.js");

function bigBars() {
    const d = new Draw();
    d.Width = 4000;
    d.Height = 3000;
    d.ShowGrid = true;
    d.addData(Array.from({ length: 12 }, (_, i) => `M${i + 1}`), Float64Array.from({ length: 12 }, (_, i) => 20 + (i * 37) % 60));
    return d;
}

const ms = (ns) => (ns / 1e6).toFixed(2);

// Runs `draw` with the histogram and a 1 ms timer whose longest gap is kept.
async function measure(label, draw) {
    const histogram = monitorEventLoopDelay({ resolution: 1 });
    let last = performance.now(), longestGap = 0, firings = 0;
    const timer = setInterval(() => {
        const now = performance.now();
        longestGap = Math.max(longestGap, now - last);
        last = now;
        ++firings;
    }, 1);
    const pause = () => new Promise((resolve) => setTimeout(resolve, 50));
    histogram.enable();
    await pause();  // the timer and the histogram running before the charts and after them, so every gap is seen
    const start = performance.now();
    const pictures = await draw();
    const elapsed = performance.now() - start;
    await pause();
    histogram.disable();
    clearInterval(timer);
    console.log(`${label}: ${pictures.length} PNGs of ${pictures.map((p) => p.length).join(", ")} bytes in ${elapsed.toFixed(0)} ms; ` +
                `timer fired ${firings} times, longest gap ${longestGap.toFixed(1)} ms; loop delay mean ${ms(histogram.mean)} ms, ` +
                `p99 ${ms(histogram.percentile(99))} ms, max ${ms(histogram.max)} ms`);
}

await measure("render (thread pool)", () => Promise.all([1, 2, 3, 4].map(() => bigBars().render("PNGBar"))));
await measure("synchronous", async () => [1, 2, 3, 4].map(() => bigBars().PNGBar));
