"""TEV-R v1.1, the guitar amplifier, in Python.

The same processor as the plug-in and tevr-render, on numpy arrays::

    import numpy as np, tevr

    amp = tevr.Amp(sample_rate=48000, gain=7.5, mode="Open", bright=True)
    wet = amp.process(dry)            # dry: float32, shape (n,) or (channels, n)
    amp.gain = 9                      # parameters are attributes
    blob = amp.state                  # the plug-in's state, as a host or --save-state stores it
    wet = amp.process(dry, automation={"gain": np.linspace(2, 9, dry.shape[-1])})  # moving parameters

Audio is channels first: a mono signal is shape (n,) or (1, n), a stereo one (2, n).

Data sets over a grid of settings run on Dask: see tevr.sweep (and the command tevr-sweep).
"""

from __future__ import annotations

from typing import Any

from . import _tevr
from ._amp import Amp, __version__, presets
from ._amp import _restore_amp  # noqa: F401  (pickles made before the package was split name it here)
from ._values import PARAMETER_IDS, setting_text
from .curves import Curves, RandomCurves
from .points import Grid, RandomPoints
from .sweep import sweep

__all__ = [
    "Amp",
    "PARAMETER_IDS",
    "parameters",
    "presets",
    "setting_text",
    "sweep",
    "Grid",
    "RandomPoints",
    "Curves",
    "RandomCurves",
    "RenderError",
    "__version__",
]

#: A render refused or failed: the message is tevr-render's, without the command's name
#: ("in.wav: cannot be read: ..."). A ValueError.
RenderError = _tevr.RenderError


def parameters() -> list[dict[str, Any]]:
    """The parameters, in host order, as plain data.

    Each is a dict with id, name, kind ("number", "choice" or "switch"), min, max, step, unit,
    default and current (here the default), and for a choice its choices. Values are given as
    Amp's attributes give them: a float, the choice's name, or a bool.
    """
    return _tevr.parameters()
