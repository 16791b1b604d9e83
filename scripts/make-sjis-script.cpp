// Writes a script file in Shift-JIS (CP932) from its UTF-8 source, with the
// engine's own converter (run by the build for the demo): the UTF-8 file is
// the one authors edit, the Shift-JIS one the game folder holds.
//
// usage: make-sjis-script IN.txt OUT.txt
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "script/limits.h"
#include "script/sjis.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: make-sjis-script IN.txt OUT.txt\n", stderr);
    return 2;
  }
  std::string utf8;
  if (!mrv::AppendWholeFile(argv[1], &utf8, mrv::limits::kFileBytes)) {
    std::fprintf(stderr, "make-sjis-script: cannot read %s\n", argv[1]);
    return 1;
  }
  if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) utf8.erase(0, 3);
  std::string sjis;
  size_t bad = 0;
  if (!mrv::Utf8ToSjisExact(utf8, &sjis, &bad)) {
    int line = 1;
    for (size_t i = 0; i < bad; ++i) line += utf8[i] == '\n';
    std::fprintf(stderr, "%s:%d: not UTF-8, or a character Shift-JIS (CP932) lacks\n", argv[1], line);
    return 1;
  }
  if (!mrv::WriteWholeFile(argv[2], sjis.data(), sjis.size())) {
    std::fprintf(stderr, "make-sjis-script: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
