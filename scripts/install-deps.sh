#!/usr/bin/env bash
# Installs the Debian packages that one or more purposes need, as root or through sudo; does
# nothing when they are all present. With --check, installs nothing: one line names what is
# missing, and the exit status is 1.
#
# Usage: install-deps.sh [--check] PURPOSE...
#   build     compile the release tree (the plug-ins, tools, Python module and test programs)
#   test      run the tests: hosts (Ardour, jalv), the sanitizer trees, wine, the package checks
#   windows   the Windows cross build and installer
#   package   make the packages (Debian's tooling, NSIS)
#   bench     the benchmarks
set -euo pipefail

build=(
    build-essential cmake pkg-config ccache git dpkg-dev
    juce-modules-source juce-tools
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libxext-dev libasound2-dev libjack-jackd2-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libexpat1-dev libsndfile1-dev liblilv-dev libgtest-dev libgmock-dev
    pybind11-dev python3-dev lilv-utils
)
test=(
    clang clang-format libclang-rt-14-dev
    xvfb xauth fonts-dejavu-core x11-utils x11-apps
    lilv-utils jalv jackd2 ardour man-db
    python3 python3-numpy python3-pytest python3-dask python3-distributed python3-tqdm
    "${build[@]}"
)
windows=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev curl patch)
package=(dpkg-dev debhelper dh-python strip-nondeterminism lintian nsis)
bench=(libbenchmark-dev valgrind)
# The tests include the Windows build's (under wine), and the packages' tests.
test+=("${windows[@]}" "${package[@]}" wine wine64)

check_only=0
packages=()
for purpose in "$@"; do
    case $purpose in
        --check) check_only=1 ;;
        build) packages+=("${build[@]}") ;;
        test) packages+=("${test[@]}") ;;
        windows) packages+=("${windows[@]}") ;;
        package) packages+=("${package[@]}") ;;
        bench) packages+=("${bench[@]}") ;;
        *)
            echo "install-deps: $purpose: unknown purpose (build, test, windows, package, bench)" >&2
            exit 2
            ;;
    esac
done
[ ${#packages[@]} -gt 0 ] || { echo "usage: install-deps.sh [--check] PURPOSE..." >&2; exit 2; }

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

purposes=$(printf '%s ' "$@" | sed 's/--check //; s/ $//')
if [ $check_only -eq 1 ]; then
    echo "install-deps: missing Debian packages: ${missing[*]}; install them with: scripts/install-deps.sh $purposes" >&2
    exit 1
fi

echo "Installing for $purposes: ${missing[*]}"

if [ "$(id -u)" -eq 0 ]; then
    run_as_root=()
elif command -v sudo >/dev/null 2>&1; then
    run_as_root=(sudo)
else
    echo "install-deps: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${run_as_root[@]}" apt-get update -qq
"${run_as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
