// The script engine's data commands: stores and arithmetic, random numbers
// and trigonometry, numbers and text, date, time and the engine, and the
// define-phase declarations. The rows are at the end.
//
// A command needing a target of one kind reports its own message before it
// reads anything else. Numeric stores are followed by ApplyLimits where the
// command's rule says so; the others (atoi, len, cmp, split, date, time,
// gettag) store without it.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/commands.h"
#include "engine/compiled.h"
#include "script/command.h"
#include "script/error.h"
#include "script/sjis.h"

namespace mrv {

// ---------------------------------------------------------------------------
// Targets and shared helpers
// ---------------------------------------------------------------------------

void AppendFullWidthNumber(std::string* out, int32_t v) {
  // The sign is a two-byte character like the digits and goes in first, because the digits are
  // worked out backwards and written last.
  if (v < 0) out->append("\x81\x7c");
  // The magnitude is taken in unsigned arithmetic because the smallest 32-bit number has no
  // positive counterpart as int32_t: for -2147483648 the subtraction from 0u gives 2147483648,
  // while negating v itself would overflow.
  uint32_t a = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  // Holds digit values 0 to 9, not characters, lowest digit first. A 32-bit magnitude has at most
  // ten digits, so twelve places are enough.
  char digits[12];
  int n = 0;
  // The test stands at the end so that 0 still yields one digit.
  do {
    digits[n++] = static_cast<char>(a % 10);
    a /= 10;
  } while (a);
  // Walks back from the last digit found, which is the leading one: 25 is stored as 5, 2 and
  // written as 2, 5. The second byte of a pair is 0x4f plus the digit, so a 7 ends in 0x56.
  while (n--) {
    out->push_back('\x82');
    out->push_back(static_cast<char>(0x4f + digits[n]));
  }
}

// The decimal value of a string as `atoi` reads it: leading white space and
// a sign, then digits up to the first other character; 0 without digits.
// Values beyond the 32-bit range are held at its ends.
static int32_t DecimalValue(const std::string& s) {
  // Blank, and the characters from tab to carriage return, are compared directly instead of
  // through isspace, so the result depends on no locale and no two-byte lead byte is taken for a
  // space.
  size_t p = 0;
  while (p < s.size() && (s[p] == ' ' || (s[p] >= '\t' && s[p] <= '\r'))) ++p;
  bool neg = false;
  // One sign at most is taken. In "+-5" the "-" then stands where a digit should be, and the
  // result is 0.
  if (p < s.size() && (s[p] == '-' || s[p] == '+')) neg = s[p++] == '-';
  int64_t v = 0;
  // One more than the largest int32_t, 2147483648: the magnitude a negative number may reach.
  // Positive results are brought down by one more at the end.
  const int64_t cap = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  // Holding v at the cap after every digit keeps the 64-bit sum from overflowing however long the
  // digit run is: the largest intermediate value is 2147483648 * 10 + 9. "99999999999" therefore
  // stays at the cap while its remaining digits are still walked over.
  for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p) v = std::min(cap, v * 10 + (s[p] - '0'));
  // At the cap this gives exactly -2147483648, the lowest int32_t.
  if (neg) return static_cast<int32_t>(-v);
  // A positive value at the cap does not fit, so it becomes 2147483647.
  return static_cast<int32_t>(std::min(v, cap - 1));
}

// ---------------------------------------------------------------------------
// Assignment and arithmetic
// ---------------------------------------------------------------------------

// ---- Numeric stores: mov, add, sub, mul, div, mod (with "%n"), inc, dec ----

bool detail::LimitsAfterStore(Engine& e) {
  // RunStore and RunCombine call this only when some variable has a limit, and hand its result on
  // as their own, which is why it returns true like they do.
  e.vars.ApplyLimits();
  return true;
}

// Gives the always-inlined RunStore a function address that CommandRef::Compile can keep. Operator
// and value source are template arguments, so the choice between sources in RunStore is settled at
// compile time and each instance holds just its own path.
template <char op, From from>
static bool CompiledStore(Engine& e, CommandRef& c) {
  return RunStore<op, from>(e, c);
}

// The compiled store of op with the value program p (null: the constant
// source), and the form the statement loop runs in line, if it has one.
template <char op>
static void CompileStoreAs(CommandRef& c, const NumberProgram* p, Form constant, Form variable, Form fast) {
  // Chooses the value source from the kind of program, simplest first. Without a program (inc,
  // dec) and with a constant one, RunStore takes the number from the operands. Binary, Element and
  // ElementPair are the kinds it hands to RunPairOrElementForm. Everything else runs its whole
  // number program and is compiled without a form.
  if (!p || p->kind == NumberProgram::Constant) c.Compile(CompiledStore<op, From::Constant>, constant);
  else if (p->kind == NumberProgram::Variable) c.Compile(CompiledStore<op, From::Variable>, variable);
  else if (p->kind == NumberProgram::Binary || p->kind == NumberProgram::Element ||
           p->kind == NumberProgram::ElementPair)
    c.Compile(CompiledStore<op, From::Fast>, fast);
  else c.Compile(CompiledStore<op, From::Program>);
}

// The compiled store of `op` ('i' and 'd' are + 1 and - 1) on `variable`
// with the value program `program` (-1 for inc and dec); the arguments end
// at argsEnd.
static void CompileStore(Engine& e, CommandRef& c, char op, int32_t variable, int32_t program,
                         int32_t argsEnd) {
  // A pointer for use during this call. The operands keep the index `program` for later runs,
  // because the vector of programs may move its storage when further readings are added.
  const NumberProgram* p = program >= 0 ? &e.cache.programs[static_cast<size_t>(program)] : nullptr;
  // The operands are filled in completely before Compile is called below, since the compiled
  // function reads nothing but them and the engine's state.
  NumberStore& s = c.operands.store;
  s.op = op;
  s.variable = variable;
  s.program = program;
  // The meaning of source depends on the value source chosen later. For inc and dec it is the
  // constant 1, for `add %5, 3` it is 3, and for `mov %5, %7` it is 7, which RunStore uses as an
  // index into vars.num. For the remaining kinds RunStore does not look at it.
  s.source = !p ? 1 : p->kind == NumberProgram::Variable ? p->fast.variable : p->fast.value;
  // The place where a reading of the text would have stopped. RunStore puts the cursor there after
  // the value is worked out, so that the next statement is found without touching this one's text.
  s.argsEnd = argsEnd;
  // inc and dec have no program to take a fast form from. Their constant source is all RunStore
  // needs, so the field stays at its default.
  s.value = p ? FastNumber::Of(*p, program) : FastNumber{};
  // The operator arrives as a run-time character but CompileStoreAs needs it as a template
  // argument, so the switch turns one into the other. inc and dec share the instances of + and -
  // here, with source 1 standing for the operand, although s.op still holds 'i' or 'd'.
  switch (op) {
    case '=': CompileStoreAs<'='>(c, p, Form::SetConstant, Form::SetVariable, Form::SetFast); break;
    case '+': case 'i': CompileStoreAs<'+'>(c, p, Form::AddConstant, Form::AddVariable, Form::AddFast); break;
    case '-': case 'd':
      CompileStoreAs<'-'>(c, p, Form::SubtractConstant, Form::SubtractVariable, Form::SubtractFast);
      break;
    // (The statement loop runs these from the value's fast form, with op.)
    case '*': CompileStoreAs<'*'>(c, p, Form::Combine, Form::Combine, Form::Combine); break;
    // Multiplication, division and remainder name the same form for each source: RunCombine reads
    // the operator from s.op and the value from s.value, so neither has to be part of the form.
    case '/': CompileStoreAs<'/'>(c, p, Form::Combine, Form::Combine, Form::Combine); break;
    // 'm' arrives here by default. A new operator letter needs a case of its own above, or it
    // would be compiled as a remainder.
    default: CompileStoreAs<'m'>(c, p, Form::Combine, Form::Combine, Form::Combine); break;
  }
}

// A numeric store of op after its "%" (the variable, and ", number" unless
// it is inc or dec), compiled when the variable is a literal number and the
// number's reading is kept: the next runs take the variable and the
// number's program without reading the text.
static void CompileNumericStore(Engine& e, Recorded& r, CommandRef& c, char op) {
  // A target whose number is not a literal, such as one taken from another variable, gives -1 and
  // the statement goes on being read as text. A literal number cannot change between runs, so the
  // range check made by the handler in the first run holds for the compiled store too, which makes
  // none.
  const int32_t n = r.LiteralVariable();
  int32_t a = -1;
  // The order of the tests is the order of the text, since each step moves the walk on: first the
  // comma, then the expression after it. inc and dec skip both and leave a at -1, which
  // CompileStore takes as the constant 1.
  if (n < 0 || (op != 'i' && op != 'd' && (!r.Comma() || (a = r.Expr()) < 0))) return;
  // The walk now stands behind the last reading, the expression or, for inc and dec, the
  // variable's number, and that place becomes argsEnd.
  CompileStore(e, c, op, n, a, r.At());
}

