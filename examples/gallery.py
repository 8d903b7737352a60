"""The chart gallery: every chart kind in every format, also as SVG and as a PNG at Scale 2, and an
index.html that shows each chart twice: the PNG with its image map (the Scale 2 PNG through srcset
on a high-density screen) and the SVG inline, whose elements are links themselves. Hovering an
element shows its title; each chart's text alternative is the picture's alt and its data a table.

    PYTHONPATH=build/python python3 examples/gallery.py [folder]

A chart is one entry of GALLERY: a name, a caption, the output members' kind, a function that
feeds a Draw object its data, registering a link per element, and the properties to set.
"""

import datetime
import html
import math
import os
import sys
from dataclasses import dataclass, field
from typing import Any, Callable, Iterable

import plotvane

Link = Callable[[str], None]  # registers the map link of the next element

FORMATS = [("PNG", "png"), ("GIF", "gif"), ("JPG", "jpg"), ("BMP", "bmp")]  # member prefix, extension
SCALE = 2  # the high-density PNG, "<name>@2x.png"

REGIONS = [("North", 120, "E6503C"), ("South", 95, "FABE32"), ("East", 60, "5AAA50"), ("West", 48, "3C82D2"),
           ("Centre", 30, "965AC8"), ("Islands", 12, "787878")]
YEAR = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
MONTHS = YEAR[:6]
SALES = [82, 95, 91, 110, 104, 128]
PROFIT = [35, -18, 22, -9, 41, 12]
PRODUCTS = [("Hardware", "3C82D2"), ("Software", "E6503C"), ("Services", "5AAA50")]
QUARTERS = {"Q1": [40, 25, 10], "Q2": [45, 30, 12], "Q3": [38, 36, 15], "Q4": [52, 41, 18]}
# Cities in their own scripts: Han, Cyrillic, Greek, Arabic, Hebrew, Devanagari, Thai, Hangul.
CITIES = [("北京", 21, "D04030"), ("Москва", 13, "3070C0"), ("Αθήνα", 3, "40A050"), ("القاهرة", 10, "E0A020"),
          ("תל אביב", 4, "8050B0"), ("दिल्ली", 11, "20A0A0"), ("กรุงเทพ", 8, "A06030"), ("서울", 10, "C04080")]
# A date axis counts days from 30 December 1899.
MARCH_FIRST = (datetime.date(2026, 3, 1) - datetime.date(1899, 12, 30)).days


# Data, each element registered with its link (the map gives element k the k-th link).

def regions(d: plotvane.Draw, link: Link) -> None:
    for name, amount, colour in REGIONS:
        d.AddData(name, amount, colour)
        link(f"{name}: {amount}")


def regions_with_texts(d: plotvane.Draw, link: Link) -> None:
    regions(d, link)
    d.AddText("First half, in thousands", 10, 280, 0)
    d.AddText("draft", 380, 290, 90)


def cities(d: plotvane.Draw, link: Link) -> None:
    for name, millions, colour in CITIES:
        d.AddData(name, millions, colour)
        link(f"{name}: {millions} million")
    d.AddText("東京とソウル", 10, 280, 0)


def twenty_random_colours(d: plotvane.Draw, link: Link) -> None:  # more than 16 colours: an 8-bit palette picture
    for i in range(20):
        d.AddData(f"Item {chr(65 + i)}", 5 + i % 7, "R")
        link(f"Item {chr(65 + i)}")


def months(d: plotvane.Draw, link: Link, values: list[int] = SALES, colour: str = "3C82D2") -> None:
    d.add_data(MONTHS, values, [colour] * len(MONTHS))
    for month, value in zip(MONTHS, values):
        link(f"{month}: {value}")


def year_and_target(d: plotvane.Draw, link: Link) -> None:
    sales = [42, 38, 51, 47, 60, 72, 68, 75, 63, 55, 49, 70]
    for i, (month, amount) in enumerate(zip(YEAR, sales)):
        d.AddData(month, amount, "3C82D2")
        link(f"{month}: {amount}")
    line(d, link, "Target", "E6503C", [(i, 50 + 2 * i) for i in range(12)])


def regions_and_a_loss(d: plotvane.Draw, link: Link) -> None:
    regions(d, link)
    d.AddData("Overseas", -35, "E6503C")
    link("Overseas: -35")


def profit(d: plotvane.Draw, link: Link) -> None:
    months(d, link, PROFIT, "5AAA50")


def line(d: plotvane.Draw, link: Link, name: str, colour: str, points: Iterable[tuple[float, float]]) -> None:
    xs, ys = zip(*points)
    d.add_points(xs, ys, colour, name)
    for y in ys:
        link(f"{name}: {y}")


