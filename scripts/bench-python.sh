#!/usr/bin/env bash
# The Python figures of docs/python.md: tevr.Amp's call overhead against the same engine called from
# C++, and tevr.sweep's throughput with 1 and 2 Dask workers. Arguments go to the sweep benchmark
# (e.g. --quality renderHQ --seconds 30).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

"$root/scripts/build.sh" tevr_python tevr-python-overhead

export PYTHONPATH="$build_dir/python"
echo "== Call overhead (CPU microseconds per call, 48 kHz stereo, best of 7 rounds)"
/usr/bin/python3 "$root/python/bench/overhead.py" "$build_dir/python/tevr-python-overhead"
echo "== Sweep throughput"
/usr/bin/python3 -W ignore::DeprecationWarning "$root/python/bench/sweep_throughput.py" "$@"
