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

// The text of a line is taken two bytes to a cell, whatever the first byte
// is: a single-byte character pairs with the byte after it. The cell at `p`
// of the `n` bytes left takes one byte only when the text (or its line)
// ends after it.
inline size_t CellBytes(const char* p, size_t n) {
  return n >= 2 && p[1] != '\0' && p[1] != '\n' ? 2 : 1;
}

// The code of the cell at `p`: lead << 8 | trail for a two-byte character,
// first << 8 | second for a pair of single-byte characters (the first is no
// lead byte), the byte alone for a one-byte cell.
inline uint16_t CellCode(const char* p, size_t n) {
  auto b0 = static_cast<uint8_t>(p[0]);
  return CellBytes(p, n) == 2 ? static_cast<uint16_t>(b0 << 8 | static_cast<uint8_t>(p[1])) : b0;
}

// True for the code of a pair of single-byte characters.
inline bool IsHalfPair(uint16_t code) {
  return code > 0xFF && !IsSjisLead(static_cast<uint8_t>(code >> 8));
}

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

// How the bytes of a text file without the UTF-8 mark read.
enum class TextEncoding {
  Ascii,     // no byte above 0x7F: the same text either way
  ShiftJis,  // not UTF-8, and Shift-JIS up to where UTF-8 fails
  Utf8,      // UTF-8 with multi-byte characters, and no plausible Shift-JIS
  Neither,   // a byte sequence that is neither
};
struct EncodingGuess {
  TextEncoding encoding;
  size_t at;  // the byte offset where it was decided (Neither: the first byte neither reads)
};
// Decides at the first decisive evidence, reading the text both ways at
// once: a malformed UTF-8 sequence makes it Shift-JIS when that reading has
// held up to there, neither otherwise (and neither when the Shift-JIS read so
// far has no common two-byte character and the text reads as EUC-JP over
// its first bytes above 0x7F); a multi-byte UTF-8 character that
// breaks the Shift-JIS reading makes it UTF-8 (the converter checks the
// rest). When both readings hold to the end, Shift-JIS wins if it holds
// common two-byte characters (kana, level-1 kanji, full-width symbols) and
// the UTF-8 reading has no kana, CJK punctuation or full-width forms.
EncodingGuess GuessEncoding(std::string_view bytes);

}  // namespace mrv
