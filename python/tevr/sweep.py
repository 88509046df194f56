"""Data sets of amped audio on Dask: every input file against every point of a grid of settings.

    import tevr
    result = tevr.sweep(["di/riff.wav", "di/chords.flac"],
                        tevr.Grid({"gain": [2, 5, 8], "mode": ["Thick", "Open"]}),
                        "dataset/")

writes one WAV per (input, point) into dataset/, byte for byte what
``tevr-render INPUT -o OUT --set ...`` writes (the render runs tevr-render's own code in the
worker), and dataset/manifest.jsonl: one JSON object per pair, in input order then point order,
with input, settings, preset, format, automation, output (relative to the folder), frames,
sha256, status ("ok" or "failed") and reason (tevr-render's one-line error for a failed pair).

Parameters may also move during each render: ``automation=`` takes curve sets (tevr.Curves, a
named set, or tevr.RandomCurves, seeded random walks and steps), each crossed with every point.
A pair's automation is recorded in its manifest line as its name and its rows
[seconds, parameter, value], the rows of ``tevr-render --automation``, so that each output can
be rendered again alone from its line.

The work runs on a Dask cluster: a LocalCluster on this machine when no client is given, or the
cluster of ``client`` (a distributed.Client) or ``scheduler`` ("tcp://host:8786"). Workers of a
remote cluster need tevr installed and must see the inputs and the output folder at the same
paths (a shared file system).

The result does not depend on the number of workers or on the order tasks finish in: names are
derived from the input and the settings, the manifest is sorted. A sweep resumes: a pair whose
output is on disk with the SHA-256 the manifest (or the journal of an interrupted run) recorded
is kept; missing, damaged or failed pairs are rendered again. Outputs appear under their final
name only when complete (tevr-render's atomic replace), and nothing a sweep writes replaces an
input.
"""

from __future__ import annotations

import hashlib
import itertools
import json
import os
import random
import re
import sys
import time
from dataclasses import dataclass, field
from typing import Any, Iterable, Mapping, Sequence

MANIFEST = "manifest.jsonl"
JOURNAL = ".manifest.journal.jsonl"
FORMATS = ("int24", "float32")

# Audio seconds per task by default: at render HQ about two seconds of work, so that the
# scheduler's few milliseconds per task stay well under 1 % (measured: see the README).
DEFAULT_TASK_SECONDS = 60.0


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
        from . import parameters

        steps = {p["id"]: p for p in parameters()}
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
                info = steps.get(parameter_id)
                if info is not None and info["step"] > 0:
                    step = info["step"]
                    decimals = max(0, -int(f"{step:e}".split("e")[1]))
                    value = round(info["min"] + round((value - info["min"]) / step) * step, decimals)
                    value = min(max(value, min(low, high)), max(low, high))
                point[parameter_id] = value
            points.append(point)
        return points

    def __repr__(self) -> str:
        return f"RandomPoints({self.n}, {self.ranges!r}, seed={self.seed})"


_NAME = re.compile(r"[A-Za-z0-9][A-Za-z0-9._-]*")


def _check_name(name: Any, what: str) -> str:
    if not isinstance(name, str) or not _NAME.fullmatch(name):
        raise ValueError(f"{what}: expected a name of letters, digits, '.', '_' or '-', got {name!r}")
    return name


def _check_seconds(parameter_id: str, seconds: Any) -> float:
    if isinstance(seconds, bool) or not isinstance(seconds, (int, float)) or not 0 <= seconds < float("inf"):
        raise ValueError(f"automation: {parameter_id}: {seconds!r} is not a time in seconds (0 or more)")
    return float(seconds)


