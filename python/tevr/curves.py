"""Automation for sweeps: named sets of curves in time, written out or drawn at random, as the
rows of tevr-render's --automation (seconds, parameter, value)."""

from __future__ import annotations

import os
import random
import re
from typing import Any, Iterable, Mapping, Sequence

from . import _tevr
from ._values import canonical, setting_text, snap, sort_rows, within

_NAME = re.compile(r"[A-Za-z0-9][A-Za-z0-9._-]*")


def check_name(name: Any, what: str) -> str:
    if not isinstance(name, str) or not _NAME.fullmatch(name):
        raise ValueError(f"{what}: expected a name of letters, digits, '.', '_' or '-', got {name!r}")
    return name


def _check_seconds(parameter_id: str, seconds: Any) -> float:
    if isinstance(seconds, bool) or not isinstance(seconds, (int, float)) or not 0 <= seconds < float("inf"):
        raise ValueError(f"automation: {parameter_id}: {seconds!r} is not a time in seconds (0 or more)")
    return float(seconds)


def stem(path: str) -> str:
    """A file's name without its folder and extension, in the letters a name may hold."""
    name = os.path.splitext(os.path.basename(path))[0]
    return re.sub(r"[^A-Za-z0-9._-]+", "_", name).strip("._")[:60] or "input"


class Curves:
    """A named set of automation curves in time: Curves("swell", {"gain": [(0, 2), (1.5, 8)],
    "bright": [(0, False), (2.0, True)]}). Each curve is a list of (seconds, value) steps: a
    value holds from its time until the next; before its first step a parameter keeps the
    point's setting. These are the rows of tevr-render --automation (Curves.from_csv reads
    such a file), with its rule: a step is set before the first block that starts at or after
    its time."""

    def __init__(self, name: str, curves: Mapping[str, Sequence[tuple[float, Any]]]) -> None:
        self.name = check_name(name, "Curves name")
        if not isinstance(curves, Mapping) or not curves:
            raise ValueError("curves: expected a dict of parameter ID to a list of (seconds, value) steps")
        self.curves = {}
        for parameter_id, steps in curves.items():
            if isinstance(steps, (str, bytes)) or not isinstance(steps, Iterable):
                raise TypeError(f"automation: {parameter_id}: expected a list of (seconds, value) steps")
            checked = []
            for step in steps:
                if not isinstance(step, (tuple, list)) or len(step) != 2:
                    raise ValueError(f"automation: {parameter_id}: expected (seconds, value) steps, got {step!r}")
                checked.append((_check_seconds(parameter_id, step[0]), step[1]))
            self.curves[parameter_id] = checked

    @classmethod
    def from_csv(cls, path: str | os.PathLike, name: str | None = None) -> "Curves":
        """Reads a tevr-render --automation file (seconds,parameter,value rows) with tevr-render's
        own reader, so that it takes exactly what tevr-render takes; the name is the file's stem
        unless given. Raises ValueError naming the file and line of a bad row."""
        path = os.fspath(path)
        curves: dict[str, list[tuple[float, Any]]] = {}
        for seconds, parameter_id, text in _tevr.read_automation(path):
            # A number as a number, a word (a choice's name, on/off) as written.
            try:
                value: Any = float(text)
            except ValueError:
                value = text
            curves.setdefault(parameter_id, []).append((seconds, value))
        if not curves:
            raise ValueError(f"{path}: no rows of seconds,parameter,value")
        return cls(name if name is not None else stem(path), curves)

    def rows(self, seconds: float | None = None) -> list[list[Any]]:
        """[seconds, parameter, value] rows in time order (host order at one time)."""
        return sort_rows([t, parameter_id, value] for parameter_id, steps in self.curves.items() for t, value in steps)

    def sets(self) -> list[tuple[str, Any]]:
        return [(self.name, self.rows)]

    def __repr__(self) -> str:
        return f"Curves({self.name!r}, {self.curves!r})"


def _recipe_problem(recipe: Any) -> bool:
    ok = isinstance(recipe, tuple) and len(recipe) >= 2 and recipe[0] in ("walk", "steps")
    if ok and recipe[0] == "walk" or ok and len(recipe) == 3:
        ok = len(recipe) == 3 and all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in recipe[1:])
    elif ok:
        ok = isinstance(recipe[1], list) and len(recipe[1]) > 0
    return not ok


