#!/usr/bin/env bash
# Builds one libFuzzer target of tests/fuzz in the sanitize preset's tree (clang; the target, the
# shared code and JUCE all under AddressSanitizer and UndefinedBehaviorSanitizer), runs it for a number of
# seconds, starting from the seeds in tests/fuzz/seeds/<target>/ and the corpus earlier runs grew.
# Usage: scripts/run-fuzz.sh <target> <seconds>
# Any crash, sanitizer report, leak or timeout fails the run and leaves the input that caused it
# in build-sanitize/findings/<target>/.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <target> <seconds>" >&2
    exit 2
fi

target=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$root/build-sanitize # the sanitize preset's tree
seeds="$root/tests/fuzz/seeds/$target"
corpus="$build_dir/corpus/$target"
findings="$build_dir/findings/$target"

PRESET=sanitize "$root/scripts/build.sh" "$target"

binary=$(find "$build_dir/tests/fuzz" -maxdepth 2 -type f -name "$target" -perm -u+x | head -n 1)
if [ -z "$binary" ]; then
    echo "run-fuzz: no fuzz target named $target was built" >&2
    exit 1
fi

mkdir -p "$corpus" "$findings"
seed_dirs=()
if [ -d "$seeds" ]; then
    seed_dirs+=("$seeds")
fi

# Leaks inside system libraries, known and named with their versions, are not findings of ours.
export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# New inputs go to the first folder (the working corpus), never into the committed seeds.
# Without address-space randomisation: clang 14's sanitizer runtime cannot map its shadow memory
# on kernels with a high randomisation entropy.
log="$build_dir/fuzz-$target.log"
echo "Fuzzing $target for $seconds s (log: $log)"
status=0
setarch "$(uname -m)" -R "$binary" "$corpus" "${seed_dirs[@]}" \
    -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len=16384 \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || status=$?

# libFuzzer ends with "Done <runs> runs in <seconds> second(s)".
summary=$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log" | tail -n 1 || true)
echo "$target: ${summary:-no summary (see the log)}; corpus of $(find "$corpus" -type f | wc -l) inputs"

if [ "$status" -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "run-fuzz: $target failed; the input is in $findings/" >&2
    exit "$status"
fi