// Reads the rest of a numeric store after its "%" (the variable, and
// ", number" unless it is inc or dec) and applies it.
static void NumericStore(Engine& e, char op) {
  // The variable is read and checked before the value, so a number out of range is reported before
  // any error in the value's expression.
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  int32_t value = 0;
  // inc and dec have no second argument; reading one would run into the text after the statement.
  // For them value stays 0 and ApplyStore goes by the operator letter.
  if (op != 'i' && op != 'd') value = ReadNextNumber(e);
  ApplyStore(e, op, n, value);
}

// mov $n / add $n compiled.
static bool CompiledStringStore(Engine& e, CommandRef& c) {
  // The compiled twin of StringStore: it takes variable and string program from the operands
  // instead of the text.
  const StringStore& s = c.operands.stringStore;
  const std::string& v = StringValue(e, s.program, &e.cache.scratch);  // (may be the variable itself)
  // Set after the string is worked out, so that anything the evaluation does to the cursor is
  // overwritten.
  e.cursor = s.argsEnd;
  // With `mov $1, $1` both sides may be the same object, which std::string's assignment allows.
  if (s.op == '=') e.vars.str[s.variable] = v;
  else AppendStringLimited(e, &e.vars.str[s.variable], v);
  return true;
}

// mov $n / add $n after the "$", compiled when the variable is a literal
// number and the string's reading is kept.
static void CompileStringStore(Recorded& r, CommandRef& c, char op) {
  // As with the numeric stores, a literal variable, a comma and a kept string reading are all
  // needed. If one is missing the function returns before touching c, and the handler keeps
  // reading the text.
  const int32_t n = r.LiteralVariable();
  int32_t a;
  if (n < 0 || !r.Comma() || (a = r.String()) < 0) return;
  // op is kept as data here, not as a template argument, because one compiled function serves both
  // mov and add.
  c.operands.stringStore = {op, n, a, r.At()};
  c.Compile(CompiledStringStore);
}

// The rest of mov $n / add $n after the "$".
static void StringStore(Engine& e, char op) {
  // The target's number is checked before the comma and the string are read, so its error comes
  // first.
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  ExpectComma(e);
  // The whole string is built before the variable changes, so an expression may use its own
  // target: in `mov $1, "x" + $1` the old $1 is read.
  std::string s = ReadStringExpr(e);
  if (op == '=') e.vars.str[n] = std::move(s);
  else AppendStringLimited(e, &e.vars.str[n], s);
}

// RunSetElement is inlined wherever it is used and takes a const reference; this wrapper gives
// Compile a function of the type it expects.
static bool CompiledSetElement(Engine& e, CommandRef& c) { return RunSetElement(e, c); }

// mov ?a[...], number after the "?", compiled when the reference's and the
// number's readings are kept.
static void CompileArrayStore(const Engine& e, Recorded& r, CommandRef& c) {
  // The reference's reading is there only if CmdMov kept it during the first run. The walk must
  // stand just after the "?", which is the place CmdMov files it under.
  const int32_t a = r.Array();
  int32_t b;
  if (a < 0 || !r.Comma() || (b = r.Expr()) < 0) return;
  // The operands hold the index of the reference's reading, not an element address: the subscripts
  // may contain variables, so RunSetElement looks the element up again in each run.
  c.operands.elementStore = {a, FastNumber::Of(e.cache.programs[static_cast<size_t>(b)], b)};
  c.Compile(CompiledSetElement, Form::SetElement);
}

// The compilers of the numeric stores, and of mov and add by their target.
template <char op>
static void CompileNumericCommand(Engine& e, CommandRef& c) {
  // Handles the commands whose one target kind is "%n". If the walk meets anything else, or a
  // reading is missing further on, the statement simply stays without a compiled form.
  Recorded r(e, c);
  if (r.Peek() != '%') return;
  r.Skip(1);
  CompileNumericStore(e, r, c, op);
}

// Shared by mov and add, whose first character decides the kind of store. The walk steps over that
// character before the choice is made, because all three compilers expect to start right behind
// it.
template <char op>
static void CompileStoreCommand(Engine& e, CommandRef& c) {
  // The walk starts from c.end and reads no values; it only follows the readings the first run
  // kept. The "?" branch is tied to '=' because CmdAdd accepts no array target.
  Recorded r(e, c);
  const char sigil = r.Peek();
  r.Skip(1);
  if (sigil == '%') CompileNumericStore(e, r, c, op);
  else if (sigil == '$') CompileStringStore(r, c, op);
  else if (op == '=' && sigil == '?') CompileArrayStore(e, r, c);
}

// A numeric store command with "%n" as its only target kind.
static void NumericCommand(Engine& e, char op, const char* message) {
  // The code behind this check counts on ErrorReport not returning: it steps over the character as
  // if it were the "%".
  if (PeekArgument(e) != '%') ErrorReport(e, "構文エラー", message);
  // Past the "%", so that ReadNumberTerm begins at the variable's number: at the 5 of `%5`.
  ++e.cursor;
  NumericStore(e, op);
}

// Tells the three kinds of target apart by their first character, then steps over it, since the
// readers that follow expect to start behind it. CompileStoreCommand makes the same distinction
// and has to stay in step with this one.
static void CmdMov(Engine& e) {
  char c = PeekArgument(e);
  if (c == '%') {
    ++e.cursor;
    NumericStore(e, '=');
  } else if (c == '?') {
    ++e.cursor;
    // A cached statement keeps the reference's reading for its compiler.
    StatementCache& cache = e.cache;
    // Taken behind the "?" and before the reference is read, because reading moves the cursor.
    // CompileArrayStore looks for the reading at this same offset.
    const int32_t refAt = e.cursor;
    // A reading is kept only while a statement runs from the cache, and only if none is filed at
    // this place yet. Without the second test each further run through this handler would add
    // another copy to cache.arrays.
    const bool keep = cache.running && cache.ArrayAt(refAt) < 0;
    ArrayCode code;
    ArrayRef ref = ReadArrayRef(e, ArrayRefMode::Check, keep ? &code : nullptr);
    // A code whose number is still negative describes no reference that could be replayed, so it
    // is not filed, and the compiler finds nothing at this place.
    if (keep && code.number >= 0) {
      // The entry is appended first and its index is then size - 1: the first reference kept gets
      // index 0.
      cache.arrays.push_back(code);
      cache.Put(refAt, &StatementCache::Node::array, static_cast<int32_t>(cache.arrays.size()) - 1);
    }
    // The reference was read and checked before this point, so a bad array or subscript is
    // reported before the value is read.
    SetElement(e, ref, ReadNextNumber(e));
  } else if (c == '$') {
    ++e.cursor;
    StringStore(e, '=');
  } else {
    ErrorReport(e, "構文エラー", "movの第一引数は数字／文字変数／配列です。");
  }
}

// The values go to %n, %n+1, ... in order.
template <int K>
static void CmdMovN(Engine& e) {
  // A static inside a template exists once for each K, so the text is formatted on the first call
  // and then reused; for K = 3 it begins with mov3.
  static const std::string message = Format("mov%dの第一引数は数字変数です。", K);
  int n = ReadNumVar(e, message.c_str());
  // Each value is stored before the next one is read, so later values can see earlier results:
  // `mov3 %1, 5, %1, 0` puts 5 in %1 and then 5 in %2. The range check is also made one variable
  // at a time, so a row that runs past the last variable has filled its valid part when the error
  // is reported.
  for (int i = 0; i < K; ++i) {
    int32_t v = ReadNextNumber(e);
    e.vars.num[CheckVariableNumber(e, n + i)] = v;
  }
  // The limits are applied once, after the whole row; values read earlier in the same statement
  // still see the numbers as they were stored.
  e.vars.ApplyLimits();
}

