// The command table's types. A built-in command is written once, as one row
// in the table at the end of the file of the concern it belongs to:
//
//   {"lsp", CmdLsp, PhaseGroup::Game, "lsp n, tag:picture, x, y [, alpha]",
//    "loads sprite n and shows it"},
//   {"mov", CmdMov, PhaseGroup::Both, "mov %n, value | ?a[...], value | $n, text:string",
//    "stores a number in %n or ?a[...], or a string in $n", kQuiet},
//
// The row is the one place a command is named: its syntax line gives the
// kind of every argument (see "Syntax lines" below), which the command
// reference (`miravel --list-commands`, docs/commands.md) prints and the
// lint reads; the summary says what it does. Beside the row table, in the
// same file, a table of CommandDoc entries keyed by the row's name holds the
// rest of the command's reference entry (see CommandDoc below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mrv {

struct Engine;

// Where a name is recognised: in both phases, in the define block only, or
// in the game only.
enum class PhaseGroup : uint8_t { Both, Define, Game };

using CommandHandler = void (*)(Engine& e);
struct CommandRef;
// A command's compiler: after the handler has run a cached statement for
// the first time from its text, turns what that reading recorded (the
// readings kept at the statement's offsets, from CommandRef::end on, and
// where the run left the cursor and the call stack) into the statement's
// compiled form, or leaves it without one. It reads no text and changes
// only c and the operands the cache keeps for compiled forms.
using CommandCompiler = void (*)(Engine& e, CommandRef& c);

// Row flags.
// kQuiet: the command changes nothing the statement loop's step checks look
// at (the run flags, the traps, the text position, the pending save point):
// it only moves the cursor and the call stack and changes variables. After
// one, a step whose checks had nothing to do leaves the next step nothing to
// do either. A command that prints, waits, resets or calls into other
// subsystems is not quiet.
inline constexpr uint8_t kQuiet = 1;
// kAcrossLines: the argument list goes on across line ends, after a comma
// at the end of a line or before one at the start of the next (the lists
// of choices and menu items).
inline constexpr uint8_t kAcrossLines = 2;

namespace detail {
// Not constexpr: a row that calls it does not compile, and the compiler's
// message shows the call with the reason.
void BadCommandRow(const char* why);
}  // namespace detail

// ---------------------------------------------------------------------------
// Syntax lines
// ---------------------------------------------------------------------------
//
// A syntax line is the command's name, then its arguments as an author
// writes them, each with its kind:
//
//   x             a number (a numeric expression)
//   name:kind     an argument of another kind: string (a string
//                 expression), value (a number or a string), name (a bare
//                 name, as an alias is declared), picture (an image tag),
//                 sound, music, movie, pointer, data (a string naming a file
//                 of that sort: a mouse pointer, any other file), var (any
//                 variable: %n, ?a[...] or $n), param (a getparam target:
//                 also i%n and s%n), condition, statement (the rest of the
//                 line)
//   %n  $n        a numeric, a string variable
//   ?a[...]       an array element (dim: the array and its sizes)
//   *label        a label (or a string expression beginning with "*")
//   #colour       a colour: "#rrggbb", or a string expression holding one
//   {l|c|r}       one of these words, as written ({to}: the word itself)
//   ,             the comma between two arguments
//   [ ... ]       optional; nested for a tail: "[, w [, h]]"
//   ( ... )       a group, to hold the forms of "|" inside a line
//   ...           the item or bracket before it repeats (zero or more times)
//   a | b         one of two forms (of the whole line, or inside brackets)
//
// For example "ld {l|c|r}, tag:picture, effect [, duration [, mask:picture]]".
// A name is letters, digits and "_". A row whose line does not follow these
// rules does not build.

// The kind of an argument.
enum class ArgKind : uint8_t {
  Number, NumVar, StrVar, Array, Label, Colour, Keyword,
  String, Value, Name, Picture, Sound, Music, Movie, Pointer, Data, Var, Param, Condition, Statement,
};