class Curves:
    """A named set of automation curves in time: Curves("swell", {"gain": [(0, 2), (1.5, 8)],
    "bright": [(0, False), (2.0, True)]}). Each curve is a list of (seconds, value) steps: a
    value holds from its time until the next; before its first step a parameter keeps the
    point's setting. These are the rows of tevr-render --automation (Curves.from_csv reads
    such a file), with its rule: a step is set before the first block that starts at or after
    its time."""

    def __init__(self, name: str, curves: Mapping[str, Sequence[tuple[float, Any]]]) -> None:
        self.name = _check_name(name, "Curves name")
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
        """Reads a tevr-render --automation file (seconds,parameter,value rows); the name is the
        file's stem unless given."""
        path = os.fspath(path)
        curves: dict[str, list[tuple[float, Any]]] = {}
        try:
            with open(path, encoding="utf-8") as file:
                lines = file.read().splitlines()
        except (OSError, UnicodeDecodeError) as error:
            raise ValueError(f"{path}: cannot be read ({getattr(error, 'strerror', None) or error})") from None
        for number, line in enumerate(lines, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = [field.strip() for field in line.split(",")]
            if len(fields) != 3:
                raise ValueError(f"{path}:{number}: expected seconds,parameter,value, for example 1.5,gain,7")
            if not curves and fields[0].lower() == "seconds" and fields[1].lower() == "parameter":
                continue
            try:
                seconds = float(fields[0])
            except ValueError:
                raise ValueError(f"{path}:{number}: '{fields[0]}' is not a time in seconds") from None
            try:
                value: Any = float(fields[2])
            except ValueError:
                value = fields[2]
            curves.setdefault(fields[1], []).append((seconds, value))
        if not curves:
            raise ValueError(f"{path}: no rows of seconds,parameter,value")
        return cls(name if name is not None else _stem(path), curves)

    def rows(self, seconds: float | None = None) -> list[list[Any]]:
        """[seconds, parameter, value] rows in time order (host order at one time)."""
        from . import PARAMETER_IDS

        order = {parameter_id: index for index, parameter_id in enumerate(PARAMETER_IDS)}
        rows = [[t, parameter_id, value] for parameter_id, steps in self.curves.items() for t, value in steps]
        return sorted(rows, key=lambda row: (row[0], order.get(row[1], len(order))))

    def sets(self) -> list[tuple[str, Any]]:
        return [(self.name, self.rows)]

    def __repr__(self) -> str:
        return f"Curves({self.name!r}, {self.curves!r})"


class RandomCurves:
    """n seeded sets of random curves: RandomCurves(4, {"gain": ("walk", 2, 8),
    "bright": ("steps", [False, True]), "bass": ("steps", 0, 10)}, seed=1).

    walk: a smooth random walk between low and high, a new value every `interval` seconds
        (its speed drifts, so it glides rather than jitters; it turns back at the bounds).
    steps: a value held for a random time of hold[0] to hold[1] seconds, then another: one of
        the list's values, or drawn between low and high.
    Values snap to the parameter's step, as RandomPoints' do. The curves run for the input's
    length (or duration seconds when given). Set k of a seed is the same on every machine, and the curve of a shorter input is the
    start of that of a longer one. Set k is named random<seed>-<k>."""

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
            ok = isinstance(recipe, tuple) and len(recipe) >= 2 and recipe[0] in ("walk", "steps")
            if ok and recipe[0] == "walk" or ok and len(recipe) == 3:
                ok = len(recipe) == 3 and all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in recipe[1:])
            elif ok:
                ok = isinstance(recipe[1], list) and len(recipe[1]) > 0
            if not ok:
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

    def _rows(self, k: int, seconds: float | None) -> list[list[Any]]:
        from . import PARAMETER_IDS, parameters

        length = self.duration if self.duration is not None else seconds
        if length is None:
            return []  # an input tevr-render cannot read: its render fails and says why
        infos = {p["id"]: p for p in parameters()}
        rows = []
        for parameter_id, recipe in self.curves.items():
            # One stream per set and parameter, from random.random() and arithmetic only, so
            # that it is the same on every machine and for every input length.
            generator = random.Random(f"{self.seed}/{k}/{parameter_id}")
            info = infos.get(parameter_id)

            def snap(value: float) -> float:
                if info is None or info["step"] <= 0:
                    return value
                step = info["step"]
                decimals = max(0, -int(f"{step:e}".split("e")[1]))
                return round(info["min"] + round((value - info["min"]) / step) * step, decimals)

            last = None
            t = 0.0
            if recipe[0] == "walk":
                low, high = float(recipe[1]), float(recipe[2])
                position, speed, count = generator.random(), 0.0, 0
                while t <= length:
                    value = min(max(snap(low + (high - low) * position), min(low, high)), max(low, high))
                    if value != last:
                        rows.append([t, parameter_id, value])
                        last = value
                    # The speed (range per second) drifts at random and decays a little.
                    speed = 0.9 * speed + (generator.random() - 0.5)
                    position += speed * self.interval
                    if position > 1.0 or position < 0.0:
                        position = 2.0 - position if position > 1.0 else -position
                        position, speed = min(max(position, 0.0), 1.0), -speed
                    count += 1
                    t = count * self.interval
            else:
                while t <= length:
                    if isinstance(recipe[1], list):
                        value = recipe[1][generator.randrange(len(recipe[1]))]
                    else:
                        low, high = float(recipe[1]), float(recipe[2])
                        value = min(max(snap(low + (high - low) * generator.random()), min(low, high)), max(low, high))
                    if value != last:
                        rows.append([t, parameter_id, value])
                        last = value
                    t += self.hold[0] + (self.hold[1] - self.hold[0]) * generator.random()
        order = {parameter_id: index for index, parameter_id in enumerate(PARAMETER_IDS)}
        return sorted(rows, key=lambda row: (row[0], order.get(row[1], len(order))))

    def sets(self) -> list[tuple[str, Any]]:
        return [(f"random{self.seed}-{k}", lambda seconds, k=k: self._rows(k, seconds)) for k in range(self.n)]

    def __repr__(self) -> str:
        return f"RandomCurves({self.n}, {self.curves!r}, seed={self.seed})"


