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
#   arm64     the aarch64 cross build (make arm64) and qemu to run it; adds the arm64 architecture
set -euo pipefail

build=(
    build-essential cmake pkg-config ccache git dpkg-dev
    juce-modules-source juce-tools
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libxext-dev libasound2-dev libjack-jackd2-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libexpat1-dev libsndfile1-dev liblilv-dev libgtest-dev libgmock-dev
    pybind11-dev python3-dev lilv-utils lv2-dev glibc-source
)
test=(
    clang clang-format libclang-rt-14-dev
    xvfb xauth fonts-dejavu-core x11-utils x11-apps xdotool netpbm
    lilv-utils lv2-dev sordi jalv jackd2 ardour man-db
    python3 python3-numpy python3-pytest python3-dask python3-distributed python3-tqdm
    "${build[@]}"
)
windows=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev patch
         debian-archive-keyring)
package=(dpkg-dev debhelper dh-python strip-nondeterminism lintian nsis)
bench=(libbenchmark-dev valgrind)
# Debian's cross toolchain and the arm64 builds of the libraries the plug-ins, tevr-render and the
# Python module link, and qemu to run them. Installing them may upgrade amd64 libraries:
# multiarch packages must have the same version on both architectures.
arm64=(
    crossbuild-essential-arm64 qemu-user
    libfreetype-dev:arm64 libfontconfig-dev:arm64 libx11-dev:arm64 libxrandr-dev:arm64
    libxinerama-dev:arm64 libxcursor-dev:arm64 libxext-dev:arm64 libasound2-dev:arm64
    libjack-jackd2-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64 zlib1g-dev:arm64 lv2-dev
    libflac-dev:arm64 libvorbis-dev:arm64 libogg-dev:arm64
    libexpat1-dev:arm64 libsndfile1-dev:arm64 libpython3.11-dev:arm64 pybind11-dev
)
# The tests include the Windows build's (under wine), the aarch64 build's (under qemu), and the
# packages' tests.
test+=("${windows[@]}" "${package[@]}" "${arm64[@]}" wine wine64)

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
        arm64) packages+=("${arm64[@]}") ;;
        *)
            echo "install-deps: $purpose: unknown purpose (build, test, windows, package, bench, arm64)" >&2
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
if printf '%s\n' "${missing[@]}" | grep -q ':arm64$' && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${run_as_root[@]}" dpkg --add-architecture arm64
fi
"${run_as_root[@]}" apt-get update -qq
"${run_as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
