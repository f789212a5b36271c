#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package
# build/archive_VERSION_ARCH.deb from the install rules (packaging/).
#
#   scripts/package.sh
#   sudo apt-get install ./build/archive_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ARCHIVE_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$build"
ls -1 "$build"/archive_*.deb
