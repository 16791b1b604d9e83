/*
 * Converts script text between CP932 bytes and UTF-8, and shortens CP932 strings without splitting
 * a character. Both directions share one pair of tables, built on first use and constant
 * afterwards: decoding indexes a flat array by code, encoding looks the code point up in a hash
 * map. Input that cannot be converted never fails the call; it becomes U+FFFD in UTF-8 and "?" in
 * CP932.
 */
#include "engine/sjis.h"

#include <iconv.h>

#include <unordered_map>
#include <vector>

namespace mrv {

namespace {

// CP932 to Unicode for every two-byte code, built once from the C library's
// converter; single bytes are ASCII or half-width katakana.
struct Tables {
  // Indexed by lead << 8 | trail; 0 means no character. If the converter cannot be opened, it
  // stays all 0 and two-byte characters decode to U+FFFD.
  std::vector<uint32_t> twoByte = std::vector<uint32_t>(65536, 0);
  std::unordered_map<uint32_t, uint16_t> reverse;

  Tables() {
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
      if (!IsSjisLead(static_cast<uint8_t>(lead))) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        if (trail == 0x7F) continue;
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        uint32_t out = 0;
        char* ip = in;
        char* op = reinterpret_cast<char*>(&out);
        size_t il = 2, ol = 4;
        // Puts the converter back in its initial state, so a rejected pair cannot affect the next
        // one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // ol == 0 means all four bytes of one code point were written, so a partial result is not
        // stored.
        if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && ol == 0) {
          uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
          twoByte[code] = out;
          reverse.emplace(out, code);  // the first (lowest) code wins for duplicates
        }
      }
    }
    iconv_close(cd);
  }
};

const Tables& T() {
  static const Tables tables;
  return tables;
}

// Example: U+3042 takes the three-byte branch and gives E3 81 82.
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

// Returns 0 for a code without a character. Half-width katakana map by a fixed distance: 0xB1
// gives 0xFF61 + 0x10 = U+FF71.
uint32_t SjisCharToUnicode(uint16_t code) {
  if (code < 0x80) return code;
  if (code >= 0xA1 && code <= 0xDF) return 0xFF61 + (code - 0xA1);
  if (code < 0x100) return 0;
  return T().twoByte[code];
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
        // The ++i consumes the trail byte even when the pair has no mapping, so a bad pair yields
        // one U+FFFD.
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
  const auto& rev = T().reverse;
  for (size_t i = 0; i < s.size();) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    uint32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
    else { out += '?'; ++i; continue; }
    // A sequence cut off by the end of the text becomes one "?" and ends the conversion.
    if (i + n > s.size()) { out += '?'; break; }
    bool ok = true;
    for (int k = 1; k < n; ++k) {
      uint8_t t = static_cast<uint8_t>(s[i + k]);
      if ((t & 0xC0) != 0x80) { ok = false; break; }
      cp = cp << 6 | (t & 0x3F);
    }
    // Only the first byte is skipped, so the rest is read afresh: E3 41 42 gives "?AB".
    if (!ok) { out += '?'; ++i; continue; }
    i += n;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp >= 0xFF61 && cp <= 0xFF9F) {
      out += static_cast<char>(0xA1 + (cp - 0xFF61));
    } else if (auto it = rev.find(cp); it != rev.end()) {
      out += static_cast<char>(it->second >> 8);
      out += static_cast<char>(it->second & 0xFF);
    } else {
      out += '?';
    }
  }
  return out;
}

// Cuts to at most max bytes on a character boundary: two two-byte characters with max 3 keep 2
// bytes.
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
