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

// The readings a cached statement's first run kept, walked the way its
// handler's readers went, from where its arguments begin (CommandRef::end).
// Each step stands on a kept reading and moves past it, or gives -1 when
// nothing is kept there: the statement then stays without a compiled form.
class Recorded {
 public:
  Recorded(const Engine& e, const CommandRef& c) : e_(e), at_(c.end) {}
  // Where the walk stands.
  int32_t At() const { return at_; }
  // The character the next argument begins with (blanks skipped).
  char Peek() {
    while (e_.At(at_) == ' ' || e_.At(at_) == '\t') ++at_;
    return e_.At(at_);
  }
  // Past n characters (a sigil).
  void Skip(int32_t n) { at_ += n; }
  // Past "," and the blanks around it; false when none is there.
  bool Comma() {
    if (Peek() != ',') return false;
    ++at_;
    Peek();
    return true;
  }
  // A number term, a numeric expression, a string expression, an array
  // reference stored into: its kept reading's index.
  int32_t Term() { return Past(e_.cache.TermAt(at_), e_.cache.programs); }
  int32_t Expr() { return Past(e_.cache.ExprAt(at_), e_.cache.programs); }
  int32_t String() { return Past(e_.cache.StringAt(at_), e_.cache.strings); }
  int32_t Array() { return Past(e_.cache.ArrayAt(at_), e_.cache.arrays); }
  // A target variable's number term: the variable when it is a literal
  // number ("%5", an alias), otherwise -1.
  int32_t LiteralVariable() {
    const int32_t t = Term();
    if (t < 0) return -1;
    const NumberProgram& p = e_.cache.programs[static_cast<size_t>(t)];
    return p.kind == NumberProgram::Constant ? p.fast.value : -1;
  }

 private:
  template <typename Reading>
  int32_t Past(int32_t kept, const std::vector<Reading>& readings) {
    if (kept >= 0) at_ = readings[static_cast<size_t>(kept)].end;
    return kept;
  }
  const Engine& e_;
  int32_t at_;
};

namespace detail {
// The value limits after a compiled store (kept out of line).
bool LimitsAfterStore(Engine& e);
// One step of the for loop on top, with every check (flow.cpp).
void NextStep(Engine& e);
}  // namespace detail

// A numeric store compiled: op on its variable with the value `From`
// gives (Fast: an operator pair or an element).
template <char op, From from>
[[gnu::always_inline]] inline bool RunStore(Engine& e, const CommandRef& c) {
  const NumberStore& s = c.operands.store;
  int32_t v = from == From::Constant   ? s.source
              : from == From::Variable ? e.vars.num[s.source]
              : from == From::Fast     ? RunPairOrElementForm(e, s.value)
                                       : RunNumberProgram(e, s.program);
  e.cursor = s.argsEnd;
  Combine(e, op, e.vars.num[s.variable], v);
  if (e.vars.anyLimited) [[unlikely]] return detail::LimitsAfterStore(e);
  return true;
}

// A store of another operator (op '*', '/' or 'm') with its value's fast
// form, as the statement loop runs it.
[[gnu::always_inline]] inline bool RunCombine(Engine& e, const CommandRef& c) {
  const NumberStore& s = c.operands.store;
  const int32_t v = RunFastForm(e, s.value);
  e.cursor = s.argsEnd;
  Combine(e, s.op, e.vars.num[s.variable], v);
  if (e.vars.anyLimited) [[unlikely]] return detail::LimitsAfterStore(e);
  return true;
}

// mov ?a[...] compiled.
[[gnu::always_inline]] inline bool RunSetElement(Engine& e, const CommandRef& c) {
  const ElementStore& s = c.operands.elementStore;
  int32_t* element = ElementOf(e, e.cache.arrays[static_cast<size_t>(s.array)]);
  // (An element changed by a pair with an element, ?a[i] = ?a[i] + n, is
  // the common case here.)
  const FastNumber& v = s.value;
  if (v.kind == NumberProgram::ElementPair) *element = RunElementPairForm(e, v);
  else if (v.kind == NumberProgram::Binary || v.kind == NumberProgram::Element)
    *element = RunPairOrElementForm(e, v);
  else *element = RunFastForm(e, v);
  return true;
}

// `next` compiled: it reads nothing. Without value limits (the common
// case) the step is made here.
[[gnu::always_inline]] inline bool RunNext(Engine& e, const CommandRef& c) {
  CallStack& st = e.stack;
  const int depth = st.depth;
  const int32_t* f = st.entries + (depth < 4 ? 0 : depth - 4);
  // (The frame is read before the variable is written, which might be
  // taken to change it.)
  const int32_t start = f[3];
  if (e.vars.anyLimited || depth < 4 || start >= 0 ||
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
    e.cursor = -start;
  }
  return true;
}

}  // namespace mrv
