// `miravel check`: the lint. It loads the script with the engine's own
// loader, finds labels and statements by the statement loop's rules and
// reads command names and labels with the engine's readers, then reports
// what would stop or spoil the game. It runs nothing: no command handler is
// called, and no expression is evaluated.
#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/tools/tools.h"
#include "engine/engine.h"
#include "graphics/image.h"
#include "platform/headless/headless.h"
#include "resource/resource.h"
#include "script/args.h"
#include "script/error.h"
#include "script/sjis.h"

namespace fs = std::filesystem;

namespace mrv::tools {

namespace {

// The kinds an argument at each position (0, 1, ... between the commas) can
// have by the command's syntax line, one bit of ArgKind a kind, for the
// first `count` positions: every form of "|" and every way of the optional
// and repeated parts of the line counts.
using KindMask = uint32_t;
constexpr KindMask Bit(ArgKind k) { return KindMask{1} << static_cast<unsigned>(k); }

class PositionKinds {
 public:
  PositionKinds(std::string_view syntax, size_t count) : kinds_(std::min<size_t>(count, 64), 0) {
    SyntaxReader reader(syntax);
    const Node line = Parse(reader);
    Positions start;
    start.set(0);
    Apply(line, start);
  }
  KindMask At(size_t i) const { return i < kinds_.size() ? kinds_[i] : 0; }

 private:
  using Positions = std::bitset<64>;  // where an argument may stand
  struct Node {
    enum Type { Argument, Comma, Sequence, Forms, Optional, Repeated } type;
    ArgKind kind = ArgKind::Number;
    std::vector<Node> parts;
  };

  // The forms up to the closing bracket (or the end), which is consumed.
  static Node Parse(SyntaxReader& r) {
    Node forms{Node::Forms, ArgKind::Number, {Node{Node::Sequence, ArgKind::Number, {}}}};
    for (;;) {
      const SyntaxItem item = r.Next();
      std::vector<Node>& seq = forms.parts.back().parts;
      switch (item.type) {
        case SyntaxItem::Argument: seq.push_back({Node::Argument, item.kind, {}}); break;
        case SyntaxItem::Comma: seq.push_back({Node::Comma, ArgKind::Number, {}}); break;
        case SyntaxItem::Open: seq.push_back({Node::Optional, ArgKind::Number, {Parse(r)}}); break;
        case SyntaxItem::GroupOpen: seq.push_back(Parse(r)); break;
        case SyntaxItem::Repeat:
          if (!seq.empty()) seq.back() = {Node::Repeated, ArgKind::Number, {seq.back()}};
          break;
        case SyntaxItem::Or: forms.parts.push_back({Node::Sequence, ArgKind::Number, {}}); break;
        default: return forms;  // a closing bracket, the end
      }
    }
  }

  // Marks the kinds of n's arguments at the positions they may take from
  // `at`; the positions after n.
  Positions Apply(const Node& n, Positions at) {
    switch (n.type) {
      case Node::Argument:
        for (size_t p = 0; p < kinds_.size(); ++p)
          if (at.test(p)) kinds_[p] |= Bit(n.kind);
        return at;
      case Node::Comma: return at << 1;
      case Node::Sequence:
        for (const Node& part : n.parts) at = Apply(part, at);
        return at;
      case Node::Forms: {
        Positions out;
        for (const Node& form : n.parts) out |= Apply(form, at);
        return out;
      }
      case Node::Optional: return at | Apply(n.parts[0], at);
      case Node::Repeated:
        for (Positions all = at;;) {
          all |= Apply(n.parts[0], at);
          if (all == at) return at;
          at = all;
        }
    }
    return at;
  }

  std::vector<KindMask> kinds_;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

struct Finding {
  std::string file;
  int line;
  std::string message;  // UTF-8
};

// One argument of a command as written: where it starts, and its text.
struct Argument {
  int32_t at;
  std::string text;  // CP932, blanks around it removed
};

class Checker {
 public:
  Checker(Engine& e) : e_(e), s_(e.script.text) {}

  void Run();
  const std::vector<Finding>& findings() const { return findings_; }

