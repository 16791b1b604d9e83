// The argument readers. Commands read their own arguments, in order, from
// the script cursor; every reader moves the cursor past what it read and the
// blanks (spaces and tabs) after it, and reports malformed input through
// ErrorReport.
//
// The readers statements use most are inline: number readings decoded
// before at the same offset (script/cache.h) take only a few instructions.
#pragma once

#include <cstdint>
#include <string>

#include "script/context.h"

namespace mrv {

namespace detail {
[[noreturn]] void CommaError(Engine& e);
int32_t ReadNumberTermSlow(Engine& e, int32_t known);
int32_t ReadNumberExprSlow(Engine& e, int32_t known);
void TraceVariable(Engine& e, int n, int32_t v);

// A number program that is a constant or one checked variable.
inline int32_t RunFastNumber(Engine& e, const NumberProgram& p) {
  e.cursor = p.end;
  if (p.fast == NumberProgram::Constant) return p.fastValue;
  int32_t v = e.vars.num[p.fastValue];
  if (e.trace) TraceVariable(e, p.fastValue, v);
  return v;
}
}  // namespace detail

inline void SkipBlanks(Engine& e) {
  while (e.Cur() == ' ' || e.Cur() == '\t') ++e.cursor;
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
    if (p.fast != NumberProgram::None) return detail::RunFastNumber(e, p);
  }
  return detail::ReadNumberTermSlow(e, known);
}

// A numeric expression of number terms.
inline int32_t ReadNumberExpr(Engine& e) {
  int32_t known = e.cache.ExprAt(e.cursor);
  if (known >= 0) {
    const NumberProgram& p = e.cache.programs[static_cast<size_t>(known)];
    if (p.fast != NumberProgram::None) return detail::RunFastNumber(e, p);
  }
  return detail::ReadNumberExprSlow(e, known);
}
// `count` numeric expressions separated by commas.
inline void ReadNumberList(Engine& e, int32_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    if (i) ExpectComma(e);
    out[i] = ReadNumberExpr(e);
  }
}
void ReadStringTerm(Engine& e, std::string* out);
// String terms joined with "+".
void ReadStringExpr(Engine& e, std::string* out);
// Appends `add` to `out` as a join does: a result over the string limit is
// the script error "文字列が長すぎます。", and `out` is left as it was.
void AppendStringLimited(Engine& e, std::string* out, const std::string& add);
// A label argument; *out is the name without "*", in the case the script
// wrote it (labels are compared in lower case).
void ReadLabel(Engine& e, std::string* out);
// Six hexadecimal digits at `text` as 0xRRGGBB.
int32_t ParseColour(Engine& e, const char* text);
// Decimal digits of `text` from *position (advanced).
int32_t ParseDigits(Engine& e, const char* text, int* position);
// Hands one variable-access line (UTF-8) to the debug window when it is open.
void TraceAccess(Engine& e, const std::string& line);

}  // namespace mrv
