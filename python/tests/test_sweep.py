"""tevr.sweep and tevr-sweep: the same data set from one process, a 2-worker LocalCluster and
tevr-render; resuming; a worker killed mid-task; damaged inputs and bad arguments."""

import filecmp
import hashlib
import json
import os
import signal as signals
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import tevr
from conftest import SWEEP, run_render, signal, write_wav

GRID = {"gain": [2, 8.5], "mode": ["Thick", "Open"], "renderHQ": [False, True]}


@pytest.fixture
def inputs(tmp_path):
    folder = tmp_path / "di"
    folder.mkdir()
    write_wav(folder / "riff.wav", signal(2, 12000, 44100), 44100)
    write_wav(folder / "chords.wav", signal(1, 9000, 48000, seed=2), 48000, bits=16)
    (folder / "damaged.wav").write_bytes(b"RIFF\x10\x00\x00\x00WAVEjunkjunkjunk")
    return [str(folder / name) for name in ("riff.wav", "damaged.wav", "chords.wav")]


def files_of(folder):
    return {name: (folder / name).read_bytes() for name in sorted(os.listdir(folder))}


def manifest_of(folder):
    return [json.loads(line) for line in (folder / "manifest.jsonl").read_text().splitlines()]


def test_a_two_worker_cluster_writes_the_serial_data_set_which_is_tevr_renders(tmp_path, inputs, render_tool):
    serial = tevr.sweep(inputs, GRID, tmp_path / "serial", workers=0, task_seconds=0.5)
    cluster = tevr.sweep(inputs, GRID, tmp_path / "cluster", workers=2, task_seconds=0.5)
    assert cluster.tasks > 2 and (cluster.rendered, cluster.failed) == (serial.rendered, serial.failed) == (16, 8)
    assert files_of(tmp_path / "serial") == files_of(tmp_path / "cluster")

    records = manifest_of(tmp_path / "serial")
    points = tevr.Grid(GRID).points()
    assert [(r["input"], r["settings"]) for r in records] == [
        (i, {k: (float(v) if k == "gain" else v) for k, v in p.items()}) for i in inputs for p in points
    ]
    for record in records:
        if "damaged" in record["input"]:
            assert record["status"] == "failed" and record["sha256"] is None
            assert record["reason"].startswith(f"{record['input']}: cannot be read: damaged")
            assert not (tmp_path / "serial" / record["output"]).exists()
            continue
        arguments = [record["input"], "-o", tmp_path / "tool.wav", "--overwrite"]
        for key, value in record["settings"].items():
            arguments += ["--set", f"{key}={tevr.setting_text(key, value)}"]
        run_render(*arguments)
        assert filecmp.cmp(tmp_path / "tool.wav", tmp_path / "serial" / record["output"], shallow=False)
        assert record["status"] == "ok" and record["frames"] == (12000 if "riff" in record["input"] else 9000)


def test_a_sweep_resumes_and_redoes_only_missing_or_damaged_outputs(tmp_path, inputs):
    out = tmp_path / "set"
    grid = {"gain": [3, 6], "bright": [True, False]}
    tevr.sweep(inputs, grid, out, workers=0)
    before = files_of(out)
    records = manifest_of(out)
    good = [r for r in records if r["status"] == "ok"]

    (out / good[0]["output"]).unlink()
    (out / good[1]["output"]).write_bytes(before[good[1]["output"]][:500])
    (out / f".{good[2]['output']}.partial").write_bytes(b"left by a killed worker")
    again = tevr.sweep(inputs, grid, out, workers=0)
    assert (again.rendered, again.kept, again.failed) == (2, len(good) - 2, len(records) - len(good))
    assert files_of(out) == before

    # An interrupted run leaves its journal and no manifest: what the journal holds is kept.
    (out / "manifest.jsonl").unlink()
    journal = "".join(json.dumps(r) + "\n" for r in good[:3]) + '{"input": "cut sh'
    (out / ".manifest.journal.jsonl").write_text(journal)
    resumed = tevr.sweep(inputs, grid, out, workers=0)
    assert (resumed.kept, resumed.rendered) == (3, len(good) - 3)
    assert files_of(out) == before