 private:
  // --- positions and reports ---
  void Report(int32_t at, const std::string& message);
  std::string FileName(int slot) const;
  char At(int32_t p) const { return p >= 0 && p < e_.script.length ? s_[static_cast<size_t>(p)] : '\0'; }
  int32_t LineEnd(int32_t p) const {
    while (At(p) != '\n' && At(p) != '\0') ++p;
    return p;
  }
  bool IsLineStart(int32_t p) const {
    while (p > 0 && (At(p - 1) == ' ' || At(p - 1) == '\t')) --p;
    return p == 0 || At(p - 1) == '\n';
  }

  // --- passes ---
  void ScanLabels();
  void ScanSettings();
  void FindArchives();
  void WalkStatements();

  // --- statements ---
  int32_t Command(int32_t p, bool define);
  int32_t SkipConditions(int32_t p);
  int32_t SkipOperand(int32_t p);
  int32_t SkipExpression(int32_t p);
  int32_t ReadArguments(int32_t p, bool acrossLines, std::vector<Argument>* out);
  void CheckLabelArgument(const Argument& a);
  void CheckFile(int32_t at, const std::string& sjisName, const char* what);
  void CheckPictureTag(const Argument& a);
  bool LooksLikeText(int32_t p) const;
  void CheckTextLine(int32_t p);

