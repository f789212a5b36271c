#!/usr/bin/env bash
# The Debian package, as CTest runs it (tests/package/CMakeLists.txt):
#
#   package_test.sh build BUILD_DIR OUT_DIR     makes the .deb from the built tree into OUT_DIR
#   package_test.sh lint OUT_DIR                lintian, desktop-file-validate, contents, dependencies
#   package_test.sh install OUT_DIR PRELOAD     as root: installs it with apt-get, runs the installed
#                                               programs on a demo archive, removes it again
#
# "install" changes the machine and so runs as root only; otherwise it says
# why and ends with 77, which CTest counts as skipped. It does not touch an
# archive package it did not install itself.
set -Eeuo pipefail
# A command that fails where no check expects it says so.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

skip=77
package=archive
# Left while the package is installed by this test, so that a run that was
# killed half-way is recognised (and cleaned up) by the next one.
marker=/var/tmp/archive-package-test.installed

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

the_deb() {
  local debs=("$1"/${package}_*.deb)
  [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one ${package}_*.deb in $1, found: ${debs[*]}"
  echo "${debs[0]}"
}

build() {
  local build=$1 out=$2
  rm -rf "$out"
  mkdir -p "$out"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out"
  the_deb "$out" >/dev/null
}

lint() {
  local deb
  deb=$(the_deb "$1")
  for tool in lintian desktop-file-validate dpkg-deb; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
  done

  echo "== lintian"
  # Errors fail; warnings and notes are shown.
  lintian --fail-on error --display-level ">=warning" "$deb" || fail "lintian reports errors"

  local root
  root=$(mktemp -d)
  trap "rm -rf '$root'" EXIT
  dpkg-deb -x "$deb" "$root"

  echo "== desktop-file-validate"
  local desktop=$root/usr/share/applications/archive.desktop
  [[ -f $desktop ]] || fail "no desktop entry"
  desktop-file-validate "$desktop" || fail "desktop-file-validate reports errors"
  grep -qx 'Name=Архив' "$desktop" || fail "the desktop entry's Name is not Архив"
  grep -qx 'Exec=archive' "$desktop" || fail "the desktop entry does not start archive"
  grep -qx 'Categories=Office;Database;' "$desktop" || fail "the desktop entry's categories"

  echo "== contents"
  local arch libdir
  arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
  libdir=usr/lib/$arch
  local expected=(
    usr/bin/archive usr/bin/archive-admin
    "$libdir"/libarchive-platform.so.0 "$libdir"/libostrak.so.0 "$libdir"/libfolivo.so.0 "$libdir"/libramnex.so.0
    "$libdir"/libfolivo.so "$libdir"/libramnex.so
    usr/include/archive/Folivo.h usr/include/archive/Ramnex.h usr/include/archive/Ostrak.h
    usr/include/archive/PlatformExport.h usr/include/archive/db/DataSet.h
    usr/share/archive/db/archive.sql usr/share/archive/db/sprav.sql
    usr/share/icons/hicolor/scalable/apps/archive.svg
    usr/share/doc/archive/copyright usr/share/doc/archive/changelog.gz
  )
  for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/archive.png")
  done
  for f in "${expected[@]}"; do
    [[ -e $root/$f ]] || fail "the package lacks /$f"
  done
  local png_size
  png_size=$(file -b "$root/usr/share/icons/hicolor/48x48/apps/archive.png")
  [[ $png_size == *"48 x 48"* ]] || fail "the 48x48 icon is $png_size"
  # Nothing of the tests or the benchmarks.
  if find "$root" -name 'tst_*' -o -name 'bench_*' -o -name '*.a' | grep -q .; then
    fail "the package holds test or build files: $(find "$root" -name 'tst_*' -o -name 'bench_*' -o -name '*.a')"
  fi

  echo "== dependencies"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  # What the program loads at run time without linking it is named.
  for dep in firebird3.0-server-core xdg-utils 7zip; do
    [[ ", $depends," == *", $dep,"* ]] || fail "Depends lacks $dep"
  done
  # Every library the package's programs and libraries link, unless the
  # package holds it, comes from dpkg-shlibdeps: its package, with a version.
  local elf needed library owner
  while IFS= read -r elf; do
    while IFS= read -r needed; do
      [[ -n $(find "$root" -name "$needed" -print -quit) ]] && continue
      library=$(ldconfig -p | awk -v n="$needed" '$1 == n && !found { print $NF; found = 1 }')
      [[ -n $library ]] || fail "$needed (linked by ${elf#"$root"}) is not on this machine"
      # dpkg knows a file under the name its package gave it (/lib or /usr/lib).
      owner=$( (dpkg -S "$library" || dpkg -S "$(realpath "$library")") 2>/dev/null | sed -n '1s/:.*//p') || true
      [[ -n $owner ]] || fail "no package owns $library"
      [[ $depends == *"$owner (>="* ]] || fail "Depends lacks $owner (>= ...) for $needed"
    done < <(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  done < <(find "$root/usr/bin" "$root/$libdir" -type f)
  echo "package checks passed: $deb"
}

installed() {
  [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true) == installed ]]
}

