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
#include <vector>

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

int32_t ReadNumberTermSlow(Engine& e, int32_t known);
int32_t ReadNumberExprSlow(Engine& e, int32_t known);
void TraceVariable(Engine& e, int n, int32_t v);
int32_t RunBinary(Engine& e, const NumberProgram& p);
// A kept expression of two operands and the operator between them (the
// program is looked up again after each operand: a term read afresh may keep
// new readings).
int32_t RunPair(Engine& e, int32_t program);
// A kept flat expression (not traced).
int32_t RunFlat(Engine& e, const NumberProgram& p);

// A number program that is a constant, one checked variable, or one
// operator between two of them.
inline int32_t RunFastNumber(Engine& e, const NumberProgram& p) {
  e.cursor = p.end;
  if (p.fast == NumberProgram::Constant) return p.fastValue;
  if (p.fast == NumberProgram::Binary) return RunBinary(e, p);
  int32_t v = e.vars.num[p.fastValue];
  if (e.trace) [[unlikely]] TraceVariable(e, p.fastValue, v);
  return v;
}
}  // namespace detail

// Runs a kept NumberProgram (the cursor ends after it).
inline int32_t RunNumberProgram(Engine& e, int32_t program) {
  const NumberProgram& p = e.cache.programs[static_cast<size_t>(program)];
  if (p.fast != NumberProgram::None && !(p.viaAlias && e.trace)) return detail::RunFastNumber(e, p);
  if (p.pair) return detail::RunPair(e, program);
  if (p.flatCount && !e.trace) return detail::RunFlat(e, p);
  return p.root >= 0 ? detail::ReadNumberTermSlow(e, program) : detail::ReadNumberExprSlow(e, program);
}

namespace detail {
// An operator of an expression on its two values.
[[gnu::always_inline]] inline int32_t Apply(Engine& e, char op, int32_t a, int32_t b) {
  switch (op) {
    case '+': return WrapAdd(a, b);
    case '-': return WrapSub(a, b);
    case '*': return WrapMul(a, b);
    case '/':
      if (b == 0) {
        if (e.dryRun) return 0;
        DivisionByZeroError(e, false);
      }
      return WrapDiv(a, b);
    default:
      if (b == 0) {
        if (e.dryRun) return 0;
        DivisionByZeroError(e, true);
      }
      return WrapMod(a, b);
  }
}
// Apply for a fast form's operator, which is always one of the five.
[[gnu::always_inline]] inline int32_t ApplyFast(Engine& e, char op, int32_t a, int32_t b) {
  switch (op) {
    case '+': return WrapAdd(a, b);
    case '-': return WrapSub(a, b);
    case '*': return WrapMul(a, b);
    case '/':
      if (b == 0) DivisionByZeroError(e, false);
      return WrapDiv(a, b);
    case 'm':
      if (b == 0) DivisionByZeroError(e, true);
      return WrapMod(a, b);
    default:
      __builtin_unreachable();
  }
}
}  // namespace detail

[[gnu::always_inline]] inline int32_t* ElementOf(Engine& e, ArrayCode& code);

namespace detail {
// An operand of a fast pair.
[[gnu::always_inline]] inline int32_t FastOperand(Engine& e, Operand kind, int32_t v, const int32_t* at) {
  if (kind != Operand::Element) return *at;
  return *ElementOf(e, e.cache.arrays[static_cast<size_t>(v)]);
}
}  // namespace detail

// RunFastNumberCopy of a Pair form: the operands in reading order, then
// the operator at the end.
[[gnu::always_inline]] inline int32_t RunElementPairCopy(Engine& e, const FastNumber& f) {
  const int32_t l = detail::FastOperand(e, f.left, f.a, f.leftAt);
  const int32_t r = detail::FastOperand(e, f.right, f.b, f.rightAt);
  e.cursor = f.end;
  return detail::ApplyFast(e, f.op, l, r);
}

// RunFastNumberCopy of a Binary, Pair or Element form.
[[gnu::always_inline]] inline int32_t RunFastPairCopy(Engine& e, const FastNumber& f) {
  if (f.fast == NumberProgram::Binary) [[likely]] {
    e.cursor = f.end;
    return detail::ApplyFast(e, f.op, *f.leftAt, *f.rightAt);
  }
  if (f.fast == NumberProgram::Element) {
    const int32_t v = *ElementOf(e, e.cache.arrays[static_cast<size_t>(f.a)]);
    e.cursor = f.end;
    return v;
  }
  return RunElementPairCopy(e, f);
}

