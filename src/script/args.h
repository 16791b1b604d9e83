// The argument vocabulary every command handler uses. Commands read their own
// arguments, in order, from the script cursor; every reader moves the cursor
// past what it read and the blanks (spaces and tabs) after it, returns what
// it read, and reports malformed input through ErrorReport.
//
// The readers statements use most are inline: number readings decoded
// before at the same offset (script/cache.h) take only a few instructions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "script/arith.h"
#include "script/context.h"

namespace mrv {

namespace detail {
[[noreturn]] void CommaError(Engine& e);
[[noreturn]] void NestingError(Engine& e);

// One level of nesting in an argument, for as long as the reader that
// holds it runs: a term or an expression read inside another, and each
// parenthesis open. Beyond limits::kNestingMax levels the script error
// "式が複雑すぎます。" ends the run (the readers recurse: a line of 100 000
// "(" would overflow the stack).
class Nesting {
 public:
  explicit Nesting(Engine& e) : e_(e), outer_(e.nesting) { Open(0); }
  ~Nesting() { e_.nesting = outer_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  // This reader's level with `more` levels open inside it (parentheses).
  void Open(int more) {
    e_.nesting = outer_ + 1 + more;
    if (e_.nesting > limits::kNestingMax) NestingError(e_);
  }

 private:
  Engine& e_;
  const int outer_;
};

// The readers' path for a reading not of a fast kind, or not kept yet:
// the kept program run (RunNumberProgram), or a first reading.
int32_t ReadNumberTermSlow(Engine& e, int32_t known);
int32_t ReadNumberExprSlow(Engine& e, int32_t known);
void TraceVariable(Engine& e, int n, int32_t v);
int32_t RunBinaryProgram(Engine& e, const NumberProgram& p);

// A kept program runs from its fast kind's operands (RunFastProgram): it is
// of a fast kind, and no access through an alias is traced.
inline bool RunsFast(const Engine& e, const NumberProgram& p) {
  return p.kind <= NumberProgram::Binary && !(p.viaAlias && e.trace);
}

// A number program of a fast kind: a constant, one checked variable, or
// one operator between two of them.
inline int32_t RunFastProgram(Engine& e, const NumberProgram& p) {
  e.cursor = p.end;
  if (p.kind == NumberProgram::Constant) return p.fast.value;
  if (p.kind == NumberProgram::Binary) return RunBinaryProgram(e, p);
  int32_t v = e.vars.num[p.fast.variable];
  if (e.trace) [[unlikely]] TraceVariable(e, p.fast.variable, v);
  return v;
}
}  // namespace detail

inline void SkipBlanks(Engine& e) {
  while (e.Cur() == ' ' || e.Cur() == '\t') ++e.cursor;
}
// The first character of the next argument: blanks are skipped, and the
// cursor stands on it (for a command whose argument may be of more than one
// kind).
inline char PeekArgument(Engine& e) {
  SkipBlanks(e);
  return e.Cur();
}

// "," with blanks around it, or the comma error.
inline void ExpectComma(Engine& e) {
  SkipBlanks(e);
  if (e.Cur() != ',') detail::CommaError(e);
  ++e.cursor;
  SkipBlanks(e);
}
// A name (letter or "_", then letters, digits, "_"), lower-cased into *out
// (empty if the first character does not qualify). Returns the character
// at the cursor afterwards.
char ReadToken(Engine& e, std::string* out);
inline int32_t ReadNumberTerm(Engine& e) {
  int32_t known = e.cache.TermAt(e.cursor);
  if (known >= 0) {
    const NumberProgram& p = e.cache.programs[static_cast<size_t>(known)];
    if (detail::RunsFast(e, p)) return detail::RunFastProgram(e, p);
  }
  return detail::ReadNumberTermSlow(e, known);
}

// A numeric expression of number terms.
inline int32_t ReadNumberExpr(Engine& e) {
  int32_t known = e.cache.ExprAt(e.cursor);
  if (known >= 0) {
    const NumberProgram& p = e.cache.programs[static_cast<size_t>(known)];
    if (detail::RunsFast(e, p)) return detail::RunFastProgram(e, p);
  }
  return detail::ReadNumberExprSlow(e, known);
}
// "," then a numeric expression.
inline int32_t ReadNextNumber(Engine& e) {
  ExpectComma(e);
  return ReadNumberExpr(e);
}
// N numeric expressions separated by commas.
template <size_t N>
std::array<int32_t, N> ReadNumberList(Engine& e) {
  std::array<int32_t, N> v;
  for (size_t i = 0; i < N; ++i) {
    if (i) ExpectComma(e);
    v[i] = ReadNumberExpr(e);
  }
  return v;
}
// A numeric expression that must lie in [lo, hi], otherwise the "エラー"
// `message`.
int32_t ReadNumberIn(Engine& e, int32_t lo, int32_t hi, const char* message);

// Strings. The forms filling a buffer are for the statement loop and the
// expression reader, which reuse theirs.
void ReadStringTerm(Engine& e, std::string* out);
void ReadStringExpr(Engine& e, std::string* out);
// A string term.
std::string ReadStringTerm(Engine& e);
// String terms joined with "+".
std::string ReadStringExpr(Engine& e);
// Appends `add` to `out` as a join does: a result over the string limit is
// the script error "文字列が長すぎます。", and `out` is left as it was.
void AppendStringLimited(Engine& e, std::string* out, const std::string& add);
// "," then a string expression.
std::string ReadNextString(Engine& e);
// A label argument: the name without "*", in the case the script wrote it
// (labels are compared in lower case).
void ReadLabel(Engine& e, std::string* out);
std::string ReadLabel(Engine& e);
// A name (see the buffer form above), lower case.
std::string ReadToken(Engine& e);
// A keyword argument: the index among `words` of the name read (as
// ReadToken reads it, lower case, the cursor after it and the blanks
// around it), or -1 when it is none of them.
int ReadKeyword(Engine& e, std::initializer_list<std::string_view> words);

// Variable targets: "%n" or "$n" (blanks first); the variable number, or
// `message` under `caption` when the target is not of that kind.
int ReadNumVar(Engine& e, const char* message, const char* caption = "構文エラー");
int ReadStrVar(Engine& e, const char* message, const char* caption = "構文エラー");
// Stores into numeric variable n and applies the value limits.
void StoreNumber(Engine& e, int n, int32_t value);

// Colours as 0xRRGGBB. A "#rrggbb" literal (the cursor at "#"): its six
// digits.
int32_t ReadColourLiteral(Engine& e);
// A "#rrggbb" literal; any other start is the "構文エラー" `message`.
int32_t ReadColourLiteral(Engine& e, const char* message);
// A "#rrggbb" literal or a string expression holding one.
int32_t ReadColour(Engine& e);
// Six hexadecimal digits at `text` as 0xRRGGBB.
int32_t ParseColour(Engine& e, const char* text);

// Conditions of `if` and `notif`: reads conditions joined with "&&" until
// one does not give `wanted`, then skips the rest of the line; when all give
// it, the line goes on. `c`: the running command, whose conditions are
// compiled as they are read and run from their codes once they are (or
// null).
void RunConditions(Engine& e, bool wanted, CommandRef* c = nullptr);
// Where the arguments stand. True when a "," follows (blanks skipped).
inline bool CommaFollows(Engine& e) {
  SkipBlanks(e);
  return e.Cur() == ',';
}
// True when the arguments end here: end of line, ":" or ";" after blanks.
bool AtArgumentsEnd(Engine& e);
// Consumes the "," before the next item of a list that goes on across line
// ends (the rows with kAcrossLines): a comma at the end of a line goes on
// on the next, and so does a line that begins with a comma. False at the
// end of the list.
bool MoreItems(Engine& e);

// The glyph metrics of the text window, the menu window and sprite text:
// "width, height, spacingX, spacingY[, speed], bold, shadow" (the speed in
// `setwindow`'s form only). The pitch is the size plus the spacing.
struct GlyphMetrics {
  int32_t charWidth = 0;
  int32_t charHeight = 0;
  int32_t pitchX = 0;
  int32_t pitchY = 0;
  int32_t speed = 0;
  int32_t bold = 0;
  int32_t shadow = 0;
};
GlyphMetrics ReadGlyphMetrics(Engine& e, bool withSpeed);

// Decimal digits of `text` from *position (advanced).
int32_t ParseDigits(Engine& e, const char* text, int* position);
// Hands one variable-access line (UTF-8) to the debug window when it is open.
void TraceAccess(Engine& e, const std::string& line);

}  // namespace mrv
