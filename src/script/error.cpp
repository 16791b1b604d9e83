#include "script/error.h"

#include <cstdarg>
#include <cstdio>

#include "script/context.h"
#include "script/sjis.h"

namespace mrv {

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, ap2);
  va_end(ap2);
  return out;
}

// The position line and the excerpt: the two lines before the cursor's line
// start with "|", the cursor's own line (up to the cursor) with ">".
static std::string Position(const Engine& e) {
  int32_t cur = e.cursor;
  if (cur < 0) cur = 0;
  if (cur > e.script.length) cur = e.script.length;
  int file = 0, line = 1;
  LocateLine(e, cur, &file, &line);
  const ScriptBuffer& sb = e.script;
  std::string out;
  if (!sb.fromPlainText) {
    // A scrambled script keeps no file boundaries: lines count from its start.
    out += Format("%s line:%d\n", sb.scrambledName.c_str(), line);
  } else {
    // Past the last file (the end of the text) the position is the end of
    // the last file that holds text, not an empty slot.
    if (!sb.slotLoaded[file]) {
      int j = file;
      while (j > 0 && !sb.slotLoaded[j]) --j;
      if (sb.slotLoaded[j]) {
        file = j;
        int f;
        LocateLine(e, sb.fileEnd[j], &f, &line);
      }
    }
    bool plain = sb.slotLoaded[file] && !sb.slotFromZeroName[file];
    out += Format(plain ? "%d.txt line:%d\n" : "0%d.txt line:%d\n", file, line);
  }

  // Find the line feed ending the third-last line before the cursor.
  int32_t start = cur;
  int feeds = 0;
  while (start > 0) {
    if (e.At(start - 1) == '\n' && ++feeds == 3) break;
    --start;
  }
  // `start` is now just after that line feed, or 0.
  std::string excerpt;
  int32_t ownLineStart = cur;
  while (ownLineStart > 0 && e.At(ownLineStart - 1) != '\n') --ownLineStart;
  for (int32_t p = start > 0 ? start - 1 : 0; p < cur; ++p) {
    char c = e.At(p);
    excerpt += c;
    if (c == '\n') excerpt += (p + 1 == ownLineStart) ? '>' : '|';
  }
  out += SjisToUtf8(excerpt);
  return out;
}

void ErrorReport(Engine& e, const std::string& caption, const std::string& text) {
  throw ScriptError{caption, text + "\n\n" + Position(e)};
}

}  // namespace mrv