  Engine& e_;
  const std::string& s_;
  std::vector<Finding> findings_;
  std::set<std::string> userCommands_;   // `defsub` names
  int32_t defineStart_ = -1;             // the position of *define, or -1
  bool archivesOn_ = false;              // `mra`, `mr2` or `mr3` in the script
  bool pluginArchives_ = false;          // `arc`: names may be in archives the lint cannot read
  bool archivesExist_ = false;           // an arc.mra .. arc9.mra is there
  bool archiveHintGiven_ = false;
  // The define block may call subroutines that stand after `game`: their
  // phase is not known from where they stand.
  bool collecting_ = false;              // a pass that only gathers the labels below
  bool inDefine_ = false;                // the statement stands in the define block
  bool phaseUnknown_ = false;            // it stands after a label the define block calls
  std::set<std::string> calledFromDefine_;
};

void Checker::Report(int32_t at, const std::string& message) {
  if (collecting_) return;
  int slot = 0, line = 1;
  LocateLine(e_, at, &slot, &line);
  findings_.push_back({FileName(slot), line, message});
}

std::string Checker::FileName(int slot) const {
  const ScriptBuffer& s = e_.script;
  if (!s.fromPlainText) return s.scrambledName;
  return ScriptFileName(slot, s.slotFromZeroName[slot]);
}

// The labels, found as the engine's label table finds them; a name given
// twice is reported (the engine refuses to start).
void Checker::ScanLabels() {
  std::map<std::string, int32_t> first;
  e_.labels.Clear();
  int32_t p = 0;
  std::string name;
  for (;;) {
    char c = At(p);
    if (c == '\t' || c == '\n' || c == ' ') { ++p; continue; }
    if (c == '\0') break;
    if (c == '*') {
      int32_t at = p;
      e_.cursor = p;
      ReadLabel(e_, &name);
      AsciiLower(&name);
      p = e_.cursor;
      if (At(p) == '\n') ++p;
      auto [it, added] = first.emplace(name, at);
      if (!added) {
        int slot, line;
        LocateLine(e_, it->second, &slot, &line);
        Report(at, Format("label *%s is defined twice (first at %s:%d)", SjisToUtf8(name).c_str(),
                          FileName(slot).c_str(), line));
      } else {
        e_.labels.index.emplace(name, static_cast<int>(e_.labels.entries.size()));
        e_.labels.entries.push_back({p, name});
      }
      if (name == "define" && defineStart_ < 0) defineStart_ = at;
      continue;
    }
    p = LineEnd(p);
  }
  if (!e_.labels.Find("define")) Report(0, "the script has no *define label, where the engine starts");
  if (!e_.labels.Find("start")) Report(0, "the script has no *start label, where the game begins");
}

// The define block's settings the other checks depend on: the archive
// commands and the `defsub` names, wherever they stand.
void Checker::ScanSettings() {
  for (int32_t p = 0; At(p) != '\0'; p = LineEnd(p) + 1) {
    int32_t q = p;
    while (At(q) != '\n' && At(q) != '\0') {
      while (At(q) == ' ' || At(q) == '\t' || At(q) == ':') ++q;
      if (!IsLetter(At(q))) break;
      std::string word;
      e_.cursor = q;
      ReadToken(e_, &word);
      q = e_.cursor;
      if (word == "mra" || word == "mr2" || word == "mr3") {
        archivesOn_ = true;
        if (word == "mr2") e_.res.prefix1 = true;
        if (word == "mr3") e_.res.prefix2 = true;
      } else if (word == "arc") {
        pluginArchives_ = true;
      } else if (word == "mradir" && At(q) == '"') {
        int32_t end = q + 1;
        while (At(end) != '"' && At(end) != '\n' && At(end) != '\0') ++end;
        e_.res.archiveFolder = res::DropTrailingBackslash(s_.substr(static_cast<size_t>(q) + 1,
                                                                    static_cast<size_t>(end - q - 1)));
      } else if (word == "defsub") {
        std::string name;
        e_.cursor = q;
        ReadToken(e_, &name);
        if (!name.empty()) userCommands_.insert(name);
      }
      // Only the first statement of a line, and those after ":" with no string.
      while (At(q) != ':' && At(q) != '\n' && At(q) != '\0' && At(q) != '"' && At(q) != ';') ++q;
      if (At(q) != ':') break;
    }
  }
}

// The MRA archives the engine would read; their index is built whether or
// not the script turns archive mode on, to tell the author which it needs.
void Checker::FindArchives() {
  for (int n = 0; n <= 9; ++n) {
    std::string name = n == 0 ? "arc.mra" : Format("arc%d.mra", n);
    if (!e_.res.archiveFolder.empty()) name = e_.res.archiveFolder + "\\" + name;
    if (!res::ResolvePath(e_, name).empty()) archivesExist_ = true;
  }
  if (!archivesExist_) return;
  bool mode = e_.res.archiveMode;
  e_.res.archiveMode = true;
  res::BuildArchiveIndex(e_);
  e_.res.archiveMode = mode;
}

// Prose rather than a command: a two-byte character, or several words with
// sentence punctuation ("Hello, world!").
bool Checker::LooksLikeText(int32_t p) const {
  int32_t end = LineEnd(p);
  int words = 1;
  bool punctuation = false;
  for (int32_t q = p; q < end; ++q) {
    uint8_t c = static_cast<uint8_t>(At(q));
    if (IsSjisLead(c)) return true;
    if (c == ' ' && IsLetter(At(q + 1))) ++words;
    if ((c == '.' || c == '!' || c == '?' || c == ',') && (q + 1 == end || At(q + 1) == ' '))
      punctuation = true;
  }
  return words >= 3 || (words >= 2 && punctuation);
}

// A text line walked as the printer takes it, two bytes to a cell: a
// single-byte character pairs with the byte after it, so a wait, a "/", a
// ruby's ")" or a two-byte character right after an odd run of them is
// swallowed (reported
// once a line); and a "#" that is no colour stops the game there.
void Checker::CheckTextLine(int32_t p) {
  const int32_t end = LineEnd(p);
  auto isHex = [](char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); };
  auto skipDigits = [&](int32_t q) {
    while (q < end && IsDigitChar(At(q))) ++q;
    return q;
  };
  // A variable reference: %n, ?n[...] or an alias (full-width digits, an
  // even count of bytes) and $n (a text of any length: the pairing ahead
  // is not known).
  auto skipReference = [&](int32_t q) {
    while (q < end && (IsLetter(At(q)) || IsDigitChar(At(q)) || At(q) == '[' || At(q) == ']')) ++q;
    return q;
  };
  bool pairing = true, pairReported = false, inRuby = false;
  for (int32_t q = p; q < end;) {
    const char c = At(q);
    const auto u = static_cast<uint8_t>(c);
    if (IsSjisLead(u)) {
      q += 2;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '@' || c == '\\' || c == '/' || c == '(' ||
               c == ')' || c == '>') {
      if (c == '(') inRuby = true;
      if (c == ')') inRuby = false;
      ++q;
    } else if (c == '_') {
      q += At(q + 1) == '@' || At(q + 1) == '\\' ? 2 : 1;
    } else if (c == '!') {
      char k = At(q + 1);
      if (k == 'w' || k == 'd' || k == 's') q = skipDigits(q + 2 + (k == 's' && At(q + 2) == 'd'));
      else ++q;
      if (At(q) == '%') q = skipReference(q + 1);
    } else if (c == '&' || c == '<') {
      q = skipDigits(q + 1);
    } else if (c == '{') {
      while (q < end && At(q) != '}') ++q;
      ++q;
    } else if (c == '%' || c == '?' || c == '$') {
      pairing = pairing && c != '$';
      q = skipReference(q + 1);
    } else if (c == '#') {
      int hex = 0;
      while (hex < 6 && isHex(At(q + 1 + hex))) ++hex;
      if (hex < 6) {
        Report(q, "\"#\" in text begins a colour (#rrggbb), and here no six hexadecimal digits "
                  "follow, so the game stops with a colour error: write the full-width ＃ instead");
        return;  // the line ends there when it runs
      }
      q += 7;
    } else {
      // A single-byte character: it and the next byte are one cell.
      const char next = q + 1 < end ? At(q + 1) : '\0';
      const char* swallowed = next == '@'                ? "the click wait \"@\""
                              : next == '\\'             ? "the page wait \"\\\""
                              : next == '/' && inRuby    ? "the \"/\" that begins the ruby"
                              : next == '/'              ? "the \"/\" that joins the next line"
                              : next == ')' && inRuby    ? "the \")\" that ends the ruby"
                                                         : nullptr;
      std::string wide;
      if (IsSjisLead(static_cast<uint8_t>(next)) && q + 2 < end) wide = SjisToUtf8(std::string{next, At(q + 2)});
      if (pairing && !pairReported && (swallowed || !wide.empty())) {
        pairReported = true;
        const std::string what = swallowed ? swallowed : "the first byte of \"" + wide + "\"";
        Report(q, Format("\"%c\" pairs with %s after it (text is taken two bytes at a time), so %s: "
                         "put a space after \"%c\"",
                         c, what.c_str(),
                         swallowed ? "it is drawn instead of working" : "the rest of the line is garbled", c));
      }
      q += next == '\0' ? 1 : 2;
    }
  }
}

// The statements in script order, with the phase the position belongs to:
// the define block runs from *define to `game`.
void Checker::WalkStatements() {
  bool& define = inDefine_;
  define = false;
  phaseUnknown_ = false;
  int32_t p = 0;
  std::string name;
  while (At(p) != '\0') {
    if (p == defineStart_) define = true;
    char c = At(p);
    if (c == '\t' || c == '\n' || c == ' ' || c == ':' || c == '~') {
      ++p;
    } else if (c == ';') {
      p = LineEnd(p);
    } else if (c == '*') {
      e_.cursor = p;
      ReadLabel(e_, &name);
      p = e_.cursor;
      AsciiLower(&name);
      if (!define) phaseUnknown_ = calledFromDefine_.count(name) != 0;
    } else if (IsLetter(c)) {
      int32_t start = p;
      e_.cursor = p;
      ReadToken(e_, &name);
      if (define && name == "game") {
        define = false;
        p = e_.cursor;
        continue;
      }
      p = Command(start, define);
    } else {
      if (define && c != '[' && !collecting_)
        Report(p, "text in the define block: the define block may hold commands only");
      if (!collecting_) CheckTextLine(p);
      p = LineEnd(p);
    }
  }
}

// Skips an operand of an expression: a number, a variable, a string, an
// alias, a parenthesised expression, with any unary minus.
int32_t Checker::SkipOperand(int32_t p) {
  char c;
  for (;;) {  // blanks, unary minus signs and variable marks ('%%%0' is one operand)
    while (At(p) == ' ' || At(p) == '\t') ++p;
    while (At(p) == '-') ++p;
    c = At(p);
    if (c != '%' && c != '$' && c != '?') break;
    ++p;
  }
  if (c == '"') {
    ++p;
    while (At(p) != '"' && At(p) != '\n' && At(p) != '\0') p += IsSjisLead(static_cast<uint8_t>(At(p))) ? 2 : 1;
    return At(p) == '"' ? p + 1 : p;
  }
  if (c == '(') {
    int depth = 0;
    do {
      if (At(p) == '(') ++depth;
      if (At(p) == ')') --depth;
      ++p;
    } while (depth > 0 && At(p) != '\n' && At(p) != '\0');
    return p;
  }
  if (c == '#') {
    ++p;
    while (IsDigitChar(At(p)) || (At(p) >= 'a' && At(p) <= 'f') || (At(p) >= 'A' && At(p) <= 'F')) ++p;
    return p;
  }
  while (IsLetter(At(p)) || IsDigitChar(At(p))) ++p;
  while (At(p) == '[') {  // array indices
    while (At(p) != ']' && At(p) != '\n' && At(p) != '\0') ++p;
    if (At(p) == ']') ++p;
  }
  return p;
}

int32_t Checker::SkipExpression(int32_t p) {
  for (;;) {
    p = SkipOperand(p);
    int32_t q = p;
    while (At(q) == ' ' || At(q) == '\t') ++q;
    char c = At(q);
    if (c == '+' || c == '-' || c == '*' || c == '/') {
      p = q + 1;
    } else if ((c == 'm' || c == 'M') && (At(q + 1) == 'o' || At(q + 1) == 'O') &&
               (At(q + 2) == 'd' || At(q + 2) == 'D') && !IsLetter(At(q + 3))) {
      p = q + 3;
    } else {
      return p;
    }
  }
}

// The conditions of `if` and `notif`, as the condition reader takes them:
// fchk "file", lchk *label, or two operands and a comparison, joined by &&.
int32_t Checker::SkipConditions(int32_t p) {
  for (;;) {
    while (At(p) == ' ' || At(p) == '\t') ++p;
    std::string word;
    e_.cursor = p;
    if (IsLetter(At(p))) ReadToken(e_, &word);
    if (word == "fchk") {
      p = SkipExpression(e_.cursor);
    } else if (word == "lchk") {
      p = e_.cursor;
      if (At(p) == '*') {
        e_.cursor = p;
        std::string label;
        ReadLabel(e_, &label);
        p = e_.cursor;
      }
    } else {
      p = SkipExpression(p);
      while (At(p) == ' ' || At(p) == '\t') ++p;
      while (At(p) == '=' || At(p) == '!' || At(p) == '<' || At(p) == '>') ++p;
      p = SkipExpression(p);
    }
    while (At(p) == ' ' || At(p) == '\t') ++p;
    if (At(p) != '&') return p;
    while (At(p) == '&') ++p;
  }
}

// The arguments up to the statement's end (":" or ";" outside strings, or
// the line's end), split at commas outside strings and parentheses. With
// `acrossLines`, a line that begins with "," goes on with the list (the
// choice commands).
int32_t Checker::ReadArguments(int32_t p, bool acrossLines, std::vector<Argument>* out) {
  Argument a{p, ""};
  int depth = 0;
  bool any = false;
  auto finish = [&] {
    size_t b = a.text.find_first_not_of(" \t"), e = a.text.find_last_not_of(" \t");
    a.text = b == std::string::npos ? "" : a.text.substr(b, e - b + 1);
    while (At(a.at) == ' ' || At(a.at) == '\t') ++a.at;
    if (any || !a.text.empty()) out->push_back(a);
  };
  for (;;) {
    char c = At(p);
    if (c == '\n' && acrossLines) {
      // The list goes on after a comma at the end of the line, or at a line
      // that begins with one.
      const bool afterComma = any && a.text.find_first_not_of(" \t\r") == std::string::npos;
      int32_t q = p;
      while (At(q) == '\n' || At(q) == ' ' || At(q) == '\t' || At(q) == '\r') ++q;
      if (At(q) == ',' || afterComma) {
        if (afterComma) a.at = q;
        p = q;
        continue;
      }
    }
    if (c == '\0' || c == '\n' || (depth == 0 && (c == ':' || c == ';'))) break;
    if (c == '"') {
      int32_t q = p + 1;
      while (At(q) != '"' && At(q) != '\n' && At(q) != '\0') q += IsSjisLead(static_cast<uint8_t>(At(q))) ? 2 : 1;
      if (At(q) == '"') ++q;
      a.text.append(s_, static_cast<size_t>(p), static_cast<size_t>(q - p));
      p = q;
      continue;
    }
    if (IsSjisLead(static_cast<uint8_t>(c)) && At(p + 1) != '\0') {
      a.text.append(s_, static_cast<size_t>(p), 2);
      p += 2;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) {
      any = true;
      finish();
      a = Argument{p + 1, ""};
      ++p;
      continue;
    }
    a.text += c;
    ++p;
  }
  finish();
  return p;
}

void Checker::CheckLabelArgument(const Argument& a) {
  if (a.text.size() < 2 || a.text[0] != '*' || !IsLetter(a.text[1])) return;
  e_.cursor = a.at;
  std::string label;
  ReadLabel(e_, &label);
  std::string lower = label;
  AsciiLower(&lower);
  if (collecting_ && (inDefine_ || phaseUnknown_)) calledFromDefine_.insert(lower);
  if (!e_.labels.Find(lower))
    Report(a.at, Format("label *%s is jumped to but not defined", SjisToUtf8(label).c_str()));
}

void Checker::CheckFile(int32_t at, const std::string& name, const char* what) {
  if (name.empty() || collecting_) return;
  if (!res::ResolvePath(e_, name).empty()) return;
  res::ArchiveEntry entry;
  if (archivesExist_) {
    bool mode = e_.res.archiveMode;
    e_.res.archiveMode = true;
    bool inArchive = res::LocateInArchive(e_, name, &entry);
    e_.res.archiveMode = mode;
    if (inArchive) {
      if (!archivesOn_ && !archiveHintGiven_) {
        archiveHintGiven_ = true;
        Report(at, Format("\"%s\" is only in the archives, which the engine reads only after `mra` "
                          "(or `mr2`/`mr3`) in the define block: add `mra` there",
                          SjisToUtf8(name).c_str()));
      }
      return;
    }
  }
  if (pluginArchives_) return;  // it may be in an `arc` archive
  Report(at, Format("%s \"%s\" is neither in the game folder nor in its archives", what,
                    SjisToUtf8(name).c_str()));
}

void Checker::CheckPictureTag(const Argument& a) {
  std::string tag = a.text.substr(1, a.text.size() - 2);
  if (tag.empty() || tag[0] == '#' || tag[0] == '*') return;  // a colour, a slot picture
  gfx::ImageTag parsed;
  if (gfx::ParseImageTag(tag, &parsed) != gfx::TagError::None) {
    Report(a.at, Format("picture tag \"%s\" cannot be read", SjisToUtf8(tag).c_str()));
    return;
  }
  if (parsed.stringSprite) return;
  CheckFile(a.at, parsed.file, "picture");
}

// A command statement at p; returns where the statement ends.
int32_t Checker::Command(int32_t p, bool define) {
  const int32_t start = p;
  std::string name;
  e_.cursor = p;
  ReadToken(e_, &name);
  p = e_.cursor;
  const bool underscore = name[0] == '_';
  const std::string builtin = underscore ? name.substr(1) : name;
  const CommandEntry* c = e_.commands.Lookup(builtin);
  const bool user = !underscore && userCommands_.count(name);
  std::vector<Argument> args;

  if (user) {
    if (!e_.labels.Find(name))
      Report(start, Format("command %s is declared with defsub but has no label *%s", name.c_str(),
                           name.c_str()));
    p = ReadArguments(p, false, &args);
    for (const Argument& a : args) CheckLabelArgument(a);
    return p;
  }
  if (!c) {
    char f = builtin[0], g = builtin.size() > 1 ? builtin[1] : '\0';
    bool voice = !define && (f == 'v' || (f == 'd' && g == 'v') || (f == 'm' && g == 'v'));
    if (IsLineStart(start) && LooksLikeText(start)) {
      Report(start, Format("this line begins with an ASCII letter, so it is read as the command "
                           "\"%s\", not shown as text: begin it with another character, or show "
                           "it with puttext",
                           SjisToUtf8(name).c_str()));
    } else if (voice) {
      // A voice shortcut: v123 plays voice\123.wav (dv on channel 0, mv as music).
      std::string file = "voice\\" + builtin.substr(f == 'v' ? 1 : 2) + (f == 'm' ? ".mp3" : ".wav");
      CheckFile(start, file, "sound");
    } else {
      Report(start, Format("unknown command \"%s\"", SjisToUtf8(name).c_str()));
    }
    return ReadArguments(p, false, &args);
  }
  if (!phaseUnknown_ && !InPhase(c->group, define))
    Report(start, c->group == PhaseGroup::Define
                      ? Format("command %s belongs in the define block (between *define and game)",
                               builtin.c_str())
                      : Format("command %s cannot be used in the define block", builtin.c_str()));

  if (PositionKinds(c->syntax, 1).At(0) & Bit(ArgKind::Condition))
    return SkipConditions(p);  // a statement follows

  p = ReadArguments(p, (c->flags & kAcrossLines) != 0, &args);
  for (const Argument& a : args) CheckLabelArgument(a);
  const PositionKinds kinds(c->syntax, args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const Argument& a = args[i];
    const KindMask kind = kinds.At(i);
    bool literal = a.text.size() >= 2 && a.text.front() == '"' && a.text.back() == '"' &&
                   a.text.find('"', 1) == a.text.size() - 1;
    if (!literal) continue;
    std::string value = a.text.substr(1, a.text.size() - 2);
    const bool cdTrack = value.size() > 1 && value[0] == '*';  // "*2": CD track 2
    if (kind & Bit(ArgKind::Picture)) CheckPictureTag(a);
    else if (kind & (Bit(ArgKind::Sound) | Bit(ArgKind::Music))) {
      if (!cdTrack) CheckFile(a.at, value, "sound");
    } else if (kind & Bit(ArgKind::Movie)) {
      CheckFile(a.at, value, "movie");
    } else if (kind & Bit(ArgKind::Pointer)) {
      CheckFile(a.at, value, "mouse pointer");
    }
  }
  return p;
}

void Checker::Run() {
  ScanLabels();
  ScanSettings();
  FindArchives();
  // The labels the define block calls, and those they call in turn.
  collecting_ = true;
  for (size_t known = SIZE_MAX; known != calledFromDefine_.size();) {
    known = calledFromDefine_.size();
    WalkStatements();
  }
  collecting_ = false;
  WalkStatements();
  if (archivesExist_ && !archivesOn_ && !archiveHintGiven_)
    Report(std::max(defineStart_, 0),
           "the game folder holds archives (arc.mra ...), but the engine reads them only after "
           "`mra` (or `mr2`/`mr3`) in the define block: add `mra` there, or remove the archives");
  std::stable_sort(findings_.begin(), findings_.end(), [](const Finding& a, const Finding& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
}

std::string Json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c < 0x20) out += Format("\\u%04x", c);
    else out += static_cast<char>(c);
  }
  return out + "\"";
}

}  // namespace

