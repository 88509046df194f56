"""A sweep's work: each pair rendered through tevr-render's own file render (in the worker's
process, through the binding), grouped into tasks, run on a Dask cluster or in this process."""

from __future__ import annotations

import hashlib
import io
import os
import time
from typing import Any, Callable

from . import _audiofiles, _tevr
from ._values import setting_text
from .manifest import record, trace_name


def _failure_reason(pair: dict[str, Any], message: str) -> str:
    # The renderer names the input by its path from the worker's folder, which may differ
    # between workers: the manifest names it as the user gave it.
    full = pair["input_path"]
    for shown in sorted({full, os.path.relpath(full)}, key=len, reverse=True):
        message = message.replace(shown, pair["input"])
    return message


def _kept(pair: dict[str, Any]) -> bool:
    """Whether the output (and its trace) are on disk as an earlier run recorded them."""
    expected = pair.get("expected")
    if expected is None or not os.path.isfile(pair["output_path"]):
        return False
    try:
        if _audiofiles.sha256_of(pair["output_path"]) != expected["sha256"]:
            return False
        if pair.get("trace") is None:
            return True
        trace = expected.get("trace")
        path = os.path.join(os.path.dirname(pair["output_path"]), trace_name(pair["output"]))
        return (isinstance(trace, dict) and trace.get("parameters") == pair["trace"]
                and _audiofiles.sha256_of(path) == trace.get("sha256"))
    except OSError:
        return False


def _write_trace(path: str, trace: dict[str, Any], parameters: list[str]) -> str:
    """The trace as one .npy of float32 fields named by parameter (np.load(path)["gain"]),
    through a partial file renamed into place; returns its SHA-256."""
    import numpy as np

    frames = len(next(iter(trace.values()))) if trace else 0
    table = np.zeros(frames, dtype=[(parameter_id, "<f4") for parameter_id in parameters])
    for parameter_id in parameters:
        table[parameter_id] = trace[parameter_id]
    buffer = io.BytesIO()
    np.save(buffer, table, allow_pickle=False)
    data = buffer.getvalue()
    partial = os.path.join(os.path.dirname(path), f".{os.path.basename(path)}.partial")
    with open(partial, "wb") as file:
        file.write(data)
        file.flush()
        os.fsync(file.fileno())
    os.replace(partial, path)
    return hashlib.sha256(data).hexdigest()


def render_pair(pair: dict[str, Any]) -> tuple[dict[str, Any], str]:
    """Renders one (input, settings) pair unless its output is already there with the expected
    hash. Returns the manifest record and what was done: "kept", "rendered" or "failed"."""
    if _kept(pair):
        return pair["expected"], "kept"

    # The sound as tevr-render --preset P --set ... gives it; the rows as its --automation file's.
    engine = _tevr.Engine(48000.0, 512)
    if pair["preset"] is not None:
        engine.apply_preset(pair["preset"])
    for parameter_id, value in pair["settings"].items():
        engine.set(parameter_id, setting_text(parameter_id, value))
    rows = []
    if pair["automation"] is not None:
        rows = [(seconds, p, setting_text(p, value)) for seconds, p, value in pair["automation"]["rows"]]
    trace = pair.get("trace")
    try:
        info = engine.render_file(pair["input_path"], pair["output_path"], pair["format"], True, rows, trace)
    except _tevr.RenderError as error:
        return record(pair, status="failed", reason=_failure_reason(pair, str(error))), "failed"
    outcome: dict[str, Any] = {}
    try:
        outcome = {"frames": _audiofiles.wav_frames(pair["output_path"]),
                   "sha256": _audiofiles.sha256_of(pair["output_path"])}
        if trace is not None:
            name = trace_name(pair["output"])
            path = os.path.join(os.path.dirname(pair["output_path"]), name)
            outcome["trace"] = {"file": name, "parameters": trace,
                                "sha256": _write_trace(path, info["trace"], trace)}
    except (OSError, ValueError) as error:
        return record(pair, status="failed", reason=f"{pair['output']}: cannot be read back: {error}"), "failed"
    return record(pair, **outcome), "rendered"


def render_batch(batch: list[dict[str, Any]]) -> tuple[list[tuple[int, dict[str, Any], str]], tuple[float, float]]:
    """One task: its pairs in order, each with its index in the sweep; and the wall-clock and
    CPU seconds it took."""
    start, cpu = time.perf_counter(), time.process_time()
    results = [(pair["index"], *render_pair(pair)) for pair in batch]
    return results, (time.perf_counter() - start, time.process_time() - cpu)


def make_batches(pairs: list[dict[str, Any]], seconds: dict[str, float | None], task_seconds: float):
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


Take = Callable[[list[tuple[int, dict[str, Any], str]], "tuple[float, float] | None"], None]


def run_on_dask(batches: list[list[dict[str, Any]]], take: Take, client: Any, scheduler: str | None,
                workers: int | None) -> None:
    """Runs the tasks on the client's cluster, a scheduler's, or a LocalCluster of its own, and
    hands each task's results to take as it finishes."""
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
                results = [(pair["index"], record(pair, status="failed", reason=reason), "failed") for pair in batch]
                task_time = None
            take(results, task_time)
    finally:
        for resource in own:
            resource.close()
