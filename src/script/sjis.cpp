#include "script/sjis.h"

#include <algorithm>
#include <cstring>

#include "script/limits.h"

namespace mrv {

namespace {

// kTwoByteToUnicode: for each lead byte in order, the characters of the
// trails 0x40..0xFC (0: no character). kUnicodeToTwoByte: {code point, code}
// sorted by code point. Both made at build time from the C library's CP932.
#include "sjis_table.inc"

constexpr int kTrails = 0xFC - 0x40 + 1;

int LeadIndex(int lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1); }

// The {code point, code} entry of a character, or null.
const uint16_t* FindTwoByte(uint32_t cp) {
  const auto* end = std::end(kUnicodeToTwoByte);
  const auto* it = std::lower_bound(std::begin(kUnicodeToTwoByte), end, cp,
                                    [](const uint16_t* e, uint32_t c) { return e[0] < c; });
  return it != end && (*it)[0] == cp ? &(*it)[0] : nullptr;
}

void PutUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | cp >> 6);
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | cp >> 12);
    *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | cp >> 18);
    *out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

uint32_t SjisCharToUnicode(uint16_t code) {
  if (code < 0x80) return code;
  if (code >= 0xA1 && code <= 0xDF) return 0xFF61 + (code - 0xA1);
  if (code < 0x100) return 0;
  int lead = code >> 8, trail = code & 0xFF;
  if (!IsSjisLead(static_cast<uint8_t>(lead)) || trail < 0x40 || trail > 0xFC) return 0;
  return kTwoByteToUnicode[LeadIndex(lead) * kTrails + (trail - 0x40)];
}

std::string SjisToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 3 / 2);
  for (size_t i = 0; i < s.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    uint32_t cp;
    if (IsSjisLead(c)) {
      if (i + 1 >= s.size()) {
        cp = 0xFFFD;
      } else {
        cp = SjisCharToUnicode(static_cast<uint16_t>(c << 8 | static_cast<uint8_t>(s[++i])));
        if (cp == 0) cp = 0xFFFD;
      }
    } else {
      cp = SjisCharToUnicode(c);
      if (cp == 0) cp = 0xFFFD;
    }
    PutUtf8(&out, cp);
  }
  return out;
}

namespace {

// The characters of Unicode's JIS mapping that CP932 writes with other code
// points: text from other systems uses the first, CP932 has the second.
const uint32_t kJisVariants[][2] = {
    {0x301C, 0xFF5E},  // WAVE DASH
    {0x2016, 0x2225},  // DOUBLE VERTICAL LINE
    {0x2212, 0xFF0D},  // MINUS SIGN
    {0x2014, 0x2015},  // EM DASH
    {0x00A2, 0xFFE0},  // CENT SIGN
    {0x00A3, 0xFFE1},  // POUND SIGN
    {0x00AC, 0xFFE2},  // NOT SIGN
};

// One UTF-8 character at s[i]: its code point and length; false (length 1)
// for a malformed sequence.
bool NextUtf8(std::string_view s, size_t i, uint32_t* cp, int* n) {
  uint8_t c = static_cast<uint8_t>(s[i]);
  *n = 1;
  if (c < 0x80) { *cp = c; return true; }
  int len;
  uint32_t v;
  if ((c & 0xE0) == 0xC0) { v = c & 0x1F; len = 2; }
  else if ((c & 0xF0) == 0xE0) { v = c & 0x0F; len = 3; }
  else if ((c & 0xF8) == 0xF0) { v = c & 0x07; len = 4; }
  else return false;
  if (i + len > s.size()) return false;
  for (int k = 1; k < len; ++k) {
    uint8_t t = static_cast<uint8_t>(s[i + k]);
    if ((t & 0xC0) != 0x80) return false;
    v = v << 6 | (t & 0x3F);
  }
  // Overlong forms and surrogates are not characters.
  static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[len] || (v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return false;
  *cp = v;
  *n = len;
  return true;
}

// Appends the CP932 bytes of a code point; false when CP932 lacks it.
bool PutSjis(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
    return true;
  }
  if (cp >= 0xFF61 && cp <= 0xFF9F) {
    *out += static_cast<char>(0xA1 + (cp - 0xFF61));
    return true;
  }
  const uint16_t* hit = FindTwoByte(cp);
  for (const auto& v : kJisVariants)
    if (!hit && v[0] == cp) hit = FindTwoByte(v[1]);
  if (!hit) return false;
  *out += static_cast<char>(hit[1] >> 8);
  *out += static_cast<char>(hit[1] & 0xFF);
  return true;
}

}  // namespace

bool Utf8ToSjisExact(std::string_view s, std::string* out, size_t* bad) {
  out->clear();
  out->reserve(s.size());
  bool ok = true;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    int n;
    if (!NextUtf8(s, i, &cp, &n) || !PutSjis(out, cp)) {
      *out += '?';
      if (ok) *bad = i;
      ok = false;
    }
    i += static_cast<size_t>(n);
  }
  return ok;
}

std::string Utf8ToSjis(std::string_view s) {
  std::string out;
  size_t bad;
  Utf8ToSjisExact(s, &out, &bad);
  return out;
}

