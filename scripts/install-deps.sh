#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need. Does nothing when they
# are all present. Runs apt-get as root, or through sudo.
#   install-deps.sh --arm64          the aarch64 cross build's packages instead (make arm64), with
#                                    the arm64 architecture added to dpkg
#   install-deps.sh --arm64 --check  only checks them: one line naming what is missing, exit 1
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

# The aarch64 cross build (make arm64): Debian's cross toolchain and the arm64 builds of the
# libraries the plug-ins, tevr-render and the Python module link, and qemu to run them. Installing
# them may upgrade amd64 libraries: multiarch packages must have the same version on both.
arm64_packages=(
    crossbuild-essential-arm64 qemu-user
    libfreetype-dev:arm64 libfontconfig-dev:arm64 libx11-dev:arm64 libxrandr-dev:arm64
    libxinerama-dev:arm64 libxcursor-dev:arm64 libxext-dev:arm64 libasound2-dev:arm64
    libjack-jackd2-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64 zlib1g-dev:arm64 lv2-dev
    libflac-dev:arm64 libvorbis-dev:arm64 libogg-dev:arm64
    libexpat1-dev:arm64 libsndfile1-dev:arm64 libpython3.11-dev:arm64 pybind11-dev
)

arm64=0
check_only=0
for argument in "$@"; do
    case $argument in
        --arm64) arm64=1 ;;
        --check) check_only=1 ;;
        *)
            echo "install-deps: $argument: unknown argument (--arm64, --check)" >&2
            exit 2
            ;;
    esac
done

if [ $arm64 -eq 1 ]; then
    packages=("${arm64_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

command="scripts/install-deps.sh"
what="the build needs"
if [ $arm64 -eq 1 ]; then
    command="$command --arm64"
    what="the aarch64 cross build needs"
fi

if [ $check_only -eq 1 ]; then
    echo "install-deps: $what these Debian packages: ${missing[*]}; install them with: sudo $command" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"

if [ "$(id -u)" -eq 0 ]; then
    run_as_root=()
elif command -v sudo >/dev/null 2>&1; then
    run_as_root=(sudo)
else
    echo "install-deps: $what these Debian packages and neither root nor sudo is available: ${missing[*]}; install them as root with: $command" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ $arm64 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${run_as_root[@]}" dpkg --add-architecture arm64
fi
"${run_as_root[@]}" apt-get update -qq
"${run_as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
