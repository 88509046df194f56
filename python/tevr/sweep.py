"""Data sets of amped audio on Dask: every input file against every point of a grid of settings.

    import tevr
    result = tevr.sweep(["di/riff.wav", "di/chords.flac"],
                        tevr.Grid({"gain": [2, 5, 8], "mode": ["Thick", "Open"]}),
                        "dataset/")

writes one WAV per (input, point) into dataset/, byte for byte what
``tevr-render INPUT -o OUT --set ...`` writes (the render runs tevr-render's own code in the
worker), and dataset/manifest.jsonl: one JSON object per pair, in input order then point order,
with input, settings, preset, format, output (relative to the folder), frames, sha256, status
("ok" or "failed") and reason (tevr-render's one-line error for a failed pair).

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


def _output_name(input_name: str, settings: dict[str, Any], preset: str | None, fmt: str) -> str:
    key = json.dumps({"input": input_name, "settings": settings, "preset": preset, "format": fmt}, sort_keys=True)
    return f"{_stem(input_name)}-{hashlib.sha256(key.encode()).hexdigest()[:16]}.wav"


def _record(pair: dict[str, Any], **outcome: Any) -> dict[str, Any]:
    record = {key: pair[key] for key in ("input", "settings", "preset", "format", "output")}
    record.update({"frames": None, "sha256": None, "status": "ok", "reason": None})
    record.update(outcome)
    return record


def _render_arguments(pair: dict[str, Any]) -> list[str]:
    from . import setting_text

    arguments = ["-o", pair["output_path"], "--format", pair["format"], "--jobs", "1", "--overwrite"]
    if pair["preset"] is not None:
        arguments += ["--preset", pair["preset"]]
    for parameter_id, value in pair["settings"].items():
        arguments += ["--set", f"{parameter_id}={setting_text(parameter_id, value)}"]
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

    code, _, stderr = _tevr.render(_render_arguments(pair))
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

    engine = _tevr.Engine(48000.0)
    if preset is not None:
        engine.apply_preset(preset)
        preset = next(p["slug"] for p in _tevr.presets() if preset.lower() in (p["slug"], p["name"].lower()))
    points = [_canonical_point(point, engine) for point in _points(grid_or_sampler)]
    if not points:
        raise ValueError("grid_or_sampler: no points")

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
    for input_name, point in itertools.product(inputs, points):
        output = _output_name(os.path.normpath(input_name), point, preset, format)
        pair = {
            "index": len(pairs),
            "input": input_name,
            "settings": point,
            "preset": preset,
            "format": format,
            "output": output,
            "input_path": os.path.abspath(input_name),
            "output_path": os.path.abspath(os.path.join(out_dir, output)),
        }
        earlier = previous.get(output)
        if earlier is not None and all(earlier.get(k) == pair[k] for k in ("input", "settings", "preset", "format")):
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
        )
    except (ValueError, TypeError) as error:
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