// An item of a syntax line.
struct SyntaxItem {
  enum Type : uint8_t { Argument, Comma, Open, Close, GroupOpen, GroupClose, Repeat, Or, End, Bad };
  constexpr SyntaxItem(Type type = End, ArgKind kind = ArgKind::Number, std::string_view name = {},
                       std::string_view why = {})
      : type(type), kind(kind), name(name), why(why) {}
  Type type;
  ArgKind kind;           // of an Argument
  std::string_view name;  // an Argument's name (for a Keyword, its words: "l|c|r")
  std::string_view why;   // what is wrong, for Bad
};

// The kinds written after ":" and their names.
inline constexpr struct {
  std::string_view word;
  ArgKind kind;
} kArgKindNames[] = {
    {"number", ArgKind::Number},       {"string", ArgKind::String},
    {"value", ArgKind::Value},         {"name", ArgKind::Name},
    {"picture", ArgKind::Picture},     {"sound", ArgKind::Sound},
    {"music", ArgKind::Music},         {"movie", ArgKind::Movie},
    {"pointer", ArgKind::Pointer},     {"data", ArgKind::Data},
    {"var", ArgKind::Var},             {"param", ArgKind::Param},
    {"condition", ArgKind::Condition}, {"statement", ArgKind::Statement},
};

// The name of a kind as the reference shows it ("number", "picture" ...).
constexpr std::string_view ArgKindName(ArgKind k) {
  switch (k) {
    case ArgKind::NumVar: return "numeric variable";
    case ArgKind::StrVar: return "string variable";
    case ArgKind::Array: return "array element";
    case ArgKind::Label: return "label";
    case ArgKind::Colour: return "colour";
    case ArgKind::Keyword: return "word";
    default:
      for (const auto& n : kArgKindNames)
        if (n.kind == k) return n.word;
      return "";
  }
}

// Reads the syntax line's items one by one: the first call gives the first
// item after the command's name, the last gives End (or Bad, with why).
class SyntaxReader {
 public:
  constexpr explicit SyntaxReader(std::string_view line) : s_(line) {
    while (at_ < s_.size() && s_[at_] != ' ') ++at_;  // the name
  }

  constexpr SyntaxItem Next() {
    while (at_ < s_.size() && s_[at_] == ' ') ++at_;
    if (at_ >= s_.size()) return {};
    const char c = s_[at_];
    switch (c) {
      case ',': ++at_; return {SyntaxItem::Comma};
      case '[': ++at_; return {SyntaxItem::Open};
      case ']': ++at_; return {SyntaxItem::Close};
      case '(': ++at_; return {SyntaxItem::GroupOpen};
      case ')': ++at_; return {SyntaxItem::GroupClose};
      case '|': ++at_; return {SyntaxItem::Or};
      case '.':
        if (s_.substr(at_, 3) != "...") return Bad("a lone \".\"");
        at_ += 3;
        return {SyntaxItem::Repeat};
      case '{': {
        const size_t from = ++at_;
        while (at_ < s_.size() && s_[at_] != '}' && s_[at_] != ' ') ++at_;
        if (at_ >= s_.size() || s_[at_] != '}') return Bad("\"{\" without \"}\" (or a blank in it)");
        if (at_ == from) return Bad("an empty word list");
        SyntaxItem item{SyntaxItem::Argument, ArgKind::Keyword, s_.substr(from, at_ - from)};
        ++at_;
        return item;
      }
      default: break;
    }
    ArgKind kind = ArgKind::Number;
    switch (c) {
      case '%': kind = ArgKind::NumVar; ++at_; break;
      case '$': kind = ArgKind::StrVar; ++at_; break;
      case '?': kind = ArgKind::Array; ++at_; break;
      case '*': kind = ArgKind::Label; ++at_; break;
      case '#': kind = ArgKind::Colour; ++at_; break;
      default: break;
    }
    const size_t from = at_;
    while (at_ < s_.size() && IsNameChar(s_[at_])) ++at_;
    if (at_ == from) return Bad("an argument without a name");
    if (kind == ArgKind::Array) {  // the subscripts belong to the name: ?a[i][j]...
      if (at_ >= s_.size() || s_[at_] != '[') return Bad("an array without \"[\"");
      while (at_ < s_.size() && (s_[at_] == '[' || s_[at_] == '.')) {
        if (s_[at_] == '.') {
          if (s_.substr(at_, 3) != "...") return Bad("a lone \".\"");
          at_ += 3;
          continue;
        }
        while (at_ < s_.size() && s_[at_] != ']') ++at_;
        if (at_ >= s_.size()) return Bad("\"[\" without \"]\" in an array");
        ++at_;
      }
    }
    SyntaxItem item{SyntaxItem::Argument, kind, s_.substr(from, at_ - from)};
    if (at_ < s_.size() && s_[at_] == ':') {
      if (kind != ArgKind::Number) return Bad("a kind after a sigil");
      const size_t k = ++at_;
      while (at_ < s_.size() && IsNameChar(s_[at_])) ++at_;
      const std::string_view word = s_.substr(k, at_ - k);
      bool known = false;
      for (const auto& n : kArgKindNames)
        if (n.word == word) item.kind = n.kind, known = true;
      if (!known) return Bad("an unknown kind after \":\"");
    }
    if (at_ < s_.size() && s_[at_] != ' ' && s_[at_] != ',' && s_[at_] != ']' && s_[at_] != ')' &&
        s_[at_] != '|' && s_[at_] != '.')
      return Bad("a stray character after an argument");
    return item;
  }

