"""A bar chart of monthly sales with its least-squares trend line, saved as PNG.

    PYTHONPATH=build/python python3 examples/bar_trend_line.py [folder]
"""

import os
import sys

import plotvane

SALES = [("Jan", 82), ("Feb", 95), ("Mar", 91), ("Apr", 110), ("May", 104), ("Jun", 128)]


def main(folder: str) -> None:
    d = plotvane.Draw()
    d.Title = "Sales per month"
    d.TitleX, d.TitleY = 50, 10
    d.ShowGrid = True
    d.ShowBarTotal = True  # the value on top of each bar
    d.add_data([month for month, _ in SALES], [amount for _, amount in SALES], ["3C82D2"] * len(SALES))
    d.ShowTrendLine = True
    d.TrendLineName = "Trend"  # the legend entry of the line
    d.TrendLineColor = "E6503C"
    d.TrendLineWidth = 2
    path = os.path.join(folder, "bar_trend_line.png")
    d.SavePNGBar(path)
    print(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
