#!/usr/bin/env bash
# The installed program finds its panel file in the installed data folder, from
# a working directory of its own, with no file of the build beside it: the
# quit-on-SIGTERM check, run on the copy `cmake --install` makes.
set -u
build="$1"
plugins="$2"
here="$(cd "$(dirname "$0")" && pwd)"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cmake --install "$build" --prefix "$prefix" > "$prefix/install.txt" || fail "cmake --install"
for file in bin/quelmara bin/quelmara-plant share/quelmara/Quelmara.uir; do
  [ -e "$prefix/$file" ] || fail "$file was not installed"
done
[ ! -e "$prefix/bin/quelmara-data-dir" ] || fail "the build's data folder file was installed"
bash "$here/quit_signal.sh" "$prefix/bin/quelmara" "$plugins" || fail "the installed program"
echo "installed program: ok"
