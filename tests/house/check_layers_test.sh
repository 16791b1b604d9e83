#!/usr/bin/env bash
# The layer check must pass a tree that keeps the house rules and fail each
# kind of breach: an include that points up (by its path from src/ or
# relative to the file), a platform call outside src/platform, the working
# folder, a file opened or a program started outside resource/platform,
# graphics' state changed from text other than through graphics' face, a
# hook installed into a lower layer instead of an entry of Upcalls.
# Given cmake and a build folder, it also shows the build refusing a call to
# a higher layer through a prototype written by hand: a graphics file that
# calls the engine does not link as part of its layer, its twin that calls
# only the layers below does.
# usage: check_layers_test.sh CHECK_LAYERS [CMAKE BUILD_DIR]
set -uo pipefail
check="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tree() {
  rm -rf "$work/src"
  mkdir -p "$work/src/graphics" "$work/src/text" "$work/src/resource" "$work/src/platform" "$work/src/engine"
  printf '#include "script/context.h"\n#include "sound/sound.h"\n#include "../glyph/glyph.h"\n' >"$work/src/graphics/a.cpp"
  printf '#include "graphics/graphics.h"\n#include "../graphics/scene.h"\n#include "./internal.h"\n' >"$work/src/text/b.cpp"
  printf 'void W(Engine& e) { e.gfx.window.shown = true; }\n' >>"$work/src/text/b.cpp"
  printf 'FILE* f = fopen(p, "rb");\nint fd = ::open(p, O_RDONLY);\n' >"$work/src/resource/c.cpp"
  printf 'void S() { usleep(5); execvp(argv[0], argv); }\n' >"$work/src/platform/d.cpp"
  printf '#include "text/text.h"\n' >"$work/src/engine/e.cpp"
}
fail=0
tree
"$check" "$work/src" >/dev/null || { echo "a clean tree was refused:"; "$check" "$work/src"; fail=1; }
for breach in \
  'graphics/a.cpp:#include "text/text.h"' \
  'graphics/a.cpp:#include "../engine/engine.h"' \
  'graphics/a.cpp:#include "../../src/text/text.h"' \
  'text/b.cpp:#include "./../engine/engine.h"' \
  'resource/c.cpp:#include "graphics/surface.h"' \
  'text/b.cpp:  int t = time(nullptr);' \
  'text/b.cpp:  chdir(folder);' \
  'graphics/a.cpp:  std::ifstream in(path);' \
  'text/b.cpp:  FILE* f = fopen(path, "wb");' \
  'text/b.cpp:  int fd = ::open(path, O_RDONLY);' \
  'graphics/a.cpp:  int fd = open(path, O_WRONLY | O_CREAT, 0644);' \
  'engine/e.cpp:  FILE* p = popen(command, "r");' \
  'engine/e.cpp:  execvp(argv[0], argv);' \
  'text/b.cpp:  ::execl("/bin/sh", "sh", "-c", line, nullptr);' \
  'engine/e.cpp:  system(line);' \
  'text/b.cpp:  e.gfx.sprites[n].visible = 0;' \
  'text/b.cpp:  e_.gfx.scene.menuBackdrop = 1;' \
  'graphics/a.cpp:using TextWindowHider = void (*)(Engine& e, bool standingCommand);' \
  'graphics/a.cpp:  const uint8_t* (*glyphCell)(const Engine& e, int code) = nullptr;'; do
  tree
  printf '%s\n' "${breach#*:}" >>"$work/src/${breach%%:*}"
  if "$check" "$work/src" >/dev/null; then echo "not refused: $breach"; fail=1; fi
done

if [ $# -ge 3 ]; then
  cmake="$2"
  build="$3"
  if ! out=$("$cmake" --build "$build" --target miravel_wall_probe_below 2>&1); then
    echo "a call to a layer below was refused by the link:"
    echo "$out"
    fail=1
  fi
  if out=$("$cmake" --build "$build" --target miravel_wall_probe_breach 2>&1); then
    echo "not refused: a call to the engine layer from graphics, declared by hand"
    fail=1
  elif ! grep -q "undefined reference to .mrv::RunMenuCommand" <<<"$out"; then
    echo "the upward call failed to build, but not at the link:"
    echo "$out"
    fail=1
  fi
fi

[ "$fail" -eq 0 ] && echo "the layer check refuses every breach"
exit "$fail"
