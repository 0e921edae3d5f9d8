#!/usr/bin/env bash
# Installs the build tree into a throw-away prefix and checks the files the
# desktop finds the program by with the distribution's own checkers.
# Usage: check_freedesktop.sh <build dir> <application id>
set -euo pipefail
build=$1 id=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
share=$tmp/prefix/share

for f in "applications/$id.desktop" "applications/${id}03.desktop" "mime/packages/$id.xml" \
         "metainfo/$id.metainfo.xml"; do
  [ -s "$share/$f" ] || fail "not installed: share/$f"
done

# desktop-file-validate prints hints too; any error or warning fails.
for f in "$share/applications/$id.desktop" "$share/applications/${id}03.desktop"; do
  out=$(desktop-file-validate "$f" 2>&1) || fail "desktop-file-validate $f: $out"
  grep -E 'error|warning' <<<"$out" && fail "desktop-file-validate $f: $out"
done
grep -qx "Exec=Scenecase %f" "$share/applications/$id.desktop" || fail "main entry does not start Scenecase"
grep -qx "Exec=Scenecase03 %f" "$share/applications/${id}03.desktop" || fail "viewer entry does not start Scenecase03"
# The metainfo's launchable names the main entry; its icon is in the theme.
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$share/metainfo/$id.metainfo.xml" ||
  fail "metainfo does not name $id.desktop"
grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "main entry has another icon"

appstreamcli validate --no-net --explain "$share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli validate $id.metainfo.xml"

# The MIME package as the desktop reads it: every pattern reaches the globs.
XDG_DATA_DIRS="$share" update-mime-database "$share/mime" 2>&1 | grep . && fail "update-mime-database complained"
for g in "application/x-scenecase-database:\*.twdb" "application/x-scenecase-title-tape:\*.twt" \
         "application/x-scenecase-title-laserdisc:\*.twl" "application/x-scenecase-title-dvd:\*.twd" \
         "application/x-korvel-link-library:\*.kll"; do
  grep -q ":$g\$" "$share/mime/globs2" || fail "no glob ${g//\\/} in the MIME database"
done
# Each type a desktop entry opens is one the package defines.
for t in $(sed -n 's/^MimeType=//p' "$share/applications/"*.desktop | tr ';' ' '); do
  grep -q "<mime-type type=\"$t\">" "$share/mime/packages/$id.xml" || fail "entry opens $t, which is not defined"
done

# One square PNG of each size of the icon theme.
for s in 16 22 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${s}x${s}/apps/$id.png
  [ -f "$png" ] || fail "no ${s}x${s} icon"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "$png is ${w}x${h}"
done
echo "freedesktop files valid"
