// PENDING: a small BMP-only tag loader standing in for the image loader
// until it lands; deleted then.
#include <cstdlib>

#include "engine/engine.h"
#include "engine/error.h"
#include "graphics/scene_internal.h"
#include "platform/platform.h"

namespace mrv::gfx {

// A surface that already carries this tag is only rewound to its first cell; any other tag resets
// it and fills it again. The name is written after the pixels are in, because the shortcut trusts
// it.
void LoadImage(Engine& e, Surface& s, const std::string& tag) {
  if (!s.name.empty() && s.name == tag) {
    s.cell = 0;
    return;
  }
  s.Reset();
  s.mode = LeftUp;
  if (!tag.empty() && tag[0] == '*') {
    s.Create(1, 1, 24);
    s.name = tag;
    return;
  }
  std::string file = tag;
  if (!tag.empty() && tag[0] == ':') {
    size_t semi = tag.find(';');
    if (semi == std::string::npos) ErrorReport(e, "タグエラー", "タグの指定がおかしいです。");
    char k = tag.size() > 1 ? tag[1] : 0;
    if (k == 'a') s.mode = Alpha;
    if (k == 'c') s.mode = Copy;
    if (k == 'r') s.mode = RightUp;
    // A slash counts only before the semicolon, so one in the file's path is no cell description.
    // ":a/3,100,0;x.bmp" gives 3 cells, duration 100, loop mode 0 and file "x.bmp".
    size_t slash = tag.find('/');
    if (slash != std::string::npos && slash < semi) {
      const char* p = tag.c_str() + slash + 1;
      char* end;
      s.cellCount = static_cast<int>(std::strtol(p, &end, 10));
      s.cellDuration = static_cast<int>(std::strtol(end + 1, &end, 10));
      s.loopMode = static_cast<int>(std::strtol(end + 1, &end, 10));
      s.animStart = e.platform.Ticks();
    }
    file = tag.substr(semi + 1);
  }
  if (!s.LoadBmpFile(file)) ErrorReport(e, "ロードエラー", "ファイル" + file + "を開けません。");
  s.name = tag;
}

}  // namespace mrv::gfx
