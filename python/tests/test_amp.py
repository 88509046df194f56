"""tevr.Amp: the same output as tevr-render, streaming, state, and the errors users see."""

import threading
import time

import numpy as np
import pytest

import tevr
from conftest import read_float_wav, run_render, signal, write_wav

QUALITIES = {"none": {}, "hq": {"hq": True}, "renderHQ": {"renderHQ": True}}


@pytest.mark.parametrize("rate", [44100, 96000])
@pytest.mark.parametrize("channels", [1, 2])
@pytest.mark.parametrize("quality", QUALITIES)
def test_process_is_tevr_render_bit_for_bit(tmp_path, render_tool, quality, channels, rate):
    dry = signal(channels, 9000, rate)
    write_wav(tmp_path / "in.wav", dry, rate)
    settings = {"gain": 7.5, "mode": "Open", "bright": True, "outVol": -3.0, **QUALITIES[quality]}
    arguments = [tmp_path / "in.wav", "-o", tmp_path / "out.wav", "--format", "float32"]
    for key, value in settings.items():
        arguments += ["--set", f"{key}={tevr.setting_text(key, value)}"]
    run_render(*arguments)

    amp = tevr.Amp(sample_rate=rate, **settings)
    wet = amp.process(dry[0] if channels == 1 else dry)
    expected = read_float_wav(tmp_path / "out.wav")
    assert wet.dtype == np.float32
    assert wet.shape == ((dry.shape[1],) if channels == 1 else dry.shape)
    assert np.array_equal(np.atleast_2d(wet), expected)

    # float64 holding float32 values (as soundfile gives them) is the same signal, byte for byte.
    wide = amp.process(dry.astype(np.float64)[0] if channels == 1 else dry.astype(np.float64))
    assert wide.dtype == np.float32 and wide.tobytes() == wet.tobytes()


@pytest.mark.parametrize(
    "options, render_options",
    [
        ({"preset": "crunch", "gain": 6.25}, ["--preset", "crunch", "--set", "gain=6.25"]),
        ({"compensate_latency": False, "renderHQ": True}, ["--set", "renderHQ=on", "--no-latency-compensation"]),
    ],
)
def test_presets_and_uncompensated_renders_match_tevr_render(tmp_path, render_tool, options, render_options):
    dry = signal(2, 6000, 48000, seed=3)
    write_wav(tmp_path / "in.wav", dry, 48000)
    run_render(tmp_path / "in.wav", "-o", tmp_path / "out.wav", "--format", "float32", *render_options)

    options = dict(options)
    compensate = options.pop("compensate_latency", True)
    wet = tevr.Amp(48000, **options).process(dry, compensate_latency=compensate)
    assert np.array_equal(wet, read_float_wav(tmp_path / "out.wav"))


@pytest.mark.parametrize("quality", QUALITIES)
@pytest.mark.parametrize("compensate", [True, False])
def test_chunks_without_reset_give_the_one_call_result(quality, compensate):
    # Chunk sizes around the 512-sample block, tiny ones and one that ends mid-block.
    patterns = [[1, 100, 511, 512, 513, 7000, 3, 4860], [2] * 20 + [13460], [10, 50]]
    dry = signal(2, 13500, 44100, seed=5)
    for sizes in patterns:
        amp = tevr.Amp(44100, gain=8, **QUALITIES[quality])
        parts, position = [], 0
        for size in sizes:
            parts.append(amp.process(dry[:, position : position + size], reset=False, compensate_latency=compensate))
            position += size
        parts.append(amp.flush())
        whole = amp.process(dry[:, :position], compensate_latency=compensate)
        assert np.array_equal(np.concatenate(parts, axis=1), whole), sizes

    # Mono chunks come back mono, flush included; nothing is held once flushed.
    amp = tevr.Amp(44100, renderHQ=True)
    first = amp.process(dry[0, :3000], reset=False)
    rest = amp.flush()
    assert first.ndim == rest.ndim == 1 and first.size == 3000 // 512 * 512 - amp.latency
    assert np.array_equal(np.concatenate([first, rest]), amp.process(dry[0, :3000]))
    assert amp.flush().size == 0


def test_state_is_interchangeable_with_tevr_render(tmp_path, render_tool):
    settings = ["gain=8.5", "mode=Thick", "bright=on", "legacyTone=on", "outVol=-6"]
    arguments = [item for setting in settings for item in ("--set", setting)]
    run_render("--save-state", tmp_path / "tool.state", *arguments)
    amp = tevr.Amp(gain=8.5, mode="Thick", bright=True, legacyTone=True, outVol=-6)
    assert amp.state == (tmp_path / "tool.state").read_bytes()

    # A state from tevr-render, changed after loading, renders as --state with --set does.
    dry = signal(2, 5000, 48000, seed=7)
    write_wav(tmp_path / "in.wav", dry, 48000)
    run_render(tmp_path / "in.wav", "-o", tmp_path / "out.wav", "--format", "float32",
               "--state", tmp_path / "tool.state", "--set", "master=7")
    loaded = tevr.Amp.from_state((tmp_path / "tool.state").read_bytes())
    assert (loaded.gain, loaded.mode, loaded.bright) == (8.5, "Thick", True)
    loaded.master = 7
    assert np.array_equal(loaded.process(dry), read_float_wav(tmp_path / "out.wav"))

    # And the other way: an Amp's state drives tevr-render.
    (tmp_path / "amp.state").write_bytes(loaded.state)
    run_render(tmp_path / "in.wav", "-o", tmp_path / "again.wav", "--format", "float32",
               "--state", tmp_path / "amp.state")
    assert np.array_equal(loaded.process(dry), read_float_wav(tmp_path / "again.wav"))