def test_a_worker_killed_mid_task_is_retried_and_the_data_set_completes(tmp_path, inputs):
    from distributed import Client, LocalCluster

    good = [inputs[0], inputs[2]]
    grid = {"gain": [2, 5, 8], "renderHQ": [True]}
    expected = tevr.sweep(good, grid, tmp_path / "serial", workers=0)

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with Client(cluster) as client:
            pids = client.run(os.getpid)
            outcome = {}
            sweeping = threading.Thread(
                target=lambda: outcome.update(result=tevr.sweep(good, grid, tmp_path / "killed", client=client,
                                                                task_seconds=0.01))
            )
            sweeping.start()
            journal = tmp_path / "killed" / ".manifest.journal.jsonl"
            deadline = time.monotonic() + 60
            victim = None
            while victim is None and time.monotonic() < deadline:
                busy = [address for address, keys in client.processing().items() if keys]
                if journal.exists() and journal.stat().st_size > 0 and busy:
                    victim = busy[0]
                time.sleep(0.01)
            assert victim is not None, "the sweep never got going"
            os.kill(pids[victim], signals.SIGKILL)
            sweeping.join(120)
            assert not sweeping.is_alive()

    result = outcome["result"]
    assert result.failed == 0 and result.rendered == len(expected.records)
    assert files_of(tmp_path / "killed") == files_of(tmp_path / "serial")


@pytest.mark.parametrize(
    "arguments, error, words",
    [
        (dict(grid_or_sampler={"gian": [1]}), ValueError, "gian: unknown parameter"),
        (dict(grid_or_sampler={"mode": ["Loud"]}), ValueError, "mode: 'Loud'"),
        (dict(grid_or_sampler={"gain": 5}), TypeError, "gain: expected a list"),
        (dict(grid_or_sampler="gain=5"), TypeError, "grid_or_sampler"),
        (dict(inputs="one.wav"), TypeError, "inputs"),
        (dict(format="mp3"), ValueError, "format: expected one of int24, float32"),
        (dict(preset="Jazz"), ValueError, "unknown preset"),
        (dict(task_seconds=0), ValueError, "task_seconds"),
        (dict(automation=tevr.Curves("loud", {"gain": [(0, 2), (1, 12)]})), ValueError, "gain: 12 is outside 1 to 10"),
        (dict(automation=tevr.Curves("hq", {"hq": [(0, True)]})), ValueError, "hq: the quality switches"),
        (dict(automation=tevr.RandomCurves(2, {"outVol": ("steps", [-30])})), ValueError, "outVol: -30 is outside"),
        (dict(automation=lambda: tevr.Curves("a b", {"gain": [(0, 1)]})), ValueError, "Curves name"),
        (dict(automation=lambda: tevr.Curves("late", {"gain": [(-1, 1)]})), ValueError, "gain: -1 is not a time"),
        (dict(automation=lambda: tevr.RandomCurves(1, {"gain": ("wobble", 1, 2)})), ValueError, "gain: expected"),
        (dict(automation={"gain": [(0, 1)]}), TypeError, "automation: expected tevr.Curves"),
    ],
)
def test_bad_arguments_are_refused_before_anything_is_written(tmp_path, inputs, arguments, error, words):
    call = dict(inputs=inputs, grid_or_sampler={"gain": [1]}, out_dir=tmp_path / "set", workers=0)
    call.update(arguments)
    with pytest.raises(error) as raised:
        if callable(call.get("automation")):
            call["automation"] = call["automation"]()  # the curves themselves refuse
        tevr.sweep(**call)
    assert words in str(raised.value)
    assert not (tmp_path / "set").exists()


def test_a_sweep_never_replaces_an_input(tmp_path, inputs):
    out = tmp_path / "di"
    manifest = out / "manifest.jsonl"
    manifest.write_bytes(b"an input named like the manifest")
    with pytest.raises(ValueError, match="is an input"):
        tevr.sweep(inputs + [str(manifest)], {"gain": [1]}, out, workers=0)
    assert manifest.read_bytes() == b"an input named like the manifest"


def test_random_points_repeat_with_their_seed_and_snap_to_the_step():
    sampler = tevr.RandomPoints(20, {"gain": (1.0, 9.0), "mode": ["Thick", "Open"]}, seed=4)
    points = sampler.points()
    assert points == tevr.RandomPoints(20, {"gain": (1.0, 9.0), "mode": ["Thick", "Open"]}, seed=4).points()
    assert points != tevr.RandomPoints(20, {"gain": (1.0, 9.0), "mode": ["Thick", "Open"]}, seed=5).points()
    assert all(1 <= p["gain"] <= 9 and round(p["gain"], 1) == p["gain"] for p in points)
    assert {p["mode"] for p in points} == {"Thick", "Open"}


