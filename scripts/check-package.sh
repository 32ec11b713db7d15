#!/usr/bin/env bash
# Checks what an install delivers, from a configured build folder (default build/release): the man
# page renders without warnings; cpack makes the .deb, which holds the executable, both launchers
# and the man page and declares the libraries it needs; and, unpacked into a scratch folder, its
# launchers decrypt an example given by a path relative to the working folder.
# Usage: scripts/check-package.sh [build-folder]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="${1:-build/release}"

fail() {
  echo "check-package: $*" >&2
  exit 1
}

echo "== man page" >&2
warnings="$(groff -man -ww -z doc/quarnel.1 2>&1)"
[ -z "$warnings" ] || fail "doc/quarnel.1 renders with warnings: $warnings"

echo "== .deb from $build" >&2
cmake --build "$build" --target Quarnel
rm -rf "$build/package"
log="$(cd "$build" && cpack -G DEB 2>&1)" || fail "cpack failed: $log"
packages=("$build"/package/quarnel_*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "expected one .deb in $build/package"
deb="${packages[0]}"

contents="$(dpkg-deb -c "$deb")"
for path in ./usr/lib/quarnel/Quarnel ./usr/bin/quarnel ./usr/bin/Quarnel \
  ./usr/share/man/man1/quarnel.1; do
  grep -q " $path\( -> .*\)\?$" <<<"$contents" || fail "$deb lacks $path"
done
depends="$(dpkg-deb -f "$deb" Depends)"
# libcrypto ships in Debian's libssl<version> package, tbbmalloc in libtbbmalloc<version>.
for library in 'libssl[0-9.]+' 'libtbbmalloc[0-9]+'; do
  grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done

echo "== unpacked launchers" >&2
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# A space in the install's path must not split the launcher's path to the executable.
unpacked="$scratch/un packed"
dpkg-deb -x "$deb" "$unpacked"
mkdir "$scratch/work"
cp examples/quillhold-example.qh "$scratch/work/"
# Also through a link to a launcher, placed elsewhere: it finds the executable from its target.
ln -s "$unpacked/usr/bin/quarnel" "$scratch/linked-quarnel"
key=2dd61a0e0768416914ddb549cf481aa44c17a51829d16ac44a482abf5e185385
# Each launcher by its path, and quarnel found on PATH, as a shell user runs it.
for launcher in "$unpacked/usr/bin/quarnel" "$unpacked/usr/bin/Quarnel" \
  "$scratch/linked-quarnel" quarnel; do
  rm -f "$scratch/work/plain.txt"
  printed="$(cd "$scratch/work" && PATH="$unpacked/usr/bin:$PATH" "$launcher" \
    -input quillhold-example.qh -output plain.txt -key "$key" -mode title)"
  [ "$printed" = "Files Processed: 1" ] || fail "$launcher printed: $printed"
  cmp -s "$scratch/work/plain.txt" examples/quillhold-example.txt ||
    fail "$launcher did not write the example's plain text into the working folder"
done
# Called directly, the executable keeps its own rule: the relative input means a file beside it.
printed="$(cd "$scratch/work" && "$unpacked/usr/lib/quarnel/Quarnel" -input quillhold-example.qh \
  -output plain.txt -key "$key" -mode title)"
[ "$printed" = "$(printf 'Error: could not read input file.\nFiles Processed: 0')" ] ||
  fail "the executable called directly printed: $printed"
version="$("$unpacked/usr/bin/quarnel" --version)"
[ "${version#Quarnel }" != "$version" ] || fail "the unpacked launcher printed: $version"
echo "check-package: $deb passed (Depends: $depends)" >&2
