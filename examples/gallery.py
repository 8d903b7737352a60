"""The chart gallery: every chart kind in every format, also as SVG and as a PNG at Scale 2, and an
index.html that shows each chart twice: the PNG with its image map (the Scale 2 PNG through srcset
on a high-density screen) and the SVG inline, whose elements are links themselves. Hovering an
element shows its title; each chart's text alternative is the picture's alt and its data a table.
Under each chart, in tabs, the code that makes it through every host, also saved in code/.

    PYTHONPATH=build/python python3 examples/gallery.py [folder]

A chart is one entry of cookbook/charts.json: a name, a caption, the output members' kind and the
chart's document (its puts and calls, as the chart service takes them).
"""

import html
import os
import sys
from dataclasses import dataclass

import plotvane
from cookbook import snippets
from cookbook.charts import CHARTS, Chart, draw

FORMATS = [("PNG", "png"), ("GIF", "gif"), ("JPG", "jpg"), ("BMP", "bmp")]  # member prefix, extension
SCALE = 2  # the high-density PNG, "<name>@2x.png"
CODE = "code"  # the folder of the snippets, beside the pictures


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


def render(chart: Chart, folder: str) -> Drawn:
    """Saves the chart in every format, as SVG and at Scale 2; returns what the page shows."""
    d = draw(chart)
    for prefix, extension in FORMATS:
        getattr(d, f"Save{prefix}{chart.kind}")(os.path.join(folder, f"{chart.name}.{extension}"))
    alt, table = d.AltText, d.DataTableHTML
    getattr(d, f"SaveSVG{chart.kind}")(os.path.join(folder, f"{chart.name}.svg"))
    svg = getattr(d, f"SVG{chart.kind}")
    d.Scale = SCALE  # the map stays in chart units: the same map serves both pictures
    getattr(d, f"SavePNG{chart.kind}")(os.path.join(folder, high_density(chart.name)))
    return Drawn(d.ImageMapText, d.Width, d.Height, inline(svg), alt, table)


def inline(svg: str) -> str:
    """An SVG document as an element of an HTML page: without its XML declaration."""
    return svg[svg.index("?>") + 2:].lstrip() if svg.startswith("<?xml") else svg


def file_links(chart: Chart, folder: str) -> str:
    files = [(prefix, f"{chart.name}.{ext}") for prefix, ext in FORMATS]
    files += [("SVG", f"{chart.name}.svg"), (f"PNG at Scale {SCALE}", high_density(chart.name))]
    return " · ".join(f'<a href="{file}">{label} ({os.path.getsize(os.path.join(folder, file))} bytes)</a>'
                      for label, file in files)


def figure(chart: Chart, result: str | Drawn, folder: str) -> str:
    caption = f"<h2>{html.escape(chart.caption)}</h2>"
    if isinstance(result, str):
        return f'<figure id="{chart.name}">{caption}<p class="missing">Not drawn: {html.escape(result)}</p></figure>'
    r = result
    picture = (f'<img src="{chart.name}.png" width="{r.width}" height="{r.height}" usemap="#{chart.name}" '
               f'srcset="{high_density(chart.name)} {SCALE}x" alt="{html.escape(r.alt)}">{r.map_html}')
    return (f'<figure id="{chart.name}">{caption}<div class="pair">{picture}<div class="svg">{r.svg}</div></div>'
            f'<details><summary>Data</summary>{r.table}</details>'
            f'<figcaption>{file_links(chart, folder)}</figcaption>{code_tabs(chart, folder)}</figure>')


def write_code(chart: Chart, folder: str) -> list[tuple[snippets.Language, str]]:
    """Writes the chart's code for every host into folder/code; returns each language's text."""
    os.makedirs(os.path.join(folder, CODE), exist_ok=True)
    written = []
    for language in snippets.LANGUAGES:
        text = language.write(chart)
        with open(os.path.join(folder, CODE, snippets.file_name(chart, language)), "wb") as f:
            f.write(snippets.file_bytes(language, text))
        written.append((language, text))
    return written