remove_package() {
  if installed || dpkg-query -W "$package" >/dev/null 2>&1; then
    apt-get remove --purge -y -q -o DPkg::Lock::Timeout=300 "$package" || return 1
  fi
  rm -f "$marker"
}

install_and_run() {
  local out=$1 preload=$2
  if [[ $(id -u) -ne 0 ]]; then
    echo "SKIPPED: installing the package needs root (CI runs the tests as root); the package was built and checked"
    exit $skip
  fi
  local deb
  deb=$(the_deb "$out")
  [[ -f $preload ]] || fail "no login library $preload"

  if installed; then
    if [[ -f $marker ]]; then
      echo "removing the package an earlier run of this test left installed"
      remove_package || fail "could not remove the package left by an earlier run"
    else
      echo "SKIPPED: the package $package is installed on this machine and was not installed by this test; it is left alone"
      exit $skip
    fi
  fi

  # Global: the trap runs after this function has returned.
  work=$(mktemp -d)
  cleanup() {
    remove_package || echo "could not remove the package $package" >&2
    rm -rf "$work"
  }
  trap cleanup EXIT
  trap 'exit 130' INT TERM

  echo "== apt-get install $deb"
  touch "$marker"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=300 "$(realpath "$deb")"
  installed || fail "the package is not installed after apt-get install"
  [[ $(command -v archive) == /usr/bin/archive ]] || fail "archive is not /usr/bin/archive: $(command -v archive)"
  [[ $(command -v archive-admin) == /usr/bin/archive-admin ]] || fail "archive-admin is not in /usr/bin"

  # The installed programs in a clean environment of their own: no display,
  # home and configuration folders in the work folder.
  local env_run=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$work/home"
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
    XDG_CONFIG_DIRS="$work/etc-xdg" XDG_RUNTIME_DIR="$work/run")
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"

  echo "== archive --version, --help, a wrong option"
  local text code
  text=$("${env_run[@]}" archive --version) || fail "archive --version failed"
  echo "$text"
  [[ $text =~ ^archive\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "archive --version printed: $text"
  text=$("${env_run[@]}" archive --help) || fail "archive --help failed"
  [[ $text == *--version* && $text == *-debug* ]] || fail "archive --help printed: $text"
  code=0
  "${env_run[@]}" archive --no-such-option 2>"$work/err" || code=$?
  [[ $code -eq 2 ]] || fail "archive --no-such-option ended with $code"
  grep -q -- '--no-such-option' "$work/err" || fail "archive --no-such-option said: $(cat "$work/err")"
  text=$("${env_run[@]}" archive-admin --help) || fail "archive-admin --help failed"
  [[ $text == *create* && $text == *--config* && $text == *archive-admin\ create* ]] ||
    fail "archive-admin --help printed: $text"

  echo "== archive-admin create --demo"
  # Without --config the configuration goes to the first writable place:
  # the user's configuration folder, as /usr/bin is the package's.
  text=$("${env_run[@]}" archive-admin create --demo --notes 30 --dir "$work/demo") ||
    fail "archive-admin create failed: $text"
  echo "$text"
  [[ $text == *"Схема баз данных: /usr/share/archive/db"* ]] || fail "the schema scripts were not taken from /usr/share/archive/db"
  [[ $text == *"Файл конфигурации: $work/config/archive/archive.ini"* ]] ||
    fail "the configuration was not written to the user's configuration folder"
  [[ -f $work/config/archive/archive.ini ]] || fail "no $work/config/archive/archive.ini"

  echo "== the installed archive opens the demo archive"
  # The login is answered through the scripted interaction, loaded into the
  # installed program; it ends the program once the main window runs.
  code=0
  timeout 180 "${env_run[@]}" QT_QPA_PLATFORM=offscreen LD_PRELOAD="$preload" \
    ARCHIVE_LOGIN_USER=ARCHOP ARCHIVE_LOGIN_PASSWORD=fadqeo archive >"$work/out" 2>"$work/err" || code=$?
  cat "$work/out"
  if [[ $code -ne 0 ]] || ! grep -q '^ready' "$work/out"; then
    cat "$work/err" >&2
    fail "the installed archive did not open the demo archive (exit code $code)"
  fi
  # The library the linker's cache named (/lib is /usr/lib), not the build tree's.
  local platform_library
  platform_library=$(sed -n 's/^platform library: //p' "$work/out")
  [[ $(realpath "$platform_library") == /usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/libarchive-platform.so.* ]] ||
    fail "the program ran on $platform_library, not on the installed platform library"

  echo "== apt-get remove"
  remove_package || fail "apt-get remove failed"
  installed && fail "the package is still installed"
  [[ ! -e /usr/bin/archive ]] || fail "/usr/bin/archive is left after removing the package"
  echo "installed, ran and removed: $deb"
}

case "${1:-}" in
build) build "${2:?build folder}" "${3:?output folder}" ;;
lint) lint "${2:?package folder}" ;;
install) install_and_run "${2:?package folder}" "${3:?login library}" ;;
*)
  echo "usage: $0 build BUILD_DIR OUT_DIR | lint OUT_DIR | install OUT_DIR PRELOAD" >&2
  exit 2
  ;;
esac