int CheckMain(int argc, char** argv) {
  bool json = false;
  std::string dir;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--json") {
      json = true;
    } else if (a == "-h" || a == "--help") {
      std::fputs("usage: miravel check [--json] GAME_DIR\n", stdout);
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "miravel check: unknown option %s (see miravel --help)\n", a.c_str());
      return 2;
    } else if (dir.empty()) {
      dir = a;
    } else {
      std::fprintf(stderr, "miravel check: only one GAME_DIR may be given (see miravel --help)\n");
      return 2;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "miravel check: which game? usage: miravel check [--json] GAME_DIR\n");
    return 2;
  }
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "miravel check: %s is not a folder\n", dir.c_str());
    return 2;
  }
  if (!FolderHasScript(dir)) {
    std::fprintf(stderr, "miravel check: no script in %s (looked for %s)\n", dir.c_str(),
                 ScriptNamesTried().c_str());
    return 2;
  }

  HeadlessPlatform platform{HeadlessOptions{}};
  GameEngine engine(platform);
  Engine& e = engine;
  e.gameFolder = fs::absolute(dir).lexically_normal().string();
  std::vector<Finding> findings;
  try {
    LoadScript(e);
    Checker checker(e);
    checker.Run();
    findings = checker.findings();
  } catch (const ScriptError& error) {
    // A script the loader refuses (or a name too long for the readers):
    // the report names its position on its second line.
    std::string position = error.message.substr(error.message.find("\n\n") + 2);
    position = position.substr(0, position.find('\n'));
    std::string file = position.substr(0, position.find(" line:"));
    int line = std::atoi(position.c_str() + std::min(position.size(), file.size() + 6));
    findings.push_back({file, line, error.message.substr(0, error.message.find('\n'))});
  }

  if (json) {
    std::ostringstream j;
    j << "{\"game\": " << Json(dir) << ", \"faults\": [";
    for (size_t i = 0; i < findings.size(); ++i)
      j << (i ? ", " : "") << "{\"file\": " << Json(findings[i].file) << ", \"line\": "
        << findings[i].line << ", \"message\": " << Json(findings[i].message) << "}";
    j << "]}\n";
    std::fputs(j.str().c_str(), stdout);
  } else {
    for (const Finding& f : findings)
      std::printf("%s:%d: %s\n", f.file.c_str(), f.line, f.message.c_str());
    if (findings.empty())
      std::fprintf(stderr, "miravel check: %s: no faults found\n", dir.c_str());
    else
      std::fprintf(stderr, "miravel check: %s: %zu fault%s found\n", dir.c_str(), findings.size(),
                   findings.size() == 1 ? "" : "s");
  }
  return findings.empty() ? 0 : 1;
}

}  // namespace mrv::tools