def months_and_target(d: plotvane.Draw, link: Link) -> None:
    months(d, link)
    line(d, link, "Target", "E6503C", enumerate([90, 95, 100, 105, 110, 115]))


def visits_with_marker_and_text(d: plotvane.Draw, link: Link) -> None:
    line(d, link, "Web", "3C82D2", enumerate([30, 42, 38, 51, 47, 60, 58], 1))
    line(d, link, "Shop", "E6503C", enumerate([22, 25, 31, 28, 35, 33, 40], 1))
    d.AddMarker(4, 51, plotvane.psxTriangleU, 6, "5AAA50")
    d.AddLineGraphText("peak", 6, 60, 0)


def sensor_readings(d: plotvane.Draw, link: Link) -> None:
    """Two weeks of readings from three sensors, added as they arrive: one point per sensor in turn."""
    sensors = [("Hall", "E6503C"), ("Office", "3C82D2"), ("Store", "5AAA50")]
    days = range(15)
    for k, (sensor, colour) in enumerate(sensors):
        d.add_points(days, [round(12 + 4 * k + 3 * math.sin(day / (2 + k)), 2) for day in days], colour, sensor)
    # Element k is the k-th point of the list order (by line): link them so.
    for sensor, _ in sensors:
        for day in range(15):
            link(f"{sensor}, day {day}")


def annotated_readings(d: plotvane.Draw, link: Link) -> None:
    """Every symbol as a marker, texts on points and an extra line."""
    sensor_readings(d, link)
    for style in range(1, 9):
        d.AddMarker(1.5 * style, 26, plotvane.TxPointStyle(style), 3, "965AC8")
    d.AddLineGraphText("Heating on\nat 7:00", 3, 13, 0)
    d.AddLineGraphText("peak", 10, 22, 90)
    d.AddExtraLine(50, 130, 300, 130, 1, plotvane.gsDot, "C83C3C")


def parabola_with_labels(d: plotvane.Draw, link: Link) -> None:
    line(d, link, "curve", "3C82D2", [(x, 0.4 * x * x - 6) for x in range(-6, 9)])
    d.AddXValue(-4, "cold")
    d.AddXValue(4, "warm")


def march_highs(d: plotvane.Draw, link: Link) -> None:
    highs = [9, 11, 12, 10, 8, 9, 13, 15, 16, 14, 12, 13, 15, 17]
    line(d, link, "High", "E6503C", [(MARCH_FIRST + i, t) for i, t in enumerate(highs)])


def quarters(d: plotvane.Draw, link: Link) -> None:
    for quarter, amounts in QUARTERS.items():
        for (product, colour), amount in zip(PRODUCTS, amounts):
            d.AddGroupedData(quarter, product, amount, colour)
            link(f"{product}, {quarter}: {amount}")


@dataclass(frozen=True)
class Entry:
    name: str
    caption: str
    kind: str  # the output members' suffix: Pie, Bar, Line, StackedBar
    data: Callable[[plotvane.Draw, Link], None]
    settings: dict[str, Any] = field(default_factory=dict)  # property: value


GRID_TOTALS = {"ShowGrid": True, "ShowBarTotal": True}
BACKGROUND = "F0F0F0"

