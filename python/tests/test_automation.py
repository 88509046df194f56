"""Parameters that move: tevr.Amp's automation curves against tevr-render --automation and a
stream set between blocks; pickled Amps in another process; curves in sweeps."""

import hashlib
import json
import pickle
import subprocess
import sys

import numpy as np
import pytest

import tevr
from conftest import read_float_wav, run_render, signal, write_wav


def curves_for(n, block):
    """Curves of every kind: a ramp (a new value every block), steps in mid-block, a switch,
    the choice, and a tone control whose change redesigns filters."""
    t = np.arange(n)
    return {
        "gain": np.linspace(1.5, 9.5, n),
        "mode": np.where(t < n // 3, 0, np.where(t < 2 * n // 3, 2, 1)).astype(np.int64),
        "bright": (t // (3 * block + 17)) % 2 == 1,
        "bass": np.where(t < n // 2, 3.0, 8.5),
        "outVol": np.full(n, -4.0, dtype=np.float32),
    }


def rows_for(curves, block, rate):
    """The curves as tevr-render rows: one at each block start where a value changes."""
    lines = ["seconds,parameter,value"]
    for parameter_id, curve in curves.items():
        starts = np.asarray(curve, dtype=np.float64)[::block]
        for k, value in enumerate(starts):
            if k == 0 or value != starts[k - 1]:
                lines.append(f"{k * block / rate!r},{parameter_id},{float(np.float32(value))!r}")
    return "\n".join(lines) + "\n"


@pytest.mark.parametrize("channels, rate, block, quality", [(1, 44100, 512, {}), (2, 48000, 100, {"hq": True}),
                                                            (2, 44100, 333, {"renderHQ": True})])
def test_curves_render_as_tevr_render_automation_and_a_stream_set_between_blocks(
        tmp_path, render_tool, channels, rate, block, quality):
    n = 9000
    dry = signal(channels, n, rate, seed=11)
    curves = curves_for(n, block)
    amp = tevr.Amp(rate, block_size=block, gain=5, treble=7, **quality)
    wet = amp.process(dry, automation=curves)

    write_wav(tmp_path / "in.wav", dry, rate)
    (tmp_path / "automation.csv").write_text(rows_for(curves, block, rate))
    arguments = ["--set", "gain=5", "--set", "treble=7"] + [f"--set={k}={tevr.setting_text(k, v)}" for k, v in quality.items()]
    run_render(tmp_path / "in.wav", "-o", tmp_path / "out.wav", "--format", "float32", "--block", block,
               "--automation", tmp_path / "automation.csv", "--trace", tmp_path / "trace.csv", *arguments)
    assert np.array_equal(np.atleast_2d(read_float_wav(tmp_path / "out.wav")), np.atleast_2d(wet))

    # The same as setting the parameters by hand between blocks of a stream; what the stream's
    # Amp holds after each block's settings is what the trace must show for that block.
    stream = tevr.Amp(rate, block_size=block, gain=5, treble=7, **quality)
    parts, given = [], {k: np.empty(n, np.float32) for k in tevr.PARAMETER_IDS if k in curves}
    for start in range(0, n, block):
        stream.set(**{k: np.asarray(curve, dtype=np.float64)[start].item() for k, curve in curves.items()})
        for k in given:
            given[k][start : start + block] = stream._engine.get(k)
        parts.append(stream.process(dry[:, start : start + block], reset=False))
    parts.append(stream.flush())
    assert np.array_equal(np.concatenate(parts, axis=1), wet)

    # The trace: per sample, the value of the block's first sample, as given; tevr-render's too.
    traced, trace = amp.process(dry, automation=curves, trace=True)
    assert np.array_equal(traced, wet) and list(trace) == list(given)
    for k in given:
        assert trace[k].dtype == np.float32 and np.array_equal(trace[k], given[k]), k
    table = np.genfromtxt(tmp_path / "trace.csv", delimiter=",", names=True, dtype=np.float64)
    assert table.dtype.names == ("frame", *given) and np.array_equal(table["frame"], np.arange(n))
    assert all(np.array_equal(table[k].astype(np.float32), given[k]) for k in given)

    # And the curves are heard.
    assert not np.array_equal(tevr.Amp(rate, block_size=block, gain=5, treble=7, **quality).process(dry), wet)


@pytest.mark.parametrize(
    "automation, error, words",
    [
        ({"gian": np.zeros(1000)}, ValueError, "automation: gian: unknown parameter"),
        ({"gain": np.zeros(999)}, ValueError, "automation: gain: the curve has 999 samples, the audio 1000"),
        ({"gain": np.zeros(1001)}, ValueError, "automation: gain: the curve has 1001 samples"),
        ({"gain": np.r_[np.zeros(500), np.nan, np.zeros(499)]}, ValueError, "gain: nan at sample 500 is not a finite"),
        ({"bass": np.r_[np.zeros(700), 10.5, np.zeros(299)]}, ValueError, "bass: 10.5 at sample 700 is outside 0 to 10"),
        ({"mode": np.full(1000, 3)}, ValueError, "mode: 3 at sample 0 is outside 0 to 2"),
        ({"gain": np.zeros((1, 1000))}, ValueError, "gain: expected a 1-D curve, got shape (1, 1000)"),
        ({"gain": ["loud"] * 1000}, TypeError, "gain: expected a curve of numbers"),
        ({"hq": np.ones(1000)}, ValueError, "hq: the quality switches cannot be automated"),
        ([("gain", np.zeros(1000))], TypeError, "automation: expected a dict"),
    ],
)
def test_bad_curves_are_refused_naming_the_parameter(automation, error, words):
    amp = tevr.Amp(gain=4)
    state = amp.state
    with pytest.raises(error) as raised:
        amp.process(np.zeros(1000, np.float32), automation=automation)
    assert words in str(raised.value)
    assert amp.state == state


def test_a_trace_without_automation_holds_the_settings_and_tevr_render_writes_it_as_wav(tmp_path, render_tool):
    dry = signal(1, 3000, 48000)
    amp = tevr.Amp(48000, preset="crunch", gain=6.25)
    wet, trace = amp.process(dry[0], trace=True)
    assert np.array_equal(wet, amp.process(dry[0])) and list(trace) == list(tevr.PARAMETER_IDS)
    assert all(np.array_equal(values, np.full(3000, amp._engine.get(k), np.float32)) for k, values in trace.items())
    assert list(amp.process(dry[0], trace=["treble", "gain"])[1]) == ["gain", "treble"]  # host order

    write_wav(tmp_path / "in.wav", dry, 48000)
    run_render(tmp_path / "in.wav", "-o", tmp_path / "out.wav", "--preset", "crunch", "--set", "gain=6.25",
               "--trace", tmp_path / "trace.wav")
    assert np.array_equal(read_float_wav(tmp_path / "trace.wav"), np.array(list(trace.values())))

    # A trace file that is not .csv or .wav is refused before anything is written.
    bad = subprocess.run([render_tool, tmp_path / "in.wav", "-o", tmp_path / "two.wav", "--trace",
                          tmp_path / "trace.txt"], capture_output=True, text=True)
    assert bad.returncode == 1 and bad.stderr.strip() == (
        f"tevr-render: --trace {tmp_path / 'trace.txt'}: the trace must be a .csv or .wav file (or a folder)")
    assert not (tmp_path / "two.wav").exists()


def test_automation_needs_a_whole_signal():
    with pytest.raises(ValueError, match="automation: only for a whole signal"):
        tevr.Amp().process(np.zeros(600, np.float32), reset=False, automation={"gain": np.ones(600)})


def test_an_amp_pickles_and_renders_the_same_in_another_process(tmp_path):
    amp = tevr.Amp(44100, preset="crunch", block_size=300, gain=7.5, bright=True, hq=True)
    dry = signal(2, 7000, 44100, seed=4)
    amp.process(dry[:, :2000], reset=False)  # a stream's history does not travel
    (tmp_path / "amp.pickle").write_bytes(pickle.dumps(amp))
    np.save(tmp_path / "dry.npy", dry)

    script = (
        "import pickle, sys, numpy as np, tevr\n"
        "amp = pickle.load(open(sys.argv[1], 'rb'))\n"
        "np.save(sys.argv[3], amp.process(np.load(sys.argv[2])))\n"
        "print(amp.sample_rate, amp.block_size, amp.gain, amp.mode, amp.bright)\n"
    )
    result = subprocess.run([sys.executable, "-c", script, tmp_path / "amp.pickle", tmp_path / "dry.npy",
                             tmp_path / "wet.npy"], capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["44100.0", "300", "7.5", amp.mode, "True"]
    assert np.array_equal(np.load(tmp_path / "wet.npy"), amp.process(dry))

    # A pickle from another version is refused, naming both.
    assert len(tevr.__version__) == len("0.9.9")  # so that the pickle's string keeps its length
    other = pickle.dumps(amp).replace(tevr.__version__.encode(), b"0.9.9")
    with pytest.raises(ValueError) as raised:
        pickle.loads(other)
    message = str(raised.value)
    assert message.startswith("tevr.Amp pickle: made by tevr 0.9.9") and f"this is tevr {tevr.__version__}" in message
