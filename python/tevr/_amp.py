"""tevr.Amp: the processor on numpy arrays, whole signals or streams."""

from __future__ import annotations

import numbers
from collections.abc import Mapping, Sequence
from typing import Any

import numpy as np

from . import _tevr
from ._values import INFO, PARAMETER_IDS, in_host_order, setting_text

__version__: str = _tevr.__version__


def presets() -> list[dict[str, Any]]:
    """The factory presets: name, slug (what Amp(preset=...) and tevr-render --preset take),
    description, and settings (every parameter's value)."""
    return _tevr.presets()


def _check_rate(sample_rate: Any) -> float:
    if isinstance(sample_rate, (bool, np.bool_)) or not isinstance(sample_rate, numbers.Real):
        raise TypeError(f"sample_rate: expected a number in Hz, got {type(sample_rate).__name__}")
    rate = float(sample_rate)
    if not (_tevr.min_sample_rate <= rate <= _tevr.max_sample_rate):
        raise ValueError(
            f"sample_rate: {rate:g} Hz is outside {_tevr.min_sample_rate:g} to {_tevr.max_sample_rate:g} Hz"
        )
    return rate


def _check_block_size(block_size: Any) -> int:
    if isinstance(block_size, (bool, np.bool_)) or not isinstance(block_size, numbers.Integral):
        raise TypeError(f"block_size: expected a whole number of samples, got {type(block_size).__name__}")
    return int(block_size)  # the engine checks the range


def _automation_blocks(automation: Any, num_samples: int, block_size: int) -> list[tuple[str, list[float]]]:
    """Checks every curve whole, then takes its value at each block's first sample."""
    if not isinstance(automation, Mapping):
        raise TypeError(
            "automation: expected a dict of parameter ID to a curve (a 1-D array as long as the audio), "
            f"got {type(automation).__name__}"
        )
    blocks = []
    for parameter_id, curve in automation.items():
        if parameter_id not in INFO:
            raise ValueError(f"automation: {parameter_id}: unknown parameter (known: {', '.join(PARAMETER_IDS)})")
        values = np.asarray(curve)
        if values.dtype.kind not in "biuf":
            raise TypeError(f"automation: {parameter_id}: expected a curve of numbers, got dtype {values.dtype}")
        if values.ndim != 1:
            raise ValueError(f"automation: {parameter_id}: expected a 1-D curve, got shape {values.shape}")
        if values.shape[0] != num_samples:
            raise ValueError(
                f"automation: {parameter_id}: the curve has {values.shape[0]} samples, the audio {num_samples}"
            )
        values = values.astype(np.float64)
        finite = np.isfinite(values)
        if not finite.all():
            index = int(np.argmin(finite))
            raise ValueError(f"automation: {parameter_id}: {values[index]} at sample {index} is not a finite number")
        low, high = (INFO[parameter_id]["min"], INFO[parameter_id]["max"])
        outside = (values < low) | (values > high)
        if outside.any():
            index = int(np.argmax(outside))
            raise ValueError(
                f"automation: {parameter_id}: {values[index]:g} at sample {index} is outside {low:g} to {high:g}"
            )
        blocks.append((parameter_id, values[::block_size].astype(np.float32).tolist()))
    return blocks


def _traced_ids(trace: Any, automation: Mapping[str, Any] | None) -> list[str] | None:
    """The IDs a trace request names, in host order: True gives the automated ones, or all
    without automation."""
    if trace is False or trace is None:
        return None
    if trace is True:
        return in_host_order(automation, "trace") if automation else list(PARAMETER_IDS)
    if isinstance(trace, (str, bytes)) or not isinstance(trace, Sequence):
        raise TypeError(f"trace: expected True or a list of parameter IDs, got {type(trace).__name__}")
    return in_host_order(trace, "trace")


