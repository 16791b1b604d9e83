// Inside the script core: the runtime of the fast forms the statement cache
// keeps (script/cache.h): kept number programs, their copies in compiled
// statements, compiled array references, string values and the compiled
// conditions of `if` and `notif`. For the readers (args.cpp, expr.cpp,
// variables.cpp) and the compiled statements and the statement loop
// (engine/compiled.h); command handlers read through script/args.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/args.h"
#include "script/arith.h"
#include "script/context.h"

namespace mrv {

namespace detail {
// A kept flat expression or chain (not traced).
int32_t RunFlatProgram(Engine& e, const NumberProgram& p);
// A kept program from what its reading recorded: its term codes, or its
// expression's operands and postfix order.
int32_t RunRecordedProgram(Engine& e, int32_t program);
// RunNumberProgram out of line, for the compiled forms (which keep the
// statement loop small).
int32_t RunProgramOutOfLine(Engine& e, int32_t program);
}  // namespace detail

// Runs a kept NumberProgram by its kind (the cursor ends after it).
inline int32_t RunNumberProgram(Engine& e, int32_t program) {
  const NumberProgram& p = e.cache.programs[static_cast<size_t>(program)];
  if (detail::RunsFast(e, p)) return detail::RunFastProgram(e, p);
  if ((p.kind == NumberProgram::Flat || p.kind == NumberProgram::Chain) && !e.trace)
    return detail::RunFlatProgram(e, p);
  return detail::RunRecordedProgram(e, program);
}

namespace detail {
// An operator of a number reading on its two values: the one operator
// switch of every evaluator. A reading keeps only the five operators. An
// evaluator that may run in a dry run (mayDryRun), which looks into no
// value, gives 0 for a division by zero there.
template <bool mayDryRun>
[[gnu::always_inline]] inline int32_t Apply(Engine& e, char op, int32_t a, int32_t b) {
  switch (op) {
    case '+': return WrapAdd(a, b);
    case '-': return WrapSub(a, b);
    case '*': return WrapMul(a, b);
    case '/':
      if (b == 0) {
        if (mayDryRun && e.dryRun) return 0;
        DivisionByZeroError(e, false);
      }
      return WrapDiv(a, b);
    case 'm':
      if (b == 0) {
        if (mayDryRun && e.dryRun) return 0;
        DivisionByZeroError(e, true);
      }
      return WrapMod(a, b);
    default:
      __builtin_unreachable();
  }
}
}  // namespace detail

[[gnu::always_inline]] inline int32_t* ElementOf(Engine& e, ArrayCode& code);

// An ElementPair form (an operator between two operands, one at least an
// array element): the operands in reading order, then the operator.
[[gnu::always_inline]] inline int32_t RunElementPairForm(Engine& e, const FastNumber& f) {
  const FastSides& sides = f.fast.sides;
  std::vector<ArrayCode>& arrays = e.cache.arrays;
  const int32_t l = f.leftKind == Operand::Element ? *ElementOf(e, arrays[static_cast<size_t>(sides.left)])
                                                   : *sides.leftAt;
  const int32_t r = f.rightKind == Operand::Element ? *ElementOf(e, arrays[static_cast<size_t>(sides.right)])
                                                    : *sides.rightAt;
  e.cursor = f.end;
  return detail::Apply<false>(e, f.op, l, r);
}

// A Binary, Element or ElementPair form (the kinds RunFastForm does not run
// itself).
[[gnu::always_inline]] inline int32_t RunPairOrElementForm(Engine& e, const FastNumber& f) {
  if (f.kind == NumberProgram::Binary) [[likely]] {
    e.cursor = f.end;
    return detail::Apply<false>(e, f.op, *f.fast.sides.leftAt, *f.fast.sides.rightAt);
  }
  if (f.kind == NumberProgram::Element) {
    const int32_t v = *ElementOf(e, e.cache.arrays[static_cast<size_t>(f.fast.element)]);
    e.cursor = f.end;
    return v;
  }
  return RunElementPairForm(e, f);
}

// Runs a number reading from its fast form copied in place (the cursor ends
// after it). For compiled forms, which run only while no access is traced.
[[gnu::always_inline]] inline int32_t RunFastForm(Engine& e, const FastNumber& f) {
  // (Tests in the order of how common the kinds are: cheaper than a jump
  // through a table for the two commonest.)
  if (f.kind == NumberProgram::Constant) {
    e.cursor = f.end;
    return f.fast.value;
  }
  if (f.kind == NumberProgram::Variable) {
    e.cursor = f.end;
    return e.vars.num[f.fast.variable];
  }
  if (f.RunsProgram()) return detail::RunProgramOutOfLine(e, f.program);
  return RunPairOrElementForm(e, f);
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

// The bytes of a string of at most 8 bytes that tell it from any other of
// its size: its first and last four for 4 to 8 bytes (they overlap); for 3
// bytes, the four with the terminating zero a std::string always has; for 1
// or 2, the first two (with that zero for 1).
[[gnu::always_inline]] inline void ShortLiteralKey(const std::string& text, uint32_t key[2]) {
  const char* s = text.data();
  const size_t n = text.size();
  key[1] = 0;
  if (n >= 4) {
    std::memcpy(&key[0], s, 4);
    std::memcpy(&key[1], s + n - 4, 4);
  } else if (n == 3) {
    std::memcpy(&key[0], s, 4);
  } else if (n) {
    uint16_t two;
    std::memcpy(&two, s, 2);
    key[0] = two;
  } else {
    key[0] = 0;
  }
}

// A kept comparison of strings (the cursor ends after it). Traced, it
// reads its sides through their programs, which report the accesses.
[[gnu::always_inline]] inline bool RunStringCondition(Engine& e, const ConditionCode& c) {
  StatementCache& cache = e.cache;
  const VariableToLiteral& sides = c.operands.strings;
  if (c.shortEquality && !e.trace) {
    const std::string& l = e.vars.str[sides.variable];
    bool same = l.size() == sides.literalSize;
    if (same) {
      uint32_t key[2];
      ShortLiteralKey(l, key);
      same = ((key[0] ^ sides.key[0]) | (key[1] ^ sides.key[1])) == 0;
    } else if (l.size() > static_cast<size_t>(limits::kStringMax)) [[unlikely]] {
      e.cursor = sides.variableEnd;
      OverlongError(e, l, {});
    }
    e.cursor = c.end;
    return same == sides.holdsOnEqual;
  }
  int order;
  if (c.variableToLiteral && !e.trace) {
    const std::string& l = e.vars.str[sides.variable];
    if (l.size() > static_cast<size_t>(limits::kStringMax)) [[unlikely]] {
      e.cursor = sides.variableEnd;
      OverlongError(e, l, {});
    }
    order = CompareStrings(l, cache.literals[static_cast<size_t>(sides.literal)]);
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
[[gnu::always_inline]] inline uint32_t RunIndexForm(Engine& e, const FastNumber& f) {
  if (f.kind == NumberProgram::Constant) return static_cast<uint32_t>(f.fast.value);
  if (f.kind == NumberProgram::Variable) return static_cast<uint32_t>(e.vars.num[f.fast.variable]);
  e.cursor = f.end;
  return static_cast<uint32_t>(Apply<false>(e, f.op, *f.fast.sides.leftAt, *f.fast.sides.rightAt));
}
}  // namespace detail

[[gnu::always_inline]] inline int32_t* SimpleElement(Engine& e, ArrayCode& code) {
  if (!code.simple) return nullptr;
  if (code.version != e.vars.arraysVersion && !detail::BindSimpleArray(e, code)) [[unlikely]] return nullptr;
  const uint32_t i = detail::RunIndexForm(e, code.fastIndex[0]);
  if (i > code.maxIndex[0]) return nullptr;
  if (code.count == 1) {
    e.cursor = code.end;
    return code.elements + i;
  }
  const uint32_t j = detail::RunIndexForm(e, code.fastIndex[1]);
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
  int32_t k = c.operands.conditions.first;
  for (;;) {
    const ConditionCode& cc = conditions[static_cast<size_t>(k)];
    bool holds;
    if (cc.variableToConstant) {
      const int32_t l = e.vars.num[cc.operands.sides[0].fast.variable], r = cc.operands.sides[1].fast.value;
      holds = (cc.want & (l < r ? 1 : l == r ? 2 : 4)) != 0;
    } else if (!cc.strings) [[likely]] {  // (compiled forms never run while accesses are traced)
      const int32_t l = RunFastForm(e, cc.operands.sides[0]);
      const int32_t r = RunFastForm(e, cc.operands.sides[1]);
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

}  // namespace mrv
