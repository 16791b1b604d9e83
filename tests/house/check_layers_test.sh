#!/usr/bin/env bash
# The layer check must pass a tree that keeps the house rules and fail each
# kind of breach: an include that points up, a platform call outside
# src/platform, the working folder, a file opened outside resource/platform,
# graphics' state changed from text other than through graphics' face.
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree() {
  rm -rf "$work/src"
  mkdir -p "$work/src/graphics" "$work/src/text" "$work/src/resource" "$work/src/platform"
  printf '#include "script/context.h"\n#include "sound/sound.h"\n' >"$work/src/graphics/a.cpp"
  printf '#include "graphics/graphics.h"\nvoid W(Engine& e) { e.gfx.window.shown = true; }\n' >"$work/src/text/b.cpp"
  printf 'FILE* f = fopen(p, "rb");\n' >"$work/src/resource/c.cpp"
  printf 'void S() { usleep(5); }\n' >"$work/src/platform/d.cpp"
}
fail=0
tree
"$check" "$work/src" >/dev/null || { echo "a clean tree was refused"; fail=1; }
for breach in \
  'graphics/a.cpp:#include "text/text.h"' \
  'resource/c.cpp:#include "graphics/surface.h"' \
  'text/b.cpp:  int t = time(nullptr);' \
  'text/b.cpp:  chdir(folder);' \
  'graphics/a.cpp:  std::ifstream in(path);' \
  'text/b.cpp:  FILE* f = fopen(path, "wb");' \
  'text/b.cpp:  e.gfx.sprites[n].visible = 0;' \
  'text/b.cpp:  e_.gfx.scene.menuBackdrop = 1;'; do
  tree
  printf '%s\n' "${breach#*:}" >>"$work/src/${breach%%:*}"
  if "$check" "$work/src" >/dev/null; then echo "not refused: $breach"; fail=1; fi
done
[ "$fail" -eq 0 ] && echo "the layer check refuses every breach"
exit "$fail"