// Stores into an array what its last dimension holds. The number of values is fixed by the
// declaration, not by what the text offers.
static void CmdMovl(Engine& e) {
  if (PeekArgument(e) != '?') ErrorReport(e, "エラー", "movlの第一引数は?数字です。");
  ++e.cursor;
  // CheckRow reads every index but the last. It also has to make sure the array exists, because
  // the result of FindArray is used below without a test.
  ArrayRef ref = ReadArrayRef(e, ArrayRefMode::CheckRow);
  // With ref.count indices given, position ref.count in maxIndex is the dimension left open. For
  // `dim ?0[1][2]` and `movl ?0[1]`, count is 1 and maxIndex[1] is 2, so the loop reads three
  // values, for indices 0 to 2.
  int32_t last = e.vars.FindArray(ref.number)->maxIndex[ref.count];
  ExpectComma(e);
  // The values are collected first and written together by SetRow, so an error in the middle of
  // the list leaves the row as it was.
  std::vector<int32_t> values;
  for (int32_t i = 0; i <= last; ++i) {
    // The comma before the first value was already taken above, so this one is for the values
    // after it.
    if (i > 0) ExpectComma(e);
    values.push_back(ReadNumberExpr(e));
  }
  SetRow(e, ref, values);
}

// The counterpart of CmdMov for adding, with numbers and strings as targets but no array elements.
static void CmdAdd(Engine& e) {
  char c = PeekArgument(e);
  if (c == '%') {
    ++e.cursor;
    NumericStore(e, '+');
  } else if (c == '$') {
    ++e.cursor;
    StringStore(e, '+');
  } else {
    ErrorReport(e, "構文エラー", "addの第一引数は数字／文字変数です。");
  }
}

// The letters passed here are the operators ApplyStore knows, and kDataCompilers must name the
// same letter for the same command, or the first run and the compiled ones would differ. 'i' and
// 'd' also tell NumericStore that no value follows.
static void CmdSub(Engine& e) { NumericCommand(e, '-', "subの第一引数は数字変数です。"); }
static void CmdMul(Engine& e) { NumericCommand(e, '*', "mulの第一引数は数字変数です。"); }
static void CmdDiv(Engine& e) { NumericCommand(e, '/', "divの第一引数は数字変数です。"); }
static void CmdMod(Engine& e) { NumericCommand(e, 'm', "modの第一引数は数字変数です。"); }
static void CmdInc(Engine& e) { NumericCommand(e, 'i', "incの引数は数字変数です。"); }
static void CmdDec(Engine& e) { NumericCommand(e, 'd', "decの引数は数字変数です。"); }

// ---------------------------------------------------------------------------
// Random numbers and trigonometry
// ---------------------------------------------------------------------------

// A number from 0 to max - 1.
static void CmdRnd(Engine& e) {
  // The target is read first but written last, after the number has been drawn.
  int n = ReadNumVar(e, "rndの第一引数は数字変数です。");
  int32_t max = ReadNextNumber(e);
  // Tested before the draw because WrapMod below would divide by it.
  if (max == 0) ErrorReport(e, "０除算エラー", "rndの第二引数に０は使えません。");
  StoreNumber(e, n, WrapMod(e.random.Next(), max));
}

// A number from min to max.
static void CmdRnd2(Engine& e) {
  int n = ReadNumVar(e, "rnd2の第一引数は数字変数です。");
  int32_t min = ReadNextNumber(e);
  int32_t max = ReadNextNumber(e);
  // The count of possible results, in wrapping arithmetic: 1 to 6 gives 6. It comes out as 0 when
  // max is one below min, as in 5 and 4, and also when the two span all 32-bit numbers, where the
  // true count no longer fits. Both cases are stopped by the next test, before the remainder is
  // taken.
  int32_t range = WrapAdd(WrapSub(max, min), 1);
  if (range == 0) ErrorReport(e, "０除算エラー", "rnd2の範囲（最大値－最小値＋１）が０です。");
  // The remainder is an offset from min. The addition wraps like the range did, so bounds far
  // apart cause no signed overflow.
  StoreNumber(e, n, WrapAdd(min, WrapMod(e.random.Next(), range)));
}

// %n := 1000 * f(degrees), rounded half away from zero. A result beyond
// the 32-bit range (tan at odd multiples of 90) is held at its ends.
static void Trigonometry(Engine& e, double (*f)(double), const char* message) {
  // The common body of sin, cos and tan, which differ in the function passed and the message for a
  // wrong target.
  int n = ReadNumVar(e, message);
  int32_t degrees = ReadNextNumber(e);
  // The factor turns degrees into the radians f expects and is slightly larger than the exact
  // ratio. That shows near poles: 90 degrees becomes 1.57079635, just past the pole, so the
  // tangent is about -43 million, and times 1000 it ends at the lower bound. A more exact factor
  // would fall just short of the pole and end at the upper bound.
  double v = std::round(f(degrees * 0.01745329277777778) * 1000.0);
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // The clamping is done in double, before the cast, because converting a double outside the
  // int32_t range is undefined. Both bounds are exactly representable as doubles.
  StoreNumber(e, n, static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v));
}

// std::sin and its relatives are overloaded; these wrappers pick the double version and give
// Trigonometry a plain function to point to.
static double Sin(double x) { return std::sin(x); }
static double Cos(double x) { return std::cos(x); }
static double Tan(double x) { return std::tan(x); }

static void CmdSin(Engine& e) { Trigonometry(e, Sin, "sinの第一引数は数字変数です。"); }
static void CmdCos(Engine& e) { Trigonometry(e, Cos, "cosの第一引数は数字変数です。"); }
static void CmdTan(Engine& e) { Trigonometry(e, Tan, "tanの第一引数は数字変数です。"); }

// ---------------------------------------------------------------------------
// Numbers and text
// ---------------------------------------------------------------------------

static void CmdItoa(Engine& e) {
  // The number is written with ordinary single-byte digits; the full-width form is left to
  // CmdItoa2.
  int n = ReadStrVar(e, "itoaの第一引数は文字変数です。");
  ExpectComma(e);
  e.vars.str[n] = std::to_string(ReadNumberExpr(e));
}

// Full-width digits.
static void CmdItoa2(Engine& e) {
  int n = ReadStrVar(e, "itoaの第一引数は文字変数です。");
  ExpectComma(e);
  // AppendFullWidthNumber appends to what is there, so it is given an empty local string, and the
  // variable is replaced as a whole afterwards.
  std::string s;
  AppendFullWidthNumber(&s, ReadNumberExpr(e));
  e.vars.str[n] = s;
}

// The variable of a target "%n" or "$n" (sigil) when it is a literal
// number, or -1; the walk goes on after it.
static int32_t LiteralTarget(Recorded& r, char sigil) {
  // On another sigil the walk stays where it is. The callers treat -1 the same whether the sigil
  // was wrong or the number was no literal: they give up compiling.
  if (r.Peek() != sigil) return -1;
  r.Skip(1);
  return r.LiteralVariable();
}

// A command "%n, string" that stores a number made of the string by `of`,
// compiled when the variable is a literal number.
template <int32_t (*of)(const std::string&)>
static bool CompiledStringToNumber(Engine& e, CommandRef& c) {
  // Replays `%n, string` from the operands: the string program gives the text, with the cache's
  // scratch string as its buffer, and `of` turns it into the number.
  const StringToNumber& s = c.operands.stringToNumber;
  e.vars.num[s.variable] = of(StringValue(e, s.program, &e.cache.scratch));
  return true;
}
// `of` must be the function the command's handler passes to StringToNumber: DecimalValue for atoi,
// ByteLength for len. kDataCompilers makes that pairing, and with it the compiled run gives the
// same number as the read one.
template <int32_t (*of)(const std::string&)>
static void CompileStringToNumber(Engine& e, CommandRef& c) {
  Recorded r(e, c);
  const int32_t n = LiteralTarget(r, '%');
  int32_t a;
  if (n < 0 || !r.Comma() || (a = r.String()) < 0) return;
  c.operands.stringToNumber = {n, a};
  c.Compile(CompiledStringToNumber<of>);
}

// The reading form shared by atoi and len. The target is checked before the comma and the string,
// so a wrong first argument is the error reported.
static void StringToNumber(Engine& e, int32_t (*of)(const std::string&), const char* message) {
  int n = ReadNumVar(e, message);
  ExpectComma(e);
  e.vars.num[n] = of(ReadStringExpr(e));
}

// A function of its own so that it can serve both as an argument of StringToNumber and as a
// template argument of the compiled form.
static int32_t ByteLength(const std::string& s) { return static_cast<int32_t>(s.size()); }

static void CmdAtoi(Engine& e) { StringToNumber(e, DecimalValue, "atoiの第一引数は数字変数です。"); }

// The length in bytes.
static void CmdLen(Engine& e) { StringToNumber(e, ByteLength, "lenの第一引数は数字変数です。"); }

