#!/usr/bin/env bash
# The aarch64 tevr-render under qemu renders the same bytes as the x86-64 one: one short take at
# each quality (the real-time ones and the offline Render HQ), and the same state file saved. So
# does the aarch64 Python module, imported by an aarch64 interpreter, through its file render.
# Usage: render-test.sh <x86-64 tevr-render> <aarch64 tevr-render> <work folder>
#                       <aarch64 python> <folder of the aarch64 module _tevr>
set -euo pipefail

native=$1
arm64=$2
work=$3
python=$4
module_dir=$5

fail() {
    echo "render-test: $*" >&2
    exit 1
}

command -v qemu-aarch64 >/dev/null || fail "qemu-aarch64 not found; install qemu-user (run: make arm64)"
[ -x "$arm64" ] && [ -x "$python" ] || fail "$arm64 or $python: missing (run: make arm64)"

rm -rf "$work"
mkdir -p "$work"

# Half a second of a plucked, decaying tone with some noise, as 24-bit stereo (the renderer
# processes the left channel): short, since qemu runs the chain about twenty times slower.
python3 - "$work/take.wav" <<'PY'
import math, random, struct, sys, wave
random.seed(7)
rate, frames = 48000, 24000
with wave.open(sys.argv[1], "wb") as f:
    f.setnchannels(2)
    f.setsampwidth(3)
    f.setframerate(rate)
    data = bytearray()
    for i in range(frames):
        t = i / rate
        left = 0.5 * math.exp(-4 * t) * sum(math.sin(2 * math.pi * 110 * k * t) / k for k in range(1, 6))
        left += 0.01 * (random.random() - 0.5)
        right = 0.2 * math.sin(2 * math.pi * 50 * t)
        for value in (left, right):
            data += struct.pack("<i", int(max(-1, min(1, value)) * 8388607))[:3]
    f.writeframes(bytes(data))
PY

status=0
for case in "standard|--set gain=7.5 --set mode=Open --set bright=on" \
    "hq|--set gain=9 --set mode=Thick --set hq=on --set tsXgain=4" \
    "render-hq|--set gain=9 --set renderHQ=on --set outVol=-3"; do
    name=${case%%|*}
    read -r -a settings <<<"${case#*|}"
    "$native" "$work/take.wav" -o "$work/$name-x86_64.wav" --format float32 "${settings[@]}" >/dev/null
    qemu-aarch64 -L / "$arm64" "$work/take.wav" -o "$work/$name-aarch64.wav" --format float32 "${settings[@]}" \
        >/dev/null
    # The module renders the file through the binding of tevr-render's own file render.
    qemu-aarch64 -L / "$python" -c 'import sys; sys.path.insert(0, sys.argv[1]); import _tevr
engine = _tevr.Engine(48000.0, 512)
for setting in sys.argv[4:]:
    if setting != "--set":
        engine.set(*setting.split("=", 1))
engine.render_file(sys.argv[2], sys.argv[3], "float32", True)' \
        "$module_dir" "$work/take.wav" "$work/$name-python.wav" "${settings[@]}"
    for build in aarch64 python; do
        if cmp -s "$work/$name-x86_64.wav" "$work/$name-$build.wav"; then
            echo "render-test: $name: $build the same bytes"
        else
            echo "render-test: $name: the $build render differs in" \
                "$(cmp -l "$work/$name-x86_64.wav" "$work/$name-$build.wav" | wc -l) bytes" >&2
            status=1
        fi
    done
done

"$native" --set gain=9 --set mode=Thick --set tsXgain=4 --save-state "$work/x86_64.state" >/dev/null
qemu-aarch64 -L / "$arm64" --set gain=9 --set mode=Thick --set tsXgain=4 --save-state "$work/aarch64.state" >/dev/null
cmp "$work/x86_64.state" "$work/aarch64.state" || { echo "render-test: the saved states differ" >&2; status=1; }
exit $status