def test_the_command_line_sweeps_and_reports_failures_in_one_line(tmp_path, inputs):
    command = [SWEEP, *inputs, "-o", str(tmp_path / "set"), "--workers", "0", "--random", "3", "--seed", "2",
               "--range", "gain=0:10", "--range", "mode=Thick,Open", "--format", "float32"]
    result = subprocess.run(command, capture_output=True, text=True)
    assert result.returncode == 1
    assert "9 pairs in" in result.stdout and "6 rendered, 0 kept, 3 failed" in result.stdout
    assert result.stderr.splitlines()[0].startswith(f"tevr-sweep: {inputs[1]}: cannot be read: damaged")
    records = manifest_of(tmp_path / "set")
    assert [r["settings"] for r in records[:3]] == tevr.RandomPoints(
        3, {"gain": (0.0, 10.0), "mode": ["Thick", "Open"]}, seed=2).points()

    bad = subprocess.run([SWEEP, inputs[0], "-o", str(tmp_path / "x"), "--grid", "gian=1"], capture_output=True,
                         text=True)
    assert bad.returncode == 1 and bad.stderr.strip().splitlines() == [
        "tevr-sweep: gian: unknown parameter 'gian' (known: " + ", ".join(tevr.PARAMETER_IDS) + ")"]


def rerender_from_manifest_line(record, output):
    """What a user does with one line of a manifest, without tevr.sweep: tevr-render's rows file
    and options."""
    arguments = [record["input"], "-o", output, "--overwrite", "--format", record["format"]]
    if record["preset"] is not None:
        arguments += ["--preset", record["preset"]]
    for key, value in record["settings"].items():
        arguments += ["--set", f"{key}={tevr.setting_text(key, value)}"]
    if record["automation"] is not None:
        rows = "".join(f"{t!r},{p},{tevr.setting_text(p, v)}\n" for t, p, v in record["automation"]["rows"])
        automation = f"{output}.csv"
        with open(automation, "w") as file:
            file.write("seconds,parameter,value\n" + rows)
        arguments += ["--automation", automation]
    run_render(*arguments)
    return hashlib.sha256(open(output, "rb").read()).hexdigest()


def test_a_sweep_with_curves_records_them_and_one_output_renders_again_from_its_line(tmp_path, inputs, render_tool):
    good = [inputs[0], inputs[2]]
    swell = tevr.Curves("swell", {"gain": [(0, 2), (0.05, 6.5), (0.15, 9)], "bright": [(0.1, True)]})
    walks = dict(n=2, curves={"gain": ("walk", 1, 9), "mode": ("steps", ["Thick", "Open"]), "bass": ("steps", 0, 10)},
                 seed=5, interval=0.01, hold=(0.02, 0.06))
    result = tevr.sweep(good, {"treble": [3, 8]}, tmp_path / "set", workers=0, format="float32",
                        automation=[swell, tevr.RandomCurves(**walks)], trace=True)
    records = manifest_of(tmp_path / "set")
    assert result.failed == 0 and len(records) == 2 * 2 * 3 == len(set(r["output"] for r in records))
    assert [r["automation"]["name"] for r in records[:3]] == ["swell", "random5-0", "random5-1"]
    assert records[0]["automation"]["rows"] == [[0.0, "gain", 2.0], [0.05, "gain", 6.5], [0.1, "bright", True],
                                                 [0.15, "gain", 9.0]]

    # Random curves: seeded, different per set, within their bounds, and the curve of the
    # shorter input (chords, 0.19 s) is the start of that of the longer one (riff, 0.27 s).
    riff, chords = records[1]["automation"]["rows"], records[7]["automation"]["rows"]
    assert riff != records[2]["automation"]["rows"] and chords == [row for row in riff if row[0] <= 9000 / 48000]
    assert all(1 <= v <= 9 for _, p, v in riff if p == "gain") and len([r for r in riff if r[1] == "gain"]) > 3
    again = tevr.sweep(good, {"treble": [3, 8]}, tmp_path / "again", workers=0, format="float32",
                       automation=[swell, tevr.RandomCurves(**walks)], trace=True)
    assert files_of(tmp_path / "set") == files_of(tmp_path / "again") and again.rendered == len(records)

    # Each output's trace beside it: the varied parameters in host order, one value per frame,
    # as Amp.process traces the same render; its file and hash in the line.
    for record in records:
        trace = record["trace"]
        assert trace["parameters"] == ["gain", "mode", "bass", "treble", "bright"]
        data = (tmp_path / "set" / trace["file"]).read_bytes()
        assert hashlib.sha256(data).hexdigest() == trace["sha256"]
        table = np.load(tmp_path / "set" / trace["file"])
        assert table.dtype.names == tuple(trace["parameters"]) and len(table) == record["frames"]
    swell_gain = np.load(tmp_path / "set" / records[0]["trace"]["file"])["gain"]
    assert swell_gain[0] == 2 and swell_gain[-1] == 9 and set(np.unique(swell_gain)) == {2, 6.5, 9}

    # Each line is enough to render its output again.
    for record in (records[0], records[8]):
        assert rerender_from_manifest_line(record, str(tmp_path / "one.wav")) == record["sha256"]


