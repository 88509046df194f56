"""A sweep's record of its data set: manifest.jsonl, one JSON object per (input, point, curve set)
pair in order, the journal an interrupted run leaves, and the names of the outputs, derived from
what they are made of so that they do not depend on how or where the sweep ran."""

from __future__ import annotations

import hashlib
import json
import os
import re
from dataclasses import dataclass, field
from typing import Any

from .curves import stem

MANIFEST = "manifest.jsonl"
JOURNAL = ".manifest.journal.jsonl"

# What a pair is made of: an earlier record of the same output is reused only if all agree.
SOURCES = ("input", "settings", "preset", "format", "automation")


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


def output_name(
    input_name: str, settings: dict[str, Any], preset: str | None, fmt: str, automation: dict[str, Any] | None
) -> str:
    fields = {"input": input_name, "settings": settings, "preset": preset, "format": fmt}
    if automation is not None:  # without automation, names stay those of earlier sweeps
        fields["automation"] = automation
    key = json.dumps(fields, sort_keys=True)
    return f"{stem(input_name)}-{hashlib.sha256(key.encode()).hexdigest()[:16]}.wav"


def trace_name(output: str) -> str:
    """The parameter trace beside an output."""
    return os.path.splitext(output)[0] + ".trace.npy"


def record(pair: dict[str, Any], **outcome: Any) -> dict[str, Any]:
    """A pair's manifest line: what it is made of, then what became of it."""
    line = {key: pair[key] for key in ("input", "settings", "preset", "format", "automation", "output")}
    line.update({"frames": None, "sha256": None, "status": "ok", "reason": None})
    if pair.get("trace") is not None:
        line.update({"trace": None, "trace_sha256": None})
    line.update(outcome)
    return line


def read_records(path: str) -> list[dict[str, Any]]:
    records = []
    try:
        with open(path, encoding="utf-8") as file:
            for line in file:
                try:
                    entry = json.loads(line)
                except ValueError:
                    continue  # a line cut short by an interruption
                if isinstance(entry, dict) and isinstance(entry.get("output"), str):
                    records.append(entry)
    except FileNotFoundError:
        pass
    return records


def previous_outputs(out_dir: str) -> dict[str, dict[str, Any]]:
    """What an earlier run recorded as done, by output: from its manifest and its journal."""
    previous = {}
    for entry in read_records(os.path.join(out_dir, MANIFEST)) + read_records(os.path.join(out_dir, JOURNAL)):
        if entry.get("status") == "ok" and isinstance(entry.get("sha256"), str):
            previous[entry["output"]] = entry
    return previous


def write_manifest(path: str, records: list[dict[str, Any]]) -> None:
    partial = os.path.join(os.path.dirname(path), f".{os.path.basename(path)}.partial")
    with open(partial, "w", encoding="utf-8") as file:
        for entry in records:
            file.write(json.dumps(entry, ensure_ascii=False) + "\n")
        file.flush()
        os.fsync(file.fileno())
    os.replace(partial, path)


def remove_stale_partials(out_dir: str, pairs: list[dict[str, Any]]) -> None:
    """Partial files left by a worker that was killed mid-write."""
    outputs = {pair["output"] for pair in pairs} | {trace_name(pair["output"]) for pair in pairs}
    for name in os.listdir(out_dir):
        match = re.fullmatch(r"\.(.+\.(?:wav|npy))\.partial(?: ?\(?\d+\)?)?", name)
        if match and match.group(1) in outputs:
            try:
                os.unlink(os.path.join(out_dir, name))
            except OSError:
                pass