class RandomCurves:
    """n seeded sets of random curves: RandomCurves(4, {"gain": ("walk", 2, 8),
    "bright": ("steps", [False, True]), "bass": ("steps", 0, 10)}, seed=1).

    walk: a smooth random walk between low and high, a new value every `interval` seconds
        (its speed drifts, so it glides rather than jitters; it turns back at the bounds).
    steps: a value held for a random time of hold[0] to hold[1] seconds, then another: one of
        the list's values, or drawn between low and high.
    Values snap to the parameter's step, as RandomPoints' do. The curves run for the input's
    length (or duration seconds when given). Set k of a seed is the same on every machine, and
    the curve of a shorter input is the start of that of a longer one. Set k is named
    random<seed>-<k>."""

    def __init__(
        self,
        n: int,
        curves: Mapping[str, tuple[Any, ...]],
        seed: int = 0,
        interval: float = 0.05,
        hold: tuple[float, float] = (0.25, 2.0),
        duration: float | None = None,
    ) -> None:
        if isinstance(n, bool) or not isinstance(n, int) or n < 1:
            raise ValueError(f"n: expected a whole number of curve sets of 1 or more, got {n!r}")
        if isinstance(seed, bool) or not isinstance(seed, int):
            raise TypeError(f"seed: expected a whole number, got {type(seed).__name__}")
        if not isinstance(curves, Mapping) or not curves:
            raise ValueError("curves: expected a dict of parameter ID to ('walk', low, high) or ('steps', ...)")
        for parameter_id, recipe in curves.items():
            if _recipe_problem(recipe):
                raise ValueError(
                    f"automation: {parameter_id}: expected ('walk', low, high), ('steps', low, high) or "
                    f"('steps', [values]), got {recipe!r}"
                )
        if not (isinstance(interval, (int, float)) and interval > 0):
            raise ValueError(f"interval: expected a positive number of seconds, got {interval!r}")
        if not (isinstance(hold, tuple) and len(hold) == 2 and 0 < hold[0] <= hold[1]):
            raise ValueError(f"hold: expected (shortest, longest) positive seconds, got {hold!r}")
        if duration is not None and not (isinstance(duration, (int, float)) and duration >= 0):
            raise ValueError(f"duration: expected seconds, got {duration!r}")
        self.n, self.curves, self.seed = n, dict(curves), seed
        self.interval, self.hold, self.duration = float(interval), (float(hold[0]), float(hold[1])), duration

    def _walk(self, generator: random.Random, parameter_id: str, low: float, high: float, length: float):
        """(seconds, value) of a random walk: a value every interval, its speed drifting."""
        position, speed, count, t = generator.random(), 0.0, 0, 0.0
        while t <= length:
            yield t, within(snap(parameter_id, low + (high - low) * position), low, high)
            # The speed (range per second) drifts at random and decays a little.
            speed = 0.9 * speed + (generator.random() - 0.5)
            position += speed * self.interval
            if position > 1.0 or position < 0.0:
                position = 2.0 - position if position > 1.0 else -position
                position, speed = min(max(position, 0.0), 1.0), -speed
            count += 1
            t = count * self.interval

    def _steps(self, generator: random.Random, parameter_id: str, recipe: tuple[Any, ...], length: float):
        """(seconds, value) of held steps: a value, held for a random time."""
        t = 0.0
        while t <= length:
            if isinstance(recipe[1], list):
                value = recipe[1][generator.randrange(len(recipe[1]))]
            else:
                low, high = float(recipe[1]), float(recipe[2])
                value = within(snap(parameter_id, low + (high - low) * generator.random()), low, high)
            yield t, value
            t += self.hold[0] + (self.hold[1] - self.hold[0]) * generator.random()

    def _rows(self, k: int, seconds: float | None) -> list[list[Any]]:
        length = self.duration if self.duration is not None else seconds
        if length is None:
            return []  # an input tevr-render cannot read: its render fails and says why
        rows = []
        for parameter_id, recipe in self.curves.items():
            # One stream per set and parameter, from random.random() and arithmetic only, so
            # that it is the same on every machine and for every input length.
            generator = random.Random(f"{self.seed}/{k}/{parameter_id}")
            if recipe[0] == "walk":
                steps = self._walk(generator, parameter_id, float(recipe[1]), float(recipe[2]), length)
            else:
                steps = self._steps(generator, parameter_id, recipe, length)
            last = None
            for t, value in steps:
                if value != last:
                    rows.append([t, parameter_id, value])
                    last = value
        return sort_rows(rows)

    def sets(self) -> list[tuple[str, Any]]:
        return [(f"random{self.seed}-{k}", lambda seconds, k=k: self._rows(k, seconds)) for k in range(self.n)]

    def __repr__(self) -> str:
        return f"RandomCurves({self.n}, {self.curves!r}, seed={self.seed})"


def curve_sets(automation: Any) -> list[tuple[str | None, Any]]:
    """(name, rows for an input of so many seconds) for every curve set; [(None, None)] for none."""
    if automation is None:
        return [(None, None)]
    items = automation if isinstance(automation, (list, tuple)) else [automation]
    sets = []
    for item in items:
        if not isinstance(item, (Curves, RandomCurves)):
            raise TypeError(
                f"automation: expected tevr.Curves, tevr.RandomCurves or a list of them, got {type(item).__name__}"
            )
        sets += item.sets()
    if not sets:
        raise ValueError("automation: no curve sets")
    names = [name for name, _ in sets]
    if len(set(names)) != len(names):
        raise ValueError(f"automation: two curve sets are named {next(n for n in names if names.count(n) > 1)}")
    return sets


def canonical_rows(rows: list[list[Any]], engine: Any) -> list[list[Any]]:
    """Rows checked as tevr-render checks --automation, with values spelled as settings are."""
    canonical_list = []
    for seconds, parameter_id, value in rows:
        if not isinstance(parameter_id, str):
            raise TypeError(f"automation: parameter IDs are strings, got {parameter_id!r}")
        _check_seconds(parameter_id, seconds)
        engine.check_automation(parameter_id, setting_text(parameter_id, value))
        canonical_list.append([float(seconds), parameter_id, canonical(value)])
    return canonical_list


def automation_csv(rows: list[list[Any]]) -> str:
    """Rows as the text of a tevr-render --automation file."""
    lines = ["seconds,parameter,value"]
    lines += [f"{seconds!r},{parameter_id},{setting_text(parameter_id, value)}" for seconds, parameter_id, value in rows]
    return "\n".join(lines) + "\n"
