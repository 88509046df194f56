#!/usr/bin/env bash
# Builds the test suite with clang under AddressSanitizer and UndefinedBehaviorSanitizer in its own
# tree and runs it through ctest; any report fails the run. The same tree builds the fuzz targets
# (their coverage instrumentation is in every object), and ctest runs each for a bounded time.
#
# Left out, and why:
#   tevr_host_tests, lv2info_lists_the_bundle, jalv_runs_the_bundle, lv2_ui_writes_the_hosts_ports,
#   plugins_export_only_their_entry_points: they load (or read) the plug-in bundles into a host
#     process; an instrumented bundle only loads into an instrumented host, and the wrappers and
#     JUCE's hosting side would be a second full build for little gain (the shared code they run is
#     the code tested here).
#   tevr_standalone_smoke, ardour_exports_match_the_renderer, tevr_aliasing_smoke: they run the
#     shipped binaries (Standalone, bundles in Ardour, the aliasing tool), not the suite's code.
#   RenderTest.FlacReadsAsJucesReaderDoes: it runs JUCE's own FLAC reader for comparison, which
#     shifts negative values (undefined behaviour; the renderer reads FLAC through libsndfile).
#   tevr_allocation_tests, tevr_soak: they replace malloc and operator new to count allocations,
#     which the sanitizer's own allocator must own.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
# The sanitized tree that run-fuzz.sh shares (configure-sanitized.sh).
build_dir=${FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${JOBS:-$(nproc)}

targets=(tevr_processor_tests tevr_dsp_tests tevr_editor_tests tevr_race_tests tevr_render_tests tevr-render
         tevr_fuzz_state)

"$root/scripts/configure-sanitized.sh" "$build_dir"

# The build runs the tests once to list them, so it needs the same setting.
JOBS=$jobs BUILD_DIR="$build_dir" setarch "$(uname -m)" -R "$root/scripts/build.sh" "${targets[@]}"

# Without address-space randomisation: clang 14's sanitizer runtime cannot map its shadow memory on
# kernels with a high randomisation entropy. Leak checking is on: a leak fails the run too.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=66:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=67"

# Tests of targets not built above show as *_NOT_BUILT; the script-driven ones need the bundles.
setarch "$(uname -m)" -R ctest --test-dir "$build_dir" --output-on-failure --timeout 900 -j "$jobs" \
    -E '_NOT_BUILT$|^lv2info_lists_the_bundle$|^jalv_runs_the_bundle$|^lv2_ui_writes_the_hosts_ports$|^plugins_export_only_their_entry_points$|^tevr_standalone_smoke$|^ardour_exports_match_the_renderer$|^tevr_aliasing_smoke$|^RenderTest.FlacReadsAsJucesReaderDoes$'
echo "AddressSanitizer and UndefinedBehaviorSanitizer: no report"