// The substring mid stores.
static void StoreMid(Engine& e, std::string* out, const std::string& s, int32_t start, int32_t length) {
  // Both the read and the compiled mid come through here with all arguments already worked out, so
  // a negative start or length is reported at the same point in either case and before the target
  // changes.
  if (start < 0 || length < 0) ErrorReport(e, "エラー", "midの開始位置と長さに負の数は使えません。");
  // std::string throws when asked to start beyond its end, so such a start is handled apart and
  // gives an empty string. A length that reaches too far needs no test, because assign stops at
  // the end: from "Miravel", start 5 and length 10 give "el", and start 7 gives nothing.
  if (static_cast<size_t>(start) < s.size())
    out->assign(s, static_cast<size_t>(start), static_cast<size_t>(length));
  else
    out->clear();
}

// mid compiled (its programs each after its comma).
static bool CompiledMid(Engine& e, CommandRef& c) {
  // Runs the three programs in the order the text has them: string, start, length.
  const Mid& m = c.operands.mid;
  // The string is built in the cache's buffer and not in the target, because the target must stay
  // unchanged until StoreMid has checked start and length, and may itself be the source, as in
  // `mid $1, $1, 2, 3`.
  std::string& s = e.cache.scratch;
  RunStringProgram(e, m.string, &s);
  int32_t start = RunNumberProgram(e, m.start);
  int32_t length = RunNumberProgram(e, m.length);
  StoreMid(e, &e.vars.str[m.variable], s, start, length);
  return true;
}

// Compiles `$n, string, start, length`. The kept programs are recorded by index, in the order
// CompiledMid runs them.
static void CompileMid(Engine& e, CommandRef& c) {
  Recorded r(e, c);
  const int32_t n = LiteralTarget(r, '$');
  int32_t a, b, length;
  // Each test moves the walk past one piece of the text, so the chain must follow the order of the
  // arguments. The operands are written only once all of it has succeeded.
  if (n < 0 || !r.Comma() || (a = r.String()) < 0 || !r.Comma() || (b = r.Expr()) < 0 || !r.Comma() ||
      (length = r.Expr()) < 0)
    return;
  c.operands.mid = {n, a, b, length};
  c.Compile(CompiledMid);
}

// Bytes from offset start.
static void CmdMid(Engine& e) {
  // All four arguments are read before anything is stored; the source string is a copy, so it may
  // come from the target variable.
  int n = ReadStrVar(e, "midの第一引数は文字変数です。");
  std::string s = ReadNextString(e);
  int32_t start = ReadNextNumber(e);
  int32_t length = ReadNextNumber(e);
  StoreMid(e, &e.vars.str[n], s, start, length);
}

// cmp compiled (between its programs a comma, which the reading found).
static bool CompiledCmp(Engine& e, CommandRef& c) {
  // Both strings have to exist at the same time for the comparison. That is why the right one gets
  // scratch2: sharing one buffer would overwrite the left string before it is compared.
  const CompareTwo& k = c.operands.compare;
  StatementCache& cache = e.cache;
  const std::string& a = StringValue(e, k.left, &cache.scratch);
  e.vars.num[k.variable] = detail::CompareStrings(a, StringValue(e, k.right, &cache.scratch2));
  return true;
}

// Needs a literal target and two kept string readings with their commas; with any of these missing
// cmp goes on through its handler.
static void CompileCmp(Engine& e, CommandRef& c) {
  Recorded r(e, c);
  const int32_t n = LiteralTarget(r, '%');
  int32_t a, b;
  if (n < 0 || !r.Comma() || (a = r.String()) < 0 || !r.Comma() || (b = r.String()) < 0) return;
  c.operands.compare = {n, a, b};
  c.Compile(CompiledCmp);
}

// Stores -1, 0 or 1.
static void CmdCmp(Engine& e) {
  // The result is written after both strings are read, by the same CompareStrings that the
  // compiled form uses.
  int n = ReadNumVar(e, "cmpの第一引数は数字変数です。");
  std::string a = ReadNextString(e);
  std::string b = ReadNextString(e);
  e.vars.num[n] = detail::CompareStrings(a, b);
}

// Reads text and delimiter first, then deals the pieces out to the targets one at a time, reading
// each target only when its turn comes. With "a,b" and three targets, the first gets "a", the
// second "b", and the third an empty string, or 0 if it is numeric.
static void CmdSplit(Engine& e) {
  std::string s = ReadStringExpr(e);
  ExpectComma(e);
  std::string d = ReadStringExpr(e);
  // One byte exactly: the search below compares single bytes with d[0], and an empty delimiter
  // would leave nothing to compare with.
  if (d.size() != 1) ErrorReport(e, "エラー", "splitの分割文字は一文字です");
  // The start of the next piece. It moves on from target to target, so the text is walked through
  // once.
  size_t p = 0;
  // Set when a piece ended at the end of the text instead of at a delimiter. Targets after that
  // are still read and checked, but receive the empty piece.
  bool usedUp = false;
  // The list is tested at the end of the loop, so at least one target is required: a missing one
  // is caught by ExpectComma.
  do {
    ExpectComma(e);
    char kind = e.Cur();
    if (kind != '$' && kind != '%')
      ErrorReport(e, "エラー", "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）");
    ++e.cursor;
    int n = CheckVariableNumber(e, ReadNumberTerm(e));
    std::string piece;
    if (!usedUp) {
      // A two-byte character is copied whole; its bytes are never the delimiter.
      while (p < s.size() && s[p] != d[0]) {
        // The second byte of a Shift_JIS character can have the value of an ASCII letter or
        // backslash, so it must not be looked at on its own. A lead byte that is the last byte of
        // the text counts as one, which keeps p from passing the end.
        size_t w = IsSjisLead(static_cast<uint8_t>(s[p])) && p + 1 < s.size() ? 2 : 1;
        piece.append(s, p, w);
        p += w;
      }
      // The loop stopped at a delimiter, which belongs to no piece and is stepped over.
      if (p < s.size()) ++p;
      else usedUp = true;
    }
    // A numeric target reads its piece as atoi does, so "17" gives 17, and an empty piece or one
    // without a leading number gives 0.
    if (kind == '$') e.vars.str[n] = piece;
    else e.vars.num[n] = DecimalValue(piece);
    // Blanks before the next comma would otherwise end the list early. The comma itself is left
    // for ExpectComma at the top of the loop.
    SkipBlanks(e);
  } while (e.Cur() == ',');
}

// ---------------------------------------------------------------------------
// Date, time and the engine
// ---------------------------------------------------------------------------

// Reads three numeric targets %a, %b, %c with the command's messages.
static void ThreeTargets(Engine& e, const char* first, const char* second, const char* third, int n[3]) {
  // The targets are read in the order of the text, each with a message naming its position, and
  // nothing is stored yet, so a wrong third target leaves the first two variables unchanged.
  n[0] = ReadNumVar(e, first);
  ExpectComma(e);
  n[1] = ReadNumVar(e, second);
  ExpectComma(e);
  n[2] = ReadNumVar(e, third);
}

// The year in two digits.
static void CmdDate(Engine& e) {
  int n[3];
  ThreeTargets(e, "dateの第一引数は数字変数です。", "dateの第ニ引数は数字変数です。",
               "dateの第三引数は数字変数です。", n);
  // Read once, after the targets, so that year, month and day belong to the same moment even
  // around midnight.
  DateTime t = e.platform.LocalTime();
  // The year loses its century: 2027 becomes 27. If a script names one variable twice, the later
  // store wins.
  e.vars.num[n[0]] = t.year % 100;
  e.vars.num[n[1]] = t.month;
  e.vars.num[n[2]] = t.day;
}

static void CmdTime(Engine& e) {
  int n[3];
  ThreeTargets(e, "timeの第一引数は数字変数です。", "timeの第ニ引数は数字変数です。",
               "timeの第三引数は数字変数です。", n);
  // One reading for all three fields; asking the clock again for each could pair the old hour with
  // the new minute.
  DateTime t = e.platform.LocalTime();
  e.vars.num[n[0]] = t.hour;
  e.vars.num[n[1]] = t.minute;
  e.vars.num[n[2]] = t.second;
}

static void CmdGetversion(Engine& e) {
  StoreNumber(e, ReadNumVar(e, "getversionの第一引数は数字変数です。"), 272);
}

static void CmdVersionstr(Engine& e) {
  // Two strings with one comma between them. The first line is already stored when the second is
  // read.
  for (int i = 0; i < 2; ++i) {
    if (i) ExpectComma(e);
    std::string line = ReadStringExpr(e);
    // Text longer than the limit is shortened and is no error.
    CutSjis(&line, limits::kVersionLine);
    e.versionText[i] = line;
  }
}

