#!/usr/bin/env bash
# Two builds of this tree, in build folders of different names, make the same Debian package
# byte for byte: fixed times (SOURCE_DATE_EPOCH), sorted archives, no build path in the
# programs. The second build is a fresh one, in a folder of its own, of the build given.
#   tests/package_reproducible.sh SOURCE_DIR BUILD_DIR
# Exit 77 (skipped) without cpack's Debian tools.
set -euo pipefail
src="$(cd "$1" && pwd)"
first="$(cd "$2" && pwd)"
if ! command -v dpkg-shlibdeps >/dev/null || ! command -v dpkg-deb >/dev/null; then
  echo "package_reproducible: dpkg-shlibdeps or dpkg-deb missing (dpkg-dev); skipped" >&2
  exit 77
fi
work="$(mktemp -d /tmp/bd-repro-XXXXXX)"
trap '[ -n "${BD_KEEP:-}" ] || rm -rf "$work"' EXIT
jobs="${BD_TEST_JOBS:-4}"
# The same compilers, flags and build type as the first build (from its cache).
same=()
for v in CMAKE_BUILD_TYPE CMAKE_C_COMPILER CMAKE_CXX_COMPILER CMAKE_C_FLAGS CMAKE_CXX_FLAGS BD_HARDENING; do
  value="$(sed -n "s/^$v:[A-Z]*=//p" "$first/CMakeCache.txt")"
  same+=("-D$v=$value")
done
cmake -S "$src" -B "$work/another-build" -G Ninja "${same[@]}" -DBD_TESTS=OFF -DBD_BENCH=OFF \
      -DBD_LAUNCHER_EXE=OFF >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
cmake --build "$work/another-build" -j "$jobs" >>"$work/build.log" 2>&1 || { tail -30 "$work/build.log" >&2; exit 1; }
for b in "$first" "$work/another-build"; do
  out="$work/out-$(basename "$b")"
  cpack -G DEB --config "$b/CPackConfig.cmake" -B "$out" >>"$work/build.log" 2>&1 || { tail -30 "$work/build.log" >&2; exit 1; }
  sleep 1  # a time taken from the clock would now differ
done
set -- "$work"/out-*/*.deb
a="$1" b="$2"
if cmp -s "$a" "$b"; then
  echo "package_reproducible: $(basename "$a") is the same from both builds ($(stat -c %s "$a") bytes)" >&2
  exit 0
fi
echo "package_reproducible: the two packages differ; in:" >&2
mkdir -p "$work/x/a" "$work/x/b" && dpkg-deb -R "$a" "$work/x/a" && dpkg-deb -R "$b" "$work/x/b"
diff -r "$work/x/a" "$work/x/b" >&2 || true
cmp "$a" "$b" >&2 || true
exit 1