namespace {

// The two-byte characters ordinary Shift-JIS text is made of: the symbols
// and punctuation, the full-width digits and letters, hiragana, katakana
// and the first level of kanji.
bool IsCommonSjis(uint16_t code) {
  return (code >= 0x8140 && code <= 0x81FC) || (code >= 0x824F && code <= 0x82F1) ||
         (code >= 0x8340 && code <= 0x8396) || (code >= 0x889F && code <= 0x9872);
}

// Kana, the CJK punctuation and the full-width forms: what UTF-8 Japanese
// text holds on every line.
bool IsJapaneseUtf8(uint32_t cp) {
  return (cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

// The length of the run of bytes 0x00-0x7F at s[i], eight at a time.
size_t AsciiRun(std::string_view s, size_t i) {
  size_t start = i;
  while (i + 8 <= s.size()) {
    uint64_t v;
    std::memcpy(&v, s.data() + i, 8);
    if (v & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < s.size() && static_cast<uint8_t>(s[i]) < 0x80) ++i;
  return i - start;
}

// EUC-JP reads as Shift-JIS too, as half-width katakana and rare kanji:
// true when the text from `from` on, over its first kEucProbeBytes bytes
// above 0x7F (and at least kEucProbeMinBytes of them), is EUC-JP throughout
// and its Shift-JIS reading holds none of the common characters.
bool LooksLikeEucJp(std::string_view s, size_t from) {
  auto euc = [](uint8_t c) { return c >= 0xA1 && c <= 0xFE; };
  size_t seen = 0, i = from;
  while (i < s.size() && seen < static_cast<size_t>(limits::kEucProbeBytes)) {
    auto c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t n = c == 0x8F ? 3 : 2;  // 0x8F: a three-byte character (JIS X 0212)
    if (i + n > s.size() || !(euc(c) || c == 0x8E || c == 0x8F)) return false;
    for (size_t k = 1; k < n; ++k)
      if (!euc(static_cast<uint8_t>(s[i + k]))) return false;
    if (c == 0x8E && static_cast<uint8_t>(s[i + 1]) > 0xDF) return false;  // half-width kana
    i += n;
    seen += n;
  }
  if (seen < static_cast<size_t>(limits::kEucProbeMinBytes)) return false;
  for (size_t j = from; j + 1 < i;) {
    auto c = static_cast<uint8_t>(s[j]);
    if (!IsSjisLead(c)) {
      ++j;
      continue;
    }
    if (IsCommonSjis(static_cast<uint16_t>(c << 8 | static_cast<uint8_t>(s[j + 1])))) return false;
    j += 2;
  }
  return true;
}

}  // namespace

EncodingGuess GuessEncoding(std::string_view s) {
  size_t u = AsciiRun(s, 0);  // the UTF-8 reading has come this far
  if (u == s.size()) return {TextEncoding::Ascii, 0};
  const size_t first = u;      // the first byte above 0x7F
  size_t j = u;                // and the Shift-JIS reading this far
  bool sjisOk = true, sjisCommon = false, japanese = false;
  size_t sjisBad = 0;
  // Reads Shift-JIS characters until that reading has passed `to`.
  auto sjisUpTo = [&](size_t to) {
    while (sjisOk && j < to && j < s.size()) {
      auto c = static_cast<uint8_t>(s[j]);
      if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) {
        ++j;
      } else if (IsSjisLead(c) && j + 1 < s.size() &&
                 SjisCharToUnicode(static_cast<uint16_t>(c << 8 | static_cast<uint8_t>(s[j + 1])))) {
        sjisCommon = sjisCommon || IsCommonSjis(static_cast<uint16_t>(c << 8 | static_cast<uint8_t>(s[j + 1])));
        j += 2;
      } else {
        sjisOk = false;  // 0x80, 0xA0, 0xFD-0xFF, or a lead byte without its trail
        sjisBad = j;
      }
    }
  };
  while (u < s.size()) {
    if (u == j) {
      size_t run = AsciiRun(s, u);
      u += run;
      j += run;
      if (u == s.size()) break;
    }
    uint32_t cp;
    int n;
    if (!NextUtf8(s, u, &cp, &n)) {
      // Not UTF-8: Shift-JIS when that reading holds up to here, the
      // failing character included.
      sjisUpTo(u + 1);
      if (!sjisOk) return {TextEncoding::Neither, std::max(u, sjisBad)};
      if (!sjisCommon && LooksLikeEucJp(s, first)) return {TextEncoding::Neither, first};
      return {TextEncoding::ShiftJis, u};
    }
    japanese = japanese || IsJapaneseUtf8(cp);
    u += static_cast<size_t>(n);
    sjisUpTo(u);
    // Multi-byte UTF-8 that Shift-JIS cannot read: the converter checks the rest.
    if (!sjisOk) return {TextEncoding::Utf8, sjisBad};
  }
  // Both readings hold to the end: Shift-JIS, the engine's own, unless its
  // reading has none of the characters Shift-JIS text is made of, or the
  // UTF-8 reading holds Japanese.
  if (sjisCommon && !japanese) return {TextEncoding::ShiftJis, s.size()};
  return {TextEncoding::Utf8, s.size()};
}

void CutSjis(std::string* s, size_t max) {
  if (s->size() <= max) return;
  size_t p = 0;
  while (p < max) {
    size_t w = IsSjisLead(static_cast<uint8_t>((*s)[p])) ? 2 : 1;
    if (p + w > max) break;
    p += w;
  }
  s->resize(p);
}

bool InSjisSet(std::string_view set, uint16_t code) {
  for (size_t i = 0; i + 1 < set.size();) {
    uint16_t c = SjisCode(set.data() + i);
    if (c == code) return true;
    i += c > 0xFF ? 2 : 1;
  }
  return false;
}

}  // namespace mrv