GALLERY = [
    Entry("pie", "Pie with labels and legend", "Pie", regions),
    Entry("pie_percent", "Pie in percent mode", "Pie", regions,
          {"ShowPercent": True, "Decimals": 1, "LegendTextSize": 10, "LegendBGColor": "FFF8DC"}),
    Entry("pie_title_texts", "Pie with title and free texts", "Pie", regions_with_texts,
          {"Title": "Sales by region", "TitleSize": 14, "TitleX": 10, "TitleY": 8, "TextColor": "1E3C78"}),
    Entry("pie_scripts", "Labels in several scripts", "Pie", cities,
          {"Title": "Cities and people (millions)", "TitleX": 10, "TitleY": 8}),
    Entry("pie_many", "Pie of twenty random colours (8-bit palette)", "Pie", twenty_random_colours,
          {"ShowLabel": False, "LegendTextSize": 6}),
    Entry("pie_transparent", "Transparent background (PNG, GIF)", "Pie", regions,
          {"BGColor": BACKGROUND, "LabelBGColor": BACKGROUND, "LegendBGColor": BACKGROUND,
           "TransColor": BACKGROUND, "Transparent": True}),
    Entry("bar_vertical", "Vertical bars with grid, totals and axis captions", "Bar", months,
          {**GRID_TOTALS, "XAxisText": "Month", "YAxisText": "Sales"}),
    Entry("bar_horizontal", "Horizontal bars", "Bar", months, {**GRID_TOTALS, "VerticalBars": False}),
    Entry("bar_negative", "Negative values", "Bar", profit,  # 60 of the axis' 180 pixels below zero
          {**GRID_TOTALS, "OriginY": 190, "MaxY": 180, "YAxisNegative": 60}),
    Entry("bar_percent", "Bars in percent mode", "Bar", months, {**GRID_TOTALS, "ShowPercent": True}),
    Entry("bar_trend_line", "Bars with a trend line", "Bar", months,
          {"ShowTrendLine": True, "TrendLineName": "Trend", "TrendLineColor": "E6503C", "TrendLineWidth": 2}),
    Entry("bars_with_lines", "Lines over bars", "Bar", months_and_target,
          {"ShowLinesWithBars": True, "PointStyle": plotvane.psxDot, "PointSize": 3}),
    Entry("line_markers_texts", "Line graph with point symbols, a marker and a text", "Line",
          visits_with_marker_and_text,
          {"PointStyle": plotvane.psxCircle, "PointSize": 3, "ShowGrid": True, "LineGraphTextBorder": True,
           "LineGraphTextY": -18}),
    Entry("bars_year", "Twelve months with grid, totals, trend line and a target line", "Bar", year_and_target,
          {**GRID_TOTALS, "ShowTrendLine": True, "TrendLineColor": "5AAA50", "TrendLineName": "Trend",
           "ShowLinesWithBars": True, "Title": "Monthly sales", "TitleX": 10, "TitleY": 8}),
    Entry("bars_profit_horizontal", "Gains and losses on horizontal bars", "Bar", regions_and_a_loss,
          {**GRID_TOTALS, "VerticalBars": False, "OriginX": 120, "YAxisNegative": 60, "ShowPlotBorder": True,
           "PlotAreaColor": "FFF8DC"}),
    Entry("line", "Line graph with grid and axis captions", "Line", sensor_readings,
          {"Title": "Temperatures", "TitleX": 50, "TitleY": 20, "ShowGrid": True, "GridColor": "C8C8C8",
           "XAxisText": "Day", "YAxisText": "Temperature"}),
    Entry("line_annotated", "Line graph with every point symbol, texts and an extra line", "Line",
          annotated_readings,
          {"PointStyle": plotvane.psxDiagCross, "PointSize": 3, "LineWidth": 2, "PlotAreaColor": "FFF8DC", "ShowPlotBorder": True,
           "XValuesVertical": False, "LineGraphTextBorder": True, "LineGraphTextLeader": True,
           "LineGraphTextX": 12, "LineGraphTextY": 18}),
    Entry("line_negative_labels", "Negative parts on both axes, labels on the X axis", "Line",
          parabola_with_labels,
          {"XAxisNegative": 90, "YAxisNegative": 60, "OriginX": 140, "OriginY": 190, "XGrad": 2, "XTop": 8,
           "UseXAxisLabels": True, "ShowLegend": False}),
    Entry("line_dates", "Line graph with dates on the X axis", "Line", march_highs,
          {"UseXAxisDates": True, "DateTimeFormat": 1, "DateFormatString": "d mmm", "XOffset": MARCH_FIRST,
           "XTop": MARCH_FIRST + 14, "XGrad": 2, "PointStyle": plotvane.psxDot}),  # DateTimeFormat 1: dates only
    Entry("stacked_vertical", "Vertical stacked bars with values and totals", "StackedBar", quarters,
          {**GRID_TOTALS, "ShowStackedValue": True}),
    Entry("stacked_horizontal", "Horizontal stacked bars", "StackedBar", quarters,
          {"ShowStackedValue": True, "ShowBarTotal": True, "VerticalBars": False}),
]


def draw(entry: Entry, href: Callable[[int], str]) -> plotvane.Draw:
    """A Draw object set up for the entry, the k-th element linked to href(k)."""
    d = plotvane.Draw()
    set_up(d, entry, href)
    return d


def set_up(d: Any, entry: Entry, href: Callable[[int], str]) -> None:
    """Gives d (a Draw, or anything that takes its puts and calls) the entry's settings and data."""
    d.SetImageMapParams(entry.name, True, True, True)
    for name, value in entry.settings.items():
        setattr(d, name, value)
    links = 0

    def link(title: str) -> None:  # the map escapes URLs and titles
        nonlocal links
        d.AddMapArea(href(links), title, "")
        links += 1

    entry.data(d, link)


@dataclass(frozen=True)
class Drawn:
    map_html: str
    width: int
    height: int
    svg: str  # the document without its XML declaration, to stand in a page
    alt: str
    table: str