def code_tabs(chart: Chart, folder: str) -> str:
    """The chart's code in tabs: a radio button a tab, so they work without script and from the
    keyboard (arrow keys move between the tabs of a chart)."""
    tabs, panels = [], []
    for k, (language, text) in enumerate(write_code(chart, folder)):
        tab = f"{chart.name}-{language.key}"
        tabs.append(f'<input type="radio" name="code-{chart.name}" id="{tab}"{" checked" if k == 0 else ""}>'
                    f'<label for="{tab}">{html.escape(language.label)}</label>')
        file = snippets.file_name(chart, language)
        panels.append(f'<div class="code"><pre tabindex="0"><code>{html.escape(text)}</code></pre>'
                      f'<a href="{CODE}/{file}" download>{file}</a></div>')
    return (f'<div class="tabs" role="group" aria-label="Code for {html.escape(chart.caption)}">'
            + "".join(tabs) + "".join(panels) + "</div>")


def tab_rules() -> str:
    """The k-th tab of a chart shows its k-th panel."""
    return "".join(f" .tabs>input:nth-of-type({k}):checked~div:nth-of-type({k})" + "{display:block}"
                   for k in range(1, len(snippets.LANGUAGES) + 1))


def index_page(figures: list[str], cards: list[str]) -> str:
    card_links = "".join(f'<a href="cards/{c}"><img src="cards/{c}" alt="{c}"></a>' for c in cards)
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Plotvane gallery</title>\n<style>"
            "body{font-family:sans-serif;margin:16px} figure{display:inline-block;vertical-align:top;margin:0 16px 24px 0}"
            " h2{font-size:15px} figcaption{font-size:12px} .missing{width:400px;color:#a00}"
            " .pair{display:flex;gap:8px} table{font-size:12px;border-collapse:collapse}"
            " td,th{border:1px solid #ccc;padding:1px 6px;text-align:left}"
            " img,.svg svg{display:block;border:0;background:repeating-conic-gradient(#ccc 0 25%,#fff 0 50%) 0 0/16px 16px}"
            " .cards img{display:inline-block;max-width:400px;margin:0 8px 8px 0}"
            " .tabs{width:808px;margin-top:8px} .tabs>input{position:absolute;opacity:0;width:1px;height:1px}"
            " .tabs>label{display:inline-block;padding:3px 10px;border:1px solid #ccc;border-bottom:0;font-size:13px;cursor:pointer}"
            " .tabs>input:checked+label{background:#e8eefa;font-weight:bold} .tabs>input:focus-visible+label{outline:2px solid #36c}"
            " .code{display:none;border:1px solid #ccc;font-size:12px} .code a{display:block;padding:2px 8px}"
            " .code pre{margin:0;padding:8px;overflow:auto;max-height:360px;font-family:monospace;background:#fafafa}"
            + tab_rules() + "</style></head>\n<body>\n"
            "<h1>Plotvane gallery</h1>\n<p>Each chart is drawn in every format. On the left the PNG with its "
            f"image map (on a high-density screen the PNG drawn at Scale {SCALE}), on the right the SVG: hover "
            "over a slice, bar, point or legend entry to see its title.</p>\n"
            + "\n".join(figures)
            + "\n<h1>Signed chart URLs</h1>\n<p>A chart service started with <code>--signing-keys</code> draws "
            "only URLs signed by one of its keys, each until its time: the script that writes a page signs "
            "its <code>&lt;img&gt;</code> lines.</p>\n"
            f'<pre id="signed-img"><code>{html.escape(snippets.SIGNED_IMG)}</code></pre>'

            + (f'\n<h1>Drawing surface test cards</h1>\n<p class="cards">{card_links}</p>' if cards else "")
            + "\n</body></html>\n")


def main(folder: str) -> int:
    os.makedirs(folder, exist_ok=True)
    figures: list[str] = []
    failed = False
    for chart in CHARTS:
        try:
            result: str | Drawn = render(chart, folder)
        except plotvane.Error as e:
            failed = True
            print(f"{chart.name}: {e}", file=sys.stderr)
            result = str(e)
        figures.append(figure(chart, result, folder))
    cards_folder = os.path.join(folder, "cards")
    cards = sorted(os.listdir(cards_folder)) if os.path.isdir(cards_folder) else []
    index = os.path.join(folder, "index.html")
    with open(index, "w", encoding="utf-8") as f:
        f.write(index_page(figures, cards))
    print(f"Gallery: {os.path.abspath(index)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "out"))
