#!/usr/bin/env bash
# Builds the Debian package with CPack, lets lintian judge it and checks what it holds:
# the files `cmake --install` installs, under /usr, the copyright file and changelog Debian
# expects, and the control fields (dependencies from dpkg-shlibdeps, poppler-utils only
# recommended).
# Usage: check-package.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
debs=("$tmp"/zolvfind_*.deb)
((${#debs[@]} == 1)) && [[ -f ${debs[0]} ]] || fail "no single package: ${debs[*]}"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[[ $arch == "$(dpkg --print-architecture)" ]] || fail "architecture $arch"
[[ $(basename "$deb") == "zolvfind_${version}_${arch}.deb" ]] || fail "file name $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == zolvfind ]] || fail "Package"
[[ $(field Section) == utils ]] || fail "Section"
[[ $(field Maintainer) == *'<'*@*'>' ]] || fail "Maintainer $(field Maintainer)"
[[ $(field Recommends) == poppler-utils ]] || fail "Recommends: $(field Recommends)"
depends=$(field Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libicu; do
  [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
[[ $depends != *poppler* ]] || fail "poppler-utils is no dependency"
description=$(field Description)
grep -q 'finds files and folders' <<<"$description" || fail "English description"
grep -q 'findet Dateien und Ordner' <<<"$description" || fail "German description"

# The files: exactly what `cmake --install` installs under /usr, Debian's documents included.
DESTDIR="$tmp/install" cmake --install "$build" --prefix /usr >/dev/null || fail "install"
(cd "$tmp/install" && find . ! -type d | sed 's|^\.||' | sort) >"$tmp/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | sort >"$tmp/files"
diff -u "$tmp/expected" "$tmp/files" || fail "file list differs from the install"
for f in /usr/bin/zolvfind /usr/bin/zolvfind-cli /usr/share/applications/de.tarnel.zolvfind.desktop \
         /usr/share/metainfo/de.tarnel.zolvfind.metainfo.xml /usr/share/zolvfind/zolvfind.pdf \
         /usr/share/zolvfind/help/hauptfenster.html /usr/share/icons/hicolor/48x48/apps/zolvfind.png \
         /usr/share/doc/zolvfind/copyright /usr/share/doc/zolvfind/changelog.Debian.gz; do
  grep -qx "$f" "$tmp/files" || fail "$f missing"
done
# Everything belongs to root, and the programs are stripped.
dpkg-deb -c "$deb" | awk '$2 != "root/root" {print; bad=1} END {exit bad}' || fail "owner"
mkdir "$tmp/root"
dpkg-deb -x "$deb" "$tmp/root"
for p in zolvfind zolvfind-cli; do
  readelf -S "$tmp/root/usr/bin/$p" | grep -q '\.symtab' && fail "$p is not stripped"
done
zcat "$tmp/root/usr/share/doc/zolvfind/changelog.Debian.gz" | head -1 | grep -qF "zolvfind ($version)" ||
  fail "changelog names another version"

# lintian: no error; the warnings stay visible in the test's output.
lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$tmp/lintian.txt" || fail "lintian errors"
echo "package $(basename "$deb") OK"