static void CmdGetret(Engine& e) {
  // The kind of the target alone decides what is delivered: the number for "%" and "?", the text
  // for "$". The two are held separately in e.ret, and no conversion is made between them.
  char c = PeekArgument(e);
  if (c != '%' && c != '?' && c != '$')
    ErrorReport(e, "構文エラー", "getretの第一引数は数字／文字変数／配列です。");
  ++e.cursor;
  // An array target is handled first because its reference has subscripts, while the other two go
  // on with a plain variable number.
  if (c == '?') {
    SetElement(e, ReadArrayRef(e, ArrayRefMode::Check), e.ret.number);
    return;
  }
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  if (c == '%') StoreNumber(e, n, e.ret.number);
  else e.vars.str[n] = e.ret.text;
}

// The fields of the pretextgosub tag.
static void CmdGettag(Engine& e) {
  CallStack& st = e.stack;
  // The top stack entry is where the current routine will return to. With an empty stack it is
  // taken as -1, and a for loop's frame ends in a negative entry as well (RunNext relies on this),
  // so neither is used as a place in the text.
  int32_t top = st.depth > 0 ? st.entries[st.depth - 1] : -1;
  // A tag is present when the return position itself stands on the "[".
  bool tag = top >= 0 && e.At(top) == '[';
  int32_t p = top + 1;  // the tag's next field
  // True from the start when there is no tag: the targets are then still read and checked, and
  // filled with empty strings and zeros.
  bool used = !tag;     // no more fields
  auto skipBlanks = [&] {
    while (e.At(p) == ' ' || e.At(p) == '\t') ++p;
  };
  // The end of the line and the end of the script also end a tag, so one that is never closed does
  // not draw in the following lines.
  auto atEnd = [&] { return e.At(p) == ']' || e.At(p) == '\n' || e.At(p) == '\0'; };
  // Takes one target and one field in each turn. For the tag `[Aoi/17]` and the targets `$0, %0`,
  // the first turn copies Aoi and moves p past the "/", and the second reads 17 and leaves p on
  // the "]".
  for (;;) {
    char kind = PeekArgument(e);
    if (kind != '$' && kind != '%') ErrorReport(e, "エラー", "gettag指定が間違っています。");
    ++e.cursor;
    int n = CheckVariableNumber(e, ReadNumberTerm(e));
    if (kind == '$') {
      std::string field;
      if (!used) {
        skipBlanks();
        while (e.At(p) != '/' && !atEnd()) {
          // A two-byte character is copied whole, because its second byte may have the value of
          // "]" and would end the field too early. The test for the terminator keeps a lone lead
          // byte from reaching past the script's end.
          int w = IsSjisLead(static_cast<uint8_t>(e.At(p))) && e.At(p + 1) != '\0' ? 2 : 1;
          field.append(e.script.text, static_cast<size_t>(p), static_cast<size_t>(w));
          p += w;
        }
      }
      e.vars.str[n] = field;
    } else {
      int32_t v = 0;
      if (!used) {
        // ReadNumberTerm reads at e.cursor, so the cursor is lent to the tag: it is saved, set to
        // the field, read back into p to learn how far the number went, and put back. Without the
        // last step the statement would go on inside the text line.
        int32_t statement = e.cursor;
        e.cursor = p;
        v = ReadNumberTerm(e);
        p = e.cursor;
        e.cursor = statement;
      }
      e.vars.num[n] = v;
    }
    if (!CommaFollows(e)) break;
    ++e.cursor;
    // p stays at the tag's end while the remaining targets get their empty values.
    if (used) continue;
    // On to the next field: past the "/" (and whatever the field left), or the tag is used up.
    skipBlanks();
    while (e.At(p) != '/' && !atEnd()) p += IsSjisLead(static_cast<uint8_t>(e.At(p))) ? 2 : 1;
    // Only a "/" leads to another field. At any other end the tag is used up, and p is left on the
    // ending character for the step after the loop.
    if (e.At(p) == '/') {
      ++p;
      skipBlanks();
    } else {
      used = true;
    }
  }
  // Without a tag the return position is left alone, so that the routine goes back to exactly
  // where it was called from.
  if (!tag) return;
  // Read to its end: the routine's return continues after the "]" (or "]]").
  skipBlanks();
  if (e.At(p) == ']')
    while (e.At(p) == ']') ++p;
  // Only the top entry's value changes, not the depth. With `[Aoi/17]Hello` and both fields read,
  // p has passed the "]" and stands on the H, so the routine's return goes on with the text and
  // the tag is not printed.
  st.entries[st.depth - 1] = p;
}

// ---------------------------------------------------------------------------
// Define-phase declarations
// ---------------------------------------------------------------------------

static void CmdDim(Engine& e) {
  if (PeekArgument(e) != '?') ErrorReport(e, "エラー", "Dim文の第一引数は~数字です。");
  ++e.cursor;
  // Declare mode is used because the array does not exist yet: the numbers in brackets are the
  // largest index of each dimension, not subscripts to be checked against a declaration.
  DeclareArray(e, ReadArrayRef(e, ArrayRefMode::Declare));
}

static void CmdIntlimit(Engine& e) {
  // The variable is given by its bare number, without "%", so there is no sigil to check or step
  // over.
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  int32_t lo = ReadNextNumber(e);
  int32_t hi = ReadNextNumber(e);
  e.vars.SetLimit(n, lo, hi);
}

// Reads an alias name for `numalias` / `stralias`: the table must have room
// and the name must be new (and not empty).
static std::string ReadAliasName(Engine& e, const NameIndex& index, const char* full, const char* twice) {
  // The room in the table is tested before the name is read, so a full table is reported even if
  // the name would be wrong as well.
  if (static_cast<int>(index.size()) >= limits::kAliases) ErrorReport(e, "エラー", full);
  std::string name = ReadToken(e);
  if (name.empty()) ErrorReport(e, "構文エラー", "エイリアスの名前がありません。");
  // Duplicates are refused here, so the callers' emplace inserts a new entry. The name comes from
  // the script as Shift_JIS and is converted to UTF-8 for the message.
  if (index.count(name)) ErrorReport(e, "エラー", Format(twice, SjisToUtf8(name).c_str()));
  return name;
}

static void CmdNumalias(Engine& e) {
  VariableStore& v = e.vars;
  std::string name = ReadAliasName(e, v.numAliasIndex, "数字エイリアスが多すぎます。",
                                   "数字エイリアス%sが二重定義されています。");
  // The name is defined before its value is read (the value may not use it).
  size_t k = v.numAliases.size();
  // The index maps the name to the position k that the entry is about to take, so the push_back
  // must follow directly and k must be the size before it.
  v.numAliasIndex.emplace(name, static_cast<int>(k));
  v.numAliases.push_back({name, 0});
  int32_t value = ReadNextNumber(e);
  // The entry is reached again by its position, replacing the placeholder 0 with the value just
  // read.
  v.numAliases[k].value = value;
}

static void CmdStralias(Engine& e) {
  VariableStore& v = e.vars;
  std::string name = ReadAliasName(e, v.strAliasIndex, "文字列エイリアスが多すぎます。",
                                   "文字列エイリアス%sが二重定義されています。");
  // The same steps as for a number alias: position, index, placeholder entry, then the value. Both
  // tables are separate, so a name may exist in each of them.
  size_t k = v.strAliases.size();
  v.strAliasIndex.emplace(name, static_cast<int>(k));
  v.strAliases.push_back({name, std::string()});
  ExpectComma(e);
  std::string value = ReadStringExpr(e);
  // Fills in the placeholder after the comma and the string have been read without error.
  v.strAliases[k].value = value;
}

static void CmdSavenumber(Engine& e) { e.saveNumber = ReadNumberExpr(e); }

// Takes no arguments and sets a flag; none of the commands here clears it again.
static void CmdErrorsave(Engine& e) { e.errorSave = true; }

static void CmdZenkakko(Engine& e) { e.zenkakko = true; }


// The table (dispatch.cpp) takes these.
template void CmdMovN<3>(Engine& e);
// One instance for each of the rows mov3 to mov10 below; another length would need an instance, a
// row and a reference entry.
template void CmdMovN<4>(Engine& e);
template void CmdMovN<5>(Engine& e);
template void CmdMovN<6>(Engine& e);
template void CmdMovN<7>(Engine& e);
template void CmdMovN<8>(Engine& e);
template void CmdMovN<9>(Engine& e);
template void CmdMovN<10>(Engine& e);