def test_attributes_parameters_and_presets_are_plain_data():
    amp = tevr.Amp(mode=0, hq=1.0)
    assert (amp.mode, amp.hq) == ("Thick", True)
    amp.mode, amp.gain, amp.bright = "open", np.float32(2.5), True
    assert (amp.mode, amp.gain, amp.bright) == ("Open", 2.5, True)

    listed = {p["id"]: p for p in amp.parameters()}
    assert list(listed) == list(tevr.PARAMETER_IDS)
    assert listed["gain"]["current"] == 2.5 and listed["gain"]["default"] == tevr.parameters()[0]["default"]
    assert listed["mode"]["choices"] == ["Thick", "Normal", "Open"]
    assert listed["bright"]["kind"] == "switch"

    crunch = next(p for p in tevr.presets() if p["slug"] == "crunch")
    from_preset = tevr.Amp(preset="Crunch")
    assert {p["id"]: p["current"] for p in from_preset.parameters()} == crunch["settings"]


@pytest.mark.parametrize(
    "action, error, words",
    [
        (lambda: tevr.Amp(gian=5), ValueError, "gian: unknown parameter"),
        (lambda: tevr.Amp(mode="Loud"), ValueError, "Thick, Normal, Open"),
        (lambda: tevr.Amp(bright="maybe"), ValueError, "bright: 'maybe'"),
        (lambda: tevr.Amp(gain=[1]), TypeError, "gain: expected a number"),
        (lambda: tevr.Amp(gain=float("nan")), ValueError, "gain: 'nan' is not a number"),
        (lambda: tevr.Amp(preset="Jazz"), ValueError, "unknown preset 'Jazz'"),
        (lambda: tevr.Amp(sample_rate=8000), ValueError, "sample_rate: 8000 Hz is outside"),
        (lambda: tevr.Amp(sample_rate="fast"), TypeError, "sample_rate: expected a number"),
        (lambda: tevr.Amp().process([0.0, 1.0]), TypeError, "got list"),
        (lambda: tevr.Amp().process(np.zeros(8, np.int16)), TypeError, "expected dtype float32 or float64, got int16"),
        (lambda: tevr.Amp().process(np.zeros(8, np.float32), trace=["gian"]), ValueError, "trace: gian: unknown"),
        (lambda: tevr.Amp().process(np.zeros(8, np.float32), reset=False, trace=True), ValueError, "trace: only for"),
        (lambda: tevr.Amp().process(np.zeros((100, 2), np.float32)), ValueError, "got shape (100, 2); channels come first"),
        (lambda: tevr.Amp().process(np.zeros((3, 8), np.float32)), ValueError, "got shape (3, 8)"),
        (lambda: tevr.Amp().process(np.zeros((2, 2, 2), np.float32)), ValueError, "got shape (2, 2, 2)"),
        (lambda: tevr.Amp().process(np.zeros(8, np.float32), sample_rate=500000), ValueError, "sample_rate"),
        (lambda: tevr.Amp.from_state(b"not a state"), ValueError, "state: is not a TEV-R state"),
        (lambda: tevr.Amp.from_state("text"), TypeError, "state: expected bytes"),
        (lambda: setattr(tevr.Amp(), "gian", 1), AttributeError, "gian: unknown parameter"),
    ],
)
def test_bad_arguments_name_what_is_wrong(action, error, words):
    with pytest.raises(error) as raised:
        action()
    assert words in str(raised.value)


def test_a_bad_setting_changes_nothing():
    amp = tevr.Amp(gain=3)
    state = amp.state
    with pytest.raises(ValueError, match="mode"):
        amp.set(gain=9, mode="Loud")
    with pytest.raises(ValueError, match="state: is damaged"):
        amp.state = state[:-1] + b"x"
    assert amp.gain == 3 and amp.state == state


def test_a_stream_keeps_its_layout():
    amp = tevr.Amp()
    amp.process(np.zeros((2, 600), np.float32), reset=False)
    with pytest.raises(ValueError, match=r"2 channel\(s\) at 48000.0 Hz.*1 channel\(s\)"):
        amp.process(np.zeros(600, np.float32), reset=False)
    amp.reset()
    assert amp.process(np.zeros(600, np.float32), reset=False).shape == (512,)


def test_processing_releases_the_gil():
    # While one thread processes, another must keep running Python code.
    # Several seconds of render HQ, so the call lasts long enough to see the other thread run.
    amp = tevr.Amp(96000, renderHQ=True)
    dry = signal(2, 6 * 96000, 96000)
    ticks = []
    worker = threading.Thread(target=amp.process, args=(dry,))
    start = time.perf_counter()
    worker.start()
    while worker.is_alive():
        ticks.append(time.perf_counter())
    worker.join()
    busy = time.perf_counter() - start
    # Holding the GIL would leave at most a few ticks, at the thread's start and end.
    gaps = np.diff([start] + ticks)
    assert busy > 0.05 and len(ticks) > 1000 and gaps.max() < busy / 2
