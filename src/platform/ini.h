// Ini-file text: the lookup behind `getini` and the per-user registry file,
// and the comparison of names without ASCII case it uses.
#pragma once

#include <string>
#include <string_view>

namespace mrv {

// Equal text, ASCII letters compared without case and other bytes as they
// are (ini names, font family names).
inline bool SameAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

namespace detail {
// Without blanks (and a carriage return) at either end.
inline std::string_view IniTrim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}
}  // namespace detail

// Looks `key` up in [section] of ini-file text: section and key names
// compared without regard to ASCII case, blanks around names and values
// dropped, and one pair of quotes around a value removed. Lines starting
// with ";" are comments. False when the section or the key is missing.
inline bool IniLookup(const std::string& text, const std::string& section, const std::string& key,
               std::string* out) {
  const std::string_view wantSection = detail::IniTrim(section), wantKey = detail::IniTrim(key);
  bool inSection = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = detail::IniTrim(std::string_view(text).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      if (close == std::string::npos) continue;
      inSection = SameAsciiCase(detail::IniTrim(line.substr(1, close - 1)), wantSection);
      continue;
    }
    const size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos) continue;
    if (!SameAsciiCase(detail::IniTrim(line.substr(0, eq)), wantKey)) continue;
    std::string_view value = detail::IniTrim(line.substr(eq + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    out->assign(value);
    return true;
  }
  return false;
}

}  // namespace mrv
