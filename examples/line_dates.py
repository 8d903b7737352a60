"""A line graph over two weeks, with dates on the X axis, saved as PNG.

    PYTHONPATH=build/python python3 examples/line_dates.py [folder]

X values of a date axis are day numbers counted from 30 December 1899 (the
fraction of a day is the time), so a Python date converts by subtraction.
"""

import datetime
import os
import sys

import plotvane

DAY_ZERO = datetime.date(1899, 12, 30)
START = datetime.date(2026, 3, 1)
HIGHS = [9, 11, 12, 10, 8, 9, 13, 15, 16, 14, 12, 13, 15, 17]
LOWS = [2, 3, 5, 4, 1, 0, 3, 6, 7, 6, 4, 5, 6, 8]


def day_number(day: datetime.date) -> int:
    return (day - DAY_ZERO).days


def main(folder: str) -> None:
    d = plotvane.Draw()
    d.Title = "Temperatures in March (degrees C)"
    d.TitleX, d.TitleY = 50, 5
    d.OriginX, d.OriginY, d.MaxX, d.MaxY = 50, 230, 250, 200
    d.UseXAxisDates = True
    d.DateTimeFormat = 1  # dates only
    d.DateFormatString = "d mmm"
    d.XOffset = day_number(START)  # the axis runs from the first day
    d.XTop = day_number(START) + len(HIGHS)  # to the day after the last
    d.XGrad = 2  # with a tick every second day
    d.PointStyle = plotvane.psxCircle
    days = [day_number(START + datetime.timedelta(days=i)) for i in range(len(HIGHS))]
    d.add_points(days, HIGHS, "E6503C", "High")
    d.add_points(days, LOWS, "3C82D2", "Low")
    path = os.path.join(folder, "line_dates.png")
    d.SavePNGLine(path)
    print(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
