#!/usr/bin/env bash
# Builds the Debian package tev-r_<version>_<arch>.deb from the Release build in BUILD_DIR (the
# targets TEVR_VST3 TEVR_LV2 TEVR_Standalone TEVR_VST3_Presets tevr-render tevr_python) with dpkg's own tools:
# dpkg-shlibdeps computes the dependencies from the binaries, dpkg-gencontrol writes the control
# file from packaging/debian/, dpkg-deb builds it. The package is made in a temporary folder and
# moved into the output folder (default dist/) only once complete; a failure is one line.
#
# Options:
#   --output DIR            where the package goes (default dist/)
#   --python-package DIR    an importable Python package (its folder, with any built extension),
#                           installed to /usr/lib/python3/dist-packages/<name of DIR>/
#                           (default: the build's tevr package)
#   --python-command FILE   a command of that package, installed to /usr/bin/<name of FILE>
#                           (default: the build's tevr-sweep)
#   --python-depends LIST   Debian packages the Python package imports ("python3-numpy, ...")
#   --arch ARCH             the Debian architecture BUILD_DIR was built for (default: this
#                           machine's); arm64 for the tree make arm64 cross-builds
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${BUILD_DIR:-$root/build}")
output=$root/dist
python_package=
python_command=
python_depends=
arch=$(dpkg --print-architecture)

fail() {
    echo "package-deb: $1" >&2
    exit 1
}

while [ $# -gt 0 ]; do
    case $1 in
        --output | --python-package | --python-command | --python-depends | --arch)
            [ $# -ge 2 ] || fail "$1: needs a value"
            case $1 in
                --output) output=$2 ;;
                --python-package) python_package=$2 ;;
                --python-command) python_command=$2 ;;
                --python-depends) python_depends=$2 ;;
                --arch) arch=$2 ;;
            esac
            shift 2
            ;;
        *) fail "$1: unknown argument (see the comment at the top of scripts/package-deb.sh)" ;;
    esac
done

for tool in dpkg-deb dpkg-shlibdeps dpkg-gencontrol dpkg-parsechangelog strip; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done

# Another architecture's package: dpkg's tools take the target from DEB_HOST_ARCH (dpkg-shlibdeps
# then resolves the libraries in its multiarch folders), and its binaries need its binutils.
strip_tool=strip
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    export DEB_HOST_ARCH=$arch
    strip_tool=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)-strip
    command -v "$strip_tool" >/dev/null || fail "$strip_tool is missing: install the binutils for $arch (arm64: scripts/install-deps.sh --arm64)"
fi

source_dir=$root/packaging/debian
cache=$build_dir/CMakeCache.txt
[ -f "$cache" ] || fail "$build_dir: not configured: run scripts/build.sh first"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$cache")
[ "$build_type" = Release ] || fail "$build_dir: a $build_type build; the package ships a Release build"

