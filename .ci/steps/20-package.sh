#!/usr/bin/env bash
# The Debian packages of the store, amd64 and i386 (the 32-bit build of the
# target platform): built with debhelper, checked by lintian (no error, no
# warning), their libraries compared with the ABI baselines under abi/, then
# installed on this machine, clients of both include forms built against them
# with find_package(vpdDB) and with pkg-config, 64- and 32-bit, and run, and the
# Python module (amd64 only: the i386 build has no i386 Python to build it for)
# imported and read by the system's Python.
# Removing and purging the packages must leave the data directory and its tables.
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
version=$(sed -n 's/^project(vpdDB VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
data=/opt/ovb/data
echo "version $version"

for arch in amd64 i386; do
    echo "== $arch packages"
    bash tools/build-debs.sh "$arch"
    echo "lintian of the $arch packages:"
    # One run shows every finding, overrides included, and fails on an error or a warning.
    lintian_failed=no
    lintian --display-level '>=info' --show-overrides --fail-on error,warning "build/deb-$arch"/*.changes \
        >"build/deb-$arch/lintian.txt" 2>&1 || lintian_failed=yes
    grep -v '^running with root privileges' "build/deb-$arch/lintian.txt" || true
    [ "$lintian_failed" = no ] || { echo "lintian: errors or warnings in the $arch packages"; exit 1; }
    bash abi/abi.sh check-dir "$arch" "$(ls -d "build/deb-$arch"/src/obj-*)"
done

# The packages are tried on the data directory compiled into them. Tables a
# machine already has are not put at risk: then the clients only read.
fresh=yes
if ls "$data"/*_vpd.db* >/dev/null 2>&1; then
    fresh=no
    echo "$data holds tables: the clients are built, not run"
fi

debs() { ls "build/deb-$1"/{libvpddb1,libvpdtrace1,libvpddb-dev,vpdtool}_"${version}"_"$1".deb; }

# Builds the two clients against the installed packages of one architecture
# (find_package and pkg-config) and runs them: vpd_client stores a switch
# chassis, plain_client (the plain header names) and vpdtool read it back.
try_clients() {
    local arch=$1 flags=$2 multiarch=$3 work=build/installed-$1
    rm -rf "$work"
    cmake -S examples/consumer -B "$work/cmake" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_LIBRARY_ARCHITECTURE="$multiarch" >/dev/null
    cmake --build "$work/cmake" >/dev/null
    local pc
    pc=$(PKG_CONFIG_PATH=/usr/lib/$multiarch/pkgconfig pkg-config --cflags --libs vpdDB)
    for client in vpd_client plain_client; do
        # shellcheck disable=SC2086
        g++ $flags -std=c++17 "examples/consumer/$client.cpp" $pc -o "$work/${client}_pc"
    done
    readelf -h "$work/cmake/vpd_client" | grep -E '^ *(Class|Machine):'
    [ "$fresh" = yes ] || return 0
    for build in cmake pc; do
        local vpd=$work/cmake/vpd_client plain=$work/cmake/plain_client
        [ "$build" = pc ] && vpd=$work/vpd_client_pc plain=$work/plain_client_pc
        "$vpd"
        [ "$("$plain")" = "frame 1 switch 7874-240*0AB1041" ] || { echo "$plain: wrong output"; exit 1; }
    done
    [ "$(vpdtool switch-mtms 1)" = "7874-240*0AB1041" ] || { echo "the installed vpdtool does not read the store"; exit 1; }
    if [ "$arch" = amd64 ]; then
        local read
        read=$(/usr/bin/python3 -c 'import vpddb; m = vpddb.open().switch_mtms(1)[0]; print(m.tm + "*" + m.se)')
        [ "$read" = "7874-240*0AB1041" ] || { echo "the installed vpddb does not read the store: $read"; exit 1; }
        echo "amd64: the system's Python reads the store through vpddb"
    fi
    echo "$arch: clients of <vpdDB/vpdDB.h> and of \"vpdDB.h\" built with find_package and pkg-config and run"
}

echo "== installed amd64 packages"
apt-get install -y -q --no-install-recommends $(debs amd64 | sed 's|^|./|') \
    "./build/deb-amd64/python3-vpddb_${version}_amd64.deb" >/dev/null
/usr/bin/python3 -c "import vpddb" || { echo "the system's Python cannot import vpddb"; exit 1; }
[ -d "$data" ] || { echo "the package made no $data"; exit 1; }
[ "$(vpdtool --version)" = "$version" ] || { echo "vpdtool --version: $(vpdtool --version)"; exit 1; }
dpkg -L vpdtool | grep -q '^/usr/share/man/man1/vpdtool.1.gz$' || { echo "no compressed man page"; exit 1; }
try_clients amd64 "" x86_64-linux-gnu

echo "== installed i386 packages, beside the amd64 libraries"
apt-get install -y -q --no-install-recommends $(debs i386 | sed 's|^|./|') >/dev/null
dpkg -l 'libvpddb1:*' 'vpdtool:*' | grep '^ii' | awk '{print $2, $3, $4}'
try_clients i386 -m32 i386-linux-gnu

echo "== remove and purge"
tables_before=$(ls "$data" 2>/dev/null | sort)
apt-get purge -y -q 'python3-vpddb:*' 'libvpddb1:*' 'libvpdtrace1:*' 'libvpddb-dev:*' 'vpdtool:*' >/dev/null
[ -d "$data" ] || { echo "purging the packages removed $data"; exit 1; }
[ "$(ls "$data" | sort)" = "$tables_before" ] || { echo "purging the packages changed $data"; exit 1; }
if [ "$fresh" = yes ]; then
    # The tables of this step's own clients, on a machine that had none.
    rm -f "$data"/chassis_vpd.db "$data"/bpa_vpd.db "$data"/sma_vpd.db
    rm -f "$data"/chassis_vpd.db.old "$data"/bpa_vpd.db.old "$data"/sma_vpd.db.old
fi
echo "package step passed: amd64 and i386 packages lintian-clean, ABI as in abi/, clients built and run, tables kept on purge"