def _curve_sets(automation: Any) -> list[tuple[str, Any]]:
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


def _canonical_rows(rows: list[list[Any]], engine: Any) -> list[list[Any]]:
    """Rows checked as tevr-render checks --automation, with values spelled as settings are."""
    from . import setting_text

    canonical = []
    for seconds, parameter_id, value in rows:
        if not isinstance(parameter_id, str):
            raise TypeError(f"automation: parameter IDs are strings, got {parameter_id!r}")
        _check_seconds(parameter_id, seconds)
        engine.check_automation(parameter_id, setting_text(parameter_id, value))
        if hasattr(value, "item") and not isinstance(value, (str, bytes)):
            value = value.item()
        if not isinstance(value, (bool, str)):
            value = float(value)
        canonical.append([float(seconds), parameter_id, value])
    return canonical


def automation_csv(rows: list[list[Any]]) -> str:
    """Rows as the text of a tevr-render --automation file."""
    from . import setting_text

    lines = ["seconds,parameter,value"]
    lines += [f"{seconds!r},{parameter_id},{setting_text(parameter_id, value)}" for seconds, parameter_id, value in rows]
    return "\n".join(lines) + "\n"


@dataclass
class SweepResult:
    """What a sweep did: the manifest's records (in order) and how many pairs were rendered,
    kept from an earlier run, or failed."""

    out_dir: str
    records: list[dict[str, Any]]
    rendered: int = 0
    kept: int = 0
    failed: int = 0
    tasks: int = 0
    seconds: float = 0.0
    timings: list[float] = field(default_factory=list)  # per task: seconds it took on its worker
    cpu_timings: list[float] = field(default_factory=list)  # and its worker process's CPU seconds

    @property
    def manifest(self) -> str:
        return os.path.join(self.out_dir, MANIFEST)


def _points(grid_or_sampler: Any) -> list[dict[str, Any]]:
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


def _canonical_point(point: Mapping[str, Any], engine: Any) -> dict[str, Any]:
    """The point checked as --set checks it, in host order, numbers as floats: one spelling for
    one point, so that its name and manifest line do not depend on how it was written."""
    from . import PARAMETER_IDS, setting_text

    for parameter_id, value in point.items():
        if not isinstance(parameter_id, str):
            raise TypeError(f"settings: parameter IDs are strings, got {parameter_id!r}")
        engine.check(parameter_id, setting_text(parameter_id, value))
    canonical = {}
    for parameter_id in sorted(point, key=PARAMETER_IDS.index):
        value = point[parameter_id]
        if hasattr(value, "item") and not isinstance(value, (str, bytes)):
            value = value.item()  # numpy scalars
        if not isinstance(value, (bool, str)):
            value = float(value)
        canonical[parameter_id] = value
    return canonical