// The name in a row is what ties it to its reference entry in kDataDocs and its compiler in
// kDataCompilers, so a renamed command has to be changed in each of them. The phase says where the
// command may stand: the declarations are Define, getret is Game, and the rest are Both.
static const CommandRow kDataCommands[] = {
    // data
    {"mov", CmdMov, PhaseGroup::Both, "mov %n, value | ?a[...], value | $n, text:string",
     "stores a number in %n or ?a[...], or a string in $n", kQuiet},
    {"mov3", CmdMovN<3>, PhaseGroup::Both, "mov3 %n, v1, v2, v3",
     "stores three numbers in %n and the variables after it", kQuiet},
    {"mov4", CmdMovN<4>, PhaseGroup::Both, "mov4 %n, v1, v2, v3, v4",
     "stores four numbers in %n and the variables after it", kQuiet},
    {"mov5", CmdMovN<5>, PhaseGroup::Both, "mov5 %n, v1, v2, v3, v4, v5",
     "stores five numbers in %n and the variables after it", kQuiet},
    {"mov6", CmdMovN<6>, PhaseGroup::Both, "mov6 %n, v1, v2, v3, v4, v5, v6",
     "stores six numbers in %n and the variables after it", kQuiet},
    {"mov7", CmdMovN<7>, PhaseGroup::Both, "mov7 %n, v1, v2, v3, v4, v5, v6, v7",
     "stores seven numbers in %n and the variables after it", kQuiet},
    {"mov8", CmdMovN<8>, PhaseGroup::Both, "mov8 %n, v1, v2, v3, v4, v5, v6, v7, v8",
     "stores eight numbers in %n and the variables after it", kQuiet},
    {"mov9", CmdMovN<9>, PhaseGroup::Both, "mov9 %n, v1, v2, v3, v4, v5, v6, v7, v8, v9",
     "stores nine numbers in %n and the variables after it", kQuiet},
    {"mov10", CmdMovN<10>, PhaseGroup::Both, "mov10 %n, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10",
     "stores ten numbers in %n and the variables after it", kQuiet},
    {"movl", CmdMovl, PhaseGroup::Both, "movl ?a[i...], v0 [, v]...",
     "fills the last dimension of an array with a list of values", kQuiet},
    {"add", CmdAdd, PhaseGroup::Both, "add %n, value | $n, text:string",
     "adds a number to %n, or appends a string to $n", kQuiet},
    {"sub", CmdSub, PhaseGroup::Both, "sub %n, number", "subtracts a number from %n", kQuiet},
    {"mul", CmdMul, PhaseGroup::Both, "mul %n, number", "multiplies %n by a number", kQuiet},
    {"div", CmdDiv, PhaseGroup::Both, "div %n, number", "divides %n by a number", kQuiet},
    {"mod", CmdMod, PhaseGroup::Both, "mod %n, number",
     "sets %n to the remainder of dividing it by a number", kQuiet},
    {"inc", CmdInc, PhaseGroup::Both, "inc %n", "adds 1 to %n", kQuiet},
    {"dec", CmdDec, PhaseGroup::Both, "dec %n", "subtracts 1 from %n", kQuiet},
    {"rnd", CmdRnd, PhaseGroup::Both, "rnd %n, max",
     "sets %n to a random number from 0 to max - 1", kQuiet},
    {"rnd2", CmdRnd2, PhaseGroup::Both, "rnd2 %n, min, max",
     "sets %n to a random number from min to max", kQuiet},
    {"sin", CmdSin, PhaseGroup::Both, "sin %n, degrees",
     "sets %n to 1000 times the sine of an angle", kQuiet},
    {"cos", CmdCos, PhaseGroup::Both, "cos %n, degrees",
     "sets %n to 1000 times the cosine of an angle", kQuiet},
    {"tan", CmdTan, PhaseGroup::Both, "tan %n, degrees",
     "sets %n to 1000 times the tangent of an angle", kQuiet},
    {"itoa", CmdItoa, PhaseGroup::Both, "itoa $n, number", "writes a number as a string", kQuiet},
    {"itoa2", CmdItoa2, PhaseGroup::Both, "itoa2 $n, number",
     "writes a number as a string of full-width digits", kQuiet},
    {"atoi", CmdAtoi, PhaseGroup::Both, "atoi %n, text:string",
     "reads the number at the start of a string", kQuiet},
    {"len", CmdLen, PhaseGroup::Both, "len %n, text:string",
     "sets %n to the length of a string in bytes", kQuiet},
    {"mid", CmdMid, PhaseGroup::Both, "mid $n, text:string, start, length",
     "takes part of a string (in bytes)", kQuiet},
    {"cmp", CmdCmp, PhaseGroup::Both, "cmp %n, text1:string, text2:string",
     "compares two strings: -1, 0 or 1", kQuiet},
    {"split", CmdSplit, PhaseGroup::Both, "split text:string, delimiter:string [, target:var]...",
     "cuts a string at a delimiter into variables", kQuiet},
    {"date", CmdDate, PhaseGroup::Both, "date %y, %m, %d", "reads today's date"},
    {"time", CmdTime, PhaseGroup::Both, "time %h, %m, %s", "reads the time of day"},
    {"getversion", CmdGetversion, PhaseGroup::Both, "getversion %n",
     "sets %n to the engine's version times 100", kQuiet},
    {"versionstr", CmdVersionstr, PhaseGroup::Define, "versionstr line1:string, line2:string",
     "sets the two lines of the version dialog"},
    {"getret", CmdGetret, PhaseGroup::Game, "getret target:var",
     "reads the last return value of a plug-in or dialog", kQuiet},
    {"gettag", CmdGettag, PhaseGroup::Both, "gettag target:var [, target:var]...",
     "reads the fields of the current text line's tag", kQuiet},
    {"dim", CmdDim, PhaseGroup::Define, "dim ?a[m1][m2]...", "declares an array"},
    {"intlimit", CmdIntlimit, PhaseGroup::Define, "intlimit n, min, max",
     "keeps %n within min and max"},
    {"numalias", CmdNumalias, PhaseGroup::Define, "numalias name:name, number",
     "gives a number a name"},
    {"stralias", CmdStralias, PhaseGroup::Define, "stralias name:name, text:string",
     "gives a string a name"},
    {"savenumber", CmdSavenumber, PhaseGroup::Define, "savenumber number",
     "sets how many save slots the menus offer"},
    {"errorsave", CmdErrorsave, PhaseGroup::Define, "errorsave",
     "saves the game to slot 999 before a script error ends it"},
    {"zenkakko", CmdZenkakko, PhaseGroup::Define, "zenkakko",
     "reads 【name】 at the start of a text line as its tag"},
};