// Runs a number reading from its fast form copied in place (the cursor ends
// after it). For compiled forms, which run only while no access is traced.
[[gnu::always_inline]] inline int32_t RunFastNumberCopy(Engine& e, const FastNumber& f) {
  // (Tests in the order of how common the kinds are: cheaper than a jump
  // through a table for the two commonest.)
  if (f.fast == NumberProgram::Constant) {
    e.cursor = f.end;
    return f.a;
  }
  if (f.fast == NumberProgram::Variable) {
    e.cursor = f.end;
    return e.vars.num[f.a];
  }
  if (f.fast == NumberProgram::None) return RunNumberProgram(e, f.program);
  return RunFastPairCopy(e, f);
}

// Runs a kept StringProgram into *out (the cursor ends after it).
void RunStringProgram(Engine& e, int32_t program, std::string* out);
namespace detail {
// A string longer than the limit, made of head and tail, is refused.
[[noreturn]] void OverlongError(Engine& e, const std::string& head, const std::string& tail);
inline void RefuseOverlong(Engine& e, const std::string& s) {
  if (s.size() > static_cast<size_t>(limits::kStringMax)) [[unlikely]] OverlongError(e, s, {});
}
const std::string& StringValueSlow(Engine& e, int32_t program, std::string* scratch);
}  // namespace detail

// The value of a kept StringProgram: its one term itself, or its terms
// joined in *scratch. Valid until a string variable or *scratch changes.
// A literal or a variable not traced is found here.
inline const std::string& StringValue(Engine& e, int32_t program, std::string* scratch) {
  const StatementCache& cache = e.cache;
  const StringProgram& p = cache.strings[static_cast<size_t>(program)];
  if (p.termCount == 1 && !e.trace) {
    const StringTermCode& t = cache.stringTerms[static_cast<size_t>(p.termBegin)];
    if (t.kind == StringTermCode::Literal) {
      e.cursor = t.end;
      return cache.literals[static_cast<size_t>(t.value)];
    }
    if (t.kind == StringTermCode::Var) {
      const std::string& v = e.vars.str[t.value];
      e.cursor = t.end;
      detail::RefuseOverlong(e, v);
      return v;
    }
  }
  return detail::StringValueSlow(e, program, scratch);
}

namespace detail {
// The order of two strings, their bytes compared as unsigned values (as
// std::string::compare orders them): -1, 0 or 1. The short strings
// conditions mostly compare take no library call.
[[gnu::always_inline]] inline int CompareStrings(const std::string& a, const std::string& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  if (n > 16) {
    const int r = a.compare(b);
    return (r > 0) - (r < 0);
  }
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return (a.size() > b.size()) - (a.size() < b.size());
}

// A kept comparison of strings (the cursor ends after it). Traced, it
// reads its sides through their programs, which report the accesses.
[[gnu::always_inline]] inline bool RunStringCondition(Engine& e, const ConditionCode& c) {
  StatementCache& cache = e.cache;
  int order;
  if (c.variableToLiteral && !e.trace) {
    const std::string& l = e.vars.str[c.sides[0].a];
    if (l.size() > static_cast<size_t>(limits::kStringMax)) [[unlikely]] {
      e.cursor = c.sides[0].end;
      OverlongError(e, l, {});
    }
    order = CompareStrings(l, cache.literals[static_cast<size_t>(c.sides[1].a)]);
  } else {
    const std::string& l = StringValue(e, c.left, &cache.scratch);
    order = CompareStrings(l, StringValue(e, c.right, &cache.scratch2));
  }
  e.cursor = c.end;
  return (c.want & (order < 0 ? 1 : order == 0 ? 2 : 4)) != 0;
}
}  // namespace detail