def _stem(path: str) -> str:
    stem = os.path.splitext(os.path.basename(path))[0]
    return re.sub(r"[^A-Za-z0-9._-]+", "_", stem).strip("._")[:60] or "input"


def _output_name(
    input_name: str, settings: dict[str, Any], preset: str | None, fmt: str, automation: dict[str, Any] | None
) -> str:
    fields = {"input": input_name, "settings": settings, "preset": preset, "format": fmt}
    if automation is not None:  # without automation, names stay those of earlier sweeps
        fields["automation"] = automation
    key = json.dumps(fields, sort_keys=True)
    return f"{_stem(input_name)}-{hashlib.sha256(key.encode()).hexdigest()[:16]}.wav"


def _record(pair: dict[str, Any], **outcome: Any) -> dict[str, Any]:
    record = {key: pair[key] for key in ("input", "settings", "preset", "format", "automation", "output")}
    record.update({"frames": None, "sha256": None, "status": "ok", "reason": None})
    record.update(outcome)
    return record


def _render_arguments(pair: dict[str, Any], automation_file: str | None = None) -> list[str]:
    from . import setting_text

    arguments = ["-o", pair["output_path"], "--format", pair["format"], "--jobs", "1", "--overwrite"]
    if pair["preset"] is not None:
        arguments += ["--preset", pair["preset"]]
    for parameter_id, value in pair["settings"].items():
        arguments += ["--set", f"{parameter_id}={setting_text(parameter_id, value)}"]
    if automation_file is not None:
        arguments += ["--automation", automation_file]
    return arguments + ["--", pair["input_path"]]


def _failure_reason(pair: dict[str, Any], stderr: str) -> str:
    lines = [line for line in stderr.splitlines() if line.strip()]
    reason = lines[-1] if lines else "tevr-render failed without a message"
    # tevr-render names the input by its path from the worker's folder, which may differ
    # between workers: the manifest names it as the user gave it.
    full = pair["input_path"]
    for shown in sorted({full, os.path.relpath(full)}, key=len, reverse=True):
        reason = reason.replace(shown, pair["input"])
    return reason


def render_pair(pair: dict[str, Any]) -> tuple[dict[str, Any], str]:
    """Renders one (input, settings) pair unless its output is already there with the expected
    hash. Returns the manifest record and what was done: "kept", "rendered" or "failed"."""
    from . import _audiofiles, _tevr

    output = pair["output_path"]
    expected = pair.get("expected")
    if expected is not None and os.path.isfile(output):
        try:
            if _audiofiles.sha256_of(output) == expected["sha256"]:
                return expected, "kept"
        except OSError:
            pass

    if pair["automation"] is None:
        code, _, stderr = _tevr.render(_render_arguments(pair))
    else:
        import tempfile

        with tempfile.TemporaryDirectory(prefix="tevr-sweep-") as folder:
            csv = os.path.join(folder, "automation.csv")
            with open(csv, "w", encoding="utf-8") as file:
                file.write(automation_csv(pair["automation"]["rows"]))
            code, _, stderr = _tevr.render(_render_arguments(pair, csv))
    if code != 0:
        return _record(pair, status="failed", reason=_failure_reason(pair, stderr)), "failed"
    try:
        return _record(pair, frames=_audiofiles.wav_frames(output), sha256=_audiofiles.sha256_of(output)), "rendered"
    except (OSError, ValueError) as error:
        return _record(pair, status="failed", reason=f"{pair['output']}: cannot be read back: {error}"), "failed"


def render_batch(batch: list[dict[str, Any]]) -> tuple[list[tuple[int, dict[str, Any], str]], tuple[float, float]]:
    """One task: its pairs in order, each with its index in the sweep; and the wall-clock and
    CPU seconds it took."""
    start, cpu = time.perf_counter(), time.process_time()
    results = [(pair["index"], *render_pair(pair)) for pair in batch]
    return results, (time.perf_counter() - start, time.process_time() - cpu)