# The version is the project's (CMakeLists.txt); the changelog must have an entry for it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$cache")
changelog_version=$(dpkg-parsechangelog -l "$source_dir/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
    fail "packaging/debian/changelog: its latest entry is $changelog_version, the project is $version: add an entry"

# The artefacts, each checked before anything is made.
artefacts=$build_dir/plugin/TEVR_artefacts/Release
only() {
    # The one path matching a pattern, or a failure naming the target that makes it.
    local target=$1
    shift
    [ $# -eq 1 ] && [ -e "$1" ] || fail "$target was not built in $build_dir: run scripts/build.sh $target"
    echo "$1"
}
vst3=$(only TEVR_VST3 "$artefacts"/VST3/*.vst3)
lv2=$(only TEVR_LV2 "$artefacts"/LV2/*.lv2)
standalone=$(only TEVR_Standalone "$artefacts"/Standalone/*)
renderer=$(only tevr-render "$build_dir/tools/render/tevr-render")
presets=$(only TEVR_VST3_Presets "$build_dir"/presets/VST3/*/*)
[ -n "$(find "$presets" -name '*.vstpreset')" ] || fail "TEVR_VST3_Presets: $presets holds no preset files"
[ -n "$(find "$lv2" -name '*.ttl')" ] || fail "TEVR_LV2: $lv2 holds no Turtle files"

# The Python package tevr and its command ship unless other ones are named.
if [ -z "$python_package" ]; then
    python_package=$(only tevr_python "$build_dir/python/tevr")
    python_command=${python_command:-$(only tevr_python "$build_dir/python/bin/tevr-sweep")}
    python_depends=${python_depends:-python3-numpy, python3-dask, python3-distributed, python3-tqdm}
fi
if [ -n "$python_package" ]; then
    [ -f "$python_package/__init__.py" ] || fail "$python_package: not a Python package (no __init__.py)"
fi
if [ -n "$python_command" ]; then
    [ -n "$python_package" ] || fail "--python-command: needs --python-package"
    [ -f "$python_command" ] || fail "$python_command: no such file"
fi

work=$(mktemp -d)
partial=
cleanup() {
    rm -rf "$work"
    [ -z "$partial" ] || rm -f "$partial"
}
trap cleanup EXIT

# The source-package layout dpkg's tools read: control, changelog, and the staged tree.
mkdir -p "$work/debian"
cp "$source_dir/control" "$source_dir/changelog" "$work/debian/"
stage=$work/debian/tev-r
doc=$stage/usr/share/doc/tev-r

install -d "$stage/usr/lib/vst3" "$stage/usr/lib/lv2" "$stage/usr/bin" "$stage/usr/share/man/man1" "$doc"
cp -R "$vst3" "$stage/usr/lib/vst3/"
cp -R "$lv2" "$stage/usr/lib/lv2/"
# No spaces in command names: the Standalone is tev-r.
install -m 0755 "$standalone" "$stage/usr/bin/tev-r"
install -m 0755 "$renderer" "$stage/usr/bin/tevr-render"

# The Standalone in the desktop's application menu, with the logo as its icon.
install -d "$stage/usr/share/applications" "$stage/usr/share/pixmaps"
cp "$source_dir/tev-r.desktop" "$stage/usr/share/applications/"
cp "$root/resources/logo.png" "$stage/usr/share/pixmaps/tev-r.png"

# The VST3 factory presets where VST3 hosts on Linux look for everyone's factory presets:
# /usr/share/vst3/presets/<maker>/<plug-in>/ (a user's own go to ~/.vst3/presets/).
presets_dest=$stage/usr/share/vst3/presets/$(basename "$(dirname "$presets")")
install -d "$presets_dest"
cp -R "$presets" "$presets_dest/"

install -m 0644 "$source_dir/copyright" "$doc/copyright"
# The version has no Debian revision (the package is its own upstream), so Debian names its
# changelog changelog.gz.
gzip -9n <"$source_dir/changelog" >"$doc/changelog.gz"

python_substvar=
if [ -n "$python_package" ]; then
    site=$stage/usr/lib/python3/dist-packages
    install -d "$site"
    cp -R "$python_package" "$site/"
    find "$site" \( -name __pycache__ -o -name '*.pyc' \) -prune -exec rm -rf {} +
    if [ -n "$python_command" ]; then
        # Debian's own interpreter, as dh_python3 sets it.
        sed '1s|^#!.*python.*$|#!/usr/bin/python3|' "$python_command" >"$stage/usr/bin/$(basename "$python_command")"
    fi
    # A built extension runs only on the Python it was built for (its name says which).
    extension=$(find "$site" -name '*.cpython-*.so' | head -n 1)
    python_substvar=python3:any
    if [ -n "$extension" ]; then
        minor=$(basename "$extension" | sed -n 's/.*\.cpython-3\([0-9]*\)-.*/\1/p')
        [ -n "$minor" ] || fail "$extension: cannot tell which Python it was built for"
        python_substvar="python3 (>= 3.$minor), python3 (<< 3.$((minor + 1)))"
    fi
    [ -z "$python_depends" ] || python_substvar="$python_substvar, $python_depends"

    # Byte-compiled on installation and cleaned before removal, as dh_python3 arranges: otherwise
    # the first import by root would leave __pycache__ folders that the removal cannot take.
    install -d "$stage/DEBIAN"
    printf '%s\n' '#!/bin/sh' 'set -e' \
        'if [ "$1" = configure ] && command -v py3compile >/dev/null 2>&1; then' \
        '    py3compile -p tev-r' 'fi' >"$stage/DEBIAN/postinst"
    printf '%s\n' '#!/bin/sh' 'set -e' \
        'if command -v py3clean >/dev/null 2>&1; then' '    py3clean -p tev-r' 'fi' >"$stage/DEBIAN/prerm"
fi

# A manual page for each command the package holds (packaging/debian/<command>.1).
for command in "$stage"/usr/bin/*; do
    page=$source_dir/$(basename "$command").1
    [ -f "$page" ] || fail "packaging/debian/$(basename "$page"): missing, and every command needs a manual page"
    sed "s/@VERSION@/$version/g" "$page" | gzip -9n >"$stage/usr/share/man/man1/$(basename "$page").gz"
done

# Permissions as Debian's helpers set them: folders and data 0755/0644, programs 0755, and the
# plug-ins' shared objects 0644 (they are loaded, not run).
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage"/usr/bin/*

# Stripped as dh_strip does; the plug-ins keep the symbols hosts look up (dynamic symbols).
elf_files=()
while IFS= read -r -d '' file; do
    if cmp -s -n 4 "$file" <(printf '\177ELF'); then
        elf_files+=("$file")
    fi
done < <(find "$stage/usr" -type f -print0)
for file in "${elf_files[@]}"; do
    case $file in
        *.so) "$strip_tool" --remove-section=.comment --remove-section=.note --strip-unneeded "$file" ;;
        *) "$strip_tool" --remove-section=.comment --remove-section=.note "$file" ;;
    esac
done

(
    cd "$work"
    dpkg-shlibdeps -Tdebian/tev-r.substvars "${elf_files[@]#"$work/"}" 2>"$work/shlibdeps.log" ||
        fail "dpkg-shlibdeps: $(grep -m 1 error "$work/shlibdeps.log" || head -n 1 "$work/shlibdeps.log")"
    mkdir -p "$stage/DEBIAN"
    dpkg-gencontrol -ptev-r -Tdebian/tev-r.substvars -Pdebian/tev-r -Vpython:Depends="$python_substvar" \
        -Vmisc:Depends= 2>"$work/gencontrol.log" ||
        fail "dpkg-gencontrol: $(head -n 1 "$work/gencontrol.log")"
)

(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
[ ! -f "$stage/DEBIAN/postinst" ] || chmod 0755 "$stage/DEBIAN/postinst" "$stage/DEBIAN/prerm"

# Reproducible: every time stamp is the changelog's.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source_dir/changelog" -S Timestamp)
find "$stage" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

arch=$(sed -n 's/^Architecture: //p' "$stage/DEBIAN/control")
name=tev-r_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$work/$name" >/dev/null 2>"$work/deb.log" ||
    fail "dpkg-deb: $(head -n 1 "$work/deb.log")"

mkdir -p "$output"
partial=$output/.$name.partial
cp "$work/$name" "$partial"
mv -f "$partial" "$output/$name"
partial=
echo "$output/$name"
