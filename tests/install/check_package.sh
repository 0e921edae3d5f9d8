#!/usr/bin/env bash
# Builds the Debian package of the build tree into a throw-away folder, checks
# its contents and dependencies, unpacks it and starts the program from there
# on a fresh home until its main window has painted.
# Usage: check_package.sh <build dir> <application id>
set -euo pipefail
build=$(cd "$1" && pwd) id=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1) ||
  { cat "$tmp/cpack.log" >&2; fail "cpack"; }
debs=("$tmp"/out/scenecase_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single scenecase_*.deb"
deb=${debs[0]}

# Dependencies: the Qt 6 and SQLite libraries of the distribution.
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6webenginewidgets6 libsqlite3-0 libc6; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "no dependency on $p: $depends"
done

# Contents: the three programs, the web module they load, every shared file
# of the build tree, and the desktop's files.
dpkg-deb -c "$deb" | sed 's/.* \.\//\//' >"$tmp/contents"
want=(/usr/bin/Scenecase /usr/bin/Scenecase01 /usr/bin/Scenecase03 /usr/lib/scenecase/libscenecaseweb.so
      "/usr/share/applications/$id.desktop" "/usr/share/applications/${id}03.desktop"
      "/usr/share/mime/packages/$id.xml" "/usr/share/metainfo/$id.metainfo.xml")
for s in 16 22 24 32 48 64 128 256; do want+=("/usr/share/icons/hicolor/${s}x${s}/apps/$id.png"); done
while IFS= read -r f; do want+=("/usr/share/scenecase/$f"); done < <(cd "$build/share/scenecase" && find . -type f | sed 's/^\.\///')
for f in "${want[@]}"; do
  grep -qxF "$f" "$tmp/contents" || fail "not in the package: $f"
done
# Nothing of the build's own: no tests, tools or benchmarks.
grep -E '^/usr/bin/[^/]+$' "$tmp/contents" | grep -vxE '/usr/bin/(Scenecase|Scenecase01|Scenecase03)' &&
  fail "other programs in the package"

# The unpacked program on a fresh home, with the package's share folder as
# the system's: it seeds its program folder from <exe>/../share/scenecase and
# writes no per-user copies of the desktop files the package has.
dpkg-deb -x "$deb" "$tmp/root"
home=$tmp/home
mkdir -p "$home"
set +e
env -u SCENECASE_INSTALL_DIR -u SCENECASE_HOME HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_DATA_DIRS="$tmp/root/usr/share" \
  QT_QPA_PLATFORM=offscreen SCENECASE_STARTUP_PROBE=1 \
  timeout 60 "$tmp/root/usr/bin/Scenecase" >"$tmp/run.log" 2>&1
rc=$?
set -e
[ $rc -eq 0 ] && grep -q '^startup probe: ' "$tmp/run.log" ||
  { cat "$tmp/run.log" >&2; fail "the unpacked program did not show its main window (exit $rc)"; }
appdir=$home/.local/share/scenecase
for f in "Reports/Print Reports/All.vrd" "Reports/DVD Town Style/RepDVD.html" data06.kll; do
  [ -f "$appdir/$f" ] || fail "program folder not seeded from the package: $f"
done
[ -e "$home/.local/share/applications/$id.desktop" ] && fail "per-user copy of the installed desktop entry"
[ -e "$home/.local/share/mime/packages/$id.xml" ] && fail "per-user copy of the installed MIME package"
echo "package $(basename "$deb") checked"
