// The links of README.md and docs/*.md: every relative link leads to a file
// that exists and, with an anchor, to a heading of that file; a link to a
// command's entry in the reference names a command that has one.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/folder.h"

namespace fs = std::filesystem;

namespace mrv::test {
namespace {

// The lines of a Markdown file outside its fenced code blocks, with their
// numbers; inside them a `#` begins no heading and `[a](b)` is no link.
std::vector<std::pair<int, std::string>> ProseLines(const std::string& markdown) {
  std::vector<std::pair<int, std::string>> lines;
  std::istringstream in(markdown);
  bool fenced = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.rfind("```", 0) == 0) fenced = !fenced;
    else if (!fenced) lines.emplace_back(number, line);
  }
  return lines;
}

// GitHub's anchor for a heading: lower case, punctuation dropped (letters,
// digits, `_` and `-` kept, and characters beyond ASCII other than CJK and
// full-width punctuation), each blank a hyphen; a repeated anchor gets -1, -2 ...
std::string Anchor(const std::string& heading) {
  std::string out;
  for (size_t i = 0; i < heading.size();) {
    const unsigned char c = static_cast<unsigned char>(heading[i]);
    if (c < 0x80) {
      if (std::isalnum(c) || c == '_' || c == '-') out += static_cast<char>(std::tolower(c));
      else if (c == ' ') out += '-';
      ++i;
      continue;
    }
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    uint32_t cp = c & (n == 4 ? 0x07 : n == 3 ? 0x0F : 0x1F);
    for (size_t k = 1; k < n && i + k < heading.size(); ++k) cp = cp << 6 | (heading[i + k] & 0x3F);
    const bool punctuation = (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x3000 && cp <= 0x303F) ||
                             (cp >= 0xFF01 && cp <= 0xFF0F) || (cp >= 0xFF1A && cp <= 0xFF20) ||
                             (cp >= 0xFF3B && cp <= 0xFF40) || (cp >= 0xFF5B && cp <= 0xFF65) || cp == 0xD7;
    if (!punctuation) out += heading.substr(i, n);
    i += n;
  }
  return out;
}

TEST(DocsLinks, AnchorsFollowGitHubsRule) {
  const struct {
    const char* heading;
    const char* anchor;
  } cases[] = {
      {"Flow: jumps, subroutines, loops", "flow-jumps-subroutines-loops"},
      {"menu_end", "menu_end"},
      {"1. A script: statements, labels and the two phases", "1-a-script-statements-labels-and-the-two-phases"},
      {"The `input` events", "the-input-events"},
      {"Shipping a game (Debian)", "shipping-a-game-debian"},
      {"セーブ、ロード", "セーブロード"},
  };
  for (const auto& c : cases) EXPECT_EQ(Anchor(c.heading), c.anchor) << c.heading;
}

// The anchors of a Markdown file's headings, or the ids of an HTML file.
std::set<std::string> Anchors(const fs::path& file) {
  std::set<std::string> anchors;
  const std::string text = ReadAll(file.string());
  if (file.extension() == ".html") {
    static const std::regex id(R"re(\sid="([^"]+)")re");
    for (std::sregex_iterator m(text.begin(), text.end(), id), end; m != end; ++m) anchors.insert((*m)[1]);
    return anchors;
  }
  std::map<std::string, int> seen;
  for (const auto& [number, line] : ProseLines(text)) {
    const size_t hashes = line.find_first_not_of('#');
    if (hashes == 0 || hashes > 6 || hashes == std::string::npos || line[hashes] != ' ') continue;
    const std::string base = Anchor(line.substr(hashes + 1));
    const int n = seen[base]++;
    anchors.insert(n == 0 ? base : base + "-" + std::to_string(n));
  }
  return anchors;
}

struct Link {
  fs::path file;
  int line;
  std::string text, target;
};

// The inline links and pictures of a Markdown file, leaving out those inside
// code spans (an odd number of backticks before them on the line).
std::vector<Link> Links(const fs::path& file) {
  static const std::regex link(R"(\[([^\]]*)\]\(([^)\s]+)(?:\s+"[^"]*")?\))");
  std::vector<Link> links;
  for (const auto& [number, line] : ProseLines(ReadAll(file.string()))) {
    for (std::sregex_iterator m(line.begin(), line.end(), link), end; m != end; ++m) {
      const std::string before = line.substr(0, static_cast<size_t>(m->position()));
      if (std::count(before.begin(), before.end(), '`') % 2 == 1) continue;
      links.push_back({file, number, (*m)[1], (*m)[2]});
    }
  }
  return links;
}

std::vector<fs::path> Documents() {
  const fs::path root(MIRAVEL_SOURCE_DIR);
  std::vector<fs::path> files = {root / "README.md"};
  for (const auto& entry : fs::directory_iterator(root / "docs"))
    if (entry.path().extension() == ".md") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DocsLinks, EveryRelativeLinkLeadsToAFileAndHeading) {
  size_t checked = 0;
  for (const fs::path& doc : Documents()) {
    for (const Link& l : Links(doc)) {
      if (l.target.find("://") != std::string::npos || l.target.rfind("mailto:", 0) == 0) continue;
      const std::string where = doc.filename().string() + ":" + std::to_string(l.line) + ": " + l.target;
      const size_t hash = l.target.find('#');
      const std::string path = l.target.substr(0, hash);
      const fs::path to = path.empty() ? doc : doc.parent_path() / path;
      ++checked;
      if (!fs::exists(to)) {
        ADD_FAILURE() << where << ": no such file";
        continue;
      }
      if (hash == std::string::npos) continue;
      const std::set<std::string> anchors = Anchors(to);
      EXPECT_TRUE(anchors.count(l.target.substr(hash + 1))) << where << ": no such heading";
    }
  }
  EXPECT_GT(checked, 10u);
}

// A link such as [`print`](commands.md#print) names a command: the
// reference has an entry headed with that name, and the link leads to it.
TEST(DocsLinks, EveryCommandLinkedInTheReferenceHasItsEntry) {
  const fs::path reference = fs::path(MIRAVEL_SOURCE_DIR) / "docs" / "commands.md";
  std::set<std::string> entries;
  for (const auto& [number, line] : ProseLines(ReadAll(reference.string())))
    if (line.rfind("#### ", 0) == 0) entries.insert(line.substr(5));
  ASSERT_GT(entries.size(), 300u);
  static const std::regex command("`([A-Za-z_][A-Za-z0-9_]*)`");
  size_t checked = 0;
  for (const fs::path& doc : Documents()) {
    for (const Link& l : Links(doc)) {
      const size_t hash = l.target.find('#');
      if (hash == std::string::npos || fs::path(l.target.substr(0, hash)).filename() != "commands.md") continue;
      std::smatch name;
      if (!std::regex_match(l.text, name, command)) continue;
      ++checked;
      const std::string where = doc.filename().string() + ":" + std::to_string(l.line) + ": " + l.text;
      EXPECT_TRUE(entries.count(name[1])) << where << ": the reference has no entry for it";
      EXPECT_EQ(l.target.substr(hash + 1), Anchor(name[1])) << where << ": leads elsewhere";
    }
  }
  EXPECT_GT(checked, 10u);
}

}  // namespace
}  // namespace mrv::test
