#include "script/sjis.h"

#include <algorithm>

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

std::string Utf8ToSjis(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    uint32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
    else { out += '?'; ++i; continue; }
    if (i + n > s.size()) { out += '?'; break; }
    bool ok = true;
    for (int k = 1; k < n; ++k) {
      uint8_t t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) { ok = false; break; }
      cp = cp << 6 | (t & 0x3F);
    }
    if (!ok) { out += '?'; ++i; continue; }
    i += n;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp >= 0xFF61 && cp <= 0xFF9F) {
      out += static_cast<char>(0xA1 + (cp - 0xFF61));
    } else if (const uint16_t* hit = FindTwoByte(cp)) {
      out += static_cast<char>(hit[1] >> 8);
      out += static_cast<char>(hit[1] & 0xFF);
    } else {
      out += '?';
    }
  }
  return out;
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

}  // namespace mrv