 private:
  static constexpr bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  constexpr SyntaxItem Bad(std::string_view why) {
    at_ = s_.size();
    return {SyntaxItem::Bad, ArgKind::Number, {}, why};
  }

  std::string_view s_;
  size_t at_ = 0;
};

// What is wrong with a syntax line's items, or empty: bad items, brackets
// that do not match, "..." after nothing that repeats, "|" or "," with
// nothing on one side.
constexpr std::string_view SyntaxFault(std::string_view line) {
  SyntaxReader r(line);
  SyntaxItem::Type open[8] = {};  // the brackets open, innermost last
  int depth = 0;
  SyntaxItem::Type last = SyntaxItem::Open;  // the line begins as a bracket does
  for (;;) {
    const SyntaxItem item = r.Next();
    switch (item.type) {
      case SyntaxItem::Bad: return item.why;
      case SyntaxItem::End:
        if (depth) return "a bracket that is not closed";
        if (last == SyntaxItem::Or || last == SyntaxItem::Comma) return "a line that ends in \"|\" or \",\"";
        return {};
      case SyntaxItem::Open:
      case SyntaxItem::GroupOpen:
        if (depth == 8) return "brackets nested too deep";
        open[depth++] = item.type;
        break;
      case SyntaxItem::Close:
      case SyntaxItem::GroupClose:
        if (depth == 0 || open[--depth] != (item.type == SyntaxItem::Close ? SyntaxItem::Open
                                                                           : SyntaxItem::GroupOpen))
          return "a closing bracket that does not match";
        if (last == SyntaxItem::Open || last == SyntaxItem::GroupOpen || last == SyntaxItem::Or ||
            last == SyntaxItem::Comma)
          return "an empty bracket or form";
        break;
      case SyntaxItem::Repeat:
        if (last != SyntaxItem::Argument && last != SyntaxItem::Close && last != SyntaxItem::GroupClose)
          return "\"...\" after nothing to repeat";
        break;
      case SyntaxItem::Or:
        if (last == SyntaxItem::Or || last == SyntaxItem::Open || last == SyntaxItem::GroupOpen ||
            last == SyntaxItem::Comma)
          return "\"|\" with nothing before it";
        break;
      case SyntaxItem::Comma:
        if (last == SyntaxItem::Comma || last == SyntaxItem::Or || last == SyntaxItem::GroupOpen)
          return "\",\" with nothing before it";
        break;
      case SyntaxItem::Argument: break;
    }
    last = item.type;
  }
}