def _read_records(path: str) -> list[dict[str, Any]]:
    records = []
    try:
        with open(path, encoding="utf-8") as file:
            for line in file:
                try:
                    record = json.loads(line)
                except ValueError:
                    continue  # a line cut short by an interruption
                if isinstance(record, dict) and isinstance(record.get("output"), str):
                    records.append(record)
    except FileNotFoundError:
        pass
    return records


def _write_manifest(path: str, records: list[dict[str, Any]]) -> None:
    partial = os.path.join(os.path.dirname(path), f".{os.path.basename(path)}.partial")
    with open(partial, "w", encoding="utf-8") as file:
        for record in records:
            file.write(json.dumps(record, ensure_ascii=False) + "\n")
        file.flush()
        os.fsync(file.fileno())
    os.replace(partial, path)


def _make_batches(pairs: list[dict[str, Any]], seconds: dict[str, float | None], task_seconds: float):
    """Consecutive pairs grouped until a task holds task_seconds of audio; an input whose
    length is unknown gets a task of its own."""
    batches, batch, filled = [], [], 0.0
    for pair in pairs:
        length = seconds[pair["input_path"]]
        if batch and (length is None or filled >= task_seconds):
            batches.append(batch)
            batch, filled = [], 0.0
        batch.append(pair)
        filled += task_seconds if length is None else length
    if batch:
        batches.append(batch)
    return batches


def _same_file(a: str, b: str) -> bool:
    try:
        return os.path.samefile(a, b)
    except OSError:
        return False


