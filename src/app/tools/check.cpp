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
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

// A command's syntax line as a tree, for reading a statement by it.
struct SyntaxNode {
  enum Type { Argument, Comma, Sequence, Forms, Optional, Repeated };
  explicit SyntaxNode(Type type, ArgKind kind = ArgKind::Number, std::string_view words = {},
                      std::vector<SyntaxNode> parts = {})
      : type(type), kind(kind), words(words), parts(std::move(parts)) {}
  Type type;
  ArgKind kind;
  std::string_view words;  // a Keyword's words: "l|c|r"
  std::vector<SyntaxNode> parts;
};

// The forms up to the closing bracket (or the end), which is consumed.
SyntaxNode ParseForms(SyntaxReader& r) {
  SyntaxNode forms(SyntaxNode::Forms, ArgKind::Number, {}, {SyntaxNode(SyntaxNode::Sequence)});
  for (;;) {
    const SyntaxItem item = r.Next();
    std::vector<SyntaxNode>& seq = forms.parts.back().parts;
    switch (item.type) {
      case SyntaxItem::Argument: seq.emplace_back(SyntaxNode::Argument, item.kind, item.name); break;
      case SyntaxItem::Comma: seq.emplace_back(SyntaxNode::Comma); break;
      case SyntaxItem::Open: seq.emplace_back(SyntaxNode::Optional, ArgKind::Number, std::string_view{},
                                              std::vector<SyntaxNode>{ParseForms(r)}); break;
      case SyntaxItem::GroupOpen: seq.push_back(ParseForms(r)); break;
      case SyntaxItem::Repeat:
        if (!seq.empty())
          seq.back() = SyntaxNode(SyntaxNode::Repeated, ArgKind::Number, {}, std::vector<SyntaxNode>{seq.back()});
        break;
      case SyntaxItem::Or: forms.parts.emplace_back(SyntaxNode::Sequence); break;
      default: return forms;  // a closing bracket, the end
    }
  }
}