def _restore_amp(payload: Any) -> "Amp":
    """Unpickles an Amp (see Amp.__reduce__); refuses one from another version."""
    version = payload.get("tevr") if isinstance(payload, dict) else None
    if version != __version__:
        raise ValueError(
            f"tevr.Amp pickle: made by tevr {version or 'of an unknown version'}, this is tevr {__version__}; "
            "make the Amp again from its settings or its state"
        )
    amp = Amp(payload["sample_rate"], block_size=payload["block_size"])
    amp.state = payload["state"]
    return amp


def _channels_first(audio: Any) -> tuple[np.ndarray, bool]:
    """audio as a C-contiguous (channels, n) float32 array, and whether it came as (n,). float64
    (what soundfile and pedalboard users often hold) is rounded to the nearest float32, so a
    signal that is float32 in float64 clothing gives the float32 path's bytes."""
    if not isinstance(audio, np.ndarray):
        raise TypeError(f"audio: expected a numpy float32 or float64 array, got {type(audio).__name__}")
    if audio.dtype not in (np.float32, np.float64):
        raise TypeError(
            f"audio: expected dtype float32 or float64, got {audio.dtype} (convert with audio.astype(numpy.float32))"
        )
    if audio.ndim == 1:
        return np.ascontiguousarray(audio[np.newaxis, :], dtype=np.float32), True
    if audio.ndim == 2 and audio.shape[0] in (1, 2):
        return np.ascontiguousarray(audio, dtype=np.float32), False
    hint = ""
    if audio.ndim == 2 and audio.shape[1] in (1, 2):
        hint = "; channels come first: pass audio.T"
    raise ValueError(
        f"audio: expected shape (n,) or (channels, n) with 1 or 2 channels, got shape {audio.shape}{hint}"
    )


