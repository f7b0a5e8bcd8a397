#!/usr/bin/env bash
# Builds the Debian packages with CPack into build/packages/ (korvel: the run-time, kbc, docs and
# man pages; korvel-dbg: their debug info) and checks them: the control fields, the Debian
# packages they depend on (each one a package of this system), the files they hold, and that the
# tools unpacked from them bind and run a program. The packages are unpacked with dpkg -x into a
# scratch directory: nothing is installed on this machine. Prints the package files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=$(scripts/build.sh | tail -n 1)
out=$PWD/$dir/packages
rm -rf "$out"
(cd "$dir" && cpack -G DEB -B "$out" >"$out.log" 2>&1) || { cat "$out.log"; echo "package: cpack failed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

arch=$(dpkg --print-architecture)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$dir/CPackConfig.cmake")
[ -n "$version" ] || fail "no package version in $dir/CPackConfig.cmake"
main=$out/korvel_${version}-1_${arch}.deb
debug=$out/korvel-dbg_${version}-1_${arch}.deb
[ -f "$main" ] && [ -f "$debug" ] || fail "cpack did not make $main and $debug: $(ls "$out")"

field() { dpkg-deb -f "$1" "$2"; }
expect_field() {
  local got
  got=$(field "$1" "$2")
  [ "$got" = "$3" ] || fail "$(basename "$1"): $2 is '$got', not '$3'"
}
expect_field "$main" Package korvel
expect_field "$main" Version "$version-1"
expect_field "$main" Architecture "$arch"
expect_field "$main" Section interpreters
expect_field "$debug" Package korvel-dbg
expect_field "$debug" Depends "korvel (= $version-1)"
expect_field "$debug" Section debug
for f in "$main" "$debug"; do
  [ -n "$(field "$f" Maintainer)" ] || fail "$(basename "$f") has no maintainer"
  [ "$(field "$f" Description | wc -l)" -ge 2 ] || fail "$(basename "$f") has no long description"
done

# Every dependency is a package of this system, and the libraries the run-time links and the
# ones it loads by name are among them.
depends=$(field "$main" Depends)
names=$(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/^ *//; s/ *$//')
for name in $names; do
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed" ||
    fail "the dependency $name is not a package installed here"
done
for name in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libpng16-16 \
            libjpeg62-turbo libpulse0 libodbc2 fonts-dejavu-core fonts-liberation2; do
  echo "$names" | grep -qx "$name" || fail "korvel does not depend on $name: $depends"
done

dpkg-deb -c "$main" | awk '{print $6}' >"$work/main.files"
for file in ./usr/bin/korvel ./usr/bin/kbc ./usr/share/man/man1/korvel.1.gz ./usr/share/man/man1/kbc.1.gz \
            ./usr/share/doc/korvel/README.md ./usr/share/doc/korvel/kbc.md ./usr/share/doc/korvel/tutorial.md ./usr/share/doc/korvel/tutorial/hello.kbs; do
  grep -qx "$file" "$work/main.files" || fail "korvel does not hold $file"
done
grep -q '^\./usr/lib/debug' "$work/main.files" && fail "korvel holds debug info"

root=$work/root
dpkg -x "$main" "$root"
dpkg -x "$debug" "$root"
for program in korvel kbc; do
  id=$(readelf --notes "$root/usr/bin/$program" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  [ -f "$root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || fail "korvel-dbg has no debug info for $program"
done

# The unpacked tools on their own: kbc binds the korvel beside it, and the program runs headless.
mkdir "$work/run"
cd "$work/run"
: >debug
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$root/usr/bin/kbc" run "$root/usr/share/doc/korvel/examples/demo.kbs" ||
  fail "kbc run of the demo failed"
grep -q "fib(10) = 55" debug || fail "the demo did not run: $(cat debug)"
"$root/usr/bin/kbc" bind "$root/usr/share/doc/korvel/examples/hello.kbs" -o hello
size=$(stat -c %s hello)
[ "$size" -lt 2000000 ] || fail "a bound program of a small image is $size bytes"
cmp -s -n "$(stat -c %s "$root/usr/bin/korvel")" "$root/usr/bin/korvel" hello || fail "kbc did not bind the packaged run-time"
echo "package: checked $(basename "$main") and $(basename "$debug") (a bound program: $size bytes)" >&2
echo "$main"
echo "$debug"
