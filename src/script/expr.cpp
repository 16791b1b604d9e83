// Number terms, numeric expressions and the conditions of `if` and `notif`.
//
// Arithmetic wraps at 32 bits (script/arith.h). A division or remainder by
// zero inside an expression is an error, with the messages of the `div` and
// `mod` commands (caption "０除算エラー"): a script that divides by a
// variable that became 0 stops where it happened rather than going on with
// an invented value.
//
// A number reading is done by the rules once per script offset, evaluating
// its operands as it reads them; it is then kept as a NumberProgram (see
// cache.h) and later readings at that offset only run the program. Both ways
// report the same errors in the same order: the program keeps every check
// whose outcome depends on values (variable numbers, array indices, division
// by zero), and a reading whose text is malformed ends the run the first time.
#include <algorithm>
#include <string>
#include <vector>

#include "script/arith.h"
#include "script/context.h"
#include "script/error.h"
#include "script/args.h"
#include "script/fast_internal.h"
#include "script/sjis.h"

namespace mrv {

static inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
static inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void DivisionByZeroError(Engine& e, bool modulo) {
  ErrorReport(e, "０除算エラー", modulo ? "０で剰余演算しました。" : "０で除算しました。");
}

// ---------------------------------------------------------------------------
// Access traces for the debug window
// ---------------------------------------------------------------------------

void detail::TraceVariable(Engine& e, int n, int32_t v) {
  if (e.trace) TraceAccess(e, Format("数字変数%%%dへアクセス：値%d", n, v));
}

using detail::TraceVariable;

[[gnu::noinline]] static void TraceArray(Engine& e, int32_t number, int32_t v) {
  if (e.trace) TraceAccess(e, Format("配列変数?%dへアクセス：値%d", number, v));
}

static void TraceAlias(Engine& e, int alias, int32_t v) {
  if (e.trace)
    TraceAccess(e, Format("エイリアス%sへアクセス：値%d",
                          SjisToUtf8(e.vars.numAliases[static_cast<size_t>(alias)].name).c_str(), v));
}

// ---------------------------------------------------------------------------
// Number terms
// ---------------------------------------------------------------------------

// Reads a number term by the rules and records it as term codes; *code is
// the root of the term.
static int32_t ReadTermRecorded(Engine& e, int32_t* code) {
  detail::Nesting nesting(e);
  StatementCache& cache = e.cache;
  auto record = [&](TermCode t) {
    cache.terms.push_back(t);
    *code = static_cast<int32_t>(cache.terms.size()) - 1;
  };
  SkipBlanks(e);
  char c = e.Cur();
  if (c == '?') {
    int32_t at = ++e.cursor;
    ArrayCode code;
    ArrayRef ref = ReadArrayRef(e, e.dryRun ? ArrayRefMode::Declare : ArrayRefMode::Check, &code);
    int32_t v = e.dryRun ? 0 : GetElement(e, ref);
    TraceArray(e, ref.number, v);
    int32_t compiled = -1;
    if (code.number >= 0) {
      cache.arrays.push_back(code);
      compiled = static_cast<int32_t>(cache.arrays.size()) - 1;
    }
    record({TermCode::Array, 0, at, compiled});
    return v;
  }
  if (c == '%') {
    ++e.cursor;
    int32_t inner;
    int32_t n = ReadTermRecorded(e, &inner);
    int32_t pos = e.cursor;
    CheckVariableNumber(e, n);
    SkipBlanks(e);
    int32_t v = e.vars.num[n];
    TraceVariable(e, n, v);
    if (cache.terms[static_cast<size_t>(inner)].kind == TermCode::Const)
      record({TermCode::Var, n, pos, 0});
    else
      record({TermCode::VarOf, 0, pos, inner});
    return v;
  }
  if (IsDigit(c) || c == '+' || c == '-') {
    bool neg = c == '-';
    if (c == '-' || c == '+') ++e.cursor;
    char digits[limits::kNumberDigitsMax + 1];
    int n = 0;
    uint64_t v = 0;
    while (IsDigit(e.Cur())) {
      if (n == limits::kNumberDigitsMax) {
        digits[n] = '\0';
        ErrorReport(e, "構文エラー", Format("数字が長すぎます。:%s", digits));
      }
      digits[n++] = e.Cur();
      v = v * 10 + static_cast<uint64_t>(e.Cur() - '0');
      ++e.cursor;
    }
    SkipBlanks(e);
    // Literals beyond the 32-bit range wrap, as 32-bit arithmetic does.
    uint32_t low = static_cast<uint32_t>(v);
    if (neg) low = 0u - low;
    record({TermCode::Const, static_cast<int32_t>(low), 0, 0});
    return static_cast<int32_t>(low);
  }
  std::string name;
  ReadToken(e, &name);
  auto it = e.vars.numAliasIndex.find(name);
  if (name.empty() || it == e.vars.numAliasIndex.end())
    ErrorReport(e, "構文エラー", "数字がくるべきところに数字がありません。");
  int alias = it->second;
  int32_t v = e.vars.numAliases[static_cast<size_t>(alias)].value;
  SkipBlanks(e);
  TraceAlias(e, alias, v);
  record({TermCode::Alias, v, 0, alias});
  return v;
}

// A reading made but not to be kept: what it recorded goes when it ends.
class KeptSizes {
 public:
  explicit KeptSizes(StatementCache& c)
      : c_(c), terms_(c.terms.size()), operands_(c.operands.size()), postfix_(c.postfix.size()) {}
  ~KeptSizes() {
    c_.terms.resize(terms_);
    c_.operands.resize(operands_);
    c_.postfix.resize(postfix_);
  }
  KeptSizes(const KeptSizes&) = delete;
  KeptSizes& operator=(const KeptSizes&) = delete;

