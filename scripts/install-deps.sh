#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Does nothing when they
# are all present. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache git
    juce-modules-source juce-tools
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
    libxext-dev libasound2-dev libjack-jackd2-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libexpat1-dev libsndfile1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang clang-format libclang-rt-14-dev valgrind
    xvfb xauth fonts-dejavu-core x11-utils
    lilv-utils liblilv-dev lv2-dev sordi jalv jackd2
    ardour
    pybind11-dev python3-dev python3-numpy python3-pytest python3-dask python3-distributed python3-tqdm
    dpkg-dev lintian man-db
    glibc-source debian-archive-keyring
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev patch nsis wine wine64 x11-apps python3
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"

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
"${run_as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
