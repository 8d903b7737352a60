"""Writes the reference of every member of Draw (IDraw and IDraw2) as reference.html and
reference.md into a folder, from the member table and every member's help of the module just
built, grouped by what the members are for, each linked to the gallery charts that use it:

    PYTHONPATH=build/python python3 docs/write_reference.py out [--gallery index.html]

A gallery chart (examples/cookbook/charts.json) uses a member when its document puts or calls it,
and uses every output member of its chart kind. --gallery is the address of the gallery page
from the folder written (tools/gallery.sh writes out/ beside the gallery, and docs/ with
../out/index.html).
"""
import argparse
import enum
import html
import json
import os
from itertools import groupby

from plotvane import _plotvane

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHARTS = os.path.join(SOURCE, "examples", "cookbook", "charts.json")
GROUPS = ["Data", "Pie", "Bars", "Axes", "Line graph", "Texts and fonts", "Legend", "Image map", "Output", "Web"]
FIRST_OF_IDRAW2 = 1000  # IDraw2's DISPIDs start here
INTRO = ("Every member of the automation object Draw: IDraw, and IDraw2, which adds to it. Scripts, "
         "Python and Node.js reach each member by its name, the chart service by its name in a document. "
         "Colours are texts of six hexadecimal digits, red first (RRGGBB); sizes and positions are pixels "
         "of the picture, font sizes points. Types are the automation types: I4 a 32-bit integer, R4 and "
         "R8 real numbers, BOOL true or false, BSTR text, UI2 an index, VARIANT the bytes of a file.")


class Member:
    """One member: its accessors' facts, its help and the gallery charts that use it."""

    def __init__(self, name, accessors, help):
        self.name, self.help = name, help
        self.id = accessors[0][1]
        kinds = {kind: (params, types, result) for _, _, kind, params, types, result in accessors}
        get = kinds.get("get")
        self.call = kinds.get("method") or (get if get and get[0] else None)  # a method, or a get with arguments
        self.access = ("method" if "method" in kinds else "get with arguments" if self.call
                       else "read/write" if "put" in kinds else "read-only")
        self.type = self.signature(*self.call) if self.call else kinds["get"][2]
        self.charts = []

    @staticmethod
    def signature(params, types, result):
        listed = ", ".join(f"{name} {type}" for name, type in zip(params.split(), types))
        return f"({listed})" + (f" -> {result}" if result else "")

    @property
    def interface(self):
        return "IDraw2" if self.id >= FIRST_OF_IDRAW2 else "IDraw"

    def range(self, enumerations):
        if self.help["minimum"] is not None:
            return "%.15g to %.15g" % (self.help["minimum"], self.help["maximum"])
        return self.type if self.type in enumerations else ""


def members():
    help = {entry["name"]: entry for entry in _plotvane._member_help()}
    return [Member(name, list(accessors), help[name])
            for name, accessors in groupby(_plotvane._member_table(), key=lambda entry: entry[0])]


def enumerations():
    return {name: value for name, value in vars(_plotvane).items() if isinstance(value, enum.EnumMeta)}


def link_charts(all_members, charts):
    """Gives each member the names of the charts that put, call or output it, in gallery order."""
    by_name = {m.name.lower(): m for m in all_members}
    for chart in charts:
        document = chart["document"]
        used = {key.lower() for key in document if key not in ("calls", "get")}
        used |= {call[0].lower() for call in document.get("calls", [])}
        used |= {"addpoint"} if "addpoints" in used else set()
        used |= {m.name.lower() for m in all_members if m.help["kind"] == chart["kind"]}
        for name in sorted(used & by_name.keys(), key=list(by_name).index):
            by_name[name].charts.append(chart["name"])


def anchor(group):
    return "group-" + group.lower().replace(" ", "-")