// The reference entries of the data commands (see CommandDoc).
static const CommandDoc kDataDocs[] = {
    {"mov3",
     "%n: the first variable to set; the others follow it, %n+1 up to %n+2\nv1: the number for %n\nv2: the number for %n+1\nv3: the number for %n+2",
     "Sets three numeric variables in a row at once: v1 goes to %n, v2 to the variable after it "
     "and so on. Each value is kept within the variable's `intlimit`, as `mov` does.",
     "`mov3の第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`変数番号Nは範囲外です（0～4095）。`: a variable of the row is past %4095",
     "the three variables",
     "mov3 %10, 10, 20, 30"},
    {"mov4",
     "%n: the first variable to set; the others follow it, %n+1 up to %n+3\nv1: the number for %n\nv2: the number for %n+1\nv3: the number for %n+2\nv4: the number for %n+3",
     "Sets four numeric variables in a row at once: v1 goes to %n, v2 to the variable after it "
     "and so on. Each value is kept within the variable's `intlimit`, as `mov` does.",
     "`mov4の第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`変数番号Nは範囲外です（0～4095）。`: a variable of the row is past %4095",
     "the four variables",
     "mov4 %10, 10, 20, 30, 40"},
    {"mov5",
     "%n: the first variable to set; the others follow it, %n+1 up to %n+4\nv1: the number for %n\nv2: the number for %n+1\nv3: the number for %n+2\nv4: the number for %n+3\nv5: the number for %n+4",
     "Sets five numeric variables in a row at once: v1 goes to %n, v2 to the variable after it "
     "and so on. Each value is kept within the variable's `intlimit`, as `mov` does.",
     "`mov5の第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`変数番号Nは範囲外です（0～4095）。`: a variable of the row is past %4095",
     "the five variables",
     "mov5 %10, 10, 20, 30, 40, 50"},
    {"mov6",
     "%n: the first variable to set; the others follow it, %n+1 up to %n+5\nv1: the number for %n\nv2: the number for %n+1\nv3: the number for %n+2\nv4: the number for %n+3\nv5: the number for %n+4\nv6: the number for %n+5",
     "Sets six numeric variables in a row at once: v1 goes to %n, v2 to the variable after it "
     "and so on. Each value is kept within the variable's `intlimit`, as `mov` does.",
     "`mov6の第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`変数番号Nは範囲外です（0～4095）。`: a variable of the row is past %4095",
     "the six variables",
     "mov6 %10, 10, 20, 30, 40, 50, 60"},
    {"mov7",
     "%n: the first variable to set; the others follow it, %n+1 up to %n+6\nv1: the number for %n\nv2: the number for %n+1\nv3: the number for %n+2\nv4: the number for %n+3\nv5: the number for %n+4\nv6: the number for %n+5\nv7: the number for %n+6",
     "Sets seven numeric variables in a row at once: v1 goes to %n, v2 to the variable after it "
     "and so on. Each value is kept within the variable's `intlimit`, as `mov` does.",
     "`mov7の第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`変数番号Nは範囲外です（0～4095）。`: a variable of the row is past %4095",
     "the seven variables",
     "mov7 %10, 10, 20, 30, 40, 50, 60, 70"},
    {"mov8",
     "%n: the first variable to set; the others follow it, %n+1 up to %n+7\nv1: the number for %n\nv2: the number for %n+1\nv3: the number for %n+2\nv4: the number for %n+3\nv5: the number for %n+4\nv6: the number for %n+5\nv7: the number for %n+6\nv8: the number for %n+7",
     "Sets eight numeric variables in a row at once: v1 goes to %n, v2 to the variable after it "
     "and so on. Each value is kept within the variable's `intlimit`, as `mov` does.",
     "`mov8の第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`変数番号Nは範囲外です（0～4095）。`: a variable of the row is past %4095",
     "the eight variables",
     "mov8 %10, 10, 20, 30, 40, 50, 60, 70, 80"},
    {"mov9",
     "%n: the first variable to set; the others follow it, %n+1 up to %n+8\nv1: the number for %n\nv2: the number for %n+1\nv3: the number for %n+2\nv4: the number for %n+3\nv5: the number for %n+4\nv6: the number for %n+5\nv7: the number for %n+6\nv8: the number for %n+7\nv9: the number for %n+8",
     "Sets nine numeric variables in a row at once: v1 goes to %n, v2 to the variable after it "
     "and so on. Each value is kept within the variable's `intlimit`, as `mov` does.",
     "`mov9の第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`変数番号Nは範囲外です（0～4095）。`: a variable of the row is past %4095",
     "the nine variables",
     "mov9 %10, 10, 20, 30, 40, 50, 60, 70, 80, 90"},
    {"mov10",
     "%n: the first variable to set; the others follow it, %n+1 up to %n+9\nv1: the number for %n\nv2: the number for %n+1\nv3: the number for %n+2\nv4: the number for %n+3\nv5: the number for %n+4\nv6: the number for %n+5\nv7: the number for %n+6\nv8: the number for %n+7\nv9: the number for %n+8\nv10: the number for %n+9",
     "Sets ten numeric variables in a row at once: v1 goes to %n, v2 to the variable after it "
     "and so on. Each value is kept within the variable's `intlimit`, as `mov` does.",
     "`mov10の第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`変数番号Nは範囲外です（0～4095）。`: a variable of the row is past %4095",
     "the ten variables",
     "mov10 %10, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100"},
    {"movl",
     "?a[i...]: the array and every index but the last: the row to fill (for a one-dimension "
     "array, just `?a[]`'s number, written `?a`)\n"
     "v0: the number for index 0 of the row\n"
     "v: the numbers for the next indices, one for each",
     "Fills a row of an array declared with `dim` at once: as many values as the last "
     "dimension holds, no fewer and no more.",
     "`movlの第一引数は?数字です。`: the first argument is not an array\n"
     "`配列の添字指定が間違っています。`: the indices given are not one fewer than the array's "
     "dimensions, or one is negative\n"
     "`配列の添字が宣言された範囲を超えています（第1次元 最大値… 指定値…）`: an index is past the "
     "declared size\n"
     "a syntax error when there are fewer values than the row holds",
     "the row's elements",
     "*define\ndim ?0[1][2]\ngame\n*start\nmovl ?0[1], 7, 8, 9\nend"},
    {"sin",
     "%n: set to the answer\n"
     "degrees: the angle in whole degrees, any number (negative too)",
     "Works out the sine and stores it as a whole number, 1000 times the sine, rounded to the "
     "nearest (a half away from 0): `sin %0, 30` gives 500.",
     "`sinの第一引数は数字変数です。`: the first argument is not a numeric variable",
     "-1000 to 1000 in %n",
     "sin %0, 30\nmul %0, 120\ndiv %0, 1000"},
    {"cos",
     "%n: set to the answer\n"
     "degrees: the angle in whole degrees",
     "Like `sin`, for the cosine: `cos %0, 60` gives 500.",
     "`cosの第一引数は数字変数です。`: the first argument is not a numeric variable",
     "-1000 to 1000 in %n", "cos %0, 60"},
    {"tan",
     "%n: set to the answer\n"
     "degrees: the angle in whole degrees",
     "Like `sin`, for the tangent: `tan %0, 45` gives 1000. At 90 degrees (and its odd "
     "multiples) the value is huge; past the range of a variable it is held at 2147483647 or "
     "-2147483648.",
     "`tanの第一引数は数字変数です。`: the first argument is not a numeric variable",
     "1000 times the tangent in %n", "tan %0, 45"},
    {"split",
     "text: the string to cut\n"
     "delimiter: the one single-byte character to cut at (a two-byte character is not allowed)\n"
     "target: the variables for the pieces in order: a `$n` takes a piece as it is, a `%n` "
     "takes the number it begins with (as `atoi` reads it)",
     "Cuts the text at each delimiter and gives the pieces to the targets from left to right. "
     "Targets left over when the pieces are used up get an empty string or 0; pieces left over "
     "when the targets are used up are dropped. Two-byte characters are kept whole.",
     "`splitの分割文字は一文字です`: the delimiter is not one byte long\n"
     "`splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）`: a target is not "
     "`%n` or `$n`",
     "the targets",
     "split \"Aoi,17,Tokyo\", \",\", $0, %0, $1"},
    {"date",
     "%y: set to the year in two digits (27 for 2027)\n"
     "%m: set to the month, 1 to 12\n"
     "%d: set to the day of the month, 1 to 31",
     "Reads today's date from the computer's clock, in local time.",
     "`dateの第一引数は数字変数です。`, `dateの第ニ引数は数字変数です。`, "
     "`dateの第三引数は数字変数です。`: that argument is not a numeric variable",
     "the three variables", "date %0, %1, %2"},
    {"time",
     "%h: set to the hour, 0 to 23\n"
     "%m: set to the minute, 0 to 59\n"
     "%s: set to the second, 0 to 59",
     "Reads the time of day from the computer's clock, in local time.",
     "`timeの第一引数は数字変数です。`, `timeの第ニ引数は数字変数です。`, "
     "`timeの第三引数は数字変数です。`: that argument is not a numeric variable",
     "the three variables", "time %0, %1, %2\nif %0 >= 18 mov $0, \"evening\""},
    {"getversion",
     "%n: set to the answer",
     "Tells the script which version of the command language the engine speaks, times 100, so "
     "a script can check for commands it needs.",
     "`getversionの第一引数は数字変数です。`: the argument is not a numeric variable",
     "272 in %n (version 2.72)", "getversion %0\nif %0 < 272 end"},
    {"versionstr",
     "line1: the first line of the version dialog (default `Miravel Version 2.72`); at most "
     "255 bytes, the rest is cut\n"
     "line2: the second line, the same way",
     "Sets the two lines the version dialog shows when the player picks the version item of "
     "the window's menu.",
     "none", "nothing",
     "versionstr \"My game 1.0\", \"(c) 2027 The authors\""},
    {"gettag",
     "target: where the next field of the tag goes: a `$n` takes its text, a `%n` the number "
     "written there",
     "Inside the `pretextgosub` routine, reads the tag of the line about to be printed, "
     "`[field/field/...]`: one field for each target, in order, cut at `/`; blanks around a "
     "field are skipped. After it the routine's `return` goes on after the tag, so the tag is "
     "not printed. Outside that routine, or when the line has no tag, the targets get an empty "
     "string or 0.",
     "`gettag指定が間違っています。`: a target is not `%n` or `$n`",
     "the targets; fields missing from the tag give an empty string or 0",
     "*define\npretextgosub *name\ngame\n*name\ngettag $0, %0\nreturn\n*start\nend"},
    {"errorsave", "",
     "From then on, when a script error stops the game, the game is first saved to slot 999 "
     "(save999.dat in the save folder), as it stood at the start of the page, so the player's "
     "progress is not lost and the author can load it to look into the fault.",
     "none", "nothing", "errorsave"},
    {"zenkakko", "",
     "With a `pretextgosub` routine, a full-width `【name】` at the start of a text line is also "
     "read as its tag, as `[name]` is: the routine reads it with `gettag`.",
     "none", "nothing", "*define\nzenkakko\npretextgosub *name\ngame\n*name\nreturn\n*start\nend"},
    {"mov",
     "%n: a numeric variable, %0 to %4095 (or its alias); numbers are 32-bit and wrap\n"
     "?a[...]: an array element, within the sizes `dim` gave\n"
     "$n: a string variable, $0 to $4095\n"
     "value: the number to store (an expression such as `%1 * 2 + 3`)\n"
     "text: the string to store (a string expression: literals, `$n`, `+` joins them)",
     "Stores a number or a string at once. A variable below the global border (200 unless the "
     "script's first line says otherwise) is ordinary; from the border up it is global: saved "
     "games do not hold it, and after `globalon` it outlives the run. `intlimit` may keep a "
     "variable within bounds.",
     "`movの第一引数は数字／文字変数／配列です。`: the first argument is no variable",
     "nothing", "mov %0, 10\nmov $0, \"Aoi\"\nmov %1, %0 * 3 + 1"},
    {"add",
     "%n: the numeric variable to add to\n"
     "$n: the string variable to append to\n"
     "value: the number added\n"
     "text: the string appended",
     "Adds a number to a numeric variable, or appends a string to a string variable.",
     "`addの第一引数は数字／文字変数です。`: the first argument is no variable", "nothing",
     "add %0, 5\nadd $0, \" and Ren\""},
    {"sub",
     "%n: the numeric variable\n"
     "number: the number subtracted",
     "Subtracts a number from the variable.",
     "`subの第一引数は数字変数です。`: the first argument is not a numeric variable", "nothing",
     "sub %0, 2"},
    {"mul",
     "%n: the numeric variable\n"
     "number: the factor",
     "Multiplies the variable by a number (wrapping at 32 bits).",
     "`mulの第一引数は数字変数です。`: the first argument is not a numeric variable", "nothing",
     "mul %0, 3"},
    {"div",
     "%n: the numeric variable\n"
     "number: the divisor, not 0",
     "Divides the variable by a number, dropping the fraction (toward 0).",
     "`divの第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`０除算エラー` `０で除算しました。`: the divisor is 0",
     "nothing", "div %0, 4"},
    {"mod",
     "%n: the numeric variable\n"
     "number: the divisor, not 0",
     "Sets the variable to the remainder of dividing it by the number.",
     "`modの第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`０除算エラー` `０で剰余演算しました。`: the divisor is 0",
     "nothing", "mod %0, 7"},
    {"inc", "%n: the numeric variable", "Adds 1 to the variable.",
     "`incの引数は数字変数です。`: the argument is not a numeric variable", "nothing", "inc %0"},
    {"dec", "%n: the numeric variable", "Subtracts 1 from the variable.",
     "`decの引数は数字変数です。`: the argument is not a numeric variable", "nothing", "dec %0"},
    {"rnd",
     "%n: set to the number\n"
     "max: how many numbers to draw from: the result is 0 to max - 1",
     "Draws a random number.",
     "`rndの第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`０除算エラー` `rndの第二引数に０は使えません。`: max is 0",
     "a number from 0 to max - 1 in %n", "rnd %0, 6\ninc %0"},
    {"rnd2",
     "%n: set to the number\n"
     "min: the smallest result\n"
     "max: the largest result",
     "Draws a random number from min to max, both included.",
     "`rnd2の第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`０除算エラー` `rnd2の範囲（最大値－最小値＋１）が０です。`: the range is empty",
     "a number from min to max in %n", "rnd2 %0, 1, 6"},
    {"itoa",
     "$n: set to the text\n"
     "number: the number written",
     "Writes a number in ASCII digits (with `-` when negative).",
     "`itoaの第一引数は文字変数です。`: the first argument is not a string variable",
     "the digits in $n", "itoa $0, %1"},
    {"mid",
     "$n: set to the part\n"
     "text: the string to take it from\n"
     "start: its first byte, counting from 0\n"
     "length: how many bytes (a full-width character is two)",
     "Takes part of a string, in bytes; a part reaching past the end is cut at the end, and a "
     "start past the end gives an empty string.",
     "`midの第一引数は文字変数です。`: the first argument is not a string variable\n"
     "`midの開始位置と長さに負の数は使えません。`: start or length is negative",
     "the part in $n", "mid $1, \"Miravel\", 0, 4"},
    {"getret",
     "target: a numeric variable, an array element or a string variable",
     "Reads the value the last command that gives one left behind: a plug-in, a dialog, "
     "`lrclick`, `savegame`'s failure, `getsavestr` and others say so in their entries.",
     "`getretの第一引数は数字／文字変数／配列です。`: the argument is no variable",
     "the number (into a numeric target) or the string (into a string target)",
     "lrclick\ngetret %0"},
    {"dim", "?a[m1][m2]...: the array's number and, for each dimension, its largest index (from 0)",
     "Declares an array in the define block; its elements start at 0. `?0[9][9]` holds 10 "
     "by 10 numbers.",
     "`Dim文の第一引数は~数字です。`: the argument is not written `?n[...]`", "nothing",
     "dim ?0[9][9]"},
    {"numalias",
     "name: the alias, letters, digits and `_`\n"
     "number: the number it stands for",
     "Gives a number a name: after it `%name` is the variable with that number, and `name` "
     "that number wherever a number is read.",
     "`数字エイリアス…が二重定義されています。`: the name was given already\n"
     "`数字エイリアスが多すぎます。`: too many aliases",
     "nothing", "*define\nnumalias love, 250\ngame\n*start\nmov %love, 1\nend"},
    {"stralias",
     "name: the alias, letters, digits and `_`\n"
     "text: the string it stands for",
     "Gives a string a name: after it `name` stands for the string wherever a string is read "
     "(a picture's file name, a line of text).",
     "`文字列エイリアス…が二重定義されています。`: the name was given already\n"
     "`文字列エイリアスが多すぎます。`: too many aliases",
     "nothing", "*define\nstralias face, \"aoi.png\"\ngame\n*start\nlsp 1, face, 0, 0\nend"},
    {"itoa2",
     "$n: set to the text\n"
     "number: the number written",
     "Writes a number in full-width digits, as text lines show `%n`.",
     "`itoaの第一引数は文字変数です。`: the first argument is not a string variable",
     "the digits in $n", "itoa2 $0, 25"},
    {"atoi",
     "%n: set to the number\n"
     "text: the string read",
     "Reads the decimal number at the start of a string (after blanks, with an optional sign); "
     "a string that does not begin with one gives 0.",
     "`atoiの第一引数は数字変数です。`: the first argument is not a numeric variable",
     "the number in %n", "atoi %0, \"42 coins\""},
    {"len",
     "%n: set to the length\n"
     "text: the string measured",
     "Measures a string in bytes: a full-width character counts 2.",
     "`lenの第一引数は数字変数です。`: the first argument is not a numeric variable",
     "the length in %n", "len %0, $1"},
    {"cmp",
     "%n: set to the answer\n"
     "text1: the first string\n"
     "text2: the second string",
     "Compares two strings byte by byte.",
     "`cmpの第一引数は数字変数です。`: the first argument is not a numeric variable",
     "in %n: -1 when text1 sorts first, 0 when they are equal, 1 when text2 sorts first",
     "cmp %0, $1, \"Aoi\""},
    {"intlimit",
     "n: the numeric variable's number (written without `%`)\n"
     "min: the smallest value it may hold\n"
     "max: the largest",
     "From then on, a value stored in %n below min becomes min and above max becomes max.",
     "none", "nothing", "intlimit 5, 0, 100"},
    {"savenumber", "number: how many slots the save and load screens list, up to 20",
     "Sets the number of save slots the system menu's screens offer (slots 1 to number).",
     "none", "nothing", "savenumber 9"},
};

// The compilers, by command (see CommandCompiler).
static const CompilerRow kDataCompilers[] = {
    {"mov", CompileStoreCommand<'='>},
    {"add", CompileStoreCommand<'+'>},
    {"sub", CompileNumericCommand<'-'>},
    {"mul", CompileNumericCommand<'*'>},
    {"div", CompileNumericCommand<'/'>},
    {"mod", CompileNumericCommand<'m'>},
    {"inc", CompileNumericCommand<'i'>},
    {"dec", CompileNumericCommand<'d'>},
    {"atoi", CompileStringToNumber<DecimalValue>},
    {"len", CompileStringToNumber<ByteLength>},
    {"mid", CompileMid},
    {"cmp", CompileCmp},
};

// Hands the handlers, their reference entries and their compilers to the command table.
void RegisterDataCommands(CommandTable& table) {
  table.Register("Variables, strings and numbers", kDataCommands, kDataDocs);
  // Only some commands have a compiler. The others, such as rnd, split and mov3, read their
  // arguments through their handler in each run.
  table.RegisterCompilers(kDataCompilers);
}

}  // namespace mrv
