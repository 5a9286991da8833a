#!/usr/bin/env bash
# See CMakeLists.txt beside this file.
set -euo pipefail
src=${1:?usage: package_lists_test.sh SOURCE_DIR BUILD_DIR VERSION}
build=${2:?}
version=${3:?}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
errors=0
fail() { echo "package test: $*" >&2; errors=$((errors + 1)); }

# Installed as the Debian build installs: prefix /usr, into a staging folder. debian/rules moves
# the programs to another folder (CMAKE_INSTALL_BINDIR); this build's bin/ is read as that one.
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
bindir=$(grep -o 'CMAKE_INSTALL_BINDIR=[^ ]*' "$src/debian/rules" | head -1 | cut -d= -f2)
bindir=${bindir:-bin}
mapfile -t installed < <(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' |
  sed "s|^usr/bin/|usr/$bindir/|" | sort)
[ ${#installed[@]} -gt 0 ] || fail "cmake --install installed nothing"

# dh_install's reading of a list: each line a path or a glob; a folder takes all below it.
declare -A owner
for list in "$src"/debian/*.install; do
  pkg=$(basename "$list" .install)
  while read -r pattern _; do
    [ -z "$pattern" ] || [ "${pattern:0:1}" = "#" ] && continue
    matched=0
    for f in "${installed[@]}"; do
      # shellcheck disable=SC2053  # the pattern is a glob on purpose
      if [[ $f == $pattern || $f == $pattern/* ]]; then
        matched=1
        if [ -n "${owner[$f]:-}" ] && [ "${owner[$f]}" != "$pkg" ]; then
          fail "$f is in both ${owner[$f]} and $pkg"
        fi
        owner[$f]=$pkg
      fi
    done
    [ "$matched" -eq 1 ] || fail "debian/$pkg.install: \"$pattern\" matches no installed file"
  done <"$list"
done
for f in "${installed[@]}"; do
  [ -n "${owner[$f]:-}" ] || fail "$f is installed but in no package (debian/*.install)"
done
# Architecture-independent data goes to velotunnel-data, the programs to velotunnel.
for f in "${installed[@]}"; do
  case "$f" in
  usr/"$bindir"/*) [ "${owner[$f]:-}" = velotunnel ] || fail "$f belongs in velotunnel" ;;
  usr/share/velotunnel/*) [ "${owner[$f]:-}" = velotunnel-data ] || fail "$f belongs in velotunnel-data" ;;
  esac
done

# One version everywhere.
changelog=$(sed -n '1s/^velotunnel (\([^)]*\)).*/\1/p' "$src/debian/changelog")
[ "$changelog" = "$version" ] || [ "${changelog%-*}" = "$version" ] ||
  fail "debian/changelog says $changelog, CMake $version"
for prog in velotunnel velotunnel-tools; do
  said=$("$stage/usr/bin/$prog" --version) || fail "$prog --version failed"
  [ "$said" = "$prog $version" ] || fail "$prog --version says \"$said\", not \"$prog $version\""
done
for page in man6/velotunnel.6 man1/velotunnel-tools.1; do
  grep -q "^\.TH .*\"VeloTunnel $version\"" "$stage/usr/share/man/$page" ||
    fail "$page does not carry version $version"
done
metainfo="$stage/usr/share/metainfo/io.github.velotunnel.VeloTunnel.metainfo.xml"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
[ "$newest" = "$version" ] || fail "the metainfo's newest release is $newest, not $version"

[ "$errors" -eq 0 ] || exit 1
echo "package test: ok (${#installed[@]} files)"