def html_row(m, enumerations, gallery):
    default = m.help["default"] or ""
    charts = " ".join(f'<a href="{html.escape(gallery)}#{c}">{c}</a>' for c in m.charts)
    range = m.range(enumerations)
    cells = [f"<code>{m.name}</code>", f"<code>{html.escape(m.type)}</code>", f"{m.access}<br><small>{m.interface}</small>",
             f"<code>{html.escape(default)}</code>" if default else "",
             f'<a href="#{range}">{range}</a>' if range in enumerations else range, html.escape(m.help["text"]), charts]
    return f'<tr id="{m.name}">' + "".join(f"<td>{cell}</td>" for cell in cells) + "</tr>"


STYLE = ("body{font-family:sans-serif;margin:16px;max-width:1400px} table{border-collapse:collapse;width:100%;"
         "font-size:13px} td,th{border:1px solid #ccc;padding:3px 6px;text-align:left;vertical-align:top}"
         " th{background:#f0f0f0} td:first-child{white-space:nowrap} nav a{margin-right:12px}"
         " section.group{margin-bottom:28px} small{color:#666}")
HEADINGS = ["Member", "Type", "Access", "Default", "Range", "Description", "Gallery"]


def html_page(by_group, enumerations, gallery):
    nav = "".join(f'<a href="#{anchor(g)}">{g}</a>' for g in by_group)
    head = "<tr>" + "".join(f"<th>{h}</th>" for h in HEADINGS) + "</tr>"
    sections = [f'<section class="group" id="{anchor(g)}"><h2>{g}</h2><table><thead>{head}</thead><tbody>\n'
                + "\n".join(html_row(m, enumerations, gallery) for m in ms) + "\n</tbody></table></section>"
                for g, ms in by_group.items()]
    enums = "".join(f'<li id="{name}"><code>{name}</code>: ' + ", ".join(f"{v.name} = {v.value}" for v in e) + "</li>"
                    for name, e in enumerations.items())
    return ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Plotvane reference</title>"
            f"<style>{STYLE}</style></head>\n<body>\n<h1>Plotvane reference</h1>\n<p>{html.escape(INTRO)}</p>\n"
            f"<nav>{nav}</nav>\n" + "\n".join(sections)
            + f'\n<section class="group" id="enumerations"><h2>Enumerations</h2><ul>{enums}</ul></section>\n</body></html>\n')


def markdown_cell(text):
    return text.replace("|", "\\|")


def markdown_row(m, enumerations, gallery):
    default = f"`{m.help['default']}`" if m.help["default"] else ""
    charts = ", ".join(f"[{c}]({gallery}#{c})" for c in m.charts)
    cells = [f'<a id="{m.name}"></a>`{m.name}`', f"`{m.type}`", f"{m.access} ({m.interface})", default,
             m.range(enumerations), m.help["text"], charts]
    return "| " + " | ".join(markdown_cell(c) for c in cells) + " |"


def markdown_page(by_group, enumerations, gallery):
    lines = ["# Plotvane reference", "", INTRO, "", " · ".join(f"[{g}](#{anchor(g)})" for g in by_group)]
    for group, ms in by_group.items():
        lines += ["", f'<a id="{anchor(group)}"></a>', "", f"## {group}", "", "| " + " | ".join(HEADINGS) + " |",
                  "|" + "---|" * len(HEADINGS)]
        lines += [markdown_row(m, enumerations, gallery) for m in ms]
    lines += ["", "## Enumerations", ""]
    lines += [f"- `{name}`: " + ", ".join(f"{v.name} = {v.value}" for v in e) for name, e in enumerations.items()]
    return "\n".join(lines) + "\n"


def write_reference(folder, gallery, charts_file=CHARTS):
    all_members = members()
    with open(charts_file, encoding="utf-8") as f:
        link_charts(all_members, json.load(f))
    by_group = {g: [m for m in all_members if m.help["group"] == g] for g in GROUPS}
    enums = enumerations()
    os.makedirs(folder, exist_ok=True)
    for name, text in [("reference.html", html_page(by_group, enums, gallery)),
                       ("reference.md", markdown_page(by_group, enums, gallery))]:
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--gallery", default="index.html", help="address of the gallery page from the folder")
    args = parser.parse_args()
    write_reference(args.folder, args.gallery)
    print(f"Reference: {os.path.abspath(os.path.join(args.folder, 'reference.html'))}")


if __name__ == "__main__":
    main()
