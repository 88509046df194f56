"""Data sets of amped audio on Dask: every input file against every point of a grid of settings.

    import tevr
    result = tevr.sweep(["di/riff.wav", "di/chords.flac"],
                        tevr.Grid({"gain": [2, 5, 8], "mode": ["Thick", "Open"]}),
                        "dataset/")

writes one WAV per (input, point) into dataset/, byte for byte what
``tevr-render INPUT -o OUT --set ...`` writes (the worker renders through tevr-render's own file
render, in its process), and dataset/manifest.jsonl: one JSON object per pair, in input order then
point order, with input, settings, preset, format, automation, output (relative to the folder),
frames, sha256, status ("ok" or "failed") and reason (tevr-render's one-line error for a failed
pair, without the command's name).

With ``trace=True`` each output gets its parameter trace beside it (see Amp.process): NAME.trace.npy,
a float32 array of one field per traced parameter (``numpy.load(path)["gain"]``), one value per
frame, block-stepped; its line records it as trace: {file, parameters, sha256}.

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

import itertools
import json
import os
import sys
import time
from typing import Any, Sequence

from . import _tevr
from ._audiofiles import estimate_seconds
from ._values import PARAMETER_IDS, in_host_order
from .curves import Curves, RandomCurves, automation_csv, canonical_rows, curve_sets  # noqa: F401  (their old home)
from .manifest import JOURNAL, MANIFEST, SOURCES, SweepResult, output_name, previous_outputs
from .manifest import remove_stale_partials, write_manifest
from .points import Grid, RandomPoints, canonical_point, points_of  # noqa: F401  (their old home)
from .runner import make_batches, render_batch, render_pair, run_on_dask  # noqa: F401

FORMATS = ("int24", "float32")

# Audio seconds per task by default: at render HQ about two seconds of work, so that the
# scheduler's few milliseconds per task stay well under 1 % (measured: docs/python.md, "Python figures").
DEFAULT_TASK_SECONDS = 60.0


def _same_file(a: str, b: str) -> bool:
    try:
        return os.path.samefile(a, b)
    except OSError:
        return False


def _traced(trace: Any, points: list[dict[str, Any]], sets: list[tuple[str | None, Any]],
            curves_of: dict[tuple[str, int], dict[str, Any] | None]) -> list[str] | None:
    """The parameters a sweep traces: those given, or for True those that vary in it (the points'
    and the curves'), in host order; the same for every pair, so that every trace has one shape."""
    if trace is None or trace is False:
        return None
    if trace is True:
        varied = {parameter_id for point in points for parameter_id in point}
        varied |= {row[1] for curves in curves_of.values() if curves is not None for row in curves["rows"]}
        return in_host_order(varied, "trace") or list(PARAMETER_IDS)
    if isinstance(trace, (str, bytes)) or not isinstance(trace, Sequence) or not trace:
        raise TypeError(f"trace: expected True or a list of parameter IDs, got {trace!r}")
    return in_host_order(trace, "trace")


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
    trace: bool | Sequence[str] = False,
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
    trace: True writes each output's parameter trace beside it (NAME.trace.npy) for the
        parameters the sweep varies (the points' and the curves', in host order; all of them
        when none varies); a list of IDs traces those.

    Raises ValueError or TypeError naming a bad argument before anything is written. A pair that
    fails (a damaged input, say) is recorded as failed with tevr-render's reason; the rest goes on.
    """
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
    points = [canonical_point(point, engine) for point in points_of(grid_or_sampler)]
    if not points:
        raise ValueError("grid_or_sampler: no points")
    sets = curve_sets(automation)

    # The curves of every input, as long as it is, checked before anything is written.
    curves_of: dict[tuple[str, int], dict[str, Any] | None] = {}
    for input_name in inputs:
        length = None
        if automation is not None:
            probed = _tevr.probe(os.path.abspath(input_name))
            length = None if probed is None else probed[0] / probed[1]
        for number, (name, rows) in enumerate(sets):
            curves_of[input_name, number] = None if name is None else {"name": name,
                                                                       "rows": canonical_rows(rows(length), engine)}
    traced = _traced(trace, points, sets, curves_of)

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
    previous = previous_outputs(out_dir)
    pairs = []
    for input_name, point, number in itertools.product(inputs, points, range(len(sets))):
        curves = curves_of[input_name, number]
        output = output_name(os.path.normpath(input_name), point, preset, format, curves)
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
            "trace": traced,
        }
        earlier = previous.get(output)
        if earlier is not None and all(earlier.get(k) == pair[k] for k in SOURCES):
            pair["expected"] = earlier
        pairs.append(pair)

    seconds = {path: estimate_seconds(path) for path in dict.fromkeys(p["input_path"] for p in pairs)}
    batches = make_batches(pairs, seconds, float(task_seconds))

    result = SweepResult(out_dir=out_dir, records=[None] * len(pairs), tasks=len(batches))
    start = time.perf_counter()
    show = sys.stderr.isatty() if progress is None else bool(progress)
    bar = None
    if show:
        from tqdm import tqdm

        bar = tqdm(total=len(pairs), unit="pair", desc="tevr-sweep", file=sys.stderr)

    with open(journal_path, "a", encoding="utf-8") as journal:

        def take(results: list[tuple[int, dict[str, Any], str]], task_time: tuple[float, float] | None) -> None:
            for index, entry, action in results:
                result.records[index] = entry
                setattr(result, action, getattr(result, action) + 1)
                journal.write(json.dumps(entry, ensure_ascii=False) + "\n")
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
            run_on_dask(batches, take, client, scheduler, workers)

    if bar is not None:
        bar.close()

    write_manifest(manifest_path, result.records)
    os.unlink(journal_path)
    remove_stale_partials(out_dir, pairs)
    result.seconds = time.perf_counter() - start
    return result
