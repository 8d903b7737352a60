"""Charts per second through the Python host beside matplotlib (Agg) and gnuplot
(png terminal), each drawing the same data as a 400 x 300 PNG in this run.

Run by tools/bench_python.sh, which installs matplotlib and gnuplot for it.
"""
import array
import io
import math
import subprocess
import sys
import time

import plotvane

WIDTH, HEIGHT = 400, 300
PIE = [("Region " + chr(ord("A") + i), 10 + i) for i in range(8)]
BARS = [("M%02d" % (i + 1), 20 + (i * 37) % 60) for i in range(12)]
LINES = [[(x, 50 + 40 * math.sin(x / 20 + k) + 5 * k) for x in range(250)] for k in range(4)]
LINE_COLUMNS = [(array.array("d", [x for x, _ in line]), array.array("d", [y for _, y in line])) for line in LINES]
COLOURS = ["E6503C", "FABE32", "5AAA50", "3C82D2", "965AC8", "787878", "C83C78", "3CB4B4",
           "B4783C", "50508C", "8CB43C", "DC8CB4"]


def plotvane_pie():
    d = plotvane.Draw()
    for (name, value), colour in zip(PIE, COLOURS):
        d.AddData(name, value, colour)
    return d.PNGPie


def plotvane_bars():
    d = plotvane.Draw()
    d.ShowGrid = True
    for (name, value), colour in zip(BARS, COLOURS):
        d.AddData(name, value, colour)
    return d.PNGBar


def plotvane_lines():
    d = plotvane.Draw()
    for k, (xs, ys) in enumerate(LINE_COLUMNS):
        d.add_points(xs, ys, COLOURS[k], "Line %d" % (k + 1))
    return d.PNGLine


def matplotlib_charts():
    import matplotlib
    matplotlib.use("Agg")
    from matplotlib.figure import Figure

    def figure():
        return Figure(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)

    def save(fig):
        out = io.BytesIO()
        fig.savefig(out, format="png")
        return out.getvalue()

    def pie():
        fig = figure()
        ax = fig.add_subplot()
        ax.pie([v for _, v in PIE], labels=[n for n, _ in PIE], colors=["#" + c for c in COLOURS[:len(PIE)]])
        return save(fig)

    def bars():
        fig = figure()
        ax = fig.add_subplot()
        ax.bar([n for n, _ in BARS], [v for _, v in BARS], color=["#" + c for c in COLOURS])
        ax.grid(True)
        return save(fig)

    def lines():
        fig = figure()
        ax = fig.add_subplot()
        for k, line in enumerate(LINES):
            ax.plot([x for x, _ in line], [y for _, y in line], color="#" + COLOURS[k], label="Line %d" % (k + 1))
        ax.legend()
        return save(fig)

    return pie, bars, lines


class Gnuplot:
    """One gnuplot process for the whole run, fed a script per chart; a printed
    marker tells when each PNG is written."""

    def __init__(self, path):
        self.path = path
        self.process = subprocess.Popen(["gnuplot"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.send("set print '-'\nset terminal png size %d,%d\n" % (WIDTH, HEIGHT))

    def send(self, script):
        self.process.stdin.write(script)
        self.process.stdin.flush()

    def draw(self, script):
        self.send("set output '%s'\n%sset output\nprint 'done'\n" % (self.path, script))
        assert self.process.stdout.readline().strip() == "done"
        with open(self.path, "rb") as f:
            return f.read()

    def close(self):
        self.process.stdin.close()
        self.process.wait()

    def charts(self):
        def inline(rows):
            return "".join(" ".join(str(v) for v in row) + "\n" for row in rows) + "e\n"

        def pie():
            total = sum(v for _, v in PIE)
            script, start = "reset\nunset border\nunset tics\nunset key\nset size ratio -1\n", 0.0
            objects = []
            for i, (name, value) in enumerate(PIE):
                end = start + 360.0 * value / total
                objects.append("set object %d circle at 0,0 size 1 arc [%f:%f] fc rgb '#%s' fs solid"
                               % (i + 1, start, end, COLOURS[i]))
                mid = math.radians((start + end) / 2)
                objects.append("set label %d '%s' at %f,%f center" % (i + 1, name, 1.2 * math.cos(mid), 1.2 * math.sin(mid)))
                start = end
            return self.draw(script + "\n".join(objects) + "\nplot [-1.5:1.5][-1.5:1.5] NaN notitle\n")

        def bars():
            script = "reset\nset style fill solid\nset boxwidth 0.8\nset grid\nunset key\nset yrange [0:*]\n"
            script += "plot '-' using 0:2:3:xtic(1) with boxes lc rgb variable\n"
            return self.draw(script + inline((n, v, int(COLOURS[i], 16)) for i, (n, v) in enumerate(BARS)))

        def lines():
            script = "reset\nplot " + ", ".join("'-' with lines lc rgb '#%s' title 'Line %d'" % (COLOURS[k], k + 1)
                                                for k in range(len(LINES))) + "\n"
            return self.draw(script + "".join(inline(line) for line in LINES))

        return pie, bars, lines


def rate(draw, seconds):
    try:
        draw()  # warm up: first-call costs (fonts, imports) are not per chart
    except plotvane.Error as e:  # a chart kind this build does not draw yet
        print("skipped %s: %s" % (draw.__name__, e))
        return float("nan")
    count, start = 0, time.perf_counter()
    while time.perf_counter() - start < seconds:
        png = draw()
        assert png[:8] == b"\x89PNG\r\n\x1a\n"
        count += 1
    return count / (time.perf_counter() - start)


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 3.0
    gnuplot = Gnuplot("/tmp/plotvane-bench-gnuplot.png")
    contenders = {"plotvane": (plotvane_pie, plotvane_bars, plotvane_lines), "matplotlib": matplotlib_charts(),
                  "gnuplot": gnuplot.charts()}
    rates = {name: [rate(draw, seconds) for draw in draws] for name, draws in contenders.items()}
    gnuplot.close()
    print("charts per second, 400 x 300 PNG, one thread")
    print("%-32s%12s%12s%12s%10s%10s" % ("chart", "plotvane", "matplotlib", "gnuplot", "x mpl", "x gnuplot"))
    for i, chart in enumerate(("default pie (8 items)", "12 bars with grid", "line graph 4 x 250 points")):
        p, m, g = rates["plotvane"][i], rates["matplotlib"][i], rates["gnuplot"][i]
        print("%-32s%12.0f%12.1f%12.1f%10.0f%10.1f" % (chart, p, m, g, p / m, p / g))


if __name__ == "__main__":
    main()