class Amp:
    """TEV-R v1.1, ready to process numpy audio.

    Amp(sample_rate=48000, preset=None, block_size=512, **settings)

    settings are parameters by ID (see tevr.PARAMETER_IDS and tevr.parameters()), checked as
    tevr-render's --set checks them: gain=7.5, mode="Open" (or 0, 1, 2 for Thick, Normal,
    Open), bright=True, renderHQ=True. An unknown ID or a bad value raises ValueError naming
    it; nothing is changed then. preset is a factory preset's slug or name (tevr.presets());
    the settings are applied after it, as tevr-render --preset P --set ... does.

    Every parameter is also an attribute: amp.gain = 7.5, amp.mode -> "Open".

    block_size: the blocks the processor runs on, as a host's buffer (tevr-render --block); also
    the grid on which automation moves (see process).

    An Amp pickles: its sample rate, block size and sound (settings and state), not a running
    stream. Unpickled in another process or on another machine with the same tevr version, it
    renders the same bytes as the original would from a reset; a pickle from another version
    raises ValueError naming both versions.

    process() renders as tevr-render does: offline, so the quality follows the switches
    (renderHQ selects the linear-phase render quality, else hq the oversampled one, else none),
    with the latency compensated. For the same input and settings its output is bit-identical
    to tevr-render --format float32.

    An Amp may be used from several threads; process() releases the GIL, so separate Amps
    in separate threads run in parallel.
    """

    __slots__ = ("_engine", "_stream_mono")

    def __init__(
        self, sample_rate: float = 48000, preset: str | None = None, block_size: int = 512, **settings: Any
    ) -> None:
        object.__setattr__(self, "_engine", _tevr.Engine(_check_rate(sample_rate), _check_block_size(block_size)))
        object.__setattr__(self, "_stream_mono", False)
        if preset is not None:
            if not isinstance(preset, str):
                raise TypeError(f"preset: expected a preset's name, got {type(preset).__name__}")
            self._engine.apply_preset(preset)
        self.set(**settings)

    @classmethod
    def from_state(cls, state: bytes, sample_rate: float = 48000, block_size: int = 512) -> "Amp":
        """An Amp holding the sound of a saved state: the bytes tevr-render --save-state writes
        or a host stores. A damaged state raises ValueError saying what is wrong."""
        amp = cls(sample_rate, block_size=block_size)
        amp.state = state
        return amp

    def __reduce__(self) -> tuple[Any, ...]:
        # The state holds every setting; a stream's history is not part of the sound.
        payload = {"tevr": __version__, "sample_rate": self.sample_rate, "block_size": self.block_size,
                   "state": self.state}
        return (_restore_amp, (payload,))

    def set(self, **settings: Any) -> None:
        """Sets several parameters at once: amp.set(gain=7.5, mode="Open"). All are checked
        first; if one is bad, ValueError names it and none is changed."""
        texts = []
        for parameter_id, value in settings.items():
            text = setting_text(parameter_id, value)
            self._engine.check(parameter_id, text)
            texts.append((parameter_id, text))
        for parameter_id, text in texts:
            self._engine.set(parameter_id, text)

    @property
    def state(self) -> bytes:
        """The plug-in's state blob: the same bytes a host saves and tevr-render --save-state
        writes for this sound. Assigning one replaces the whole sound (and ends a stream)."""
        return self._engine.state

    @state.setter
    def state(self, blob: bytes) -> None:
        if not isinstance(blob, (bytes, bytearray, memoryview)):
            raise TypeError(f"state: expected bytes, got {type(blob).__name__}")
        self._engine.set_state(bytes(blob))

    @property
    def sample_rate(self) -> float:
        """The rate process() assumes when none is given; changing it ends a stream."""
        return self._engine.sample_rate

    @sample_rate.setter
    def sample_rate(self, rate: float) -> None:
        self._engine.sample_rate = _check_rate(rate)

    @property
    def block_size(self) -> int:
        """The blocks the processor runs on (and automation moves on); changing it ends a stream."""
        return self._engine.block_size

    @block_size.setter
    def block_size(self, size: int) -> None:
        self._engine.block_size = _check_block_size(size)

    @property
    def latency(self) -> int:
        """The delay in samples at the offline quality, rate and settings; process()
        compensates it unless told not to."""
        return self._engine.latency(1)

    def parameters(self) -> list[dict[str, Any]]:
        """The parameters as tevr.parameters() gives them, with this Amp's current values."""
        return self._engine.describe()

    @staticmethod
    def presets() -> list[dict[str, Any]]:
        """The factory presets (see tevr.presets())."""
        return presets()

    def process(
        self,
        audio: np.ndarray,
        sample_rate: float | None = None,
        reset: bool = True,
        compensate_latency: bool = True,
        automation: Mapping[str, Any] | None = None,
        trace: bool | Sequence[str] = False,
    ) -> np.ndarray | tuple[np.ndarray, dict[str, np.ndarray]]:
        """Runs audio through the amp and returns the result in a new array.

        audio: numpy float32 or float64, shape (n,) for mono or (channels, n) with 1 or 2
            channels, channels first. float64 is rounded to float32 first, so values that are
            float32 values give the bytes the float32 array gives. The result is float32 of the
            same shape (but see streaming below).
        sample_rate: the audio's rate in Hz; the Amp's sample_rate when None.
        reset: True (the default) treats audio as a whole signal, as tevr-render treats a file:
            a fresh processor, the tail rendered, the output as long as the input.
            False continues a stream: the processor keeps its state from the previous call.
        compensate_latency: True drops the processor's latency from the start, so the output
            lines up with the input; False keeps the delay.
        automation: parameters that move, {"gain": curve, "bright": curve, ...}: each curve a
            1-D array of numbers (raw values, as settings take them: a switch 0 or 1, mode 0 to
            2) as long as the audio. The processor runs on blocks of block_size samples; before
            each block, each automated parameter is set, as a host sets automation, to its
            curve's value at the block's first sample (the first block's values are set before
            the processor starts, in place of the Amp's settings for those parameters). The
            output is bit-identical to tevr-render --automation with a row at each change, and
            to the plug-in automated by a host on the same blocks. Every value of every curve is
            checked first: an unknown ID, a curve of another length, a value that is not finite
            or is outside the parameter's range raises ValueError naming the parameter, and
            nothing is processed. The quality switches (hq, renderHQ) cannot be automated. Only
            with reset=True.
        trace: True (or a list of parameter IDs) returns (audio, trace) instead, trace a dict of
            parameter ID to a float32 array as long as the audio: per sample, the value the
            processor was given for that sample (after the parameter's own clamping and step).
            It is block-stepped: automation moves between blocks, so the values are constant
            across each block of block_size samples and change at a block's first sample, the
            first block's values being those set before the processor starts. True traces the
            automated parameters, or every parameter (constant, in host order) without
            automation; a list traces those. The labels of a training set: trace[id][i] is what
            output sample i was made with. Only with reset=True.

        Streaming (reset=False): a stream starts at the first such call (after creation,
        reset(), flush() or a call with reset=True) and keeps its channels and rate. The
        processor runs on the 512-sample blocks tevr-render cuts a file into, wherever the
        chunks end, so each call returns the output of the whole blocks received so far: up to
        511 samples wait for the next call. With latency compensation the first `latency`
        output samples are dropped as well, so the stream's first calls return that many fewer.
        flush() renders the waiting samples and the tail and returns the rest. The
        concatenation of every call's output and flush()'s is bit-identical to one process()
        call on the whole signal with the same settings. A parameter set between chunks
        applies from the next block.

        Raises TypeError for a non-array or a dtype other than float32 or float64, ValueError
        for a bad shape, rate or stream continuation.
        """
        array, mono = _channels_first(audio)
        rate = self.sample_rate if sample_rate is None else _check_rate(sample_rate)
        if automation is not None and not reset:
            raise ValueError(
                "automation: only for a whole signal (reset=True); in a stream, set parameters between chunks"
            )
        if trace is not False and trace is not None and not reset:
            raise ValueError("trace: only for a whole signal (reset=True)")
        if reset:
            blocks = [] if automation is None else _automation_blocks(automation, array.shape[1], self.block_size)
            traced = _traced_ids(trace, automation)
            output = self._engine.process(array, rate, bool(compensate_latency), blocks, traced)
            if traced is not None:
                output, values = output
                return (output[0] if mono else output), values
        else:
            output = self._engine.process_chunk(array, rate, bool(compensate_latency))
            object.__setattr__(self, "_stream_mono", mono)
        return output[0] if mono else output

    def flush(self) -> np.ndarray:
        """Ends a stream (see process): renders its tail and returns the samples held back, in
        the shape of the last chunk. Returns an empty array when no stream runs."""
        output = self._engine.flush()
        if output is None:
            return np.zeros(0, dtype=np.float32)
        return output[0] if self._stream_mono else output

    def reset(self) -> None:
        """Drops a running stream without rendering its tail."""
        self._engine.reset()

    def __setattr__(self, name: str, value: Any) -> None:
        if name in PARAMETER_IDS or name in ("state", "sample_rate", "block_size"):
            object.__setattr__(self, name, value)
        else:
            raise AttributeError(f"{name}: unknown parameter (known: {', '.join(PARAMETER_IDS)})")

    def __repr__(self) -> str:
        values = ", ".join(f"{p['id']}={p['current']!r}" for p in self.parameters())
        return f"tevr.Amp(sample_rate={self.sample_rate:g}, block_size={self.block_size}, {values})"


def _parameter_property(info: dict[str, Any]) -> property:
    parameter_id = info["id"]

    def get(self: Amp) -> Any:
        return self._engine.get_value(parameter_id)

    def put(self: Amp, value: Any) -> None:
        self._engine.set(parameter_id, setting_text(parameter_id, value))

    if info["kind"] == "choice":
        values = f"one of {', '.join(info['choices'])} (or 0 to {len(info['choices']) - 1})"
    elif info["kind"] == "switch":
        values = "True or False"
    else:
        unit = f" {info['unit']}" if info["unit"] else ""
        values = f"{info['min']:g} to {info['max']:g}{unit}, in steps of {info['step']:g}"
    doc = f"{info['name']}: {values}; default {info['default']!r}."
    return property(get, put, doc=doc)


for _info in _tevr.parameters():
    setattr(Amp, _info["id"], _parameter_property(_info))
del _info