// One built-in command. Besides the name, handler and phase, every row
// carries the two texts of the command reference:
//   syntax:  the name, then the arguments with their kinds (see "Syntax
//            lines" above): "lsp n, tag:picture, x, y [, alpha]";
//   summary: one short line of plain English on what the command does, lower
//            case, no full stop: "loads sprite n and shows it".
// Both are checked when the program is compiled: a row without them, or with
// a syntax line that does not begin with the row's name or does not follow
// the rules, does not build.
struct CommandRow {
  consteval CommandRow(const char* name, CommandHandler handler, PhaseGroup group,
                       const char* syntax, const char* summary, uint8_t flags = 0)
      : name(name), handler(handler), group(group), syntax(syntax), summary(summary), flags(flags) {
    if (!syntax || !summary) detail::BadCommandRow("a row needs its syntax line and summary");
    size_t n = 0;
    while (name[n]) {
      if (syntax[n] != name[n]) detail::BadCommandRow("the syntax line must begin with the name");
      ++n;
    }
    if (syntax[n] != '\0' && syntax[n] != ' ')
      detail::BadCommandRow("the syntax line must begin with the name");
    if (!summary[0]) detail::BadCommandRow("the summary must not be empty");
    size_t m = 0;
    while (summary[m]) ++m;
    if (summary[m - 1] == '.') detail::BadCommandRow("the summary ends without a full stop");
    if (!SyntaxFault(syntax).empty()) detail::BadCommandRow("the syntax line does not follow the rules");
  }

  const char* name;        // lower case
  CommandHandler handler;
  PhaseGroup group;
  const char* syntax;      // the syntax line: the arguments and their kinds
  const char* summary;     // the reference's one line on what it does
  uint8_t flags;
};

// A command's reference entry beyond its row, kept in a table beside the
// row table and handed to Register with it. Plain English, each text:
//   arguments: one line for each argument of the syntax line, beginning
//              with its name as the syntax writes it ("n: ...", "%v: ...",
//              "*label: ...", "{l|c|r}: ..."): its meaning, range, default;
//              empty when the syntax has no arguments;
//   effect:    what the command does and when that is seen (at once, at
//              the next print, after a click ...);
//   errors:    the messages it stops the script with, one a line, as the
//              engine words them; "none" when it raises none of its own;
//   result:    what it gives back: variables it sets, getret, return codes;
//              "nothing" when it gives nothing back;
//   example:   script lines showing it in use, which `miravel check`
//              passes in a game holding them (and the examples' files).
struct CommandDoc {
  const char* name;
  const char* arguments;
  const char* effect;
  const char* errors;
  const char* result;
  const char* example;
};

// A name of the table, as its row gave it.
struct CommandEntry {
  const char* name;
  CommandHandler handler;
  PhaseGroup group;
  uint8_t flags;
  const char* syntax;
  const char* summary;
  const char* section;        // the subsystem that registered it (BeginSection)
  const char* concern;        // the title of its row table (Register)
  const CommandDoc* doc;      // its reference entry, or null while it has none
  CommandCompiler compile;    // its compiler (RegisterCompilers), or null: never compiled
};

// A command's compiler, entered by name (the name must be a row).
struct CompilerRow {
  const char* name;
  CommandCompiler compile;
};

class CommandTable {
 public:
  // Enter a row table, titled by its concern ("Sprites"), with the
  // reference entries of its commands. A name given twice, a row without a
  // handler or an entry without a row in this table is a programmer error:
  // the program stops saying which name.
  void Register(const char* concern, std::span<const CommandRow> rows,
                std::span<const CommandDoc> docs = {});
  // Enter the compilers of rows already registered; a name that is no row,
  // or one given a compiler twice, stops the program as above.
  void RegisterCompilers(std::span<const CompilerRow> rows);
  // Names the subsystem whose rows are registered next (for the reference).
  void BeginSection(const char* title) { section_ = title; }
  // Puts a stand-in handler on a row (tests), without a compiler; the name
  // must be a row.
  void Replace(std::string_view name, CommandHandler handler);
  // The entry of a name recognised in this phase, or null.
  const CommandEntry* Find(std::string_view name, bool definePhase) const;
  // The entry of a name in any phase, or null.
  const CommandEntry* Lookup(std::string_view name) const;
  const std::vector<CommandEntry>& Entries() const { return entries_; }

 private:
  void Add(const CommandEntry& entry);

  std::vector<CommandEntry> entries_;
  const char* section_ = "";
  std::unordered_map<std::string_view, size_t> index_;  // name -> entry
};

// Is a command of this group recognised in this phase?
inline bool InPhase(PhaseGroup group, bool definePhase) {
  return group == PhaseGroup::Both || (group == PhaseGroup::Define) == definePhase;
}

}  // namespace mrv