def test_the_command_line_takes_curve_files_and_random_curves(tmp_path, inputs):
    (tmp_path / "swell.csv").write_text("seconds,parameter,value\n0,gain,2\n0.1,gain,8\n0.12,mode,Open\n")
    command = [SWEEP, inputs[0], "-o", str(tmp_path / "set"), "--workers", "0", "--grid", "bass=4",
               "--automation", str(tmp_path / "swell.csv"), "--random-curves", "2", "--curve", "gain=walk:2:8",
               "--curve", "bright=steps:0,1", "--curve-seed", "9"]
    result = subprocess.run(command, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    records = manifest_of(tmp_path / "set")
    assert [r["automation"]["name"] for r in records] == ["swell", "random9-0", "random9-1"]
    assert records[0]["automation"]["rows"] == [[0.0, "gain", 2.0], [0.1, "gain", 8.0], [0.12, "mode", "Open"]]

    (tmp_path / "bad.csv").write_text("0,gain,2\n0.1,gain,18\n")
    bad = subprocess.run([SWEEP, inputs[0], "-o", str(tmp_path / "x"), "--grid", "bass=4", "--automation",
                          str(tmp_path / "bad.csv")], capture_output=True, text=True)
    # Read by tevr-render's own reader: its words, naming the file's line.
    assert bad.returncode == 1 and bad.stderr.strip().splitlines() == [
        f"tevr-sweep: {tmp_path / 'bad.csv'}:2: gain: 18 is outside 1 to 10"]
    assert not (tmp_path / "x").exists()


# glibc's own choice of processor variant for its maths functions, turned off on one worker.
BASELINE_VARIANTS = "glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4"


def test_workers_with_other_maths_variants_write_the_serial_data_set(tmp_path, inputs):
    from distributed import Client, LocalCluster, get_task_stream

    good = [inputs[0], inputs[2]]
    grid = {"gain": [2, 9], "hq": [False, True], "renderHQ": [False, True]}
    serial = tevr.sweep(good, grid, tmp_path / "serial", workers=0, format="float32")

    # Workers of their own, each a process started with its environment, so that glibc reads
    # the setting when it loads.
    with LocalCluster(n_workers=0, processes=True, dashboard_address=None) as cluster, Client(cluster) as client:
        workers = []
        try:
            for number, extra in enumerate(({}, {"GLIBC_TUNABLES": BASELINE_VARIANTS})):
                log = open(tmp_path / f"worker{number}.log", "w")
                workers.append(subprocess.Popen(
                    [sys.executable, "-m", "distributed.cli.dask_worker", cluster.scheduler_address, "--nthreads", "1",
                     "--no-nanny", "--no-dashboard"],
                    env={**os.environ, **extra}, stdout=log, stderr=log))
            client.wait_for_workers(2, timeout=120)
            tunables = client.run(lambda: os.environ.get("GLIBC_TUNABLES"))
            assert sorted(tunables.values(), key=str) == [None, BASELINE_VARIANTS]

            with get_task_stream(client) as stream:
                mixed = tevr.sweep(good, grid, tmp_path / "mixed", client=client, format="float32",
                                   task_seconds=0.01)
            assert {task["worker"] for task in stream.data} == set(tunables), "both workers must render"
        finally:
            for worker in workers:
                worker.terminate()
                worker.wait(60)

    assert mixed.failed == 0 and mixed.rendered == len(serial.records) == 16
    pairs = list(zip(manifest_of(tmp_path / "serial"), manifest_of(tmp_path / "mixed")))
    assert [a["output"] for a, _ in pairs] == [b["output"] for _, b in pairs]
    differ = [a["settings"] for a, b in pairs if a["sha256"] != b["sha256"]]
    assert not differ, f"{len(differ)} of {len(pairs)} outputs differ from the serial run's: {differ}"
