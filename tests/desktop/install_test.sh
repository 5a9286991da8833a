#!/usr/bin/env bash
# Installs the build into a temporary prefix as `cmake --install` would for a player, checks the
# desktop entry, the AppStream metainfo, the icons and the man pages, then starts the installed
# game headless, without any option pointing into the build, and lets the bot play level 1 (a
# downloadable song, served from the installed content folder).
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/velotunnel bin/velotunnel-tools \
         share/velotunnel/assets/catalog.json share/velotunnel/assets/song_0.ogg \
         share/velotunnel/content/datalevel_1 \
         share/applications/io.github.velotunnel.VeloTunnel.desktop \
         share/metainfo/io.github.velotunnel.VeloTunnel.metainfo.xml \
         share/man/man6/velotunnel.6 share/man/man1/velotunnel-tools.1; do
  [ -e "$prefix/$f" ] || fail "missing $f"
done
for size in 16 22 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/velotunnel.png"
  [ -s "$icon" ] || fail "missing the ${size}x${size} icon"
  # Bytes 16..23 of a PNG are its width and height.
  dims=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')
  want=$(printf ' 0 0 %d %d 0 0 %d %d' $((size / 256)) $((size % 256)) $((size / 256)) $((size % 256)))
  [ "$dims" = "$want" ] || fail "the ${size}x${size} icon is$dims"
done

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/io.github.velotunnel.VeloTunnel.desktop"
else
  fail "desktop-file-validate is missing (scripts/setup installs desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/io.github.velotunnel.VeloTunnel.metainfo.xml"
else
  fail "appstreamcli is missing (scripts/setup installs appstream)"
fi
if command -v man >/dev/null; then
  man -l "$prefix/share/man/man6/velotunnel.6" 2>&1 | grep -q "KEYS" || fail "man page unreadable"
fi

# The installed game, started from elsewhere, with nothing but a data folder of its own.
cd "$prefix"
out=$(ALSOFT_DRIVERS=null timeout 500 "$prefix/bin/velotunnel" --headless --ads offline \
  --data-dir "$prefix/data" --play-level 1 --autoplay 2>"$prefix/stderr.txt") || {
  cat "$prefix/stderr.txt" >&2
  fail "the installed game failed to play level 1"
}
echo "$out" | grep -q '"result"' || { echo "$out"; cat "$prefix/stderr.txt" >&2; fail "no run result"; }
[ -s "$prefix/data/datalevel_1" ] || { ls -la "$prefix/data" >&2; fail "level 1 was not taken from the installed content"; }
echo "install test: ok"
