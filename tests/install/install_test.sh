#!/usr/bin/env bash
# Installs the build into a scratch prefix with `cmake --install` and checks that the installed
# tools work on their own: kbc binds the installed run-time (not the build tree's), the bound
# program runs, headless, the run-time carries no debug info and its debug info is where debuggers
# look for it by build ID, and the man pages and docs are there. With a size limit (in bytes) as
# the third argument, the bound program of a small image must stay below it.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR [SIZE_LIMIT]
set -euo pipefail
build=$1 source=$2 limit=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }

for file in bin/korvel bin/kbc; do
  [ -x "$prefix/$file" ] || fail "$file is not installed"
  readelf -S "$prefix/$file" | grep -q '\.debug_info' && fail "$file carries its debug info"
  id=$(readelf --notes "$prefix/$file" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  [ -n "$id" ] || fail "$file has no build ID"
  debug=$prefix/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [ -f "$debug" ] || fail "the debug info of $file is not at $debug"
  readelf -S "$debug" | grep -q '\.debug_info' || fail "$debug holds no debug info"
done
for file in share/man/man1/korvel.1.gz share/man/man1/kbc.1.gz share/doc/korvel/README.md \
            share/doc/korvel/kbc.md share/doc/korvel/tutorial.md share/doc/korvel/tutorial/hello.png share/doc/korvel/examples/hello.kbs; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
done
man_warnings=$(gzip -dc "$prefix/share/man/man1/korvel.1.gz" "$prefix/share/man/man1/kbc.1.gz" |
               groff -man -Tutf8 -ww -z 2>&1) || fail "groff cannot read the man pages"
[ -z "$man_warnings" ] || fail "the man pages have mistakes: $man_warnings"

cat >"$work/hello.kbs" <<'PROGRAM'
.block main
.entry start
    .finish unit
    Builtin 437, "DEBUG", "bound to the installed run-time", #0
    End #0
PROGRAM
mkdir "$work/run"
(cd "$work/run" && "$prefix/bin/kbc" bind ../hello.kbs -o hello) || fail "the installed kbc cannot bind"
runtime_size=$(stat -c %s "$prefix/bin/korvel")
cmp -s -n "$runtime_size" "$prefix/bin/korvel" "$work/run/hello" || fail "kbc did not bind the installed run-time"
# The bound program runs by itself, headless, anywhere: the build tree is not on its way.
: >"$work/run/debug"
(cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ./hello) ||
  fail "the bound program failed with status $?"
grep -qx "bound to the installed run-time" "$work/run/debug" || fail "the bound program did not run: $(cat "$work/run/debug")"
(cd "$work/run" && : >debug && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
   "$prefix/bin/kbc" run ../hello.kbs) || fail "kbc run with the installed run-time failed"
grep -qx "bound to the installed run-time" "$work/run/debug" || fail "kbc run did not run the program"

if [ -n "$limit" ]; then
  size=$(stat -c %s "$work/run/hello")
  [ "$size" -lt "$limit" ] || fail "a bound program of a small image is $size bytes, not below $limit"
fi
echo "install test: installed tools bind and run programs ($(stat -c %s "$work/run/hello") bytes bound)"
