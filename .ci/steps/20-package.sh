#!/usr/bin/env bash
# The store as a Debian package: cpack -G DEB of a build for /usr, the package's
# contents checked, and a client built against the unpacked package with
# find_package(vpdDB) and with pkg-config. (The ctest package_consumer installs
# into a staging prefix and runs such clients on a data directory of its own.)
set -euo pipefail
cd "$(dirname "$0")/../.."

export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q --no-install-recommends cmake make g++ pkg-config dpkg-dev \
    libcli11-dev nlohmann-json3-dev >/dev/null

jobs=$(nproc)
build=build/ci-package
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=Release \
    -DVPD_BUILD_TESTS=OFF -DVPD_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)

deb=$(ls "$build"/vpddb_*.deb)
echo "package: $deb"
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Depends):'
contents=$(dpkg-deb --contents "$deb")
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for file in "usr/lib/$multiarch/libvpdDB.so.1.0.0" "usr/lib/$multiarch/libvpdDB.so.1" "usr/lib/$multiarch/libvpdDB.so" \
    "usr/lib/$multiarch/libtrace.so.1" "usr/lib/$multiarch/cmake/vpdDB/vpdDBConfig.cmake" \
    "usr/lib/$multiarch/pkgconfig/vpdDB.pc" usr/include/vpdDB/vpdDB.h usr/include/vpdDB/mtms.h \
    usr/bin/vpdtool usr/share/man/man1/vpdtool.1; do
    grep -q " \./$file\( \|$\)" <<<"$contents" || { echo "not in the package: $file"; exit 1; }
done

# The unpacked package stands in for an installed one.
root=$build/unpacked
dpkg-deb --extract "$deb" "$root"
"$root/usr/bin/vpdtool" --version
"$root/usr/bin/vpdtool" check --help >/dev/null

cmake -S examples/consumer -B "$build/consumer" -DCMAKE_PREFIX_PATH="$PWD/$root/usr" >/dev/null
cmake --build "$build/consumer" >/dev/null
flags=$(PKG_CONFIG_PATH="$root/usr/lib/$multiarch/pkgconfig" pkg-config --cflags --libs vpdDB)
c++ -std=c++17 examples/consumer/vpd_client.cpp $flags -o "$build/vpd_client_pc"
for client in "$build/consumer/vpd_client" "$build/vpd_client_pc"; do
    LD_LIBRARY_PATH="$root/usr/lib/$multiarch" ldd "$client" | grep -q "libvpdDB.so.1 => $root" ||
        { echo "$client does not load libvpdDB.so.1 from the package"; exit 1; }
done
echo "package step passed: the DEB holds the libraries, vpdtool and the development files; clients build against it"
