"""Parameter values as the package spells them: one place for the text tevr-render's --set reads,
the snapping of a drawn value to a parameter's step, one spelling per value, and host order."""

from __future__ import annotations

import numbers
from typing import Any, Iterable

import numpy as np

from . import _tevr

#: The parameter IDs in host order: the keyword arguments of Amp and the names of its attributes.
PARAMETER_IDS: tuple[str, ...] = tuple(_tevr.parameter_ids)

# Every parameter's description (id, min, max, step, ...), by ID.
INFO: dict[str, dict[str, Any]] = {p["id"]: p for p in _tevr.parameters()}

_ORDER = {parameter_id: index for index, parameter_id in enumerate(PARAMETER_IDS)}


def setting_text(parameter_id: str, value: Any) -> str:
    """A value as tevr-render's --set writes it: a number, a word (a choice's name, on/off)
    or a bool. Raises TypeError for anything else."""
    if isinstance(value, (bool, np.bool_)):
        return "true" if value else "false"
    if isinstance(value, str):
        return value
    if isinstance(value, numbers.Real):
        try:
            # repr gives back the same double, so the float the parameter receives is the one given.
            return repr(float(value))
        except OverflowError:
            raise ValueError(f"{parameter_id}: {value!r} is out of range") from None
    raise TypeError(
        f"{parameter_id}: expected a number, a bool or a word such as 'Open', got {type(value).__name__}"
    )


def canonical(value: Any) -> Any:
    """One spelling for one value: a bool or a word as it is, any number (numpy's too) a float."""
    if hasattr(value, "item") and not isinstance(value, (str, bytes)):
        value = value.item()  # numpy scalars
    if not isinstance(value, (bool, str)):
        value = float(value)
    return value


def has_step(parameter_id: str) -> bool:
    info = INFO.get(parameter_id)
    return info is not None and info["step"] > 0


def snap(parameter_id: str, value: float) -> float:
    """A drawn value on the parameter's step, rounded to the step's decimals so that it is
    written as the step suggests; as it is for a parameter without a step."""
    if not has_step(parameter_id):
        return value
    info = INFO[parameter_id]
    step = info["step"]
    decimals = max(0, -int(f"{step:e}".split("e")[1]))
    return round(info["min"] + round((value - info["min"]) / step) * step, decimals)


def within(value: float, low: float, high: float) -> float:
    return min(max(value, min(low, high)), max(low, high))


def host_order(parameter_id: str) -> int:
    """The position of a parameter in host order; unknown IDs sort last."""
    return _ORDER.get(parameter_id, len(_ORDER))


def sort_rows(rows: Iterable[list[Any]]) -> list[list[Any]]:
    """[seconds, parameter, value] rows in time order, in host order at one time."""
    return sorted(rows, key=lambda row: (row[0], host_order(row[1])))


def in_host_order(ids: Iterable[str], what: str) -> list[str]:
    """Parameter IDs checked (ValueError naming `what` for an unknown one), in host order."""
    ids = set(ids)
    for parameter_id in ids:
        if parameter_id not in _ORDER:
            raise ValueError(f"{what}: {parameter_id}: unknown parameter (known: {', '.join(PARAMETER_IDS)})")
    return [parameter_id for parameter_id in PARAMETER_IDS if parameter_id in ids]
