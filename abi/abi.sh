#!/usr/bin/env bash
# The ABI of the two shared libraries, libvpdDB.so.1 and the stand-in trace
# library libvpdtrace.so.1, for amd64 and i386, kept under abi/<arch>/ as
# libabigail dumps, and the Debian symbols files made from the same builds.
#
#   abi/abi.sh update              rebuild the presets default and m32, rewrite the
#                                  baselines and debian/*.symbols (commit them with
#                                  the change of the interface)
#   abi/abi.sh check               compare the builds of the presets default (amd64)
#                                  and m32 (i386) with the baselines
#   abi/abi.sh check-dir ARCH DIR  compare the libraries in DIR with the baseline of ARCH
#
# A check fails on any difference: an incompatible change, and also an addition
# that the baselines do not have yet.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

libraries="libvpdDB.so.1 libvpdtrace.so.1"
# Only types of the public headers count; private types of the sources do not.
headers_libvpdDB="vpdDB/include common/include usr/include"
headers_libvpdtrace="usr/include trace/include"

headers_of() {
    local name=${1%%.so*} dir args=()
    local var="headers_$name"
    for dir in ${!var}; do args+=(--headers-dir "$root/$dir"); done
    echo "${args[@]}"
}

# abidw without the paths of the machine: no corpus or build path, and the
# sources named relative to the tree.
dump() {
    local library=$1 out=$2
    # shellcheck disable=SC2046
    abidw --no-corpus-path --no-comp-dir-path --no-show-locs --drop-private-types \
        $(headers_of "$(basename "$library")") "$library" --out-file "$out.tmp"
    sed "s|path='$root/|path='|; s|path='\./|path='|" "$out.tmp" >"$out"
    rm -f "$out.tmp"
}

build_preset() {
    local preset=$1
    [ -f "build/$preset/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target vpdDB trace -j "$(nproc)" >/dev/null
}

# The library of a build, wherever CMake put it.
library_in() {
    local dir=$1 library=$2 found
    found=$(find "$dir" -maxdepth 2 -name "$library" -not -path '*/debian/*' | head -n 1)
    [ -n "$found" ] || { echo "abi: no $library in $dir" >&2; exit 1; }
    echo "$found"
}

check_dir() {
    local arch=$1 dir=$2 library current status failed=0
    for library in $libraries; do
        current=$(mktemp)
        dump "$(library_in "$dir" "$library")" "$current"
        status=0
        abidiff "abi/$arch/$library.abi" "$current" >"$current.diff" 2>&1 || status=$?
        if [ "$status" -ne 0 ]; then
            cat "$current.diff"
            if [ $((status & 8)) -ne 0 ]; then
                echo "abi: $arch $library: INCOMPATIBLE change against abi/$arch/$library.abi"
            else
                echo "abi: $arch $library differs from abi/$arch/$library.abi (exit $status):" \
                    "if the change is meant, run abi/abi.sh update and commit the baselines with it"
            fi
            failed=1
        else
            echo "abi: $arch $library matches its baseline"
        fi
        rm -f "$current" "$current.diff"
    done
    return "$failed"
}

# One symbols file for both architectures: a symbol of one of them only is tagged
# with its width; a symbol already listed keeps the version that brought it.
write_symbols() {
    local library=$1 package=$2 file=debian/$2.symbols version
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/default/CMakeCache.txt)
    local tmp
    tmp=$(mktemp -d)
    for arch in amd64 i386; do
        local dir=build/default
        [ "$arch" = i386 ] && dir=build/m32
        # Mangled names become (c++) entries of their demangled form.
        nm -D --defined-only "$(library_in "$dir" "$library")" | awk '{print $NF}' | while read -r symbol; do
            case $symbol in
            _Z*) echo "(c++)\"$(echo "$symbol" | c++filt)@Base\"" ;;
            *) echo "$symbol@Base" ;;
            esac
        done | sort -u >"$tmp/$arch"
    done
    {
        echo "$library $package #MINVER#"
        echo "* Build-Depends-Package: libvpddb-dev"
        {
            comm -12 "$tmp/amd64" "$tmp/i386"
            comm -23 "$tmp/amd64" "$tmp/i386" | sed 's/^(c++)/(c++|arch-bits=64)/; t; s/^/(arch-bits=64)/'
            comm -13 "$tmp/amd64" "$tmp/i386" | sed 's/^(c++)/(c++|arch-bits=32)/; t; s/^/(arch-bits=32)/'
        } | sort | while read -r entry; do
            local since
            since=$( [ -f "$file" ] && grep -F " $entry " "$file" | awk '{print $NF}' | head -n 1 || true)
            echo " $entry ${since:-$version}"
        done
    } >"$tmp/symbols"
    mv "$tmp/symbols" "$file"
    rm -rf "$tmp"
    echo "abi: wrote $file"
}

case ${1:-} in
update)
    build_preset default
    build_preset m32
    for arch in amd64 i386; do
        dir=build/default
        [ "$arch" = i386 ] && dir=build/m32
        mkdir -p "abi/$arch"
        for library in $libraries; do
            dump "$(library_in "$dir" "$library")" "abi/$arch/$library.abi"
            echo "abi: wrote abi/$arch/$library.abi"
        done
    done
    write_symbols libvpdDB.so.1 libvpddb1
    write_symbols libvpdtrace.so.1 libvpdtrace1
    ;;
check)
    build_preset default
    build_preset m32
    status=0
    check_dir amd64 build/default || status=1
    check_dir i386 build/m32 || status=1
    exit "$status"
    ;;
check-dir)
    [ $# -eq 3 ] || { echo "usage: abi/abi.sh check-dir ARCH DIR" >&2; exit 2; }
    check_dir "$2" "$3"
    ;;
*)
    sed -n '2,13s/^# \{0,1\}//p' "$0"
    exit 2
    ;;
esac
