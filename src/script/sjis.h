// Shift-JIS (code page 932) text: the engine's own encoding. Scripts, saved
// strings and script file names are CP932 bytes; messages, the platform and
// the disk speak UTF-8. These helpers convert at those borders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mrv {

// True for the first byte of a two-byte character (0x81-0x9F, 0xE0-0xFC).
inline bool IsSjisLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The CP932 code of the character at `p`: lead << 8 | trail for a two-byte
// character, else the single byte.
inline uint16_t SjisCode(const char* p) {
  auto b0 = static_cast<uint8_t>(p[0]);
  if (IsSjisLead(b0)) return static_cast<uint16_t>(b0 << 8 | static_cast<uint8_t>(p[1]));
  return b0;
}

// Is `code` one of the characters of `set` (CP932 text)?
bool InSjisSet(std::string_view set, uint16_t code);

// The Unicode code point of one CP932 character (a single byte, or lead << 8 | trail).
// 0 when the code has no character.
uint32_t SjisCharToUnicode(uint16_t code);

// CP932 bytes to UTF-8. Undefined codes and a lone lead byte at the end become U+FFFD.
std::string SjisToUtf8(std::string_view sjis);

// Cuts CP932 text to at most `max` bytes without splitting a two-byte character.
void CutSjis(std::string* s, size_t max);

// UTF-8 to CP932. Characters CP932 lacks become "?".
std::string Utf8ToSjis(std::string_view utf8);
// The same, telling whether every character had a CP932 code: false leaves
// in *bad the byte offset (in `utf8`) of the first that had none, or of the
// first malformed sequence. The JIS forms of a few characters (WAVE DASH
// U+301C and others) are written as CP932's own.
bool Utf8ToSjisExact(std::string_view utf8, std::string* out, size_t* bad);

// True for text that reads as UTF-8 throughout and holds Japanese (kana,
// kanji, full-width forms): a script saved in UTF-8 by mistake.
bool LooksLikeUtf8Japanese(std::string_view bytes);

}  // namespace mrv
