"""A stacked bar chart with an image map, written as a PNG and an HTML page.

    PYTHONPATH=build/python python3 examples/stacked_image_map.py [folder]

Each segment links to a page of its own; hovering shows its title. Links are
registered in the order of the items, one AddMapArea per AddGroupedData; the
component escapes URLs and titles for their attributes, so they go in as plain text.
"""

import html
import os
import sys

import plotvane

PRODUCTS = [("Hardware", "3C82D2"), ("Software", "E6503C"), ("Services", "5AAA50")]
QUARTERS = {"Q1": [40, 25, 10], "Q2": [45, 30, 12], "Q3": [38, 36, 15], "Q4": [52, 41, 18]}


def main(folder: str) -> None:
    d = plotvane.Draw()
    d.Title = "Revenue per quarter"
    d.TitleX, d.TitleY = 50, 10
    d.ShowStackedValue = True
    d.SetImageMapParams("revenue", True, True, True)  # map name; areas for segments, labels, legend
    for quarter, amounts in QUARTERS.items():
        for (product, colour), amount in zip(PRODUCTS, amounts):
            d.AddGroupedData(quarter, product, amount, colour)
            d.AddMapArea(f"details.html?quarter={quarter}&product={product}", f"{product}, {quarter}: {amount}", "")
    picture = os.path.join(folder, "stacked_image_map.png")
    d.SavePNGStackedBar(picture)
    page = os.path.join(folder, "stacked_image_map.html")
    with open(page, "w", encoding="utf-8") as f:
        # ImageMapText describes the picture just rendered.
        f.write(f'<!DOCTYPE html>\n<title>{html.escape(d.Title)}</title>\n'
                f'<img src="stacked_image_map.png" width="{d.Width}" height="{d.Height}" usemap="#revenue" alt="">\n'
                f'{d.ImageMapText}\n')
    print(picture)
    print(page)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
