"""Plotvane charts: plotvane.Draw() is the automation object Draw (interface IDraw2, which extends IDraw)."""

from plotvane._plotvane import *  # noqa: F401,F403 (the module's public names)
from plotvane._plotvane import __version__  # noqa: F401
from plotvane.urls import d_parameter, sign_url  # noqa: F401 (the chart service's URLs)
