#!/usr/bin/env bash
# Installs Veltrana into a temporary prefix and checks what the installed programs and the desktop
# need: both programs in bin/, the Access reader's helper where the installed programs find it
# (tried with the build's own copy out of the way), the desktop entry (desktop-file-validate when
# it is there), the icon and the .accdb, .et, .ett, .wps and .wpt file types.
#
#   scripts/check_install.sh [BUILD_DIR]     (default build/release; configured when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANA_TESTS=OFF
fi
cmake --build "$build" --target veltrana veltrana-cli veltrana-mdb-reader

prefix=$(mktemp -d "${TMPDIR:-/tmp}/veltrana-install-XXXXXX")
build_helper="$build/src/import/office/veltrana-mdb-reader"
cleanup() {
    [ -e "$build_helper.away" ] && mv -f "$build_helper.away" "$build_helper"
    rm -rf "$prefix"
}
trap cleanup EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}
pass() {
    echo "ok: $*"
}

libexecdir=$(sed -n 's/^CMAKE_INSTALL_LIBEXECDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
datadir=$(sed -n 's/^CMAKE_INSTALL_DATADIR:[A-Z]*=//p' "$build/CMakeCache.txt")
for file in bin/veltrana bin/veltrana-cli "${libexecdir:-libexec}/veltrana/veltrana-mdb-reader"; do
    if [ -x "$prefix/$file" ]; then pass "$file"; else fail "$file is not installed"; fi
done
desktop="$prefix/${datadir:-share}/applications/veltrana.desktop"
icon="$prefix/${datadir:-share}/icons/hicolor/scalable/apps/veltrana.svg"
mime="$prefix/${datadir:-share}/mime/packages/veltrana.xml"
for file in "$desktop" "$icon" "$mime"; do
    name=${file#"$prefix"/}
    if [ -f "$file" ]; then pass "$name"; else fail "$name is not installed"; fi
done

if command -v desktop-file-validate >/dev/null; then
    if desktop-file-validate "$desktop"; then
        pass "desktop-file-validate"
    else
        fail "desktop-file-validate"
    fi
else
    echo "skipped: desktop-file-validate (package desktop-file-utils) is not installed"
fi
if command -v xmllint >/dev/null; then
    if xmllint --noout "$icon" "$mime"; then
        pass "the icon and the file type are well-formed XML"
    else
        fail "xmllint"
    fi
fi
if command -v update-mime-database >/dev/null; then
    mimedir="$prefix/${datadir:-share}/mime"
    if XDG_DATA_DIRS="$prefix/${datadir:-share}:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" \
            update-mime-database "$mimedir" && grep -q '\*\.accdb' "$mimedir/globs2"; then
        pass ".accdb is an Access database"
    else
        fail "update-mime-database does not take the .accdb file type"
    fi
    for glob in et ett wps wpt; do
        if grep -q "application/wps-office\.$glob:\*\.$glob\$" "$mimedir/globs2"; then
            pass ".$glob is a WPS Office file"
        else
            fail "update-mime-database does not take the .$glob file type"
        fi
    done
fi

# The installed command-line program reads an Access database with the installed helper: the
# build's copy is moved aside meanwhile, so the one found can only be the installed one.
database=../shared/testdata/mdb/testV1997.mdb
if [ -f "$database" ]; then
    [ -e "$build_helper" ] && mv "$build_helper" "$build_helper.away"
    if "$prefix/bin/veltrana-cli" import "$database" >/dev/null; then
        pass "the installed veltrana-cli reads $database"
    else
        fail "the installed veltrana-cli cannot read $database"
    fi
    [ -e "$build_helper.away" ] && mv "$build_helper.away" "$build_helper"
else
    echo "skipped: no sample Access database at $database"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "the installation is complete"
