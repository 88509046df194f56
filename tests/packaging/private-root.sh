#!/usr/bin/env bash
# Runs a command as root of a private view of this machine, in which whatever it installs or removes
# (dpkg -i included) lands in a throw-away folder and the machine itself stays as it was: in a mount
# namespace of its own (and a user namespace when not run as root), /usr is an overlay whose
# writable layer is LAYER/usr, and /var/lib/dpkg is a copy of dpkg's database with its own lock,
# so the system's lock is never waited on or taken. The mounts end with the command.
#
# Without real root, a new file can only go into a folder of the writable layer: name with
# --writable=DIR every folder below /usr the command writes into (its existing parents are mirrored
# into the layer, with their modes).
#
# Usage: private-root.sh LAYER [--writable=DIR]... -- COMMAND [ARGS...]
# Exit 77 when this kernel or machine allows no such namespace. The caller removes LAYER.
set -euo pipefail

fail() {
    echo "private-root: $1" >&2
    exit 1
}

if [ "${1:-}" = --inside ]; then
    layer=$2
    shift 2
    options="lowerdir=/usr,upperdir=$layer/usr,workdir=$layer/usr-work"
    # Without real root, the overlay keeps its bookkeeping in user attributes.
    mount -t overlay overlay -o "$options${PRIVATE_ROOT_USERXATTR:+,userxattr}" /usr ||
        { echo "private-root: this kernel does not let a namespace overlay /usr" >&2; exit 77; }
    mount --bind "$layer/dpkg" /var/lib/dpkg
    exec "$@"
fi

[ $# -ge 2 ] || fail "usage: private-root.sh LAYER [--writable=DIR]... -- COMMAND [ARGS...]"
layer=$(realpath -m "$1")
shift
writable=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case $1 in
        --writable=/*) writable+=("${1#--writable=}") ;;
        *) fail "$1: unknown argument" ;;
    esac
    shift
done
[ "${1:-}" = -- ] && [ $# -ge 2 ] || fail "no command given (after --)"
shift

command -v unshare >/dev/null || fail "unshare not found: install the Debian package util-linux"
mkdir -p "$layer/usr" "$layer/usr-work" "$layer/dpkg"

# The folders the command writes into, as they are: their existing part mirrored into the layer.
for dir in "${writable[@]}"; do
    case $dir in /usr/*) ;; *) fail "--writable=$dir: not below /usr" ;; esac
    path=/usr
    IFS=/ read -ra parts <<<"${dir#/usr/}"
    for part in "${parts[@]}"; do
        path=$path/$part
        [ -d "$path" ] || break
        mkdir -p "$layer$path"
        chmod "$(stat -c %a "$path")" "$layer$path"
    done
done

# dpkg's database without its locks and unfinished updates: what the system's dpkg last completed.
tar -C /var/lib/dpkg --exclude='./lock*' --exclude=./triggers/Lock --exclude='./updates/*' --exclude=./tmp.ci \
    -cf - . | tar -C "$layer/dpkg" -xf - || fail "cannot copy dpkg's database (/var/lib/dpkg)"

namespace=(--mount --propagation private)
if [ "$(id -u)" -ne 0 ]; then
    namespace+=(--map-root-user)
    export PRIVATE_ROOT_USERXATTR=1
fi
unshare "${namespace[@]}" true 2>/dev/null || { echo "private-root: no mount namespace is allowed here" >&2; exit 77; }
exec unshare "${namespace[@]}" -- "$0" --inside "$layer" "$@"