SyntaxNode ParseSyntax(std::string_view line) {
  SyntaxReader reader(line);
  return ParseForms(reader);
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// An argument as a statement's row read it: its kind and where it stands.
struct ReadArgument {
  ArgKind kind;
  int32_t at, end;  // from its first character to the blanks after it
  int index;        // 0, 1, ... between the commas
};

// Why a statement could not be read as its row says: the reading that got
// furthest into the text.
struct ReadFailure {
  int32_t at = -1;
  enum What { Kind, TooFew, TooMany, Trailing, NoStatement, TooLong } what = Kind;
  ArgKind kind = ArgKind::Number;
  std::string_view words;
  int index = 0;
  std::string engine;  // the engine's message (UTF-8), or empty
};

// What an argument of a kind must be, in the lint's words.
std::string Wanted(ArgKind kind, std::string_view words) {
  switch (kind) {
    case ArgKind::Number: return "a number";
    case ArgKind::NumVar: return "a numeric variable (%n)";
    case ArgKind::StrVar: return "a string variable ($n)";
    case ArgKind::Array: return "an array element (?a[...])";
    case ArgKind::Label: return "a label (*name)";
    case ArgKind::Colour: return "a colour (#rrggbb)";
    case ArgKind::Keyword: {
      std::string list(words);
      std::replace(list.begin(), list.end(), '|', ',');
      return "one of the words " + list;
    }
    case ArgKind::String: return "a string";
    case ArgKind::Value: return "a number or a string";
    case ArgKind::Name: return "a name";
    case ArgKind::Picture: return "a picture (a string naming its file or tag)";
    case ArgKind::Sound: case ArgKind::Music: return "a sound (a string naming its file)";
    case ArgKind::Movie: return "a movie (a string naming its file)";
    case ArgKind::Pointer: return "a mouse pointer (a string naming its file)";
    case ArgKind::Data: return "a file name (a string)";
    case ArgKind::Var: return "a variable (%n, $n or ?a[...])";
    case ArgKind::Param: return "a getparam target (%n, $n, i%n or s%n)";
    case ArgKind::Condition: return "a condition";
    case ArgKind::Statement: return "a statement";
  }
  return "";
}

// Reads one statement's arguments with the engine's argument readers, in
// the engine's dry mode, by its row's syntax line: every form, optional and
// repeated part is tried until the arguments end where the statement does.
class RowReader {
 public:
  RowReader(Engine& e, bool acrossLines) : e_(e), acrossLines_(acrossLines) {}

  // True when the arguments at the cursor read as `syntax` says; the cursor
  // then stands at the statement's end (or at the statement that follows,
  // for a row that ends in one).
  bool Read(const SyntaxNode& syntax) {
    reads_.clear();
    failure_ = {};
    index_ = 0;
    statementFollows_ = false;
    const bool ok = Match(syntax, [this] { return AtEnd(); });
    return ok;
  }
  const std::vector<ReadArgument>& reads() const { return reads_; }
  const ReadFailure& failure() const { return failure_; }
  bool statementFollows() const { return statementFollows_; }

 private:
  using Next = std::function<bool()>;
  struct State {
    int32_t cursor;
    size_t reads;
    int index;
  };
  State Save() const { return {e_.cursor, reads_.size(), index_}; }
  void Restore(const State& s) {
    e_.cursor = s.cursor;
    reads_.resize(s.reads);
    index_ = s.index;
    statementFollows_ = false;
  }
  void Fail(int32_t at, ReadFailure::What what, ArgKind kind = ArgKind::Number,
            std::string_view words = {}, std::string engine = {}) {
    if (at < failure_.at || (at == failure_.at && Rank(what, kind, at) <= Rank(failure_.what, failure_.kind, at)))
      return;
    failure_.at = at;
    failure_.what = what;
    failure_.kind = kind;
    failure_.words = words;
    failure_.index = index_;
    failure_.engine = std::move(engine);
  }

  // Of two readings that fail at the same place, the one that says more:
  // the kind whose mark stands there ("#" a colour), then a missing
  // statement or argument.
  int Rank(ReadFailure::What what, ArgKind kind, int32_t at) const {
    const char c = e_.At(at);
    if (what == ReadFailure::Kind &&
        ((c == '#' && kind == ArgKind::Colour) || (c == '%' && kind == ArgKind::NumVar) ||
         (c == '$' && kind == ArgKind::StrVar) || (c == '*' && kind == ArgKind::Label) ||
         (c == '?' && kind == ArgKind::Array)))
      return 3;
    if (what == ReadFailure::NoStatement) return 2;
    if (what == ReadFailure::TooFew) return 1;
    return 0;
  }

  bool AtEnd() {
    if (statementFollows_ || AtArgumentsEnd(e_)) return true;
    Fail(e_.cursor, e_.Cur() == ',' ? ReadFailure::TooMany : ReadFailure::Trailing);
    return false;
  }

  bool Match(const SyntaxNode& n, const Next& next) {
    switch (n.type) {
      case SyntaxNode::Argument: {
        const State s = Save();
        if (ReadOne(n.kind, n.words) && next()) return true;
        Restore(s);
        return false;
      }
      case SyntaxNode::Comma: {
        const State s = Save();
        if (Comma()) {
          ++index_;
          if (next()) return true;
        }
        Restore(s);
        return false;
      }
      case SyntaxNode::Sequence: return Sequence(n.parts, 0, next);
      case SyntaxNode::Forms:
        for (const SyntaxNode& form : n.parts) {
          const State s = Save();
          if (Match(form, next)) return true;
          Restore(s);
        }
        return false;
      case SyntaxNode::Optional: {
        const State s = Save();
        if (Match(n.parts[0], next)) return true;
        Restore(s);
        return next();
      }
      case SyntaxNode::Repeated: {
        const State s = Save();
        const int32_t from = e_.cursor;
        if (Match(n.parts[0], [&] { return e_.cursor != from && Match(n, next); })) return true;
        Restore(s);
        return next();
      }
    }
    return false;
  }
  bool Sequence(const std::vector<SyntaxNode>& parts, size_t i, const Next& next) {
    if (i == parts.size()) return next();
    return Match(parts[i], [&] { return Sequence(parts, i + 1, next); });
  }

  bool Comma() {
    const int32_t at = e_.cursor;
    if (index_ + 1 >= limits::kCheckArguments) {
      Fail(at, ReadFailure::TooLong);
      return false;
    }
    if (acrossLines_ ? MoreItems(e_) : CommaFollows(e_)) {
      if (!acrossLines_) ExpectComma(e_);
      return true;
    }
    e_.cursor = at;
    SkipBlanks(e_);
    Fail(e_.cursor, AtArgumentsEnd(e_) ? ReadFailure::TooFew : ReadFailure::Trailing, ArgKind::Number,
         {}, "コンマが必要なところにコンマが有りません。");
    return false;
  }

  // A word of a keyword list at the cursor: a name as the token reader
  // takes it, or other characters as written ("&&", "=").
  bool Keyword(std::string_view words) {
    SkipBlanks(e_);
    const int32_t at = e_.cursor;
    std::string token;
    const bool name = IsNameStart(e_.Cur());
    if (name) ReadToken(e_, &token);
    for (size_t from = 0; from <= words.size();) {
      size_t bar = words.find('|', from);
      if (bar == std::string_view::npos) bar = words.size();
      const std::string_view w = words.substr(from, bar - from);
      from = bar + 1;
      if (name && token == w) return true;
      if (!name && !w.empty() && !IsNameStart(w[0]) &&
          e_.script.text.compare(static_cast<size_t>(at), w.size(), w) == 0) {
        e_.cursor = at + static_cast<int32_t>(w.size());
        SkipBlanks(e_);
        return true;
      }
    }
    e_.cursor = at;
    return false;
  }
  static bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

  // A variable target of a sigil, with the engine's reader.
  void Target(char sigil) {
    if (sigil == '%') ReadNumVar(e_, "数字変数があるべきところで数字変数がありません");
    else if (sigil == '$') ReadStrVar(e_, "文字変数があるべきところで文字変数がありません");
    else {
      if (PeekArgument(e_) != '?') ErrorReport(e_, "エラー", "配列変数指定が間違っています。");
      ++e_.cursor;
      ReadArrayRef(e_, ArrayRefMode::Declare);
    }
  }

  bool ReadOne(ArgKind kind, std::string_view words) {
    SkipBlanks(e_);
    const int32_t at = e_.cursor;
    try {
      switch (kind) {
        case ArgKind::Number: ReadNumberExpr(e_); break;
        case ArgKind::NumVar: Target('%'); break;
        case ArgKind::StrVar: Target('$'); break;
        case ArgKind::Array: Target('?'); break;
        case ArgKind::Label: ReadLabel(e_); break;
        case ArgKind::Colour: ReadColour(e_); break;
        case ArgKind::Keyword:
          if (!Keyword(words)) {
            Fail(at, ReadFailure::Kind, kind, words);
            return false;
          }
          break;
        case ArgKind::Name:
          if (ReadToken(e_).empty()) ErrorReport(e_, "構文エラー", "名前がありません。");
          break;
        case ArgKind::Var: {
          const char c = PeekArgument(e_);
          Target(c == '$' || c == '?' ? c : '%');
          break;
        }
        case ArgKind::Param: {
          const char c = PeekArgument(e_);
          if ((c == 'i' || c == 's') && e_.At(at + 1) == '%') {
            ++e_.cursor;
            Target('%');
          } else if (c == '%' || c == '$') {
            Target(c);
          } else {
            ErrorReport(e_, "エラー", "getparam指定が間違っています。");
          }
          break;
        }
        case ArgKind::Value: {
          const char c = PeekArgument(e_);
          const bool text = c == '"' || c == '$' ||
                            (IsNameStart(c) && e_.vars.FindStringAlias(ReadToken(e_)) != nullptr);
          e_.cursor = at;
          if (text) ReadStringExpr(e_);
          else ReadNumberExpr(e_);
          break;
        }
        case ArgKind::Condition: RunConditions(e_, true); break;
        case ArgKind::Statement:
          if (AtArgumentsEnd(e_)) {
            Fail(e_.cursor, ReadFailure::NoStatement, kind);
            return false;
          }
          statementFollows_ = true;
          break;
        default: ReadStringExpr(e_); break;  // a string, and the strings that name files
      }
    } catch (const ScriptError& error) {
      // Placed at the argument's start: a reading that fails on a name
      // fails after it, where the next form's comma would be looked for.
      Fail(at, ReadFailure::Kind, kind, words, error.message.substr(0, error.message.find('\n')));
      return false;
    }
    reads_.push_back({kind, at, e_.cursor, index_});
    return true;
  }

  Engine& e_;
  const bool acrossLines_;
  std::vector<ReadArgument> reads_;
  ReadFailure failure_;
  int index_ = 0;
  bool statementFollows_ = false;
};

// The lint's English for a statement its row could not read, with the
// engine's message after it.
std::string FailureMessage(const std::string& command, const char* syntax, const ReadFailure& f,
                           const std::string& hint) {
  std::string m;
  switch (f.what) {
    case ReadFailure::TooFew: m = Format("%s: too few arguments", command.c_str()); break;
    case ReadFailure::TooMany:
      m = Format("%s: too many arguments: the engine reads %d and the rest is not used", command.c_str(),
                 f.index + 1);
      break;
    case ReadFailure::Trailing:
      m = Format("%s: a comma is missing after argument %d", command.c_str(), f.index + 1);
      break;
    case ReadFailure::TooLong:
      m = Format("%s: more than %d arguments in one statement: the lint reads no further", command.c_str(),
                 limits::kCheckArguments);
      break;
    case ReadFailure::NoStatement:
      m = Format("%s: nothing follows the condition: write the statement it guards on the same line",
                 command.c_str());
      break;
    case ReadFailure::Kind:
      m = Format("%s: argument %d should be %s", command.c_str(), f.index + 1,
                 Wanted(f.kind, f.words).c_str());
      break;
  }
  m += hint + Format(" (syntax: %s)", syntax);
  if (!f.engine.empty()) m += ": the engine says \"" + f.engine + "\"";
  return m;
}

struct Finding {
  std::string file;
  int line;
  std::string message;  // UTF-8
  bool warning = false;
};

class Checker {
 public:
  Checker(Engine& e) : e_(e), s_(e.script.text) {}

  void Run();
  const std::vector<Finding>& findings() const { return findings_; }

 private:
  struct TextMeasure {
    int cells = 0;       // characters drawn
    int wide = 0;        // of them two-byte characters
    int longest = 0;     // the most cells between two page waits
    int words = 0;       // words of ASCII letters
    bool known = true;   // no variable's text in it
  };
  // A place the flow checks look at, in script order.
  struct Event {
    enum Kind { Label, Statement, Text } kind;
    int32_t at;
    std::string name;  // a label's (lower case, "~" for a tilde) or a command's
    bool guarded;      // a statement the condition before it on its line guards
  };
  struct Window {
    int columns, rows;
    int32_t at;  // the setwindow statement
  };

  // --- positions and reports ---
  void Report(int32_t at, const std::string& message, bool warning = false);
  void Warn(int32_t at, const std::string& message) { Report(at, message, true); }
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
  const SyntaxNode& Syntax(const CommandEntry& c);
  const SyntaxNode& UserSyntax(const std::string& name);
  void NoteGetparam(const std::vector<ReadArgument>& reads);
  std::optional<std::string> Literal(const ReadArgument& r);
  std::string LowerLabelAt(int32_t at);
  std::string CheckLabelAt(int32_t at);
  void CheckFit(int32_t at, const TextMeasure& m);
  void NoteWindow(int32_t at, const std::vector<ReadArgument>& reads);
  void CheckFlow();
  void CheckFileArgument(const ReadArgument& r, ArgKind kind);
  void CheckStringVariables(const ReadArgument& r);
  void CheckFile(int32_t at, const std::string& sjisName, const char* what);
  void CheckPictureTag(int32_t at, const std::string& tag);
  // The names a "did you mean" looks among (none once enough were looked for).
  std::vector<std::string> LabelNames();
  std::vector<std::string> CommandNames();
  int suggestions_ = 0;
  bool LooksLikeText(int32_t p) const;
  TextMeasure CheckTextLine(int32_t p);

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
  std::set<std::string> usedLabels_;     // lower case

  // The user commands' routines, as their getparam reads the arguments.
  struct UserRoutine {
    bool getparamSeen = false;
    std::string params;                   // a kind a target: '%', '$', 'i', 's'
    std::vector<int> paramVariable;       // the $n each "$" target fills, or -1
    std::map<int, ArgKind> fileVariables; // $n used in the routine as a file of a kind
  };
  std::map<std::string, UserRoutine> userRoutines_;
  std::string currentRoutine_;           // the user command whose routine the walk is in
  std::map<std::string, std::pair<std::unique_ptr<std::string>, SyntaxNode>> userSyntax_;
  std::map<const CommandEntry*, SyntaxNode> rowSyntax_;
  bool statementAfter_ = false;          // the last command's row ends in a statement
  std::vector<Event> events_;
  std::set<std::string> routineEntries_;  // labels gosub and its kind and user commands enter
  std::optional<Window> window_;          // the text window where the walk stands, when known
  std::optional<Window> firstWindow_;
  bool windowsAgree_ = true;              // every setwindow gives the same size in numbers

 public:
  // What --stats prints.
  struct Stats {
    int lines = 0, textLines = 0, characters = 0, wide = 0, words = 0, labels = 0, choices = 0,
        choiceItems = 0, userCommands = 0;
    std::set<std::string> pictures, sounds;
  };
  const Stats& stats() const { return stats_; }

 private:
  Stats stats_;
};

const SyntaxNode& Checker::Syntax(const CommandEntry& c) {
  auto it = rowSyntax_.find(&c);
  if (it == rowSyntax_.end()) it = rowSyntax_.emplace(&c, ParseSyntax(c.syntax)).first;
  return it->second;
}

// The nearest of `names` to `word` by edit distance, as " (did you mean
// PREFIX NAME?)", or empty when none is near.
std::string DidYouMean(const std::string& word, const std::vector<std::string>& names, const char* prefix) {
  size_t best = std::max<size_t>(1, (word.size() + 1) / 3) + 1;
  const std::string* nearest = nullptr;
  std::vector<size_t> row(word.size() + 1), next(word.size() + 1);
  for (const std::string& n : names) {
    for (size_t j = 0; j <= word.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= n.size(); ++i) {
      next[0] = i;
      for (size_t j = 1; j <= word.size(); ++j)
        next[j] = std::min({row[j] + 1, next[j - 1] + 1, row[j - 1] + (n[i - 1] == word[j - 1] ? 0 : 1)});
      std::swap(row, next);
    }
    if (row[word.size()] < best) best = row[word.size()], nearest = &n;
  }
  return nearest ? Format(" (did you mean %s%s?)", prefix, SjisToUtf8(*nearest).c_str()) : "";
}

std::vector<std::string> Checker::LabelNames() {
  std::vector<std::string> names;
  if (++suggestions_ > limits::kCheckSuggestions) return names;
  for (const auto& l : e_.labels.entries) names.push_back(l.name);
  return names;
}

std::vector<std::string> Checker::CommandNames() {
  if (++suggestions_ > limits::kCheckSuggestions) return {};
  std::vector<std::string> names(userCommands_.begin(), userCommands_.end());
  for (const CommandEntry& c : e_.commands.Entries()) names.push_back(c.name);
  return names;
}

void Checker::Report(int32_t at, const std::string& message, bool warning) {
  if (collecting_) return;
  int slot = 0, line = 1;
  LocateLine(e_, at, &slot, &line);
  findings_.push_back({FileName(slot), line, message, warning});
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
  if (e_.script.fromPlainText)
    for (const char* scrambled : {"mrscene.dat", "mrscene.zat"})
      if (!res::ResolvePath(e_, scrambled).empty())
        Warn(0, Format("%s stands beside the text script, which the engine reads instead of it: remove "
                       "the leftover text files (or %s, if it is the old one)", scrambled, scrambled));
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

// A variable written inside a quoted string ("見た数：%1") stays as it is:
// only a text line has its variables filled in. The timed waits (!w%1) and
// assignments ({%1,2}) that the printer reads from a string are left alone.
void Checker::CheckStringVariables(const ReadArgument& r) {
  bool quoted = false, braces = false;
  for (int32_t q = r.at; q < r.end; ++q) {
    const uint8_t c = static_cast<uint8_t>(At(q));
    if (quoted && IsSjisLead(c)) {
      ++q;
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (!quoted) continue;
    if (c == '{') braces = true;
    if (c == '}') braces = false;
    const bool wait = q >= r.at + 2 && At(q - 2) == '!' && (At(q - 1) == 'w' || At(q - 1) == 'd' ||
                                                            At(q - 1) == 's');
    if ((c == '%' || c == '$') && IsDigitChar(At(q + 1)) && !braces && !wait) {
      int32_t e = q + 1;
      while (IsDigitChar(At(e))) ++e;
      Warn(q, Format("\"%s\" inside a string is shown as it stands: only text lines fill in "
                     "variables; join strings with + (itoa2 turns a number into one)",
                     s_.substr(static_cast<size_t>(q), static_cast<size_t>(e - q)).c_str()));
      return;
    }
  }
}

// Prose rather than a command: a two-byte character, several words with
// sentence punctuation ("Hello, world!"), or a click or page wait ending the
// line outside a string ("Hello.\"), which no command takes.
bool Checker::LooksLikeText(int32_t p) const {
  int32_t end = LineEnd(p);
  int words = 1;
  bool punctuation = false, quoted = false;
  int32_t last = p;
  for (int32_t q = p; q < end; ++q) {
    uint8_t c = static_cast<uint8_t>(At(q));
    if (IsSjisLead(c)) return true;
    if (c == '"') quoted = !quoted;
    if (c != ' ' && c != '\t') last = q;
    if (c == ' ' && IsLetter(At(q + 1))) ++words;
    if ((c == '.' || c == '!' || c == '?' || c == ',') && (q + 1 == end || At(q + 1) == ' '))
      punctuation = true;
  }
  if (!quoted && (At(last) == '@' || At(last) == '\\')) return true;
  return words >= 3 || (words >= 2 && punctuation);
}

// A text line walked as the printer takes it, two bytes to a cell: a
// single-byte character pairs with the byte after it, so a wait, a "/", a
// ruby's ")" or a two-byte character right after an odd run of them is
// swallowed (reported
// once a line); and a "#" that is no colour stops the game there. Measures
// the line on the way: its cells, the most of them between page waits, and
// its words of ASCII letters.
Checker::TextMeasure Checker::CheckTextLine(int32_t p) {
  TextMeasure m;
  int run = 0;
  bool inRubyText = false;  // after the "/" of a ruby: drawn small, above
  auto cell = [&] {
    if (inRubyText) return;
    ++m.cells;
    m.longest = std::max(m.longest, ++run);
  };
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
  bool lastLetter = false;  // the last byte taken was a letter (words go on)
  for (int32_t q = p; q < end;) {
    const char c = At(q);
    const auto u = static_cast<uint8_t>(c);
    const bool letterBefore = lastLetter;
    lastLetter = false;
    if (IsSjisLead(u)) {
      cell();
      if (!inRubyText) ++m.wide;
      q += 2;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '@' || c == '\\' || c == '/' || c == '(' ||
               c == ')' || c == '>') {
      if (c == '(') inRuby = true;
      if (c == ')') inRuby = inRubyText = false;
      if (c == '/' && inRuby) inRubyText = true;
      if (c == '\\') run = 0;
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
      m.known = false;  // as long as the variable's text
      q = skipReference(q + 1);
    } else if (c == '#') {
      int hex = 0;
      while (hex < 6 && isHex(At(q + 1 + hex))) ++hex;
      if (hex < 6) {
        Report(q, "\"#\" in text begins a colour (#rrggbb), and here no six hexadecimal digits "
                  "follow, so the game stops with a colour error: write the full-width ＃ instead");
        m.known = false;
        return m;  // the line ends there when it runs
      }
      q += 7;
    } else {
      // A single-byte character: it and the next byte are one cell.
      const char next = q + 1 < end ? At(q + 1) : '\0';
      cell();
      if (IsLetter(c) && !letterBefore) ++m.words;
      if (IsLetter(next) && !IsLetter(c)) ++m.words;
      lastLetter = next ? IsLetter(next) : IsLetter(c);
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
  return m;
}

// The statements in script order, with the phase the position belongs to:
// the define block runs from *define to `game`.
void Checker::WalkStatements() {
  bool& define = inDefine_;
  define = false;
  phaseUnknown_ = false;
  currentRoutine_.clear();
  e_.vars.ClearAliases();  // the aliases are defined again as the walk meets them
  events_.clear();
  std::vector<int32_t> fors;   // the `for` statements open, innermost last
  int32_t guardedUntil = -1;   // the rest of a line after a condition runs only when it holds
  int32_t p = 0;
  std::string name;
  while (At(p) != '\0') {
    if (p == defineStart_) define = true;
    char c = At(p);
    if (c == '~') {
      events_.push_back({Event::Label, p, "~", false});  // jumpf and jumpb land here
      ++p;
    } else if (c == '\t' || c == '\n' || c == ' ' || c == ':') {
      ++p;
    } else if (c == ';') {
      p = LineEnd(p);
    } else if (c == '*') {
      const int32_t at = p;
      e_.cursor = p;
      ReadLabel(e_, &name);
      p = e_.cursor;
      AsciiLower(&name);
      if (!define) phaseUnknown_ = calledFromDefine_.count(name) != 0;
      if (userCommands_.count(name)) currentRoutine_ = name;
      events_.push_back({Event::Label, at, name, false});
      // A window set elsewhere may be the one a jump here comes with.
      if (!windowsAgree_ && usedLabels_.count(name)) window_.reset();
    } else if (IsLetter(c)) {
      int32_t start = p;
      e_.cursor = p;
      ReadToken(e_, &name);
      const bool guarded = start < guardedUntil;
      if (define && name == "game") {
        define = false;
        p = e_.cursor;
        events_.push_back({Event::Statement, start, name, guarded});
        continue;
      }
      p = Command(start, define);
      events_.push_back({Event::Statement, start, name, guarded});
      if (name == "return" && !guarded) currentRoutine_.clear();
      if (statementAfter_) guardedUntil = LineEnd(p);
      statementAfter_ = false;
      if (!collecting_ && name == "for") fors.push_back(start);
      if (!collecting_ && name == "next") {
        if (fors.empty()) Report(start, "next without a for: the engine stops here when it runs");
        else fors.pop_back();
      }
    } else {
      if (define && c != '[' && !collecting_)
        Report(p, "text in the define block: the define block may hold commands only");
      events_.push_back({Event::Text, p, {}, p < guardedUntil});
      if (!collecting_) {
        const TextMeasure m = CheckTextLine(p);
        CheckFit(p, m);
        stats_.textLines++;
        stats_.characters += m.cells;
        stats_.wide += m.wide;
        stats_.words += m.words;
      }
      p = LineEnd(p);
    }
  }
  for (int32_t at : fors) Report(at, "for without a next: the loop's statements run once and it is never closed");
}

// A text line against the window it prints in, when every setwindow on the
// way there gives the window's size in numbers.
void Checker::CheckFit(int32_t at, const TextMeasure& m) {
  if (!window_ || !m.known) return;
  const int room = window_->columns * window_->rows;
  if (m.longest <= room) return;
  int slot, line;
  LocateLine(e_, window_->at, &slot, &line);
  Report(at, Format("this text needs room for %d characters before its page ends, and the text window "
                    "(setwindow at %s:%d) holds %d (%d x %d): the engine stops with \"文字が枠をはみ出して"
                    "しまいました。\"; break it with \\ or make the window larger",
                    m.longest, FileName(slot).c_str(), line, room, window_->columns, window_->rows));
}

// A setwindow statement: the window's size when its columns and rows are
// written as numbers.
void Checker::NoteWindow(int32_t at, const std::vector<ReadArgument>& reads) {
  std::optional<Window> w;
  auto number = [&](size_t i) -> std::optional<int> {
    if (i >= reads.size()) return std::nullopt;
    int v = 0;
    int32_t q = reads[i].at;
    if (!IsDigitChar(At(q))) return std::nullopt;
    while (IsDigitChar(At(q))) v = v * 10 + (At(q++) - '0');
    while (At(q) == ' ' || At(q) == '\t') ++q;
    if (q != reads[i].end || v <= 0 || v > 1000) return std::nullopt;
    return v;
  };
  if (auto columns = number(2), rows = number(3); columns && rows) w = Window{*columns, *rows, at};
  if (collecting_) {
    if (!w) windowsAgree_ = false;
    else if (firstWindow_ && (firstWindow_->columns != w->columns || firstWindow_->rows != w->rows))
      windowsAgree_ = false;
    else if (!firstWindow_) firstWindow_ = w;
  }
  window_ = w;
}

// The flow: routines that do not end in return, code no jump reaches, the
// end of the script reached, labels never jumped to.
void Checker::CheckFlow() {
  static const std::set<std::string> kEnds = {"return", "goto",  "end",  "reset", "select",
                                              "csel",   "cselgoto", "tablegoto", "jumpb", "game"};
  auto ends = [&](const Event& ev) { return ev.kind == Event::Statement && !ev.guarded && kEnds.count(ev.name); };
  // Code after an end, before anything that can be jumped to.
  for (size_t i = 0; i + 1 < events_.size(); ++i)
    if (ends(events_[i]) && events_[i + 1].kind != Event::Label && events_[i].name != "game")
      Warn(events_[i + 1].at, Format("no jump reaches this line: it follows `%s` and no label stands "
                                     "between them", events_[i].name.c_str()));
  // Routines that run on into the next.
  bool endReported = false;
  for (size_t i = 0; i < events_.size(); ++i) {
    if (events_[i].kind != Event::Label || !routineEntries_.count(events_[i].name)) continue;
    const std::string& routine = events_[i].name;
    size_t j = i + 1, last = i;
    for (; j < events_.size(); ++j) {
      const Event& ev = events_[j];
      if (ends(ev)) break;
      if (ev.kind == Event::Label &&
          (routineEntries_.count(ev.name) || ev.name == "start" || ev.name == "define")) break;
      if (ev.kind != Event::Label) last = j;
    }
    if (j < events_.size() && ends(events_[j])) continue;
    if (j == events_.size()) endReported = true;
    Report(events_[last].at,
           j == events_.size()
               ? Format("the routine *%s does not end in return: it runs off the end of the script, "
                        "where the engine stops with \"ファイルの終端に達しました。\"", SjisToUtf8(routine).c_str())
               : Format("the routine *%s does not end in return: it runs on into *%s",
                        SjisToUtf8(routine).c_str(), SjisToUtf8(events_[j].name).c_str()));
  }
  if (!endReported && !events_.empty() && !ends(events_.back()))
    Report(events_.back().at, "the script runs off its end after this line, where the engine stops with "
                              "\"ファイルの終端に達しました。\": end it with end, goto or return");
  // Labels never jumped to.
  for (const Event& ev : events_)
    if (ev.kind == Event::Label && ev.name != "~" && !usedLabels_.count(ev.name) && ev.name != "define" &&
        ev.name != "start" && ev.name != "customsel" && !userCommands_.count(ev.name))
      Warn(ev.at, Format("label *%s is never jumped to", SjisToUtf8(ev.name).c_str()));
}

void Checker::CheckFile(int32_t at, const std::string& name, const char* what) {
  if (name.empty() || collecting_) return;
  if (const std::string real = res::ResolvePath(e_, name); !real.empty()) {
    // Found regardless of case: say so when the case differs.
    std::string disk = SjisToUtf8(name);
    std::replace(disk.begin(), disk.end(), '\\', '/');
    while (disk.rfind("./", 0) == 0) disk.erase(0, 2);
    if (real.size() > disk.size() && real[real.size() - disk.size() - 1] == '/') {
      const std::string tail = real.substr(real.size() - disk.size());
      std::string a = tail, b = disk;
      AsciiLower(&a);
      AsciiLower(&b);
      if (tail != disk && a == b)
        Warn(at, Format("%s \"%s\" is the file \"%s\": the case differs, which the engine overlooks "
                        "but a copy of the game on a system that does not (a web server) will not",
                        what, disk.c_str(), tail.c_str()));
    }
    return;
  }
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

void Checker::CheckPictureTag(int32_t at, const std::string& tag) {
  if (tag.empty() || tag[0] == '#' || tag[0] == '*') return;  // a colour, a slot picture
  gfx::ImageTag parsed;
  if (gfx::ParseImageTag(tag, &parsed) != gfx::TagError::None) {
    Report(at, Format("picture tag \"%s\" cannot be read", SjisToUtf8(tag).c_str()));
    return;
  }
  if (parsed.stringSprite) return;
  CheckFile(at, parsed.file, "picture");
}

// The label a label argument names, when the text gives it (*name or a
// string literal "*name"), checked against the script's labels.
std::string Checker::CheckLabelAt(int32_t at) {
  e_.cursor = at;
  std::string label;
  try {
    ReadLabel(e_, &label);
  } catch (const ScriptError&) {
    return {};  // (reported by the row's reading)
  }
  if (label.empty()) return {};  // a string variable: not known before the run
  std::string lower = label;
  AsciiLower(&lower);
  usedLabels_.insert(lower);
  if (collecting_ && (inDefine_ || phaseUnknown_)) calledFromDefine_.insert(lower);
  if (!e_.labels.Find(lower))
    Report(at, Format("label *%s is jumped to but not defined%s", SjisToUtf8(label).c_str(),
                      DidYouMean(lower, LabelNames(), "*").c_str()));
  return lower;
}

// The label name after the "*" at `at`, lower case.
std::string Checker::LowerLabelAt(int32_t at) {
  e_.cursor = at;
  std::string label;
  try {
    ReadLabel(e_, &label);
  } catch (const ScriptError&) {
    return {};  // a name too long for the token reader
  }
  AsciiLower(&label);
  return label;
}

// The text of a string argument that is one literal, or nothing.
std::optional<std::string> Checker::Literal(const ReadArgument& r) {
  if (At(r.at) != '"') return std::nullopt;
  e_.cursor = r.at;
  std::string value;
  ReadStringTerm(e_, &value);
  if (e_.cursor != r.end) return std::nullopt;  // joined with more
  return value;
}

// A file named by a literal argument of a file kind.
void Checker::CheckFileArgument(const ReadArgument& r, ArgKind kind) {
  const std::optional<std::string> value = Literal(r);
  if (!value) return;
  if (!collecting_ && !value->empty() && (*value)[0] != '*' && (*value)[0] != '#') {
    if (kind == ArgKind::Picture) stats_.pictures.insert(*value);
    if (kind == ArgKind::Sound || kind == ArgKind::Music) stats_.sounds.insert(*value);
  }
  switch (kind) {
    case ArgKind::Picture: CheckPictureTag(r.at, *value); break;
    case ArgKind::Sound:
    case ArgKind::Music:
      if (!(value->size() > 1 && (*value)[0] == '*')) CheckFile(r.at, *value, "sound");  // "*2": CD track 2
      break;
    case ArgKind::Movie: CheckFile(r.at, *value, "movie"); break;
    case ArgKind::Pointer: CheckFile(r.at, *value, "mouse pointer"); break;
    default: break;
  }
}

bool IsFileKind(ArgKind k) {
  return k == ArgKind::Picture || k == ArgKind::Sound || k == ArgKind::Music || k == ArgKind::Movie ||
         k == ArgKind::Pointer;
}

// The syntax line of a user command, from its routine's getparam: "%n" a
// number, "$n" a string or a label, "i%n" and "s%n" a variable.
const SyntaxNode& Checker::UserSyntax(const std::string& name) {
  auto it = userSyntax_.find(name);
  if (it != userSyntax_.end()) return it->second.second;
  std::string line = name;
  auto r = userRoutines_.find(name);
  if (r == userRoutines_.end() || !r->second.getparamSeen) {
    line += " [a:value [, a:value]...]";  // no getparam: the arguments are not known
  } else {
    const std::string& params = r->second.params;
    for (size_t i = 0; i < params.size(); ++i) {
      line += i ? ", " : " ";
      switch (params[i]) {
        case '%': line += "a"; break;
        case '$': line += "(a:string | *a)"; break;
        case 'i': line += "%a"; break;
        default: line += "$a"; break;
      }
    }
  }
  auto kept = std::make_unique<std::string>(line);
  SyntaxNode node = ParseSyntax(*kept);
  return userSyntax_.emplace(name, std::make_pair(std::move(kept), std::move(node))).first->second.second;
}

// A getparam read in a user command's routine: the kinds of its targets,
// and the string variables they fill.
void Checker::NoteGetparam(const std::vector<ReadArgument>& reads) {
  if (currentRoutine_.empty()) return;
  UserRoutine& r = userRoutines_[currentRoutine_];
  if (r.getparamSeen) return;
  r.getparamSeen = true;
  for (const ReadArgument& a : reads) {
    char kind = At(a.at);
    int32_t number = a.at + 1;
    if (kind == 'i' || kind == 's') ++number;
    int32_t n = 0, q = number;
    while (IsDigitChar(At(q))) n = n * 10 + (At(q++) - '0');
    r.params += kind;
    r.paramVariable.push_back(q > number && kind == '$' ? n : -1);
  }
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

  if (!user && !c) {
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
      return p;
    } else {
      Report(start, Format("unknown command \"%s\"%s", SjisToUtf8(name).c_str(),
                           DidYouMean(builtin, CommandNames(), "").c_str()));
    }
    return LineEnd(p);
  }
  if (user && !e_.labels.Find(name))
    Report(start, Format("command %s is declared with defsub but has no label *%s", name.c_str(),
                         name.c_str()));
  if (!user && !phaseUnknown_ && !InPhase(c->group, define))
    Report(start, c->group == PhaseGroup::Define
                      ? Format("command %s belongs in the define block (between *define and game)",
                               builtin.c_str())
                      : Format("command %s cannot be used in the define block", builtin.c_str()));

  const SyntaxNode& syntax = user ? UserSyntax(name) : Syntax(*c);
  RowReader reader(e_, !user && (c->flags & kAcrossLines) != 0);
  e_.cursor = p;
  if (!reader.Read(syntax)) {
    const ReadFailure& f = reader.failure();
    const std::string line = user ? userSyntax_.at(name).first->c_str() : c->syntax;
    // A name where a number or a string stands: an alias not defined (yet).
    std::string hint;
    int32_t q = f.at;
    while (At(q) == '%' || At(q) == '$') ++q;
    if (f.what == ReadFailure::Kind && IsLetter(At(q)) && f.kind != ArgKind::Keyword) {
      e_.cursor = q;
      std::string word;
      ReadToken(e_, &word);
      if (!e_.vars.FindNumericAlias(word) && !e_.vars.FindStringAlias(word))
        hint = Format(", and \"%s\" is no alias defined before this line", word.c_str());
    }
    Report(f.at, FailureMessage(name, line.c_str(), f, hint));
    return LineEnd(f.at);
  }
  const int32_t end = e_.cursor;
  const std::vector<ReadArgument> reads = reader.reads();
  if (!user && (builtin == "numalias" || builtin == "stralias")) {
    // The lint's own engine learns the alias as the define block would.
    e_.cursor = p;
    try {
      c->handler(e_);
    } catch (const ScriptError& error) {
      Report(start, Format("%s: the alias cannot be defined: the engine says \"%s\"", builtin.c_str(),
                           error.message.substr(0, error.message.find('\n')).c_str()));
    }
  }
  if (!user && builtin == "getparam") NoteGetparam(reads);
  const UserRoutine* routine = nullptr;
  if (user) {
    auto it = userRoutines_.find(name);
    if (it != userRoutines_.end()) routine = &it->second;
  }
  static const std::set<std::string> kCalls = {"gosub", "selgosub", "textgosub", "pretextgosub",
                                               "loadgosub", "rgosub"};
  if (user) routineEntries_.insert(name);
  if (!collecting_ && !user &&
      (builtin == "select" || builtin == "selgosub" || builtin == "selnum" || builtin == "csel")) {
    ++stats_.choices;
    for (const ReadArgument& r : reads) stats_.choiceItems += r.kind == ArgKind::String;
  }
  if (!user && (builtin == "setwindow" || builtin == "setwindow3")) NoteWindow(start, reads);
  for (size_t i = 0; i < reads.size(); ++i) {
    const ReadArgument& r = reads[i];
    if (r.kind == ArgKind::Label || (user && At(r.at) == '*')) {
      const std::string label = CheckLabelAt(r.at);
      if (!label.empty() && !user && kCalls.count(builtin)) routineEntries_.insert(label);
    } else if (r.kind == ArgKind::Condition) {
      // lchk *label: a label the condition names
      for (int32_t q = r.at; q < r.end; ++q)
        if (At(q) == '*' && IsLetter(At(q + 1))) usedLabels_.insert(LowerLabelAt(q));
    } else if (At(r.at) == '"' && At(r.at + 1) == '*' && IsLetter(At(r.at + 2))) {
      usedLabels_.insert(LowerLabelAt(r.at + 1));  // a label kept in a string, for a jump later
    }
    if (collecting_) {
      // A string variable of a routine's getparam used as a file there.
      if (IsFileKind(r.kind) && At(r.at) == '$' && !currentRoutine_.empty()) {
        int32_t q = r.at + 1, n = 0;
        while (IsDigitChar(At(q))) n = n * 10 + (At(q++) - '0');
        const int32_t digitsEnd = q;
        while (At(q) == ' ' || At(q) == '\t') ++q;
        if (digitsEnd > r.at + 1 && q == r.end) userRoutines_[currentRoutine_].fileVariables[n] = r.kind;
      }
      continue;
    }
    if (IsFileKind(r.kind)) CheckFileArgument(r, r.kind);
    if (r.kind == ArgKind::String || r.kind == ArgKind::Value) CheckStringVariables(r);
    if (routine && i < routine->paramVariable.size() && routine->paramVariable[i] >= 0) {
      auto used = routine->fileVariables.find(routine->paramVariable[i]);
      if (used != routine->fileVariables.end()) CheckFileArgument(r, used->second);
    }
  }
  if (!user) statementAfter_ = reader.statementFollows();
  return end;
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
  userSyntax_.clear();  // read again now that every routine's getparam is known
  window_.reset();
  WalkStatements();
  CheckFlow();
  stats_.lines = 0;
  const ScriptBuffer& b = e_.script;
  for (int k = 0; k < (b.fromPlainText ? limits::kScriptSlots : 1); ++k) {
    // A file's lines: its line feeds, and a last line without one.
    const int32_t from = k == 0 ? 0 : b.fileEnd[k - 1] + 1, to = b.fromPlainText ? b.fileEnd[k] : b.length;
    if ((b.fromPlainText && !b.slotLoaded[k]) || to <= from) continue;
    stats_.lines += static_cast<int>(std::count(s_.begin() + from, s_.begin() + to, '\n')) + (At(to - 1) != '\n');
  }
  stats_.labels = static_cast<int>(e_.labels.entries.size());
  stats_.userCommands = static_cast<int>(userCommands_.size());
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

constexpr char kUsage[] = "usage: miravel check [--json] [--strict] [--stats] GAME_DIR\n";

// Reading speeds for the estimate of --stats: characters of Japanese and
// words of English a minute.
constexpr int kCharactersPerMinute = 500;
constexpr int kWordsPerMinute = 250;

// The --stats table, as text or as a JSON object.
std::string StatsText(const Checker::Stats& s, bool json) {
  const int minutes = (s.wide + kCharactersPerMinute - 1) / kCharactersPerMinute +
                      (s.words + kWordsPerMinute - 1) / kWordsPerMinute;
  const struct {
    const char* key;
    const char* label;
    long value;
  } rows[] = {
      {"lines", "lines", s.lines},
      {"text_lines", "text lines", s.textLines},
      {"characters", "characters shown", s.characters},
      {"two_byte_characters", "two-byte characters", s.wide},
      {"english_words", "words of English", s.words},
      {"labels", "labels", s.labels},
      {"choices", "choices", s.choices},
      {"choice_items", "choice items", s.choiceItems},
      {"pictures", "pictures named", static_cast<long>(s.pictures.size())},
      {"sounds", "sounds named", static_cast<long>(s.sounds.size())},
      {"user_commands", "user commands", s.userCommands},
      {"reading_minutes", "reading time, minutes", minutes},
  };
  std::string out = json ? "{" : "";
  for (const auto& r : rows)
    out += json ? Format("%s\"%s\": %ld", out.size() > 1 ? ", " : "", r.key, r.value)
                : Format("  %-24s %8ld\n", r.label, r.value);
  if (json) return out + "}";
  return out + Format("  (reading at %d two-byte characters or %d English words a minute)\n",
                      kCharactersPerMinute, kWordsPerMinute);
}

int CheckMain(int argc, char** argv) {
  bool json = false, strict = false, stats = false;
  std::string dir;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--json") {
      json = true;
    } else if (a == "--strict") {
      strict = true;
    } else if (a == "--stats") {
      stats = true;
    } else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "miravel check: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else if (dir.empty()) {
      dir = a;
    } else {
      std::fprintf(stderr, "miravel check: only one GAME_DIR may be given\n%s", kUsage);
      return 2;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "miravel check: which game?\n%s", kUsage);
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
  e.dryRun = true;
  std::vector<Finding> findings;
  std::optional<Checker::Stats> counted;
  try {
    LoadScript(e);
    Checker checker(e);
    checker.Run();
    findings = checker.findings();
    counted = checker.stats();
  } catch (const ScriptError& error) {
    // A script the loader refuses (or a name too long for the readers):
    // the report names its position on its second line.
    std::string position = error.message.substr(error.message.find("\n\n") + 2);
    position = position.substr(0, position.find('\n'));
    std::string file = position.substr(0, position.find(" line:"));
    int line = std::atoi(position.c_str() + std::min(position.size(), file.size() + 6));
    findings.push_back({file, line,
                        "the script cannot be read: the engine says \"" +
                            error.message.substr(0, error.message.find('\n')) + "\""});
  }

  // Paths as the command line gave the folder: game/0.txt.
  const std::string prefix = dir.back() == '/' ? dir : dir + "/";
  size_t errors = 0, warnings = 0;
  for (const Finding& f : findings) (f.warning ? warnings : errors)++;
  if (json) {
    std::ostringstream j;
    if (stats) j << "{\"findings\": ";
    j << "[";
    for (size_t i = 0; i < findings.size(); ++i)
      j << (i ? ",\n " : "") << "{\"file\": " << Json(prefix + findings[i].file) << ", \"line\": "
        << findings[i].line << ", \"severity\": \"" << (findings[i].warning ? "warning" : "error")
        << "\", \"message\": " << Json(findings[i].message) << "}";
    j << "]";
    if (stats) j << ", \"stats\": " << (counted ? StatsText(*counted, true) : "null") << "}";
    j << "\n";
    std::fputs(j.str().c_str(), stdout);
  } else {
    for (const Finding& f : findings)
      std::printf("%s%s:%d: %s: %s\n", prefix.c_str(), f.file.c_str(), f.line, f.warning ? "warning" : "error",
                  f.message.c_str());
    if (stats && counted) std::printf("statistics of %s:\n%s", dir.c_str(), StatsText(*counted, false).c_str());
  }
  std::fflush(stdout);
  if (findings.empty())
    std::fprintf(stderr, "miravel check: %s: no faults found\n", dir.c_str());
  else
    std::fprintf(stderr, "miravel check: %s: %zu fault%s, %zu warning%s\n", dir.c_str(), errors,
                 errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
  return errors || (strict && warnings) ? 1 : 0;
}

}  // namespace mrv::tools
