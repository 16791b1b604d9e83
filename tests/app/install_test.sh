#!/usr/bin/env bash
# `cmake --install` puts every file in place, and the installed program
# finds its window module and plays the bundled demo with no game given.
#   install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null
for f in bin/miravel bin/miravel-pack bin/miravel-scramble lib/"$(gcc -print-multiarch)"/miravel/miravel-sdl.so \
         share/man/man1/miravel.1.gz share/man/man7/miravel-commands.7.gz share/applications/miravel.desktop \
         share/icons/hicolor/256x256/apps/miravel.png share/doc/miravel/commands.md \
         share/doc/miravel/commands.html \
         share/miravel/demo/0.txt share/miravel/demo/events.txt share/miravel/demo/arc.mra; do
  [ -f "$stage/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
[ ! -e "$stage/share/miravel/demo/envdata" ] || { echo "a player's settings were installed" >&2; exit 1; }
# Run from an empty folder, so the program has only the installed demo to play;
# the built program plays a copy of the same files for comparison.
cp -r "$stage/share/miravel/demo" "$stage/ref-demo"
cd "$stage"
export XDG_DATA_HOME="$stage/data"
# Its run is the built program's run of the same files.
status=0
"$stage/bin/miravel" --headless --max-ms 8000 --dump "$stage/d.json" >/dev/null 2>&1 || status=$?
[ "$status" -eq 3 ] || { echo "the installed program exited $status" >&2; exit 1; }
"$build/miravel" --headless --max-ms 8000 --dump "$stage/ref.json" "$stage/ref-demo" >/dev/null 2>&1 || true
[ ! -e "$stage/share/miravel/demo/envdata" ] && [ -f "$stage/data/miravel/demo/envdata" ] ||
  { echo "the installed demo saved into the system's folder" >&2; exit 1; }
cmp -s "$stage/d.json" "$stage/ref.json" || {
  echo "the installed program ran the demo differently:" >&2
  diff "$stage/d.json" "$stage/ref.json" >&2 || true
  exit 1
}
# The window module loads from its private folder (SDL's dummy video driver needs
# no display; the run is stopped after a moment).
out="$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 3 "$stage/bin/miravel" 2>&1 || true)"
if grep -q "cannot load the window platform" <<<"$out"; then
  echo "the installed program cannot find its window module: $out" >&2; exit 1
fi
for page in man1/miravel.1.gz man7/miravel-commands.7.gz; do
  man -l "$stage/share/man/$page" >/dev/null 2>&1 || { echo "the man page $page does not render" >&2; exit 1; }
done
