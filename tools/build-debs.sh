#!/usr/bin/env bash
# Builds the Debian packages of the store for one architecture, amd64 or i386,
# from a copy of the tree: tools/build-debs.sh ARCH. The packages land in
# build/deb-ARCH/. i386 is built on amd64 with the multilib compiler (g++ -m32)
# and the i386 binutils, and needs the i386 C and C++ libraries installed
# (dpkg --add-architecture i386) for the packages' dependencies.
# Further arguments go to dpkg-buildpackage (say, -Ppkg.vpddb.sitetrace).
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:?usage: tools/build-debs.sh amd64|i386 [dpkg-buildpackage options]}
shift
out=build/deb-$arch
rm -rf "$out"
mkdir -p "$out/src"
tar --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . | tar -xf - -C "$out/src"

profiles=
case $arch in
amd64) cross=() ;;
i386)
    cross=(-a i386 -d)
    # No i386 Python beside amd64's to build the Python module for: it stays out.
    profiles=nopython
    export CC=gcc CXX=g++ DEB_CFLAGS_APPEND=-m32 DEB_CXXFLAGS_APPEND=-m32 DEB_LDFLAGS_APPEND=-m32
    # Built for i386 on this machine, the packages cannot run their (absent) tests here.
    export DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}"
    ;;
*)
    echo "tools/build-debs.sh: no such architecture: $arch" >&2
    exit 2
    ;;
esac

# A -P of the caller's joins the architecture's profiles: dpkg-buildpackage keeps the last -P only.
options=()
for option in "$@"; do
    case $option in
    -P*) profiles=${profiles:+$profiles,}${option#-P} ;;
    *) options+=("$option") ;;
    esac
done
[ -z "$profiles" ] || options+=("-P$profiles")

if ! (cd "$out/src" && dpkg-buildpackage -b -us -uc "${cross[@]}" "${options[@]}") >"$out/build.log" 2>&1; then
    tail -n 60 "$out/build.log"
    echo "tools/build-debs.sh: the $arch packages failed to build (whole log: $out/build.log)" >&2
    exit 1
fi
ls "$out"/*.deb
