// The argument readers. Commands read their own arguments, in order, from
// the script cursor; every reader moves the cursor past what it read and the
// blanks (spaces and tabs) after it, and reports malformed input through
// ErrorReport.
#pragma once

#include <cstdint>
#include <string>

namespace mrv {

struct Engine;

void SkipBlanks(Engine& e);
// "," with blanks around it, or the comma error.
void ExpectComma(Engine& e);
// A name (letter or "_", then letters, digits, "_"), lower-cased into *out
// (empty if the first character does not qualify). Returns the character
// at the cursor afterwards.
char ReadToken(Engine& e, std::string* out);
int32_t ReadNumberTerm(Engine& e);
// A numeric expression of number terms.
int32_t ReadNumberExpr(Engine& e);
void ReadStringTerm(Engine& e, std::string* out);
// String terms joined with "+".
void ReadStringExpr(Engine& e, std::string* out);
// A label argument; *out is the name without "*".
void ReadLabel(Engine& e, std::string* out);
// Six hexadecimal digits at `text` as 0xRRGGBB.
int32_t ParseColour(Engine& e, const char* text);
// Decimal digits of `text` from *position (advanced).
int32_t ParseDigits(Engine& e, const char* text, int* position);
// Hands one variable-access line (UTF-8) to the debug window when it is open.
void TraceAccess(Engine& e, const std::string& line);

}  // namespace mrv
