// The compiled forms of the commonest statements as inline bodies: the
// command handlers' compiled functions and the statement loop's run of
// linked commands (engine.cpp), which runs them in line, share them.
// Each leaves the cursor and the state where a reading of the statement's
// text would, with the same checks in the same order.
#pragma once

#include <cstdint>

#include "engine/commands.h"
#include "script/args.h"
#include "script/arith.h"
#include "script/cache.h"
#include "script/fast_internal.h"

namespace mrv {

// What a compiled numeric store takes its value from: the constant b, the
// variable b, the operator between two of them (the fast form `value`), or
// the number program a.
enum class From { Constant, Variable, Fast, Program };

namespace detail {
// The value limits after a compiled store (kept out of line).
bool LimitsAfterStore(Engine& e);
// One step of the for loop on top, with every check (flow.cpp).
void NextStep(Engine& e);
}  // namespace detail

// A numeric store compiled: op on variable `var` with the value `From`
// gives (Fast: an operator pair); the arguments end at argsEnd.
template <char op, From from>
[[gnu::always_inline]] inline bool RunStore(Engine& e, const CommandRef& c) {
  int32_t v = from == From::Constant   ? c.b
              : from == From::Variable ? e.vars.num[c.b]
              : from == From::Fast     ? RunFastPairCopy(e, c.value)
                                       : RunNumberProgram(e, c.a);
  e.cursor = c.argsEnd;
  Combine(e, op, e.vars.num[c.var], v);
  if (e.vars.anyLimited) [[unlikely]] return detail::LimitsAfterStore(e);
  return true;
}

// A store of another operator (`op`: '*', '/' or 'm') with the fast form
// `value` of its number, as the statement loop runs it.
[[gnu::always_inline]] inline bool RunOtherStore(Engine& e, const CommandRef& c) {
  const int32_t v = RunFastNumberCopy(e, c.value);
  e.cursor = c.argsEnd;
  Combine(e, c.op, e.vars.num[c.var], v);
  if (e.vars.anyLimited) [[unlikely]] return detail::LimitsAfterStore(e);
  return true;
}

// mov ?a[...] compiled: the array reference a, the number `value`.
[[gnu::always_inline]] inline bool RunArrayStore(Engine& e, const CommandRef& c) {
  int32_t* element = ElementOf(e, e.cache.arrays[static_cast<size_t>(c.a)]);
  // (An element changed by a pair with an element, ?a[i] = ?a[i] + n, is
  // the common case here.)
  *element = c.value.fast == NumberProgram::Pair ? RunElementPairCopy(e, c.value) : RunFastNumberCopy(e, c.value);
  return true;
}

// `next` compiled: it reads nothing. Without value limits (the common
// case) the step is made here.
[[gnu::always_inline]] inline bool RunNext(Engine& e, const CommandRef& c) {
  CallStack& st = e.stack;
  const int depth = st.depth;
  const int32_t* f = st.entries + (depth < 4 ? 0 : depth - 4);
  if (e.vars.anyLimited || depth < 4 || f[3] >= 0 ||
      static_cast<uint32_t>(f[0]) >= static_cast<uint32_t>(limits::kVariables)) [[unlikely]] {
    e.cursor = c.end;
    detail::NextStep(e);
    return true;
  }
  const int32_t end = f[1], step = f[2];
  int32_t& v = e.vars.num[f[0]];
  const int32_t x = WrapAdd(v, step);
  v = x;
  if (step > 0 ? x > end : step < 0 && x < end) [[unlikely]] {
    st.depth = depth - 4;
    e.cursor = c.end;
  } else {
    e.cursor = -f[3];
  }
  return true;
}

}  // namespace mrv