def sweep(
    inputs: Sequence[str | os.PathLike],
    grid_or_sampler: Any,
    out_dir: str | os.PathLike,
    client: Any = None,
    *,
    scheduler: str | None = None,
    workers: int | None = None,
    preset: str | None = None,
    format: str = "int24",
    task_seconds: float = DEFAULT_TASK_SECONDS,
    progress: bool | None = None,
    automation: Any = None,
) -> SweepResult:
    """Renders every input against every point into out_dir and writes its manifest.

    inputs: audio files as tevr-render reads them (tevr-render --list-formats).
    grid_or_sampler: a tevr.Grid, a tevr.RandomPoints, a dict of parameter ID to a list of values
        (a grid), or a list of dicts (the points themselves).
    out_dir: the data set's folder, created if missing.
    client: a distributed.Client to run on. Without one, scheduler ("tcp://host:8786") connects
        to a running cluster; without either a LocalCluster of `workers` processes (one per core
        by default) is started for the sweep. workers=0 renders in this process, without Dask.
    preset: a factory preset every point starts from (tevr-render --preset).
    format: "int24" (tevr-render's default) or "float32".
    task_seconds: the audio seconds grouped into one task.
    progress: a progress bar on stderr; by default when stderr is a terminal.
    automation: curve sets the parameters follow during each render: a tevr.Curves, a
        tevr.RandomCurves or a list of them; every point is rendered with every set. Each
        manifest line records its set's name and rows.

    Raises ValueError or TypeError naming a bad argument before anything is written. A pair that
    fails (a damaged input, say) is recorded as failed with tevr-render's reason; the rest goes on.
    """
    from . import _tevr

    if isinstance(inputs, (str, bytes, os.PathLike)) or not isinstance(inputs, Sequence):
        raise TypeError("inputs: expected a list of audio file paths")
    inputs = [os.fspath(path) for path in inputs]
    if not inputs:
        raise ValueError("inputs: no input files given")
    if format not in FORMATS:
        raise ValueError(f"format: expected one of {', '.join(FORMATS)}, got {format!r}")
    if isinstance(task_seconds, bool) or not isinstance(task_seconds, (int, float)) or not task_seconds > 0:
        raise ValueError(f"task_seconds: expected a positive number of seconds, got {task_seconds!r}")
    if workers is not None and (isinstance(workers, bool) or not isinstance(workers, int) or workers < 0):
        raise ValueError(f"workers: expected a whole number of 0 or more, got {workers!r}")
    if client is not None and scheduler is not None:
        raise ValueError("scheduler: give a client or a scheduler address, not both")

    engine = _tevr.Engine(48000.0, 512)
    if preset is not None:
        engine.apply_preset(preset)
        preset = next(p["slug"] for p in _tevr.presets() if preset.lower() in (p["slug"], p["name"].lower()))
    points = [_canonical_point(point, engine) for point in _points(grid_or_sampler)]
    if not points:
        raise ValueError("grid_or_sampler: no points")
    curve_sets = _curve_sets(automation)

    # The curves of every input, as long as it is, checked before anything is written.
    curves_of: dict[tuple[str, int], dict[str, Any] | None] = {}
    for input_name in inputs:
        length = None
        if automation is not None:
            probed = _tevr.probe(os.path.abspath(input_name))
            length = None if probed is None else probed[0] / probed[1]
        for number, (name, rows) in enumerate(curve_sets):
            if name is None:
                curves_of[input_name, number] = None
                continue
            made = rows(length)
            curves_of[input_name, number] = {"name": name, "rows": _canonical_rows(made, engine)}

    out_dir = os.fspath(out_dir)
    if os.path.exists(out_dir) and not os.path.isdir(out_dir):
        raise ValueError(f"out_dir: {out_dir} is a file, not a folder")
    os.makedirs(out_dir, exist_ok=True)
    manifest_path = os.path.join(out_dir, MANIFEST)
    journal_path = os.path.join(out_dir, JOURNAL)
    for path in inputs:
        for own in (manifest_path, journal_path):
            if _same_file(path, own):
                raise ValueError(f"{path}: is an input; the sweep's {os.path.basename(own)} would replace it")

    # Every pair, in order, with what an earlier run recorded for its output.
    previous = {}
    for record in _read_records(manifest_path) + _read_records(journal_path):
        if record.get("status") == "ok" and isinstance(record.get("sha256"), str):
            previous[record["output"]] = record
    pairs = []
    for input_name, point, number in itertools.product(inputs, points, range(len(curve_sets))):
        curves = curves_of[input_name, number]
        output = _output_name(os.path.normpath(input_name), point, preset, format, curves)
        pair = {
            "index": len(pairs),
            "input": input_name,
            "settings": point,
            "preset": preset,
            "format": format,
            "automation": curves,
            "output": output,
            "input_path": os.path.abspath(input_name),
            "output_path": os.path.abspath(os.path.join(out_dir, output)),
        }
        earlier = previous.get(output)
        same = ("input", "settings", "preset", "format", "automation")
        if earlier is not None and all(earlier.get(k) == pair[k] for k in same):
            pair["expected"] = earlier
        pairs.append(pair)

    from ._audiofiles import estimate_seconds

    seconds = {path: estimate_seconds(path) for path in dict.fromkeys(p["input_path"] for p in pairs)}
    batches = _make_batches(pairs, seconds, float(task_seconds))

    result = SweepResult(out_dir=out_dir, records=[None] * len(pairs), tasks=len(batches))
    start = time.perf_counter()
    show = sys.stderr.isatty() if progress is None else bool(progress)
    bar = None
    if show:
        from tqdm import tqdm

        bar = tqdm(total=len(pairs), unit="pair", desc="tevr-sweep", file=sys.stderr)

    with open(journal_path, "a", encoding="utf-8") as journal:

        def take(results: list[tuple[int, dict[str, Any], str]], task_time: tuple[float, float] | None) -> None:
            for index, record, action in results:
                result.records[index] = record
                setattr(result, action, getattr(result, action) + 1)
                journal.write(json.dumps(record, ensure_ascii=False) + "\n")
            journal.flush()
            if task_time is not None:
                result.timings.append(task_time[0])
                result.cpu_timings.append(task_time[1])
            if bar is not None:
                bar.update(len(results))

        if client is None and scheduler is None and workers == 0:
            for batch in batches:
                take(*render_batch(batch))
        else:
            _run_on_dask(batches, take, client, scheduler, workers)

    if bar is not None:
        bar.close()

    _write_manifest(manifest_path, result.records)
    os.unlink(journal_path)
    _remove_stale_partials(out_dir, pairs)
    result.seconds = time.perf_counter() - start
    return result