// The element of a compiled simple reference (ArrayCode::simple) when its
// indices are in range; null otherwise (the full path then reads it again
// and reports).
namespace detail {
// An index of a simple reference: a constant, a variable, or an operator
// between two of them (whose division by zero is reported after it).
[[gnu::always_inline]] inline uint32_t SimpleIndex(Engine& e, const FastNumber& f) {
  if (f.fast == NumberProgram::Constant) return static_cast<uint32_t>(f.a);
  if (f.fast == NumberProgram::Variable) return static_cast<uint32_t>(e.vars.num[f.a]);
  e.cursor = f.end;
  return static_cast<uint32_t>(ApplyFast(e, f.op, *f.leftAt, *f.rightAt));
}
}  // namespace detail

[[gnu::always_inline]] inline int32_t* SimpleElement(Engine& e, ArrayCode& code) {
  if (!code.simple) return nullptr;
  if (code.version != e.vars.arraysVersion && !detail::BindSimpleArray(e, code)) [[unlikely]] return nullptr;
  const uint32_t i = detail::SimpleIndex(e, code.fastIndex[0]);
  if (i > code.maxIndex[0]) return nullptr;
  if (code.count == 1) {
    e.cursor = code.end;
    return code.elements + i;
  }
  const uint32_t j = detail::SimpleIndex(e, code.fastIndex[1]);
  if (j > code.maxIndex[1]) return nullptr;
  e.cursor = code.end;
  return code.elements + static_cast<size_t>(i) * (code.maxIndex[1] + 1) + j;
}

// The element a compiled reference names, with the reading's checks; the
// cursor ends after the reference. Accesses are not traced.
[[gnu::always_inline]] inline int32_t* ElementOf(Engine& e, ArrayCode& code) {
  if (int32_t* element = SimpleElement(e, code)) return element;
  return detail::ElementOfSlow(e, code);
}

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
    if (p.fast != NumberProgram::None && !(p.viaAlias && e.trace)) return detail::RunFastNumber(e, p);
  }
  return detail::ReadNumberTermSlow(e, known);
}

// A numeric expression of number terms.
inline int32_t ReadNumberExpr(Engine& e) {
  int32_t known = e.cache.ExprAt(e.cursor);
  if (known >= 0) {
    const NumberProgram& p = e.cache.programs[static_cast<size_t>(known)];
    if (p.fast != NumberProgram::None && !(p.viaAlias && e.trace)) return detail::RunFastNumber(e, p);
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
// The compiled forms of `if` and `notif`, once their first condition is
// compiled.
bool CompiledIf(Engine& e, CommandRef& c);
bool CompiledNotif(Engine& e, CommandRef& c);

namespace detail {
// A compiled condition run through its programs (strings, or traced).
bool RunCondition(Engine& e, const ConditionCode& c);
// Goes on with the conditions of c after the compiled condition k, which
// has just given `wanted`, where the rest is not compiled yet.
void ContinueConditions(Engine& e, bool wanted, CommandRef& c, int32_t k);
}  // namespace detail

// The conditions of a compiled `if` (wanted) or `notif` (!wanted).
template <bool wanted>
[[gnu::always_inline]] inline void RunCompiledConditions(Engine& e, CommandRef& c) {
  const std::vector<ConditionCode>& conditions = e.cache.conditions;
  int32_t k = c.a;
  for (;;) {
    const ConditionCode& cc = conditions[static_cast<size_t>(k)];
    bool holds;
    if (cc.variableToConstant) {
      const int32_t l = e.vars.num[cc.sides[0].a], r = cc.sides[1].a;
      holds = (cc.want & (l < r ? 1 : l == r ? 2 : 4)) != 0;
    } else if (!cc.strings) [[likely]] {  // (compiled forms never run while accesses are traced)
      const int32_t l = RunFastNumberCopy(e, cc.sides[0]);
      const int32_t r = RunFastNumberCopy(e, cc.sides[1]);
      holds = (cc.want & (l < r ? 1 : l == r ? 2 : 4)) != 0;
    } else {
      holds = detail::RunStringCondition(e, cc);
    }
    if (holds != wanted) {
      e.cursor = cc.lineEnd;
      return;
    }
    e.cursor = cc.end;
    if (cc.nextAt == -1) return;
    if (cc.nextAt < 0 || cc.next < 0) [[unlikely]] {
      detail::ContinueConditions(e, wanted, c, k);  // the rest is not compiled yet
      return;
    }
    e.cursor = cc.nextAt;
    k = cc.next;
  }
}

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
