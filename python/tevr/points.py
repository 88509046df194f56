"""The points of a sweep: settings to render each input with, from a grid or drawn at random."""

from __future__ import annotations

import itertools
import random
from typing import Any, Iterable, Mapping, Sequence

from ._values import canonical, has_step, host_order, setting_text, snap, within


class Grid:
    """Every combination of the given values: Grid({"gain": [2, 5, 8], "mode": ["Thick", "Open"]})
    gives 6 points, the last parameter varying fastest."""

    def __init__(self, axes: Mapping[str, Sequence[Any]]) -> None:
        if not isinstance(axes, Mapping) or not axes:
            raise ValueError("grid: expected a dict of parameter ID to a list of values, for example {'gain': [2, 5]}")
        self.axes = {}
        for parameter_id, values in axes.items():
            if isinstance(values, (str, bytes)) or not isinstance(values, Iterable):
                raise TypeError(f"grid: {parameter_id}: expected a list of values, got {type(values).__name__}")
            values = list(values)
            if not values:
                raise ValueError(f"grid: {parameter_id}: no values")
            self.axes[parameter_id] = values

    def points(self) -> list[dict[str, Any]]:
        ids = list(self.axes)
        return [dict(zip(ids, combination)) for combination in itertools.product(*self.axes.values())]

    def __repr__(self) -> str:
        return f"Grid({self.axes!r})"


class RandomPoints:
    """n points drawn with a seed: RandomPoints(100, {"gain": (0, 10), "mode": ["Thick", "Open"]},
    seed=1). A (low, high) tuple draws uniformly and snaps to the parameter's step; a list
    draws one of its values. The same seed gives the same points on every machine."""

    def __init__(self, n: int, ranges: Mapping[str, Any], seed: int = 0) -> None:
        if isinstance(n, bool) or not isinstance(n, int) or n < 1:
            raise ValueError(f"n: expected a whole number of points of 1 or more, got {n!r}")
        if not isinstance(ranges, Mapping) or not ranges:
            raise ValueError("ranges: expected a dict of parameter ID to (low, high) or a list of values")
        if isinstance(seed, bool) or not isinstance(seed, int):
            raise TypeError(f"seed: expected a whole number, got {type(seed).__name__}")
        for parameter_id, span in ranges.items():
            if isinstance(span, tuple):
                if len(span) != 2 or not all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in span):
                    raise ValueError(f"ranges: {parameter_id}: expected (low, high) numbers, got {span!r}")
            elif not isinstance(span, list) or not span:
                raise ValueError(f"ranges: {parameter_id}: expected (low, high) or a non-empty list, got {span!r}")
        self.n, self.ranges, self.seed = n, dict(ranges), seed

    def points(self) -> list[dict[str, Any]]:
        generator = random.Random(self.seed)  # Mersenne Twister: the same stream in every Python
        points = []
        for _ in range(self.n):
            point = {}
            for parameter_id, span in self.ranges.items():
                if isinstance(span, list):
                    point[parameter_id] = span[generator.randrange(len(span))]
                    continue
                low, high = span
                value = low + (high - low) * generator.random()
                if has_step(parameter_id):
                    value = within(snap(parameter_id, value), low, high)
                point[parameter_id] = value
            points.append(point)
        return points

    def __repr__(self) -> str:
        return f"RandomPoints({self.n}, {self.ranges!r}, seed={self.seed})"


def points_of(grid_or_sampler: Any) -> list[dict[str, Any]]:
    """The points of a Grid, a RandomPoints, a dict of axes or a list of dicts of settings."""
    if isinstance(grid_or_sampler, (Grid, RandomPoints)):
        return grid_or_sampler.points()
    if isinstance(grid_or_sampler, Mapping):
        return Grid(grid_or_sampler).points()
    if isinstance(grid_or_sampler, Sequence) and not isinstance(grid_or_sampler, (str, bytes)):
        points = list(grid_or_sampler)
        if points and all(isinstance(p, Mapping) for p in points):
            return [dict(p) for p in points]
    raise TypeError(
        "grid_or_sampler: expected a tevr.Grid, a tevr.RandomPoints, a dict of parameter ID to values, "
        f"or a list of dicts of settings, got {type(grid_or_sampler).__name__}"
    )


def canonical_point(point: Mapping[str, Any], engine: Any) -> dict[str, Any]:
    """The point checked as --set checks it, in host order, numbers as floats: one spelling for
    one point, so that its name and manifest line do not depend on how it was written."""
    for parameter_id, value in point.items():
        if not isinstance(parameter_id, str):
            raise TypeError(f"settings: parameter IDs are strings, got {parameter_id!r}")
        engine.check(parameter_id, setting_text(parameter_id, value))
    return {parameter_id: canonical(point[parameter_id]) for parameter_id in sorted(point, key=host_order)}
