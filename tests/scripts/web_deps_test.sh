#!/usr/bin/env bash
# scripts/web-deps up to where it starts building, with stand-ins for the emscripten tools and apt
# on PATH and its own copy of the script, so nothing is downloaded or built: the key must come out
# of an emcc whose --version runs on after its first line (as the real one's licence text does)
# without the script dying of the broken pipe. The build that follows fails on the stand-ins, which
# is expected; only reaching it is checked.
set -euo pipefail
SOURCE=${1:?usage: web_deps_test.sh SOURCE_DIR}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/repo/scripts" "$WORK/bin" "$WORK/cache/src"
cp "$SOURCE/scripts/web-deps" "$WORK/repo/scripts/web-deps"
printf '#!/bin/sh\nexit 0\n' >"$WORK/repo/scripts/setup"
chmod +x "$WORK/repo/scripts/setup"

stub() {  # stub NAME BODY
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$WORK/bin/$1"
  chmod +x "$WORK/bin/$1"
}
# The first line, a pause in which the reader of that line may be gone, then the rest.
stub emcc 'case "$1" in
  --version) echo "emcc (Emscripten gcc/clang-like replacement) 3.1.6 ()"; sleep 0.3
             for i in $(seq 1 200); do echo "licence line $i"; done ;;
  -dumpversion) echo 3.1.6 ;;
  *) exit 1 ;;
esac'
stub clang 'echo "Debian clang version 14.0.6"; sleep 0.3; for i in $(seq 1 200); do echo "line $i"; done'
stub apt-cache 'echo "Package: $2"; echo "Version: 1.0-1"'
stub node 'exit 0'
for tool in emcmake emconfigure emmake emar; do stub "$tool" 'exit 1'; done
# Every source already unpacked, so nothing is fetched.
for p in zlib freetype libzip libsdl2 libsdl2-ttf sqlite3 libogg libvorbis; do
  mkdir -p "$WORK/cache/src/${p}_1.0-1/tree"
  touch "$WORK/cache/src/${p}_1.0-1/.complete"
done

set +e
VT_WEB_DEPS="$WORK/cache" VT_WEB_DEPS_JOBS=1 PATH="$WORK/bin:$PATH" \
  "$WORK/repo/scripts/web-deps" >"$WORK/out" 2>"$WORK/err"
status=$?
set -e
if ! grep -q '^web-deps: building into .*/cache/em3.1.6-' "$WORK/err"; then
  echo "web-deps stopped (status $status) before it had its key:" >&2
  cat "$WORK/err" >&2
  exit 1
fi
echo "web-deps reached its build with a key from the whole emcc --version"
