"""Tables from one run of pv_bench (its JSON output): ratios are taken within the run."""
import json
import re
import sys
from collections import defaultdict

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def seconds(b):
    # CPU time: other work on the machine does not count against a single thread.
    return b["cpu_time"] * UNIT[b["time_unit"]]


def main(path):
    with open(path) as f:
        results = json.load(f)["benchmarks"]
    by_name = {}
    for b in results:
        # A repeated benchmark (--benchmark_repetitions) stands for its fastest repetition: on a
        # shared machine the one least slowed by other work.
        if b.get("run_type", "iteration") == "iteration" and (
                b["name"] not in by_name or seconds(b) < seconds(by_name[b["name"]])):
            by_name[b["name"]] = b
    runs = list(by_name.values())
    charts = []
    for b in runs:
        m = re.match(r"BM_Render/(\w+)$", b["name"])
        if m:
            charts.append(m.group(1))

    if charts:
        print("\nPer chart (one object, one thread): per second, and time over the floor")
        print(f"{'chart':<12}{'render':>9}{'PNG':>9}{'GIF':>9}{'BMP':>9}{'JPG':>9}{'PNG/zlib6':>11}{'JPG/libjpeg':>13}")
        for chart in charts:
            def rate(name):
                b = by_name.get(name)
                return 1 / seconds(b) if b else float("nan")
            png = by_name.get(f"BM_Output/{chart}/PNG") or by_name.get(f"BM_Output/{chart}/PNG/real_time/threads:1")
            row = [rate(f"BM_Render/{chart}"), 1 / seconds(png) if png else float("nan")]
            row += [rate(f"BM_Output/{chart}/{f}") for f in ("GIF", "BMP", "JPG")]
            floor = by_name.get(f"BM_PngFloor/{chart}")
            jfloor = by_name.get(f"BM_JpegFloor/{chart}")
            jpg = by_name.get(f"BM_Output/{chart}/JPG")
            png_ratio = seconds(png) / seconds(floor) if png and floor else float("nan")
            jpg_ratio = seconds(jpg) / seconds(jfloor) if jpg and jfloor else float("nan")
            print(f"{chart:<12}" + "".join(f"{v:>9.0f}" for v in row) + f"{png_ratio:>11.2f}{jpg_ratio:>13.2f}")

    line = {step: by_name.get(f"BM_LineGraph{step}") for step in ("Render", "Png", "RenderPng", "ZlibFloor")}
    if line["RenderPng"] and line["ZlibFloor"]:
        print("\nLine graph of 4 x 250 points with symbols: time (us), and render plus PNG over the floor")
        for step, label in (("Render", "render"), ("Png", "PNG alone"), ("RenderPng", "render + PNG"),
                            ("ZlibFloor", "zlib 6 floor")):
            if line[step]:
                print(f"  {label:<14}{seconds(line[step]) * 1e6:>9.0f} us")
        print(f"  render + PNG / floor: {seconds(line['RenderPng']) / seconds(line['ZlibFloor']):.2f}")

    svg_charts = [m.group(1) for b in runs for m in [re.match(r"BM_Svg/(\w+)$", b["name"])] if m]
    if svg_charts:
        print("\nSVG beside PNG through the output members: time (us), and PNG over SVG")
        for chart in svg_charts:
            svg, png = by_name[f"BM_Svg/{chart}"], by_name.get(f"BM_SvgPng/{chart}")
            if png:
                print(f"  {chart:<12}{seconds(svg) * 1e6:>9.0f} us{seconds(png) * 1e6:>9.0f} us"
                      f"{seconds(png) / seconds(svg):>8.2f}")
        if line["RenderPng"] and by_name.get("BM_LineGraphSvg"):
            print(f"  line 4x250  {seconds(by_name['BM_LineGraphSvg']) * 1e6:>9.0f} us"
                  f"{seconds(line['RenderPng']) * 1e6:>9.0f} us"
                  f"{seconds(line['RenderPng']) / seconds(by_name['BM_LineGraphSvg']):>8.2f}")

    one = by_name.get("BM_Output/pie/PNG/real_time/threads:1")
    two = by_name.get("BM_Output/pie/PNG/real_time/threads:2")
    if one and two:
        print(f"\nTwo threads on two objects (pie PNG): {two['items_per_second'] / one['items_per_second']:.2f} x one"
              f" ({one['items_per_second']:.0f}/s, {two['items_per_second']:.0f}/s)")

    table = defaultdict(dict)
    for b in runs:
        m = re.match(r"BM_Compressor/(\w+)/([\w-]+)$", b["name"])
        if m:
            table[m.group(1)][m.group(2)] = b
    if table:
        print("\nCompressors on the filtered rows: time (us) and bytes against zlib level 6")
        for chart, codecs in table.items():
            base = codecs.get("zlib-6")
            for codec, b in codecs.items():
                size = b["out_bytes"]
                extra = f"{(size / base['out_bytes'] - 1) * 100:+.1f}%" if base else ""
                speed = f"{seconds(base) / seconds(b):.2f}x" if base else ""
                print(f"  {chart:<12}{codec:<14}{seconds(b) * 1e6:>9.0f} us{size:>9.0f} B {extra:>7} {speed:>6}")

    obj = by_name.get("BM_DrawObjectBytes/iterations:1")
    if obj:
        print(f"\nA Draw object without data: {obj['object_bytes']:.0f} bytes of heap")

    peaks = [b for b in runs if b["name"].startswith("BM_PeakMemory/")]
    if peaks:
        print("\nPeak resident memory of one output, over its resident memory before the call")
        print(f"{'picture':<20}{'format':<7}{'bitmap MiB':>11}{'peak MiB':>10}{'encoded MiB':>12}{'peak/bitmap':>12}")
        for b in peaks:
            _, picture, fmt, _ = b["name"].split("/", 3)
            if "peak_MiB" not in b:
                print(f"{picture:<20}{fmt:<7} failed: {b.get('error_message', '')}")
                continue
            print(f"{picture:<20}{fmt:<7}{b['bitmap_MiB']:>11.0f}{b['peak_MiB']:>10.0f}{b['encoded_MiB']:>12.1f}"
                  f"{b['peak_per_bitmap']:>12.2f}")


if __name__ == "__main__":
    main(sys.argv[1])
