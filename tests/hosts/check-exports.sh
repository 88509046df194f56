#!/usr/bin/env bash
# The plug-ins' shared objects export their entry points and nothing else, and hold no GNU unique
# symbol (which would keep a host from unloading them and be shared with any other plug-in that
# has it).
# usage: check-exports.sh LV2_SO VST3_SO
set -euo pipefail

failures=0

check() {
    local so=$1
    shift
    local expected exported unique
    expected=$(printf '%s\n' "$@" | sort)
    exported=$(nm -D --defined-only "$so" | awk '{ print $3 }' | sort)
    unique=$(nm -D "$so" | awk '$2 == "u" { print $3 }')

    if [ "$exported" != "$expected" ]; then
        echo "$(basename "$so") exports:"
        diff <(echo "$expected") <(echo "$exported") | sed -n 's/^> /  extra: /p; s/^< /  missing: /p'
        failures=$((failures + 1))
    fi
    if [ -n "$unique" ]; then
        echo "$(basename "$so") holds GNU unique symbols: $unique"
        failures=$((failures + 1))
    fi
    echo "$(basename "$so"):" $exported
}

check "$1" lv2_descriptor lv2ui_descriptor
check "$2" GetPluginFactory ModuleEntry ModuleExit

exit "$failures"