def _run_on_dask(batches, take, client, scheduler, workers) -> None:
    from distributed import Client, LocalCluster, as_completed
    from distributed.scheduler import KilledWorker

    own = []
    if client is None:
        if scheduler is not None:
            client = Client(scheduler)
        else:
            cluster = LocalCluster(
                n_workers=workers or os.cpu_count() or 1,
                threads_per_worker=1,
                processes=True,
                dashboard_address=None,
            )
            own.append(cluster)
            client = Client(cluster)
        own.insert(0, client)
    try:
        token = hashlib.sha256(os.urandom(16)).hexdigest()[:12]
        futures = {
            client.submit(render_batch, batch, key=f"tevr-sweep-{token}-{number}", pure=False): batch
            for number, batch in enumerate(batches)
        }
        for future in as_completed(futures):
            batch = futures.pop(future)
            try:
                results, task_time = future.result()
            except KilledWorker as error:
                # Dask retried the task on other workers; every one died on it.
                reason = f"the workers that ran it died ({error})".splitlines()[0]
                results = [(pair["index"], _record(pair, status="failed", reason=reason), "failed") for pair in batch]
                task_time = None
            take(results, task_time)
    finally:
        for resource in own:
            resource.close()


def _remove_stale_partials(out_dir: str, pairs: list[dict[str, Any]]) -> None:
    """tevr-render's partial files left by a worker that was killed mid-write."""
    outputs = {pair["output"] for pair in pairs}
    for name in os.listdir(out_dir):
        match = re.fullmatch(r"\.(.+\.wav)\.partial(?: ?\(?\d+\)?)?", name)
        if match and match.group(1) in outputs:
            try:
                os.unlink(os.path.join(out_dir, name))
            except OSError:
                pass