 private:
  StatementCache& c_;
  size_t terms_, operands_, postfix_;
};

// Runs a recorded term: the same reads and checks, without the text.
static int32_t RunTermCode(Engine& e, int32_t code) {
  const TermCode t = e.cache.terms[static_cast<size_t>(code)];
  switch (t.kind) {
    case TermCode::Const:
      return t.value;
    case TermCode::Alias: {
      int32_t v = e.vars.numAliases[static_cast<size_t>(t.sub)].value;
      TraceAlias(e, t.sub, v);
      return v;
    }
    case TermCode::Var: {
      int32_t v = e.vars.num[t.value];
      if (e.trace) [[unlikely]] TraceVariable(e, t.value, v);
      return v;
    }
    case TermCode::VarOf: {
      int32_t n = RunTermCode(e, t.sub);
      if (static_cast<uint32_t>(n) >= static_cast<uint32_t>(limits::kVariables)) {
        e.cursor = t.pos;
        VariableNumberError(e, n);
      }
      int32_t v = e.vars.num[n];
      TraceVariable(e, n, v);
      return v;
    }
    case TermCode::Array: {
      if (t.sub >= 0 && !e.trace) return *ElementOf(e, e.cache.arrays[static_cast<size_t>(t.sub)]);
      e.cursor = t.pos;
      ArrayRef ref = ReadArrayRef(e, ArrayRefMode::Check);
      int32_t v = GetElement(e, ref);
      TraceArray(e, ref.number, v);
      return v;
    }
  }
  return 0;
}

// A term whose value is a constant or one variable: a literal, "%" and a
// literal, an alias, or "%" and an alias (an alias's value never changes
// while the script runs): Constant or Variable, with the constant or the
// variable number in *value; Term for any other. Sets *viaAlias when an
// alias is read, which a traced reading reports.
static NumberProgram::Kind FastKind(const StatementCache& cache, const TermCode& t, int32_t* value,
                                    bool* viaAlias) {
  *value = t.value;
  switch (t.kind) {
    case TermCode::Const: return NumberProgram::Constant;
    case TermCode::Var: return NumberProgram::Variable;
    case TermCode::Alias: *viaAlias = true; return NumberProgram::Constant;
    case TermCode::VarOf: {
      const TermCode& inner = cache.terms[static_cast<size_t>(t.sub)];
      if (inner.kind != TermCode::Alias) return NumberProgram::Term;
      *value = inner.value;  // (checked when it was read)
      *viaAlias = true;
      return NumberProgram::Variable;
    }
    default: return NumberProgram::Term;
  }
}

// Sorts a kept term into the kind of evaluator that runs it.
static void SortTerm(const StatementCache& cache, NumberProgram* p) {
  int32_t value;
  p->kind = FastKind(cache, cache.terms[static_cast<size_t>(p->root)], &value, &p->viaAlias);
  if (p->kind == NumberProgram::Constant) p->fast.value = value;
  else if (p->kind == NumberProgram::Variable) p->fast.variable = value;
}

int32_t detail::ReadNumberTermSlow(Engine& e, int32_t known) {
  if (known >= 0) return RunNumberProgram(e, known);
  StatementCache& cache = e.cache;
  int32_t start = e.cursor;
  if (!cache.recording) {
    KeptSizes kept(cache);
    int32_t root;
    return ReadTermRecorded(e, &root);
  }
  NumberProgram p;
  int32_t v = ReadTermRecorded(e, &p.root);
  p.end = e.cursor;
  SortTerm(cache, &p);
  cache.programs.push_back(p);
  cache.Put(start, &StatementCache::Node::term, static_cast<int32_t>(cache.programs.size()) - 1);
  return v;
}

// ---------------------------------------------------------------------------
// Expressions
// ---------------------------------------------------------------------------

[[noreturn]] static void ExpressionError(Engine& e) { ErrorReport(e, "エラー", "式が間違っています"); }
[[noreturn]] static void ParenthesisError(Engine& e) {
  ErrorReport(e, "エラー", "式のカッコの対応が間違っています");
}

// A token of an expression being read: an operand (with its index in
// reading order, -1 for the 0 of a unary minus), an operator or a parenthesis.
struct ExprToken {
  char kind;        // 'n' operand, '(' , ')', '+', '-', '*', '/', 'm'
  int32_t operand;  // for 'n'
};

// Puts tokens[*i ..] into postfix order, up to the matching ")" when `inner`.
// Multiplicative operators bind tighter; each level applies left to right.
static void Order(Engine& e, const std::vector<ExprToken>& tokens, size_t* i, bool inner,
                  std::vector<PostfixItem>* out) {
  char pendingMul = 0, pendingAdd = 0;
  bool closed = false;
  while (*i < tokens.size() && !closed) {
    const ExprToken& t = tokens[(*i)++];
    switch (t.kind) {
      case 'n':
        out->push_back({0, t.operand});
        if (pendingMul) out->push_back({pendingMul, 0});
        break;
      case '*':
      case '/':
      case 'm':
        pendingMul = t.kind;
        break;
      case '+':
      case '-':
        pendingMul = 0;
        if (pendingAdd) out->push_back({pendingAdd, 0});
        pendingAdd = t.kind;
        break;
      case '(':
        Order(e, tokens, i, true, out);
        if (pendingMul) out->push_back({pendingMul, 0});
        break;
      case ')':
        if (!inner) ExpressionError(e);
        closed = true;
        break;
    }
  }
  // Only an expression cut off by the end of the text leaves "(" open here.
  if (inner && !closed) ParenthesisError(e);
  if (pendingAdd) out->push_back({pendingAdd, 0});
}

using detail::Apply;

// Evaluates a postfix order; `value(k)` gives operand k. The cursor is at
// the end of the expression, where errors are reported.
template <typename Value>
static int32_t RunPostfix(Engine& e, const PostfixItem* items, int32_t count, Value value) {
  constexpr int32_t kLocal = 64;
  int32_t local[kLocal];
  std::vector<int32_t> heap;
  int32_t* stack = local;
  if (count > kLocal) {
    heap.resize(static_cast<size_t>(count));
    stack = heap.data();
  }
  int32_t depth = 0;
  for (int32_t k = 0; k < count; ++k) {
    const PostfixItem& it = items[k];
    if (it.op == 0) {
      stack[depth++] = it.operand < 0 ? 0 : value(it.operand);
      continue;
    }
    if (depth < 2) ExpressionError(e);
    --depth;
    stack[depth - 1] = Apply<true>(e, it.op, stack[depth - 1], stack[depth]);
  }
  if (depth != 1) ExpressionError(e);
  return stack[0];
}

int32_t detail::RunBinaryProgram(Engine& e, const NumberProgram& p) {
  const FastSides& sides = p.fast.sides;
  int32_t a = sides.left, b = sides.right;
  if (p.leftKind == Operand::Var) {
    a = e.vars.num[a];
    if (e.trace) [[unlikely]] TraceVariable(e, sides.left, a);
  }
  if (p.rightKind == Operand::Var) {
    b = e.vars.num[b];
    if (e.trace) [[unlikely]] TraceVariable(e, sides.right, b);
  }
  return Apply<true>(e, p.op, a, b);
}

// "mod" (any case) followed by a space, tab or line feed.
static bool AtMod(const Engine& e) {
  int32_t p = e.cursor;
  auto is = [&](int k, char lower) { return (e.At(p + k) | 0x20) == lower; };
  if (!is(0, 'm') || !is(1, 'o') || !is(2, 'd')) return false;
  char after = e.At(p + 3);
  return IsBlank(after) || after == '\n';
}

// Reads an expression by the rules: its operands' term codes and its
// postfix order go to the cache (p's operands and postfix), their values, in
// reading order, to *values.
static void ReadExprRecorded(Engine& e, NumberProgram* p, std::vector<int32_t>* values) {
  detail::Nesting nesting(e);
  StatementCache& cache = e.cache;
  std::vector<ExprToken> tokens;
  std::vector<int32_t> roots;
  bool afterOperand = false;
  int opened = 0, closed = 0;
  for (;;) {
    SkipBlanks(e);
    char c = e.Cur();
    if (c == '\0') break;
    if (c == '(' || c == ')') {
      tokens.push_back({c, 0});
      (c == '(' ? opened : closed)++;
      nesting.Open(std::max(opened - closed, 0));
      ++e.cursor;
      continue;
    }
    if (c == '*' || c == '+' || c == '/') {
      if (!afterOperand) ExpressionError(e);
      tokens.push_back({c, 0});
      ++e.cursor;
      afterOperand = false;
      continue;
    }
    if (c == '-') {
      if (!afterOperand) tokens.push_back({'n', -1});
      tokens.push_back({'-', 0});
      ++e.cursor;
      afterOperand = false;
      continue;
    }
    if (AtMod(e)) {
      if (!afterOperand) ExpressionError(e);
      tokens.push_back({'m', 0});
      e.cursor += 4;
      afterOperand = false;
      continue;
    }
    if (afterOperand) {
      if (opened != closed) ParenthesisError(e);
      break;
    }
    int32_t root;
    values->push_back(ReadTermRecorded(e, &root));
    tokens.push_back({'n', static_cast<int32_t>(roots.size())});
    roots.push_back(root);
    afterOperand = true;
  }
  // (The operands' readings may have recorded expressions of their own:
  // this one's operands and order follow them.)
  p->postfixBegin = static_cast<int32_t>(cache.postfix.size());
  size_t i = 0;
  Order(e, tokens, &i, false, &cache.postfix);
  p->postfixCount = static_cast<int32_t>(cache.postfix.size()) - p->postfixBegin;
  p->operandBegin = static_cast<int32_t>(cache.operands.size());
  p->operandCount = static_cast<int32_t>(roots.size());
  cache.operands.insert(cache.operands.end(), roots.begin(), roots.end());
  p->end = e.cursor;
}

// The value of an expression just read: its postfix order on its operands'
// values.
static int32_t EvaluateRead(Engine& e, const NumberProgram& p, const std::vector<int32_t>& values) {
  return RunPostfix(e, e.cache.postfix.data() + p.postfixBegin, p.postfixCount,
                    [&values](int32_t k) { return values[static_cast<size_t>(k)]; });
}

// Sorts a kept expression into the kind of evaluator that runs it, with
// that kind's operands; `value` is what its reading gave.
static void SortExpr(Engine& e, NumberProgram* p, int32_t value) {
  StatementCache& cache = e.cache;
  const int32_t* roots = cache.operands.data() + p->operandBegin;
  const PostfixItem* order = cache.postfix.data() + p->postfixBegin;
  const int32_t count = p->postfixCount;
  auto term = [&cache, roots](int32_t k) -> const TermCode& {
    return cache.terms[static_cast<size_t>(roots[k])];
  };
  auto simpleElement = [&cache](const TermCode& t) {
    return t.kind == TermCode::Array && t.sub >= 0 && cache.arrays[static_cast<size_t>(t.sub)].simple;
  };
  bool literal = true, plain = true;
  for (int32_t k = 0; k < p->operandCount; ++k) {
    int32_t unused;
    literal = literal && term(k).kind == TermCode::Const;
    plain = FastKind(cache, term(k), &unused, &p->viaAlias) != NumberProgram::Term && plain;
  }
  if (literal) {  // literals and operators only: the value never changes
    p->kind = NumberProgram::Constant;
    p->fast.value = value;
    return;
  }
  if (p->operandCount == 1 && count == 1) {
    const TermCode& t = term(0);
    int32_t v;
    bool alias = false;
    if (simpleElement(t)) {
      p->kind = NumberProgram::Element;
      p->fast.element = t.sub;
    } else if ((p->kind = FastKind(cache, t, &v, &alias)) == NumberProgram::Term) {
      p->kind = NumberProgram::Full;
    } else {
      p->fast.value = v;  // (the variable, for a Variable)
    }
    return;
  }
  if (p->operandCount == 2 && count == 3 && order[0].op == 0 && order[0].operand == 0 && order[1].op == 0 &&
      order[1].operand == 1 && order[2].op != 0) {
    // Each side: a constant, a variable, or a compiled simple element; a
    // constant or a variable is read through where it is kept.
    FastSides& sides = p->fast.sides;
    p->op = order[2].op;
    auto side = [&](const TermCode& t, Operand* kind, int32_t* v, const int32_t** at) {
      if (simpleElement(t)) {
        *kind = Operand::Element;
        *v = t.sub;
        return true;
      }
      bool alias = false;
      const NumberProgram::Kind fast = FastKind(cache, t, v, &alias);
      if (fast == NumberProgram::Term) return false;
      *kind = fast == NumberProgram::Variable ? Operand::Var : Operand::Const;
      if (*kind == Operand::Var) {
        *at = &e.vars.num[*v];
      } else {
        cache.constants.push_back(*v);
        *at = &cache.constants.back();
      }
      return true;
    };
    if (!side(term(0), &p->leftKind, &sides.left, &sides.leftAt) ||
        !side(term(1), &p->rightKind, &sides.right, &sides.rightAt))
      p->kind = NumberProgram::Full;
    else if (p->leftKind == Operand::Element || p->rightKind == Operand::Element)
      p->kind = NumberProgram::ElementPair;
    else
      p->kind = NumberProgram::Binary;
    return;
  }
  if (!plain) {
    p->kind = NumberProgram::Full;
    return;
  }
  if (count > NumberProgram::kFlatItems) {
    p->kind = NumberProgram::Plain;
    return;
  }
  // A flat expression: its postfix order with the operands in place; a
  // chain, an operand, then each operand followed by its operator, keeps
  // each operator with the operand after it.
  auto operand = [&](const PostfixItem& item, FlatItem* f) {
    if (item.operand < 0) return;  // the 0 of a unary minus
    bool alias = false;
    f->var = FastKind(cache, term(item.operand), &f->value, &alias) == NumberProgram::Variable;
  };
  bool chain = count % 2 == 1 && order[0].op == 0;
  for (int32_t k = 1; chain && k < count; k += 2) chain = order[k].op == 0 && order[k + 1].op != 0;
  p->kind = chain ? NumberProgram::Chain : NumberProgram::Flat;
  p->fast.flat.begin = static_cast<int32_t>(cache.flat.size());
  if (chain) {
    p->fast.flat.count = count / 2 + 1;
    for (int32_t k = 0; k < count; k += 2) {
      FlatItem f{k ? order[k].op : '\0', false, 0};
      operand(order[k ? k - 1 : 0], &f);
      cache.flat.push_back(f);
    }
  } else {
    p->fast.flat.count = count;
    for (int32_t k = 0; k < count; ++k) {
      FlatItem f{order[k].op, false, 0};
      if (order[k].op == 0) operand(order[k], &f);
      cache.flat.push_back(f);
    }
  }
}

int32_t detail::RunFlatProgram(Engine& e, const NumberProgram& p) {
  e.cursor = p.end;
  // A kept expression was read without an error: its order is sound.
  const FlatItem* item = e.cache.flat.data() + p.fast.flat.begin;
  const int32_t count = p.fast.flat.count;
  auto value = [&e](const FlatItem* f) { return f->var ? e.vars.num[f->value] : f->value; };
  if (p.kind == NumberProgram::Chain) {
    int32_t v = value(item);
    for (int32_t k = 1; k < count; ++k) {
      ++item;
      v = Apply<false>(e, item->op, v, value(item));
    }
    return v;
  }
  int32_t stack[NumberProgram::kFlatItems];
  int32_t depth = 0;
  for (int32_t k = 0; k < count; ++k, ++item) {
    if (item->op == 0) {
      stack[depth++] = value(item);
    } else {
      --depth;
      stack[depth - 1] = Apply<true>(e, item->op, stack[depth - 1], stack[depth]);
    }
  }
  return stack[0];
}

int32_t detail::RunRecordedProgram(Engine& e, int32_t program) {
  StatementCache& cache = e.cache;
  if (cache.programs[static_cast<size_t>(program)].root >= 0) {
    const int32_t end = cache.programs[static_cast<size_t>(program)].end;
    const int32_t v = RunTermCode(e, cache.programs[static_cast<size_t>(program)].root);
    e.cursor = end;
    return v;
  }
  if (cache.programs[static_cast<size_t>(program)].kind == NumberProgram::Plain && !e.trace) {
    // Operands that cannot fail, each read when the walk needs it.
    const NumberProgram& p = cache.programs[static_cast<size_t>(program)];
    e.cursor = p.end;
    const int32_t* operands = cache.operands.data() + p.operandBegin;
    return RunPostfix(e, cache.postfix.data() + p.postfixBegin, p.postfixCount,
                      [&e, operands](int32_t k) { return RunTermCode(e, operands[k]); });
  }
  // The operands first, in reading order, then the operators.
  const NumberProgram p = cache.programs[static_cast<size_t>(program)];
  constexpr int32_t kLocal = 16;
  int32_t local[kLocal];
  std::vector<int32_t> heap;
  int32_t* values = local;
  if (p.operandCount > kLocal) {
    heap.resize(static_cast<size_t>(p.operandCount));
    values = heap.data();
  }
  for (int32_t k = 0; k < p.operandCount; ++k)
    values[k] = RunTermCode(e, cache.operands[static_cast<size_t>(p.operandBegin + k)]);
  e.cursor = p.end;
  return RunPostfix(e, cache.postfix.data() + p.postfixBegin, p.postfixCount,
                    [values](int32_t k) { return values[k]; });
}

int32_t detail::RunProgramOutOfLine(Engine& e, int32_t program) { return RunNumberProgram(e, program); }

int32_t detail::ReadNumberExprSlow(Engine& e, int32_t known) {
  if (known >= 0) return RunNumberProgram(e, known);
  StatementCache& cache = e.cache;
  const int32_t start = e.cursor;
  NumberProgram p;
  std::vector<int32_t> values;
  if (!cache.recording) {
    KeptSizes kept(cache);
    ReadExprRecorded(e, &p, &values);
    return EvaluateRead(e, p, values);
  }
  ReadExprRecorded(e, &p, &values);
  const int32_t v = EvaluateRead(e, p, values);
  SortExpr(e, &p, v);
  cache.programs.push_back(p);
  cache.Put(start, &StatementCache::Node::expr, static_cast<int32_t>(cache.programs.size()) - 1);
  return v;
}

// ---------------------------------------------------------------------------
// Conditions
// ---------------------------------------------------------------------------

[[noreturn]] static void ConditionError(Engine& e) {
  ErrorReport(e, "エラー", "if条件式が間違っています。");
}

// Reads one condition and tells whether it holds. With `code`, a condition
// whose sides are kept readings is also compiled into it (*kept).
static bool ReadCondition(Engine& e, ConditionCode* code, bool* kept) {
  StatementCache& cache = e.cache;
  *kept = false;
  char c = e.Cur();
  if (c == 'f' || c == 'l') {
    std::string word;
    ReadToken(e, &word);
    if (word != (c == 'f' ? "fchk" : "lchk")) ConditionError(e);
    if (e.inDefinePhase)
      ErrorReport(e, "エラー",
                  c == 'f' ? "fchk条件式は、定義ブロックでは使えません。"
                           : "lchk条件式は、定義ブロックでは使えません。");
    std::string name;
    if (c == 'f') {
      ReadStringExpr(e, &name);
      return e.upcalls.inFileLog(e, name);
    }
    ReadLabel(e, &name);
    AsciiLower(&name);
    return e.upcalls.inLabelLog(e, name);
  }
  SkipBlanks(e);
  bool strings = e.Cur() == '"' || e.Cur() == '$';
  std::string& ls = cache.scratch;
  std::string rs;
  int32_t ln = 0, rn = 0;
  const int32_t leftAt = e.cursor;
  if (strings) ReadStringExpr(e, &ls);
  else ln = ReadNumberExpr(e);
  SkipBlanks(e);
  // The comparison: -1 less, 0 equal, 1 greater; `want` lists the outcomes that hold.
  enum : int { kLess = 1, kEqual = 2, kGreater = 4 };
  int want;
  char a = e.Cur(), b = e.At(e.cursor + 1);
  int width = 1;
  if (a == '=') { want = kEqual; width = b == '=' ? 2 : 1; }
  else if (a == '!' && b == '=') { want = kLess | kGreater; width = 2; }
  else if (a == '<' && b == '>') { want = kLess | kGreater; width = 2; }
  else if (a == '<' && b == '=') { want = kLess | kEqual; width = 2; }
  else if (a == '<') want = kLess;
  else if (a == '>' && b == '=') { want = kGreater | kEqual; width = 2; }
  else if (a == '>') want = kGreater;
  else ConditionError(e);
  e.cursor += width;
  const int32_t rightAt = e.cursor;
  int outcome;
  if (strings) {
    ReadStringExpr(e, &rs);
    const int r = detail::CompareStrings(ls, rs);
    outcome = r < 0 ? kLess : r == 0 ? kEqual : kGreater;
  } else {
    rn = ReadNumberExpr(e);
    outcome = ln < rn ? kLess : ln == rn ? kEqual : kGreater;
  }
  if (code && cache.recording) {
    code->strings = strings;
    code->want = static_cast<uint8_t>(want);
    code->left = strings ? cache.StringAt(leftAt) : cache.ExprAt(leftAt);
    code->right = strings ? cache.StringAt(rightAt) : cache.ExprAt(rightAt);
    *kept = code->left >= 0 && code->right >= 0;
    for (int k = 0; *kept && !strings && k < 2; ++k) {
      const int32_t program = k ? code->right : code->left;
      code->operands.sides[k] = FastNumber::Of(cache.programs[static_cast<size_t>(program)], program);
    }
    code->variableToConstant = *kept && !strings && code->operands.sides[0].kind == NumberProgram::Variable &&
                               code->operands.sides[1].kind == NumberProgram::Constant;
    if (*kept && strings) {
      const StringProgram& l = cache.strings[static_cast<size_t>(code->left)];
      const StringProgram& r = cache.strings[static_cast<size_t>(code->right)];
      const StringTermCode& lt = cache.stringTerms[static_cast<size_t>(l.termBegin)];
      const StringTermCode& rt = cache.stringTerms[static_cast<size_t>(r.termBegin)];
      code->variableToLiteral = l.termCount == 1 && r.termCount == 1 && lt.kind == StringTermCode::Var &&
                                rt.kind == StringTermCode::Literal;
      if (code->variableToLiteral) {
        VariableToLiteral& sides = code->operands.strings;
        sides.variable = lt.value;
        sides.variableEnd = lt.end;
        sides.literal = rt.value;
        const std::string& literal = cache.literals[static_cast<size_t>(rt.value)];
        code->shortEquality = (want == kEqual || want == (kLess | kGreater)) && literal.size() <= 8;
        if (code->shortEquality) {
          sides.literalSize = static_cast<uint8_t>(literal.size());
          sides.holdsOnEqual = want == kEqual;
          detail::ShortLiteralKey(literal, sides.key);
        }
      }
    }
  }
  return (want & outcome) != 0;
}

// A compiled condition: the same reads and checks, without the text.
bool detail::RunCondition(Engine& e, const ConditionCode& c) {
  int outcome;
  if (c.strings) {
    return RunStringCondition(e, c);
  } else {
    int32_t l = RunNumberProgram(e, c.left);
    int32_t r = RunNumberProgram(e, c.right);
    outcome = l < r ? 1 : l == r ? 2 : 4;
  }
  e.cursor = c.end;
  return (c.want & outcome) != 0;
}

static int32_t LineEnd(const Engine& e, int32_t p) {
  while (e.At(p) != '\n' && e.At(p) != '\0') ++p;
  return e.At(p) == '\n' ? p + 1 : p;
}

// Conditions joined with "&&", until one does not give `wanted`; then the
// rest of the line is skipped. When all give it, the line goes on. The
// conditions of `c` (the running command, or null) are compiled as they are
// read, and once compiled run from their codes; a condition not reached
// yet is read when it first is. `held`: the compiled condition that has
// just given `wanted` (the cursor after it), to go on from; or -1.
static void Conditions(Engine& e, bool wanted, CommandRef* c, int32_t held) {
  StatementCache& cache = e.cache;
  const bool keep = c && cache.recording;
  int32_t k = keep ? c->operands.conditions.first : -1;  // the compiled condition at the cursor, or -1
  int32_t prev = -1;             // the compiled condition before it, or -1: the command's first
  bool linking = keep;
  for (;;) {
    int32_t idx = k;
    bool holds;
    if (held >= 0) {
      idx = held;
      holds = wanted;
      held = -1;
    } else if (k >= 0) {
      holds = detail::RunCondition(e, cache.conditions[static_cast<size_t>(k)]);
    } else {
      ConditionCode code;
      bool kept;
      holds = ReadCondition(e, linking ? &code : nullptr, &kept) || e.dryRun;
      if (kept) {
        code.end = e.cursor;
        code.lineEnd = LineEnd(e, e.cursor);
        cache.conditions.push_back(code);
        idx = static_cast<int32_t>(cache.conditions.size()) - 1;
        (prev >= 0 ? cache.conditions[static_cast<size_t>(prev)].next : c->operands.conditions.first) = idx;
      }
      linking = kept;
    }
    if (holds != wanted) {
      e.cursor = idx >= 0 ? cache.conditions[static_cast<size_t>(idx)].lineEnd : LineEnd(e, e.cursor);
      return;
    }
    if (idx >= 0) {
      ConditionCode& cc = cache.conditions[static_cast<size_t>(idx)];
      if (cc.nextAt == -1) return;
      if (cc.nextAt >= 0) {
        e.cursor = cc.nextAt;
        prev = idx;
        k = cc.next;
        linking = keep;
        continue;
      }
    }
    if (e.Cur() != '&') {
      if (idx >= 0) cache.conditions[static_cast<size_t>(idx)].nextAt = -1;
      return;
    }
    ++e.cursor;
    if (e.Cur() == '&') ++e.cursor;
    SkipBlanks(e);
    if (idx >= 0) cache.conditions[static_cast<size_t>(idx)].nextAt = e.cursor;
    prev = idx;
    k = -1;
  }
}

void RunConditions(Engine& e, bool wanted, CommandRef* c) { Conditions(e, wanted, c, -1); }

void detail::ContinueConditions(Engine& e, bool wanted, CommandRef& c, int32_t k) {
  Conditions(e, wanted, &c, k);
}

bool CompiledIf(Engine& e, CommandRef& c) {
  RunCompiledConditions<true>(e, c);
  return true;
}

bool CompiledNotif(Engine& e, CommandRef& c) {
  RunCompiledConditions<false>(e, c);
  return true;
}

}  // namespace mrv
