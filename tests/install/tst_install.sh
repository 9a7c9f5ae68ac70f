#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary DESTDIR and checks what a desktop sees: every file in
# its place, the desktop entry and the AppStream metadata valid, a material file recognised
# as our MIME type with the editor as its handler, and the Debian package holding the same.
# Usage: tst_install.sh BUILD_DIR SAMPLE._xmat
set -uo pipefail

build=${1:?build folder}
sample=${2:?sample material}
appId=org.fennwick.glazewright
mimeType=application/x-kelmora-material

for tool in cmake cpack desktop-file-validate update-desktop-database appstreamcli \
    update-mime-database xdg-mime mimetype dpkg-deb dpkg-shlibdeps groff; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is missing (bash tools/install-deps.sh installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The paths below the prefix that the tree and the package must hold.
expected=(
    bin/glazewright
    bin/glazewright-cli
    libexec/glazewright/glazewright-cli-pictures
    share/applications/$appId.desktop
    share/metainfo/$appId.metainfo.xml
    share/mime/packages/$appId.xml
    share/man/man1/glazewright.1
    share/man/man1/glazewright-cli.1
    share/icons/hicolor/scalable/apps/$appId.svg
    share/doc/glazewright/copyright
    share/glazewright/templates/elements._xmat
    share/glazewright/templates/default._xmat
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x$size/apps/$appId.png")
done

echo "== cmake --install into a temporary DESTDIR"
root="$work/root"
if ! DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    fail "cmake --install failed"
fi
for path in "${expected[@]}"; do
    if [ ! -s "$root/usr/$path" ]; then
        fail "not installed: /usr/$path"
    fi
done
for program in glazewright glazewright-cli; do
    if [ ! -x "$root/usr/bin/$program" ]; then
        fail "/usr/bin/$program is not executable"
    fi
done
if ! grep -q "<project_license>GPL-3.0-or-later</project_license>" \
    "$root/usr/share/metainfo/$appId.metainfo.xml"; then
    fail "the AppStream metadata does not name the licence"
fi
for program in glazewright glazewright-cli; do
    # Asked without a display: --version must answer before any window is made.
    version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$root/usr/bin/$program" --version 2>&1)
    if ! grep -q "GPL-3.0-or-later" <<<"$version"; then
        fail "$program --version does not name the licence: $version"
    fi
done
# The installed glazewright-cli finds the program that draws where it was installed.
if ! "$root/usr/bin/glazewright-cli" graph "$sample" "$work/graph.dot" >"$work/graph.log" 2>&1 ||
    ! grep -q "^digraph" "$work/graph.dot"; then
    cat "$work/graph.log"
    fail "the installed glazewright-cli graph does not write the graph"
fi
if ! grep -qx "Exec=glazewright %f" "$root/usr/share/applications/$appId.desktop"; then
    fail "the desktop entry does not start 'glazewright %f'"
fi

echo "== desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/$appId.desktop" ||
    fail "desktop-file-validate"

echo "== appstreamcli validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$appId.metainfo.xml" ||
    fail "appstreamcli validate"

echo "== manual pages"
for page in glazewright glazewright-cli; do
    # -ww warns about every troff fault, -z formats without printing.
    warnings=$(groff -man -ww -z "$root/usr/share/man/man1/$page.1" 2>&1)
    if [ -n "$warnings" ]; then
        echo "$warnings"
        fail "groff warns about $page.1"
    fi
done

echo "== MIME type and handler from the installed tree's databases"
if ! update-mime-database "$root/usr/share/mime" 2>"$work/mime.log"; then
    cat "$work/mime.log"
    fail "update-mime-database"
fi
update-desktop-database "$root/usr/share/applications" || fail "update-desktop-database"
cp "$sample" "$work/A material._xmat"
# A clean environment, so neither the user's desktop nor their own MIME data answer.
mkdir -p "$work/home"
query() {
    env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$1" xdg-mime query "${@:2}"
}
type=$(query "$root/usr/share" filetype "$work/A material._xmat")
if [ "$type" != "$mimeType" ]; then
    fail "xdg-mime names '$type' for a ._xmat file, not $mimeType"
fi
handler=$(query "$root/usr/share" default "$mimeType")
if [ "$handler" != "$appId.desktop" ]; then
    fail "xdg-mime names '$handler' as the handler of $mimeType, not $appId.desktop"
fi
# Without our tree the type is unknown, so the answer above came from what we install.
if [ ! -e "/usr/share/mime/packages/$appId.xml" ]; then
    type=$(query "/usr/share" filetype "$work/A material._xmat")
    if [ "$type" = "$mimeType" ]; then
        fail "the system names $mimeType without our MIME package"
    fi
fi

echo "== cpack -G DEB"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack -G DEB failed"
fi
deb=$(ls "$work"/package/*.deb 2>/dev/null | head -n 1)
if [ -z "$deb" ]; then
    fail "cpack made no .deb"
else
    echo "package: $(basename "$deb")"
    dpkg-deb -c "$deb" >"$work/contents.txt" || fail "dpkg-deb -c"
    for path in "${expected[@]}"; do
        if ! grep -q " \./usr/$path\$" "$work/contents.txt"; then
            fail "not in the package: /usr/$path"
        fi
    done
    dpkg-deb -f "$deb" Package Version Architecture Depends
    if [ "$(dpkg-deb -f "$deb" Package)" != glazewright ]; then
        fail "the package is not called glazewright"
    fi
    if ! dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6; then
        fail "the package does not depend on Qt's widgets library"
    fi
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