def main(argv: Sequence[str] | None = None) -> int:
    """The command line: tevr-sweep (see --help)."""
    import argparse

    from . import _tevr

    parser = argparse.ArgumentParser(
        prog="tevr-sweep",
        description="Render every input through TEV-R v1.1 at every point of a grid of settings, "
        "on a Dask cluster, into a data-set folder with a manifest (manifest.jsonl).",
        epilog="Examples:\n"
        "  tevr-sweep di/*.wav -o dataset --grid gain=2,5,8 --grid mode=Thick,Open\n"
        "  tevr-sweep di/*.wav -o dataset --random 200 --seed 7 --range gain=0:10 --range mode=Thick,Open\n"
        "  tevr-sweep di/*.wav -o dataset --grid gain=1,9 --scheduler tcp://head:8786\n"
        "  tevr-sweep di/*.wav -o dataset --grid mode=Thick,Open --automation swell.csv\n"
        "  tevr-sweep di/*.wav -o dataset --grid mode=Thick,Open --random-curves 5 --curve gain=walk:2:9 "
        "--curve bright=steps:0,1\n"
        "Run it again to resume: outputs that match the manifest are kept.",
        formatter_class=argparse.RawDescriptionHelpFormatter,
    )
    parser.add_argument("inputs", nargs="+", metavar="IN", help="input audio files, any format tevr-render reads")
    parser.add_argument("-o", "--output", required=True, metavar="FOLDER", help="the data-set folder")
    parser.add_argument("--grid", action="append", default=[], metavar="ID=V1,V2,...", help="a grid axis")
    parser.add_argument("--random", type=int, metavar="N", help="N random points instead of a grid")
    parser.add_argument("--range", action="append", default=[], metavar="ID=LOW:HIGH|ID=V1,V2,...")
    parser.add_argument("--seed", type=int, default=0, help="the seed of --random (default 0)")
    parser.add_argument("--preset", help="a factory preset every point starts from")
    parser.add_argument("--format", choices=FORMATS, default="int24", help="output samples (default int24)")
    parser.add_argument("--scheduler", metavar="ADDRESS", help="a running Dask scheduler, e.g. tcp://host:8786")
    parser.add_argument("--workers", type=int, help="local worker processes (default: one per core; 0: no Dask)")
    parser.add_argument(
        "--task-seconds", type=float, default=DEFAULT_TASK_SECONDS, help="audio seconds per task (default %(default)g)"
    )
    parser.add_argument(
        "--automation",
        action="append",
        default=[],
        metavar="FILE",
        help="a curve set: a tevr-render --automation file (seconds,parameter,value rows), named by its stem",
    )
    parser.add_argument("--random-curves", type=int, metavar="N", help="N seeded sets of random curves (see --curve)")
    parser.add_argument(
        "--curve",
        action="append",
        default=[],
        metavar="ID=walk:LOW:HIGH|ID=steps:LOW:HIGH|ID=steps:V1,V2,...",
        help="a random curve of --random-curves: a smooth random walk or held steps",
    )
    parser.add_argument("--curve-seed", type=int, default=0, help="the seed of --random-curves (default 0)")
    parser.add_argument("--no-progress", action="store_true", help="no progress bar")
    parser.add_argument("--version", action="version", version=f"%(prog)s ({_tevr.product}) {_tevr.__version__}")
    arguments = parser.parse_args(argv)

    def values(text: str) -> list[Any]:
        items = []
        for word in text.split(","):
            word = word.strip()
            try:
                items.append(float(word))
            except ValueError:
                items.append(word)
        return items

    def split(option: str, text: str) -> tuple[str, str]:
        if "=" not in text:
            parser.error(f"{option} {text}: expected ID=VALUES")
        parameter_id, _, rest = text.partition("=")
        return parameter_id.strip(), rest

    try:
        if arguments.random is not None:
            if arguments.grid:
                parser.error("--grid and --random: give one of them")
            ranges = {}
            for text in arguments.range:
                parameter_id, rest = split("--range", text)
                if ":" in rest:
                    low, _, high = rest.partition(":")
                    try:
                        ranges[parameter_id] = (float(low), float(high))
                    except ValueError:
                        parser.error(f"--range {text}: expected LOW:HIGH numbers")
                else:
                    ranges[parameter_id] = values(rest)
            sampler: Any = RandomPoints(arguments.random, ranges, seed=arguments.seed)
        else:
            if not arguments.grid:
                parser.error("give the grid (--grid ID=V1,V2 ...) or --random N with --range")
            axes = {}
            for text in arguments.grid:
                parameter_id, rest = split("--grid", text)
                axes[parameter_id] = values(rest)
            sampler = Grid(axes)
        curve_sets: list[Any] = [Curves.from_csv(path) for path in arguments.automation]
        if arguments.random_curves is not None:
            recipes: dict[str, tuple[Any, ...]] = {}
            for text in arguments.curve:
                parameter_id, rest = split("--curve", text)
                kind, _, recipe = rest.partition(":")
                if kind == "steps" and ":" not in recipe:
                    recipes[parameter_id] = ("steps", values(recipe))
                    continue
                low, _, high = recipe.partition(":")
                try:
                    recipes[parameter_id] = (kind, float(low), float(high))
                except ValueError:
                    parser.error(f"--curve {text}: expected ID=walk:LOW:HIGH, ID=steps:LOW:HIGH or ID=steps:V1,V2,...")
            if not recipes:
                parser.error("--random-curves: give the curves with --curve")
            curve_sets.append(RandomCurves(arguments.random_curves, recipes, seed=arguments.curve_seed))
        elif arguments.curve:
            parser.error("--curve: give --random-curves N too")
        result = sweep(
            arguments.inputs,
            sampler,
            arguments.output,
            scheduler=arguments.scheduler,
            workers=arguments.workers,
            preset=arguments.preset,
            format=arguments.format,
            task_seconds=arguments.task_seconds,
            progress=False if arguments.no_progress else None,
            automation=curve_sets or None,
        )
    except (ValueError, TypeError, OSError) as error:
        print(f"tevr-sweep: {error}", file=sys.stderr)
        return 1

    print(
        f"{len(result.records)} pairs in {result.tasks} tasks: {result.rendered} rendered, {result.kept} kept, "
        f"{result.failed} failed; manifest {result.manifest} ({result.seconds:.1f} s)"
    )
    for record in result.records:
        if record["status"] != "ok":
            print(f"tevr-sweep: {record['reason']}", file=sys.stderr)
    return 1 if result.failed else 0
