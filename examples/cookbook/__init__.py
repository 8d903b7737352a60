"""The gallery's charts as data (charts.json) and the code that makes each through every host."""