def high_density(name: str) -> str:
    return f"{name}@{SCALE}x.png"


def render(entry: Entry, folder: str) -> Drawn:
    """Saves the entry in every format, as SVG and at Scale 2; returns what the page shows."""
    d = draw(entry, lambda k: f"#{entry.name}")
    for prefix, extension in FORMATS:
        getattr(d, f"Save{prefix}{entry.kind}")(os.path.join(folder, f"{entry.name}.{extension}"))
    alt, table = d.AltText, d.DataTableHTML
    getattr(d, f"SaveSVG{entry.kind}")(os.path.join(folder, f"{entry.name}.svg"))
    svg = getattr(d, f"SVG{entry.kind}")
    d.Scale = SCALE  # the map stays in chart units: the same map serves both pictures
    getattr(d, f"SavePNG{entry.kind}")(os.path.join(folder, high_density(entry.name)))
    return Drawn(d.ImageMapText, d.Width, d.Height, inline(svg), alt, table)


def inline(svg: str) -> str:
    """An SVG document as an element of an HTML page: without its XML declaration."""
    return svg[svg.index("?>") + 2:].lstrip() if svg.startswith("<?xml") else svg


def file_links(entry: Entry, folder: str) -> str:
    files = [(prefix, f"{entry.name}.{ext}") for prefix, ext in FORMATS]
    files += [("SVG", f"{entry.name}.svg"), (f"PNG at Scale {SCALE}", high_density(entry.name))]
    return " · ".join(f'<a href="{file}">{label} ({os.path.getsize(os.path.join(folder, file))} bytes)</a>'
                      for label, file in files)


def figure(entry: Entry, result: str | Drawn, folder: str) -> str:
    caption = f"<h2>{html.escape(entry.caption)}</h2>"
    if isinstance(result, str):
        return f'<figure id="{entry.name}">{caption}<p class="missing">Not drawn: {html.escape(result)}</p></figure>'
    r = result
    picture = (f'<img src="{entry.name}.png" width="{r.width}" height="{r.height}" usemap="#{entry.name}" '
               f'srcset="{high_density(entry.name)} {SCALE}x" alt="{html.escape(r.alt)}">{r.map_html}')
    return (f'<figure id="{entry.name}">{caption}<div class="pair">{picture}<div class="svg">{r.svg}</div></div>'
            f'<details><summary>Data</summary>{r.table}</details>'
            f'<figcaption>{file_links(entry, folder)}</figcaption></figure>')


def index_page(figures: list[str], cards: list[str]) -> str:
    card_links = "".join(f'<a href="cards/{c}"><img src="cards/{c}" alt="{c}"></a>' for c in cards)
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Plotvane gallery</title>\n<style>"
            "body{font-family:sans-serif;margin:16px} figure{display:inline-block;vertical-align:top;margin:0 16px 24px 0}"
            " h2{font-size:15px} figcaption{font-size:12px} .missing{width:400px;color:#a00}"
            " .pair{display:flex;gap:8px} table{font-size:12px;border-collapse:collapse}"
            " td,th{border:1px solid #ccc;padding:1px 6px;text-align:left}"
            " img,.svg svg{display:block;border:0;background:repeating-conic-gradient(#ccc 0 25%,#fff 0 50%) 0 0/16px 16px}"
            " .cards img{display:inline-block;max-width:400px;margin:0 8px 8px 0}</style></head>\n<body>\n"
            "<h1>Plotvane gallery</h1>\n<p>Each chart is drawn in every format. On the left the PNG with its "
            f"image map (on a high-density screen the PNG drawn at Scale {SCALE}), on the right the SVG: hover "
            "over a slice, bar, point or legend entry to see its title.</p>\n"
            + "\n".join(figures)
            + (f'\n<h1>Drawing surface test cards</h1>\n<p class="cards">{card_links}</p>' if cards else "")
            + "\n</body></html>\n")


def main(folder: str) -> int:
    os.makedirs(folder, exist_ok=True)
    figures: list[str] = []
    failed = False
    for entry in GALLERY:
        try:
            result: str | Drawn = render(entry, folder)
        except plotvane.Error as e:
            failed = True
            print(f"{entry.name}: {e}", file=sys.stderr)
            result = str(e)
        figures.append(figure(entry, result, folder))
    cards_folder = os.path.join(folder, "cards")
    cards = sorted(os.listdir(cards_folder)) if os.path.isdir(cards_folder) else []
    index = os.path.join(folder, "index.html")
    with open(index, "w", encoding="utf-8") as f:
        f.write(index_page(figures, cards))
    print(f"Gallery: {os.path.abspath(index)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "out"))
