// Writes the CP932 tables the engine compiles in (run by the build):
// every two-byte code to its Unicode character, and back, from the C
// library's converter. One iconv call per code here saves it at every start.
//
// usage: make-sjis-table OUT.inc
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace {

bool IsLead(int c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-sjis-table OUT.inc\n");
    return 2;
  }
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("make-sjis-table: iconv_open CP932");
    return 1;
  }
  std::vector<uint16_t> forward;          // lead row by row, trails 0x40..0xFC
  std::map<uint32_t, uint16_t> reverse;  // the first (lowest) code wins for duplicates
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      uint32_t out = 0;
      if (trail != 0x7F) {
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char* ip = in;
        char* op = reinterpret_cast<char*>(&out);
        size_t il = 2, ol = 4;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || ol != 0) out = 0;
      }
      if (out > 0xFFFF) {
        std::fprintf(stderr, "make-sjis-table: %02X%02X maps outside the BMP\n", lead, trail);
        return 1;
      }
      forward.push_back(static_cast<uint16_t>(out));
      if (out) reverse.emplace(out, static_cast<uint16_t>(lead << 8 | trail));
    }
  }
  iconv_close(cd);
  if (reverse.size() < 7000) {
    std::fprintf(stderr, "make-sjis-table: the converter knows only %zu codes\n", reverse.size());
    return 1;
  }
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f, "// Made by scripts/make-sjis-table.cpp from iconv's CP932; do not edit.\n");
  std::fprintf(f, "static const uint16_t kTwoByteToUnicode[%zu] = {", forward.size());
  for (size_t i = 0; i < forward.size(); ++i)
    std::fprintf(f, "%s0x%04X,", i % 12 ? "" : "\n", forward[i]);
  std::fprintf(f, "\n};\n");
  std::fprintf(f, "static const uint16_t kUnicodeToTwoByte[%zu][2] = {", reverse.size());
  size_t i = 0;
  for (const auto& [cp, code] : reverse)
    std::fprintf(f, "%s{0x%04X,0x%04X},", i++ % 6 ? "" : "\n", cp, code);
  std::fprintf(f, "\n};\n");
  return std::fclose(f) == 0 ? 0 : 1;
}
