// The script engine's commands: conditions, control flow, data, the
// dispatcher's and the phases' commands, and the file, CSV and system
// commands. The table is at the end.
//
// A command needing a target of one kind reports its own message before it
// reads anything else. Numeric stores are followed by ApplyLimits where the
// command's rule says so; the others (atoi, len, cmp, split, date, time,
// gettag) store without it.
//
// The call stack holds gosub frames (one entry, the return position, 0 or
// more) and for frames (four entries: variable, end, step, and the negated
// loop start on top, always below 0 because a loop body never starts at the
// first byte). So a top entry of 0 is a gosub frame.
//
// File names are script names resolved in the game folder (any letter
// case, "\" or "/"); ".." and absolute paths are the script's to use.
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "script/limits.h"
#include "engine/commands.h"
#include "engine/compiled.h"
#include "engine/dispatch.h"
#include "engine/engine.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "script/args.h"
#include "script/arith.h"
#include "script/command.h"
#include "script/error.h"
#include "script/sjis.h"

namespace mrv {

// ---------------------------------------------------------------------------
// Conditions
// ---------------------------------------------------------------------------

// if and notif read their conditions, compiling them; once the first one
// is compiled (a) they run from their compiled form.
template <bool wanted>
static void Conditions(Engine& e) {
  CommandRef* c = e.cache.running;
  RunConditions(e, wanted, c);
  if (c && c->a >= 0) c->Compile(wanted ? CompiledIf : CompiledNotif, wanted ? Form::If : Form::Notif);
}

// if condition [&& condition]... statements
static void CmdIf(Engine& e) { Conditions<true>(e); }

// notif condition [&& condition]... statements
static void CmdNotif(Engine& e) { Conditions<false>(e); }

// ---------------------------------------------------------------------------
// Targets and shared helpers
// ---------------------------------------------------------------------------

void AppendFullWidthNumber(std::string* out, int32_t v) {
  if (v < 0) out->append("\x81\x7c");
  uint32_t a = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>(a % 10);
    a /= 10;
  } while (a);
  while (n--) {
    out->push_back('\x82');
    out->push_back(static_cast<char>(0x4f + digits[n]));
  }
}

// The decimal value of a string as `atoi` reads it: leading white space and
// a sign, then digits up to the first other character; 0 without digits.
// Values beyond the 32-bit range are held at its ends.
static int32_t DecimalValue(const std::string& s) {
  size_t p = 0;
  while (p < s.size() && (s[p] == ' ' || (s[p] >= '\t' && s[p] <= '\r'))) ++p;
  bool neg = false;
  if (p < s.size() && (s[p] == '-' || s[p] == '+')) neg = s[p++] == '-';
  int64_t v = 0;
  const int64_t cap = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p) v = std::min(cap, v * 10 + (s[p] - '0'));
  if (neg) return static_cast<int32_t>(-v);
  return static_cast<int32_t>(std::min(v, cap - 1));
}

// ---------------------------------------------------------------------------
// Assignment and arithmetic
// ---------------------------------------------------------------------------

// ---- Numeric stores: mov, add, sub, mul, div, mod (with "%n"), inc, dec ----

bool detail::LimitsAfterStore(Engine& e) {
  e.vars.ApplyLimits();
  return true;
}

template <char op, From from>
static bool CompiledStore(Engine& e, CommandRef& c) {
  return RunStore<op, from>(e, c);
}

// The compiled store of op with the value program p (null: the constant
// c.b), and the form the statement loop runs in line, if it has one.
template <char op>
static void CompileStoreAs(CommandRef& c, const NumberProgram* p, Form constant, Form variable, Form fast) {
  if (!p || p->fast == NumberProgram::Constant) c.Compile(CompiledStore<op, From::Constant>, constant);
  else if (p->fast == NumberProgram::Variable) c.Compile(CompiledStore<op, From::Variable>, variable);
  else if (p->fast == NumberProgram::Binary || p->elementPair || p->element)
    c.Compile(CompiledStore<op, From::Fast>, fast);
  else c.Compile(CompiledStore<op, From::Program>);
}

// The compiled store of `op` ('i' and 'd' are + 1 and - 1) with the value
// program p (null for inc and dec), its constant or variable in c.b.
static void CompileStore(CommandRef& c, char op, const NumberProgram* p) {
  c.b = p ? p->fastValue : 1;
  if (p) c.value = FastNumber::Of(*p, c.a);
  switch (op) {
    case '=': CompileStoreAs<'='>(c, p, Form::MovConst, Form::MovVar, Form::MovFast); break;
    case '+': case 'i': CompileStoreAs<'+'>(c, p, Form::AddConst, Form::AddVar, Form::AddFast); break;
    case '-': case 'd': CompileStoreAs<'-'>(c, p, Form::SubConst, Form::SubVar, Form::SubFast); break;
    // (The statement loop runs these from the value's fast form, with op.)
    case '*': CompileStoreAs<'*'>(c, p, Form::Store, Form::Store, Form::Store); break;
    case '/': CompileStoreAs<'/'>(c, p, Form::Store, Form::Store, Form::Store); break;
    default: CompileStoreAs<'m'>(c, p, Form::Store, Form::Store, Form::Store); break;
  }
  c.op = op;
}

// The running command's compiled variable number: a literal number term at
// `at`, or -1.
static int32_t LiteralTarget(Engine& e, int32_t at) {
  const StatementCache& cache = e.cache;
  const int32_t target = cache.TermAt(at);
  if (!cache.running || target < 0) return -1;
  const NumberProgram& p = cache.programs[static_cast<size_t>(target)];
  return p.fast == NumberProgram::Constant ? p.fastValue : -1;
}

// Reads the rest of a numeric store after its "%" (the variable, and
// ", number" unless it is inc or dec) and applies it. When the variable is
// a literal number the statement is compiled: the next runs take the
// variable and the number's program without reading the text.
static void NumericStore(Engine& e, char op) {
  StatementCache& cache = e.cache;
  int32_t targetAt = e.cursor;
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  int32_t value = 0, valueAt = -1;
  if (op != 'i' && op != 'd') {
    ExpectComma(e);
    valueAt = e.cursor;
    value = ReadNumberExpr(e);
  }
  if (LiteralTarget(e, targetAt) >= 0) {
    CommandRef& c = *cache.running;
    c.a = valueAt >= 0 ? cache.ExprAt(valueAt) : -1;
    if (valueAt < 0 || c.a >= 0) {
      c.var = n;
      c.argsEnd = e.cursor;
      CompileStore(c, op, c.a >= 0 ? &cache.programs[static_cast<size_t>(c.a)] : nullptr);
    }
  }
  ApplyStore(e, op, n, value);
}

// mov $n / add $n compiled: op '=' or '+' on string variable `var` with the
// string program a.
static bool CompiledStringStore(Engine& e, CommandRef& c) {
  const std::string& v = StringValue(e, c.a, &e.cache.scratch);  // (may be the variable itself)
  e.cursor = c.argsEnd;
  if (c.op == '=') e.vars.str[c.var] = v;
  else AppendStringLimited(e, &e.vars.str[c.var], v);
  return true;
}

// The rest of mov $n / add $n after the "$", compiled when the variable is
// a literal number.
static void StringStore(Engine& e, char op) {
  StatementCache& cache = e.cache;
  const int32_t targetAt = e.cursor;
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  ExpectComma(e);
  const int32_t valueAt = e.cursor;
  std::string s = ReadStringExpr(e);
  if (LiteralTarget(e, targetAt) >= 0 && cache.StringAt(valueAt) >= 0) {
    CommandRef& c = *cache.running;
    c.op = op;
    c.var = n;
    c.a = cache.StringAt(valueAt);
    c.argsEnd = e.cursor;
    c.Compile(CompiledStringStore);
  }
  if (op == '=') e.vars.str[n] = std::move(s);
  else AppendStringLimited(e, &e.vars.str[n], s);
}

static bool CompiledArrayStore(Engine& e, CommandRef& c) { return RunArrayStore(e, c); }

// A numeric store command with "%n" as its only target kind.
static void NumericCommand(Engine& e, char op, const char* message) {
  SkipBlanks(e);
  if (e.Cur() != '%') ErrorReport(e, "構文エラー", message);
  ++e.cursor;
  NumericStore(e, op);
}

// mov %n, number | mov ?a[...], number | mov $n, string
static void CmdMov(Engine& e) {
  SkipBlanks(e);
  char c = e.Cur();
  if (c == '%') {
    ++e.cursor;
    NumericStore(e, '=');
  } else if (c == '?') {
    ++e.cursor;
    StatementCache& cache = e.cache;
    ArrayCode code;
    ArrayRef ref = ReadArrayRef(e, ArrayRefMode::Check, cache.running ? &code : nullptr);
    ExpectComma(e);
    const int32_t valueAt = e.cursor;
    SetElement(e, ref, ReadNumberExpr(e));
    if (cache.running && code.number >= 0 && cache.ExprAt(valueAt) >= 0) {
      CommandRef& r = *cache.running;
      cache.arrays.push_back(code);
      r.a = static_cast<int32_t>(cache.arrays.size()) - 1;
      r.b = cache.ExprAt(valueAt);
      r.value = FastNumber::Of(cache.programs[static_cast<size_t>(r.b)], r.b);
      r.Compile(CompiledArrayStore, Form::ArrayStore);
    }
  } else if (c == '$') {
    ++e.cursor;
    StringStore(e, '=');
  } else {
    ErrorReport(e, "構文エラー", "movの第一引数は数字／文字変数／配列です。");
  }
}

// movK %n, v1, ..., vK (K = 3 .. 10): %n, %n+1, ... in order
template <int K>
static void CmdMovN(Engine& e) {
  static const std::string message = Format("mov%dの第一引数は数字変数です。", K);
  int n = ReadNumVar(e, message.c_str());
  for (int i = 0; i < K; ++i) {
    int32_t v = ReadNextNumber(e);
    e.vars.num[CheckVariableNumber(e, n + i)] = v;
  }
  e.vars.ApplyLimits();
}

// movl ?a[i...], v0, v1, ... (one value for each index of the last dimension)
static void CmdMovl(Engine& e) {
  SkipBlanks(e);
  if (e.Cur() != '?') ErrorReport(e, "エラー", "movlの第一引数は?数字です。");
  ++e.cursor;
  ArrayRef ref = ReadArrayRef(e, ArrayRefMode::CheckRow);
  int32_t last = e.vars.FindArray(ref.number)->maxIndex[ref.count];
  ExpectComma(e);
  std::vector<int32_t> values;
  for (int32_t i = 0; i <= last; ++i) {
    if (i > 0) ExpectComma(e);
    values.push_back(ReadNumberExpr(e));
  }
  SetRow(e, ref, values);
}

// add %n, number | add $n, string
static void CmdAdd(Engine& e) {
  SkipBlanks(e);
  char c = e.Cur();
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

// sub %n, number
static void CmdSub(Engine& e) { NumericCommand(e, '-', "subの第一引数は数字変数です。"); }
// mul %n, number
static void CmdMul(Engine& e) { NumericCommand(e, '*', "mulの第一引数は数字変数です。"); }
// div %n, number
static void CmdDiv(Engine& e) { NumericCommand(e, '/', "divの第一引数は数字変数です。"); }
// mod %n, number
static void CmdMod(Engine& e) { NumericCommand(e, 'm', "modの第一引数は数字変数です。"); }
// inc %n
static void CmdInc(Engine& e) { NumericCommand(e, 'i', "incの引数は数字変数です。"); }
// dec %n
static void CmdDec(Engine& e) { NumericCommand(e, 'd', "decの引数は数字変数です。"); }

// ---------------------------------------------------------------------------
// Random numbers and trigonometry
// ---------------------------------------------------------------------------

// rnd %n, max: 0 .. max-1
static void CmdRnd(Engine& e) {
  int n = ReadNumVar(e, "rndの第一引数は数字変数です。");
  int32_t max = ReadNextNumber(e);
  if (max == 0) ErrorReport(e, "０除算エラー", "rndの第二引数に０は使えません。");
  StoreNumber(e, n, WrapMod(e.random.Next(), max));
}

// rnd2 %n, min, max: min .. max
static void CmdRnd2(Engine& e) {
  int n = ReadNumVar(e, "rnd2の第一引数は数字変数です。");
  int32_t min = ReadNextNumber(e);
  int32_t max = ReadNextNumber(e);
  int32_t range = WrapAdd(WrapSub(max, min), 1);
  if (range == 0) ErrorReport(e, "０除算エラー", "rnd2の範囲（最大値－最小値＋１）が０です。");
  StoreNumber(e, n, WrapAdd(min, WrapMod(e.random.Next(), range)));
}

// %n := 1000 * f(degrees), rounded half away from zero. A result beyond
// the 32-bit range (tan at odd multiples of 90) is held at its ends.
static void Trigonometry(Engine& e, double (*f)(double), const char* message) {
  int n = ReadNumVar(e, message);
  int32_t degrees = ReadNextNumber(e);
  double v = std::round(f(degrees * 0.01745329277777778) * 1000.0);
  constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  StoreNumber(e, n, static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v));
}

static double Sin(double x) { return std::sin(x); }
static double Cos(double x) { return std::cos(x); }
static double Tan(double x) { return std::tan(x); }

// sin %n, degrees
static void CmdSin(Engine& e) { Trigonometry(e, Sin, "sinの第一引数は数字変数です。"); }
// cos %n, degrees
static void CmdCos(Engine& e) { Trigonometry(e, Cos, "cosの第一引数は数字変数です。"); }
// tan %n, degrees
static void CmdTan(Engine& e) { Trigonometry(e, Tan, "tanの第一引数は数字変数です。"); }

// ---------------------------------------------------------------------------
// Numbers and text
// ---------------------------------------------------------------------------

// itoa $n, number
static void CmdItoa(Engine& e) {
  int n = ReadStrVar(e, "itoaの第一引数は文字変数です。");
  ExpectComma(e);
  e.vars.str[n] = std::to_string(ReadNumberExpr(e));
}

// itoa2 $n, number: full-width digits
static void CmdItoa2(Engine& e) {
  int n = ReadStrVar(e, "itoaの第一引数は文字変数です。");
  ExpectComma(e);
  std::string s;
  AppendFullWidthNumber(&s, ReadNumberExpr(e));
  e.vars.str[n] = s;
}

// The variable a target "%n" or "$n" names (the cursor after its sigil)
// when the running command is compiled: a literal number, or -1.
static int32_t CompiledTarget(Engine& e, int32_t sigilAt) { return LiteralTarget(e, sigilAt + 1); }

// A command "%n, string" that stores a number made of the string by `of`,
// compiled when the variable is a literal number: numeric variable `var`,
// the string program a.
template <int32_t (*of)(const std::string&)>
static bool CompiledStringToNumber(Engine& e, CommandRef& c) {
  e.vars.num[c.var] = of(StringValue(e, c.a, &e.cache.scratch));
  return true;
}
template <int32_t (*of)(const std::string&)>
static void StringToNumber(Engine& e, const char* message) {
  SkipBlanks(e);
  const int32_t targetAt = e.cursor;
  int n = ReadNumVar(e, message);
  ExpectComma(e);
  const int32_t valueAt = e.cursor;
  e.vars.num[n] = of(ReadStringExpr(e));
  StatementCache& cache = e.cache;
  if (CompiledTarget(e, targetAt) >= 0 && cache.StringAt(valueAt) >= 0) {
    CommandRef& c = *cache.running;
    c.var = n;
    c.a = cache.StringAt(valueAt);
    c.Compile(CompiledStringToNumber<of>);
  }
}

static int32_t ByteLength(const std::string& s) { return static_cast<int32_t>(s.size()); }

// atoi %n, string
static void CmdAtoi(Engine& e) { StringToNumber<DecimalValue>(e, "atoiの第一引数は数字変数です。"); }

// len %n, string: bytes
static void CmdLen(Engine& e) { StringToNumber<ByteLength>(e, "lenの第一引数は数字変数です。"); }

// The substring mid stores.
static void StoreMid(Engine& e, std::string* out, const std::string& s, int32_t start, int32_t length) {
  if (start < 0 || length < 0) ErrorReport(e, "エラー", "midの開始位置と長さに負の数は使えません。");
  if (static_cast<size_t>(start) < s.size())
    out->assign(s, static_cast<size_t>(start), static_cast<size_t>(length));
  else
    out->clear();
}

// mid compiled: string variable `var`, the string program a, the number
// programs b (start) and c (length), each after its comma.
static bool CompiledMid(Engine& e, CommandRef& c) {
  std::string& s = e.cache.scratch;
  RunStringProgram(e, c.a, &s);
  int32_t start = RunNumberProgram(e, c.b);
  int32_t length = RunNumberProgram(e, c.c);
  StoreMid(e, &e.vars.str[c.var], s, start, length);
  return true;
}

// mid $n, string, start, length: bytes from offset start
static void CmdMid(Engine& e) {
  SkipBlanks(e);
  const int32_t targetAt = e.cursor;
  int n = ReadStrVar(e, "midの第一引数は文字変数です。");
  ExpectComma(e);
  const int32_t valueAt = e.cursor;
  std::string s = ReadStringExpr(e);
  ExpectComma(e);
  const int32_t startAt = e.cursor;
  int32_t start = ReadNumberExpr(e);
  ExpectComma(e);
  const int32_t lengthAt = e.cursor;
  int32_t length = ReadNumberExpr(e);
  StatementCache& cache = e.cache;
  if (CompiledTarget(e, targetAt) >= 0 && cache.StringAt(valueAt) >= 0 && cache.ExprAt(startAt) >= 0 &&
      cache.ExprAt(lengthAt) >= 0) {
    CommandRef& c = *cache.running;
    c.var = n;
    c.a = cache.StringAt(valueAt);
    c.b = cache.ExprAt(startAt);
    c.c = cache.ExprAt(lengthAt);
    c.Compile(CompiledMid);
  }
  StoreMid(e, &e.vars.str[n], s, start, length);
}

// cmp compiled: numeric variable `var`, the string programs a and b
// (between them a comma, which the reading found).
static bool CompiledCmp(Engine& e, CommandRef& c) {
  StatementCache& cache = e.cache;
  const std::string& a = StringValue(e, c.a, &cache.scratch);
  e.vars.num[c.var] = detail::CompareStrings(a, StringValue(e, c.b, &cache.scratch2));
  return true;
}

// cmp %n, string1, string2: -1, 0 or 1
static void CmdCmp(Engine& e) {
  SkipBlanks(e);
  const int32_t targetAt = e.cursor;
  int n = ReadNumVar(e, "cmpの第一引数は数字変数です。");
  ExpectComma(e);
  const int32_t leftAt = e.cursor;
  std::string a = ReadStringExpr(e);
  ExpectComma(e);
  const int32_t rightAt = e.cursor;
  std::string b = ReadStringExpr(e);
  e.vars.num[n] = detail::CompareStrings(a, b);
  StatementCache& cache = e.cache;
  if (CompiledTarget(e, targetAt) >= 0 && cache.StringAt(leftAt) >= 0 && cache.StringAt(rightAt) >= 0) {
    CommandRef& c = *cache.running;
    c.var = n;
    c.a = cache.StringAt(leftAt);
    c.b = cache.StringAt(rightAt);
    c.Compile(CompiledCmp);
  }
}

// split string, delimiter, target, target, ...
static void CmdSplit(Engine& e) {
  std::string s = ReadStringExpr(e);
  ExpectComma(e);
  std::string d = ReadStringExpr(e);
  if (d.size() != 1) ErrorReport(e, "エラー", "splitの分割文字は一文字です");
  size_t p = 0;
  bool usedUp = false;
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
        size_t w = IsSjisLead(static_cast<uint8_t>(s[p])) && p + 1 < s.size() ? 2 : 1;
        piece.append(s, p, w);
        p += w;
      }
      if (p < s.size()) ++p;
      else usedUp = true;
    }
    if (kind == '$') e.vars.str[n] = piece;
    else e.vars.num[n] = DecimalValue(piece);
    SkipBlanks(e);
  } while (e.Cur() == ',');
}

// ---------------------------------------------------------------------------
// Date, time and the engine
// ---------------------------------------------------------------------------

// Reads three numeric targets %a, %b, %c with the command's messages.
static void ThreeTargets(Engine& e, const char* first, const char* second, const char* third, int n[3]) {
  n[0] = ReadNumVar(e, first);
  ExpectComma(e);
  n[1] = ReadNumVar(e, second);
  ExpectComma(e);
  n[2] = ReadNumVar(e, third);
}

// date %y, %m, %d: year in two digits
static void CmdDate(Engine& e) {
  int n[3];
  ThreeTargets(e, "dateの第一引数は数字変数です。", "dateの第ニ引数は数字変数です。",
               "dateの第三引数は数字変数です。", n);
  DateTime t = e.platform.LocalTime();
  e.vars.num[n[0]] = t.year % 100;
  e.vars.num[n[1]] = t.month;
  e.vars.num[n[2]] = t.day;
}

// time %h, %m, %s
static void CmdTime(Engine& e) {
  int n[3];
  ThreeTargets(e, "timeの第一引数は数字変数です。", "timeの第ニ引数は数字変数です。",
               "timeの第三引数は数字変数です。", n);
  DateTime t = e.platform.LocalTime();
  e.vars.num[n[0]] = t.hour;
  e.vars.num[n[1]] = t.minute;
  e.vars.num[n[2]] = t.second;
}

// getversion %n
static void CmdGetversion(Engine& e) {
  StoreNumber(e, ReadNumVar(e, "getversionの第一引数は数字変数です。"), 272);
}

// versionstr line1, line2
static void CmdVersionstr(Engine& e) {
  for (int i = 0; i < 2; ++i) {
    if (i) ExpectComma(e);
    std::string line = ReadStringExpr(e);
    CutSjis(&line, limits::kVersionLine);
    e.versionText[i] = line;
  }
}

// getret %n | getret ?a[...] | getret $n
static void CmdGetret(Engine& e) {
  SkipBlanks(e);
  char c = e.Cur();
  if (c != '%' && c != '?' && c != '$')
    ErrorReport(e, "構文エラー", "getretの第一引数は数字／文字変数／配列です。");
  ++e.cursor;
  if (c == '?') {
    SetElement(e, ReadArrayRef(e, ArrayRefMode::Check), e.ret.number);
    return;
  }
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  if (c == '%') StoreNumber(e, n, e.ret.number);
  else e.vars.str[n] = e.ret.text;
}

// gettag target, target, ...: the fields of the pretextgosub tag
static void CmdGettag(Engine& e) {
  CallStack& st = e.stack;
  int32_t top = st.depth > 0 ? st.entries[st.depth - 1] : -1;
  bool tag = top >= 0 && e.At(top) == '[';
  int32_t p = top + 1;  // the tag's next field
  bool used = !tag;     // no more fields
  auto skipBlanks = [&] {
    while (e.At(p) == ' ' || e.At(p) == '\t') ++p;
  };
  auto atEnd = [&] { return e.At(p) == ']' || e.At(p) == '\n' || e.At(p) == '\0'; };
  for (;;) {
    SkipBlanks(e);
    char kind = e.Cur();
    if (kind != '$' && kind != '%') ErrorReport(e, "エラー", "gettag指定が間違っています。");
    ++e.cursor;
    int n = CheckVariableNumber(e, ReadNumberTerm(e));
    if (kind == '$') {
      std::string field;
      if (!used) {
        skipBlanks();
        while (e.At(p) != '/' && !atEnd()) {
          int w = IsSjisLead(static_cast<uint8_t>(e.At(p))) && e.At(p + 1) != '\0' ? 2 : 1;
          field.append(e.script.text, static_cast<size_t>(p), static_cast<size_t>(w));
          p += w;
        }
      }
      e.vars.str[n] = field;
    } else {
      int32_t v = 0;
      if (!used) {
        int32_t statement = e.cursor;
        e.cursor = p;
        v = ReadNumberTerm(e);
        p = e.cursor;
        e.cursor = statement;
      }
      e.vars.num[n] = v;
    }
    SkipBlanks(e);
    if (e.Cur() != ',') break;
    ++e.cursor;
    if (used) continue;
    // On to the next field: past the "/" (and whatever the field left), or the tag is used up.
    skipBlanks();
    while (e.At(p) != '/' && !atEnd()) p += IsSjisLead(static_cast<uint8_t>(e.At(p))) ? 2 : 1;
    if (e.At(p) == '/') {
      ++p;
      skipBlanks();
    } else {
      used = true;
    }
  }
  if (!tag) return;
  // Read to its end: the routine's return continues after the "]" (or "]]").
  skipBlanks();
  if (e.At(p) == ']')
    while (e.At(p) == ']') ++p;
  st.entries[st.depth - 1] = p;
}

// ---------------------------------------------------------------------------
// Define-phase declarations
// ---------------------------------------------------------------------------

// dim ?a[m1][m2]...
static void CmdDim(Engine& e) {
  SkipBlanks(e);
  if (e.Cur() != '?') ErrorReport(e, "エラー", "Dim文の第一引数は~数字です。");
  ++e.cursor;
  DeclareArray(e, ReadArrayRef(e, ArrayRefMode::Declare));
}

// intlimit n, min, max
static void CmdIntlimit(Engine& e) {
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  int32_t lo = ReadNextNumber(e);
  int32_t hi = ReadNextNumber(e);
  e.vars.SetLimit(n, lo, hi);
}

// Reads an alias name for `numalias` / `stralias`: the table must have room
// and the name must be new (and not empty).
static std::string ReadAliasName(Engine& e, const NameIndex& index, const char* full, const char* twice) {
  if (static_cast<int>(index.size()) >= limits::kAliases) ErrorReport(e, "エラー", full);
  std::string name = ReadToken(e);
  if (name.empty()) ErrorReport(e, "構文エラー", "エイリアスの名前がありません。");
  if (index.count(name)) ErrorReport(e, "エラー", Format(twice, SjisToUtf8(name).c_str()));
  return name;
}

// numalias name, number
static void CmdNumalias(Engine& e) {
  VariableStore& v = e.vars;
  std::string name = ReadAliasName(e, v.numAliasIndex, "数字エイリアスが多すぎます。",
                                   "数字エイリアス%sが二重定義されています。");
  // The name is defined before its value is read (the value may not use it).
  size_t k = v.numAliases.size();
  v.numAliasIndex.emplace(name, static_cast<int>(k));
  v.numAliases.push_back({name, 0});
  int32_t value = ReadNextNumber(e);
  v.numAliases[k].value = value;
}

// stralias name, string
static void CmdStralias(Engine& e) {
  VariableStore& v = e.vars;
  std::string name = ReadAliasName(e, v.strAliasIndex, "文字列エイリアスが多すぎます。",
                                   "文字列エイリアス%sが二重定義されています。");
  size_t k = v.strAliases.size();
  v.strAliasIndex.emplace(name, static_cast<int>(k));
  v.strAliases.push_back({name, std::string()});
  ExpectComma(e);
  std::string value = ReadStringExpr(e);
  v.strAliases[k].value = value;
}

// savenumber number
static void CmdSavenumber(Engine& e) { e.saveNumber = ReadNumberExpr(e); }

// errorsave
static void CmdErrorsave(Engine& e) { e.errorSave = true; }

// zenkakko
static void CmdZenkakko(Engine& e) { e.zenkakko = true; }

// ---------------------------------------------------------------------------
// Save slots
// ---------------------------------------------------------------------------

// savegame slot
static void CmdSavegame(Engine& e) { SaveGame(e, ReadNumberExpr(e)); }

// savegame2 slot, text
static void CmdSavegame2(Engine& e) {
  const int32_t slot = ReadNumberExpr(e);
  SaveGameWithText(e, slot, ReadNextString(e));
}

// loadgame slot
static void CmdLoadgame(Engine& e) { LoadGame(e, ReadNumberExpr(e)); }

// savefileexist %var, slot
static void CmdSavefileexist(Engine& e) {
  const int n = ReadNumVar(e, "savefileexistの第一引数は数字変数です。", "エラー");
  StoreNumber(e, n, persist::SlotExists(e, ReadNextNumber(e)) ? 1 : 0);
}

// getsavestr $var, slot
static void CmdGetsavestr(Engine& e) {
  const int n = ReadStrVar(e, "getsavestrの第一引数は文字列変数です。");
  const int32_t slot = ReadNextNumber(e);
  e.ret.number = 0;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(persist::SlotPath(e, slot), &bytes, limits::kFileBytes)) {
    e.vars.str[n].clear();
    e.ret.number = 1;
    return;
  }
  e.vars.str[n] = persist::SlotSaveText(bytes);
}

// The slot and the variables of savetime and savetime2; a missing slot
// sets only the first variable (to 0).
static void SaveTime(Engine& e, const char* const* messages, int count) {
  const int32_t slot = ReadNumberExpr(e);
  int targets[5];
  for (int i = 0; i < count; ++i) {
    ExpectComma(e);
    targets[i] = ReadNumVar(e, messages[i]);
  }
  DateTime t;
  if (!persist::SlotModified(e, slot, &t)) {
    StoreNumber(e, targets[0], 0);
    return;
  }
  const int32_t fields[5] = {t.year - 1900, t.month, t.day, t.hour, t.minute};
  for (int i = 0; i < count; ++i) StoreNumber(e, targets[i], fields[5 - count + i]);
}

// savetime slot, %month, %day, %hour, %minute
static void CmdSavetime(Engine& e) {
  static const char* const kMessages[] = {
      "savedateの第二引数は数字変数です。", "savedateの第三引数は数字変数です。",
      "savedateの第四引数は数字変数です。", "savedateの第五引数は数字変数です。"};
  SaveTime(e, kMessages, 4);
}

// savetime2 slot, %year, %month, %day, %hour, %minute
static void CmdSavetime2(Engine& e) {
  static const char* const kMessages[] = {
      "savedate2の第二引数は数字変数です。", "savedate2の第三引数は数字変数です。",
      "savedate2の第四引数は数字変数です。", "savedate2の第五引数は数字変数です。",
      "savedate2の第六引数は数字変数です。"};
  SaveTime(e, kMessages, 5);
}

// The table (dispatch.cpp) takes these.
template void CmdMovN<3>(Engine& e);
template void CmdMovN<4>(Engine& e);
template void CmdMovN<5>(Engine& e);
template void CmdMovN<6>(Engine& e);
template void CmdMovN<7>(Engine& e);
template void CmdMovN<8>(Engine& e);
template void CmdMovN<9>(Engine& e);
template void CmdMovN<10>(Engine& e);

// ---------------------------------------------------------------------------
// The call stack
// ---------------------------------------------------------------------------

static bool GosubOnTop(const Engine& e) {
  return e.stack.depth >= 1 && e.stack.entries[e.stack.depth - 1] >= 0;
}

static bool ForOnTop(const Engine& e) {
  return e.stack.depth >= 4 && e.stack.entries[e.stack.depth - 1] < 0;
}

[[noreturn]] static void StackError(Engine& e, const char* text) { ErrorReport(e, "スタックエラー", text); }

// Removes the top gosub frame without returning through it.
static void DropGosub(Engine& e) {
  --e.stack.depth;
  if (e.hooks.rclickFrame == e.stack.depth) {
    e.hooks.rclickFrame = -1;
    e.hooks.rclickWait = 0;
  }
}

// Moves the cursor past the `next` that ends a loop: statement by statement,
// the first one that begins with the word "next" (nesting is not counted).
// Stops at the end of the text when there is none.
static void SkipPastNext(Engine& e) {
  std::string word;
  for (;;) {
    word = ReadToken(e);
    if (word == "next") return;
    while (e.Cur() != ':' && e.Cur() != '\n' && e.Cur() != '\0') ++e.cursor;
    if (e.Cur() == '\0') return;
    ++e.cursor;
  }
}

// ---------------------------------------------------------------------------
// Jumps and subroutines
// ---------------------------------------------------------------------------

// The label argument at the cursor is written as "*name" and the running
// command can keep the jump's target position (the label exists once the
// reading has jumped there).
static bool LiteralLabel(Engine& e) {
  SkipBlanks(e);
  return e.cache.running && e.Cur() == '*';
}

// goto compiled: the target position a. The label was logged by the
// reading; the log only grows until the cache is forgotten.
static bool CompiledGoto(Engine& e, CommandRef& c) {
  e.cursor = c.a;
  return true;
}

// goto label
static void CmdGoto(Engine& e) {
  const bool literal = LiteralLabel(e);
  std::string label = ReadLabel(e);
  GotoLabel(e, label);
  if (literal) {
    e.cache.running->a = e.cursor;
    e.cache.running->Compile(CompiledGoto, Form::Goto);
  }
}

// gosub compiled: the return position argsEnd, the target position a.
static bool CompiledGosub(Engine& e, CommandRef& c) {
  if (e.stack.depth >= limits::kCallStack) StackError(e, "gosub文のせいでスタックが溢れました。");
  e.stack.entries[e.stack.depth++] = c.argsEnd;
  e.cursor = c.a;
  return true;
}

// gosub label
static void CmdGosub(Engine& e) {
  if (e.stack.depth >= limits::kCallStack) StackError(e, "gosub文のせいでスタックが溢れました。");
  const bool literal = LiteralLabel(e);
  std::string label = ReadLabel(e);
  const int32_t back = e.cursor;
  PushGosub(e, back, "gosub文のせいでスタックが溢れました。");
  GotoLabel(e, label);
  if (literal) {
    e.cache.running->argsEnd = back;
    e.cache.running->a = e.cursor;
    e.cache.running->Compile(CompiledGosub, Form::Gosub);
  }
}

// Back through the top gosub frame (checked): a right click's frame enters
// its wait again. False when it did.
static bool ReturnThroughFrame(Engine& e) {
  Hooks& h = e.hooks;
  e.cursor = e.stack.entries[--e.stack.depth];
  if (h.rclickFrame != e.stack.depth) return true;
  // Back from a right click during a wait: enter that wait again.
  char wait = h.rclickWait;
  h.rclickFrame = -1;
  h.rclickWait = 0;
  if (wait) text::PrintLine(e, std::string(1, wait));
  return false;
}

// return without a label, compiled.
static bool CompiledReturn(Engine& e, CommandRef&) {
  if (!GosubOnTop(e)) StackError(e, "returnとgosub文が正しく対応していません。");
  return ReturnThroughFrame(e);
}

// return [label]
static void CmdReturn(Engine& e) {
  if (!GosubOnTop(e)) StackError(e, "returnとgosub文が正しく対応していません。");
  SkipBlanks(e);
  char c = e.Cur();
  if (c != '\n' && c != ':' && c != ';') {
    std::string label = ReadLabel(e);
    DropGosub(e);
    GotoLabel(e, label);
    return;
  }
  if (e.cache.running && e.cursor == e.cache.running->end) e.cache.running->Compile(CompiledReturn, Form::Return);
  ReturnThroughFrame(e);
}

// noreturn
static void CmdNoreturn(Engine& e) {
  // Only a gosub frame may go: taking one entry of a for frame would leave
  // its other three entries to be read as return positions.
  if (!GosubOnTop(e)) StackError(e, "noreturnとgosub文が正しく対応していません。");
  DropGosub(e);
}

static void CmdTablegoto(Engine& e);

// tablegoto compiled: the number's program a (its fast form in value), the
// target positions of the entries taken so far in cache.tables[b] (-1: an
// entry not taken yet). An entry not known is read from the text, which
// keeps its position.
static bool CompiledTablegoto(Engine& e, CommandRef& c) {
  StatementCache& cache = e.cache;
  const int32_t n = RunFastNumberCopy(e, c.value);
  const std::vector<int32_t>& table = cache.tables[static_cast<size_t>(c.b)];
  if (n >= 0 && static_cast<size_t>(n) < table.size() && table[static_cast<size_t>(n)] >= 0) {
    e.cursor = table[static_cast<size_t>(n)];
    return true;
  }
  e.cursor = c.end;
  CommandRef* const running = cache.running;
  cache.running = &c;
  CmdTablegoto(e);
  cache.running = running;
  return true;
}

// tablegoto n, label0, label1, ...
static void CmdTablegoto(Engine& e) {
  StatementCache& cache = e.cache;
  const int32_t numberAt = e.cursor;
  int32_t n = ReadNumberExpr(e);
  std::string label;
  for (int32_t i = 0; i < n; ++i) {
    ExpectComma(e);
    label = ReadLabel(e);
  }
  ExpectComma(e);
  const bool literal = LiteralLabel(e);
  label = ReadLabel(e);
  GotoLabel(e, label);
  if (!literal || n < 0) return;
  CommandRef& c = *cache.running;
  if (c.run != CompiledTablegoto) {
    c.a = cache.ExprAt(numberAt);
    if (c.a < 0) return;
    c.value = FastNumber::Of(cache.programs[static_cast<size_t>(c.a)], c.a);
    c.b = static_cast<int32_t>(cache.tables.size());
    cache.tables.emplace_back();
    c.Compile(CompiledTablegoto);
  }
  std::vector<int32_t>& table = cache.tables[static_cast<size_t>(c.b)];
  if (table.size() <= static_cast<size_t>(n)) table.resize(static_cast<size_t>(n) + 1, -1);
  table[static_cast<size_t>(n)] = e.cursor;
}

// jumpf
static void CmdJumpf(Engine& e) {
  // Character by character, so the second byte of a two-byte character is never taken for "~".
  for (int32_t p = e.cursor;;) {
    uint8_t b = static_cast<uint8_t>(e.At(p));
    if (b == 0) ErrorReport(e, "エラー", "jumpf命令が~を見つけられませんでした。");
    if (b == '~') {
      e.cursor = p + 1;
      return;
    }
    p += IsSjisLead(b) && e.At(p + 1) != '\0' ? 2 : 1;
  }
}

static int32_t LineStart(const Engine& e, int32_t p) {
  while (p > 0 && e.At(p - 1) != '\n') --p;
  return p;
}

// jumpb
static void CmdJumpb(Engine& e) {
  // Line by line backwards; within a line, character by character from its start.
  int32_t end = e.cursor;
  int32_t start = LineStart(e, end);
  for (;;) {
    int32_t found = -1;
    for (int32_t p = start; p < end;) {
      uint8_t b = static_cast<uint8_t>(e.At(p));
      if (b == '~') found = p;
      p += IsSjisLead(b) ? 2 : 1;
    }
    if (found >= 0) {
      e.cursor = found + 1;
      return;
    }
    if (start == 0) ErrorReport(e, "エラー", "jumpb命令が~を見つけられませんでした。");
    end = start - 1;
    start = LineStart(e, end);
  }
}

// skip n
static void CmdSkip(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  auto outside = [&] { ErrorReport(e, "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。"); };
  if (n > 0) {
    for (int32_t i = 0; i < n; ++i) {
      while (e.Cur() != '\n') {
        if (e.Cur() == '\0') outside();
        ++e.cursor;
      }
      ++e.cursor;
    }
  } else if (n < 0) {
    int32_t start = LineStart(e, e.cursor);
    for (int64_t i = 0; i < -static_cast<int64_t>(n); ++i) {
      if (start == 0) outside();
      start = LineStart(e, start - 1);
    }
    e.cursor = start;
  }
}

// end
static void CmdEnd(Engine&) { throw RunEnd{RunEnd::End}; }

// reset
static void CmdReset(Engine& e) {
  ResetGame(e);
  // A reset clears every picture without waiting: headless, it moves the
  // clock, so a script that resets for ever still meets its time limit.
  BusyCheck(e, 10);
}

// labelexist %n, label
static void CmdLabelexist(Engine& e) {
  const int n = ReadNumVar(e, "labelexistの第一引数は数字変数です。", "エラー");
  ExpectComma(e);
  std::string label = ReadLabel(e);
  StoreNumber(e, n, LabelExists(e, label) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Loops
// ---------------------------------------------------------------------------

[[noreturn]] static void ForSyntaxError(Engine& e) {
  ErrorReport(e, "構文エラー", "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。");
}

static bool LoopDone(int32_t value, int32_t end, int32_t step) {
  return (value > end && step > 0) || (value < end && step < 0);
}

// for %n = start to end [step s]
static void CmdFor(Engine& e) {
  if (e.stack.depth > limits::kCallStack - 4) StackError(e, "for文のせいでスタックが溢れました。");
  SkipBlanks(e);
  if (e.Cur() != '%') ForSyntaxError(e);
  ++e.cursor;
  int n = CheckVariableNumber(e, ReadNumberTerm(e));
  SkipBlanks(e);
  if (e.Cur() != '=') ForSyntaxError(e);
  ++e.cursor;
  e.vars.num[n] = ReadNumberExpr(e);
  e.vars.ApplyLimits();
  std::string word = ReadToken(e);
  if (word != "to") ForSyntaxError(e);
  int32_t end = ReadNumberExpr(e);
  int32_t step = 1;
  if (e.Cur() == 's') {
    word = ReadToken(e);
    if (word != "step") ForSyntaxError(e);
    step = ReadNumberExpr(e);
  }
  int32_t* f = e.stack.entries + e.stack.depth;
  f[0] = n;
  f[1] = end;
  f[2] = step;
  f[3] = -e.cursor;
  e.stack.depth += 4;
  if (LoopDone(e.vars.num[n], end, step)) {
    e.stack.depth -= 4;
    SkipPastNext(e);
  }
}

void detail::NextStep(Engine& e) {
  if (!ForOnTop(e)) StackError(e, "next文とfor文が正しく対応していません。");
  CallStack& st = e.stack;
  const int32_t* f = st.entries + st.depth - 4;
  // A frame from a saved game is checked like a script's variable number.
  int n = CheckVariableNumber(e, f[0]);
  int32_t end = f[1], step = f[2];
  int32_t& x = e.vars.num[n];
  x = WrapAdd(x, step);
  e.vars.ApplyLimits();
  if (LoopDone(x, end, step))
    st.depth -= 4;
  else
    e.cursor = -f[3];
}

static bool CompiledNext(Engine& e, CommandRef& c) { return RunNext(e, c); }

// next
static void CmdNext(Engine& e) {
  if (e.cache.running) e.cache.running->Compile(CompiledNext, Form::Next);
  detail::NextStep(e);
}

[[noreturn, gnu::noinline]] static void BreakError(Engine& e) {
  StackError(e, "break文とfor文が正しく対応していません。");
}

// break compiled (without a label): the position after its `next`, a.
static bool CompiledBreak(Engine& e, CommandRef& c) {
  if (!ForOnTop(e)) BreakError(e);
  e.stack.depth -= 4;
  e.cursor = c.a;
  return true;
}

// break [label]
static void CmdBreak(Engine& e) {
  if (!ForOnTop(e)) BreakError(e);
  SkipBlanks(e);
  if (e.Cur() == '*') {
    std::string label = ReadLabel(e);
    e.stack.depth -= 4;
    GotoLabel(e, label);
    return;
  }
  e.stack.depth -= 4;
  SkipPastNext(e);
  if (e.cache.running) {
    e.cache.running->a = e.cursor;
    e.cache.running->Compile(CompiledBreak);
  }
}

// ---------------------------------------------------------------------------
// Hook commands
// ---------------------------------------------------------------------------

static void ReadHookLabel(Engine& e, bool* flag, std::string* label) {
  *label = ReadLabel(e);
  *flag = true;
}

// textgosub label
static void CmdTextgosub(Engine& e) { ReadHookLabel(e, &e.hooks.text, &e.hooks.textLabel); }

// pretextgosub label
static void CmdPretextgosub(Engine& e) { ReadHookLabel(e, &e.hooks.preText, &e.hooks.preTextLabel); }

// loadgosub label
static void CmdLoadgosub(Engine& e) { ReadHookLabel(e, &e.hooks.load, &e.hooks.loadLabel); }

// rgosub label
static void CmdRgosub(Engine& e) {
  ReadHookLabel(e, &e.hooks.rclick, &e.hooks.rclickLabel);
  e.rightClickMode = kRightClickGosub;
}

// ---------------------------------------------------------------------------
// The commands of the dispatcher and the phases
// ---------------------------------------------------------------------------

// defsub name
static void CmdDefsub(Engine& e) {
  std::string name = ReadToken(e);
  if (!name.empty() && name[0] == '_')
    ErrorReport(e, "エラー", "defsubサブルーチンの一文字目に_は使えません。");
  e.userCommands.push_back(name);
  e.userCommandSet.insert(name);
  ++e.userCommandsVersion;
  e.cache.ForgetCompiled();
}

// The argument of a getparam target of `kind` ('%', '$', 'i' for i%n,
// 's' for s%n) for variable n: read at the caller's position *caller (which
// moves past it) and stored.
static void TakeParam(Engine& e, char kind, int n, int32_t* caller) {
  const int32_t here = e.cursor;
  e.cursor = *caller;
  SkipBlanks(e);
  if (kind == '%') {
    const int32_t number = ReadNumberExpr(e);
    *caller = e.cursor;
    e.cursor = here;
    StoreNumber(e, n, number);
    return;
  }
  int32_t number = 0;
  std::string text;
  if (kind == '$') {
    if (e.Cur() == '*') {
      std::string label = ReadLabel(e);
      AsciiLower(&label);
      text = "*" + label;
    } else {
      text = ReadStringExpr(e);
    }
  } else {
    char mark = kind == 'i' ? '%' : '$';
    if (e.Cur() != mark)
      ErrorReport(e, "エラー",
                  kind == 'i' ? "数字変数があるべきところで数字変数がありません"
                              : "文字変数があるべきところで数字変数がありません");
    ++e.cursor;
    number = ReadNumberTerm(e);  // the variable's number, not its value
  }
  *caller = e.cursor;
  e.cursor = here;
  if (kind == '$') {
    e.vars.str[n] = std::move(text);
  } else {
    StoreNumber(e, n, number);
  }
}

// The index of the top gosub frame, which holds the caller's position (a
// loop frame on top would send the reads to no place in the text).
[[noreturn, gnu::noinline]] static void NoCallerError(Engine& e) {
  ErrorReport(e, "スタックエラー", "getparamとdefsub文が正しく対応していません。");
}
static int CallerFrame(Engine& e) {
  const CallStack& st = e.stack;
  if (st.depth == 0 || st.entries[st.depth - 1] < 0) [[unlikely]] NoCallerError(e);
  return st.depth - 1;
}

// The "," between two arguments at the caller's position *caller.
static void CallerComma(Engine& e, int32_t* caller) {
  const int32_t here = e.cursor;
  e.cursor = *caller;
  ExpectComma(e);
  *caller = e.cursor;
  e.cursor = here;
}

// getparam compiled: its b targets, each a kind and a literal variable
// (cache.params from a); the arguments end at argsEnd.
static bool CompiledGetparam(Engine& e, CommandRef& c) {
  const int frame = CallerFrame(e);
  int32_t caller = e.stack.entries[frame];
  for (int32_t k = 0; k < c.b; ++k) {
    if (k) CallerComma(e, &caller);
    const int32_t t = e.cache.params[static_cast<size_t>(c.a + k)];
    TakeParam(e, static_cast<char>(t & 0xFF), t >> 8, &caller);
  }
  e.stack.entries[frame] = caller;
  e.cursor = c.argsEnd;
  return true;
}

// getparam target [, target]...  (targets %n, $n, i%n, s%n)
static void CmdGetparam(Engine& e) {
  const int frame = CallerFrame(e);
  int32_t caller = e.stack.entries[frame];
  std::vector<int32_t> targets;  // kept when every variable is a literal number
  bool literal = e.cache.running != nullptr;
  for (;;) {
    SkipBlanks(e);
    char kind = e.Cur();
    if (kind == '%' || kind == '$') {
      ++e.cursor;
    } else if ((kind == 'i' || kind == 's') && e.At(e.cursor + 1) == '%') {
      e.cursor += 2;
    } else {
      ErrorReport(e, "エラー", "getparam指定が間違っています。");
    }
    const int32_t at = e.cursor;
    int n = CheckVariableNumber(e, ReadNumberTerm(e));
    literal = literal && LiteralTarget(e, at) >= 0;
    if (literal) targets.push_back(n << 8 | static_cast<uint8_t>(kind));
    TakeParam(e, kind, n, &caller);
    if (!CommaFollows(e)) break;
    ExpectComma(e);
    CallerComma(e, &caller);
  }
  e.stack.entries[frame] = caller;
  if (literal) {
    StatementCache& cache = e.cache;
    CommandRef& c = *cache.running;
    c.a = static_cast<int32_t>(cache.params.size());
    c.b = static_cast<int32_t>(targets.size());
    c.argsEnd = e.cursor;
    cache.params.insert(cache.params.end(), targets.begin(), targets.end());
    c.Compile(CompiledGetparam);
  }
}

// game
static void CmdGame(Engine& e) {
  host::RemoveMenuForGame(e);
  text::BeginGame(e);
  e.definePhaseDone = true;
  SyncCustomMenu(e);
  gfx::StartLayerPlugins(e);
  if (!e.text.wait.autoModeOffered) host::RemoveAutomodeItems(e);
}
// definereset
static void CmdDefinereset(Engine& e) {
  snd::StopMusicNow(e);
  e.defineResetRequested = true;
}

// globalon
static void CmdGlobalon(Engine& e) { e.globalOn = true; }

// debuglog n
static void CmdDebuglog(Engine& e) { e.host.debugLogOn = ReadNumberExpr(e) != 0; }

// chkdbg %n
static void CmdChkdbg(Engine& e) {
  const int n = ReadNumVar(e, "chkdbgの第一引数は数字変数です。");
  std::error_code ec;
  StoreNumber(e, n, std::filesystem::exists(JoinPath(e.gameFolder, "58072690"), ec) ? 1 : 0);
}

// testfunc: a diagnostic that ends the run showing sprite 1's animation start and cell
static void CmdTestfunc(Engine& e) {
  const gfx::Surface& s = e.gfx.sprites[1].surface;
  std::string text = Format("%d %d", static_cast<int32_t>(s.animStart), s.cell);
  ErrorReport(e, text, text);
}

// The script engine's own commands: one table, by topic.

namespace {

// ---------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------

// A "$" target whose number is a numeric expression.
int StringTargetExpr(Engine& e, const char* message) {
  SkipBlanks(e);
  if (e.Cur() != '$') ErrorReport(e, "構文エラー", message);
  ++e.cursor;
  return CheckVariableNumber(e, ReadNumberExpr(e));
}

// ---------------------------------------------------------------------------
// CSV
// ---------------------------------------------------------------------------

void RequireOpenCsv(Engine& e) {
  if (!e.csv.file.IsOpen()) ErrorReport(e, "エラー", "csvファイルを開いていません。");
}

// The bytes of the next field: up to a "," or a line feed (consumed) or the
// end of the file, carriage returns dropped, a two-byte character whole.
// With `number`, tabs and spaces are dropped too.
std::string ReadField(res::ByteFile& f, bool number) {
  std::string field;
  for (int c; (c = f.Get()) >= 0;) {
    if (c == ',' || c == '\n') break;
    if (IsSjisLead(static_cast<uint8_t>(c))) {
      field.push_back(static_cast<char>(c));
      const int trail = f.Get();
      if (trail >= 0) field.push_back(static_cast<char>(trail));
      continue;
    }
    if (c == '\r' || (number && (c == ' ' || c == '\t'))) continue;
    field.push_back(static_cast<char>(c));
  }
  return field;
}

// The decimal value at the start of a field (an optional sign, then
// digits), wrapping at 32 bits; 0 when there is none.
int32_t FieldNumber(const std::string& s) {
  size_t i = 0;
  const bool negative = i < s.size() && s[i] == '-';
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  uint32_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + static_cast<uint32_t>(s[i] - '0');
  return static_cast<int32_t>(negative ? 0u - v : v);
}

// csvopen file, mode
static void CmdCsvopen(Engine& e) {
  CsvState& csv = e.csv;
  if (csv.file.IsOpen()) ErrorReport(e, "エラー", "CSVファイルを二つ同時に開こうとしました。");
  const std::string name = ReadStringExpr(e);
  const std::string mode = ReadNextString(e);
  const bool reading = mode == "r" || mode == "rc";
  const bool scrambled = mode == "rc" || mode == "wc";
  const uint8_t key = scrambled ? kScrambleKeyDat : 0;
  bool opened = false;
  if (reading) {
    std::string path = res::ResolvePath(e, name);
    if (path.empty()) {
      std::string extracted = name;
      if (res::ExtractToTemp(e, &extracted)) path = csv.extractedPath = extracted;
    }
    opened = csv.file.OpenRead(path, key);
  } else if (mode == "w" || mode == "wc") {
    opened = csv.file.OpenWrite(res::ResolveForWriting(e, name), key);
    csv.atStart = true;
  }
  if (!opened) {
    CloseCsv(e);
    ErrorReport(e, "エラー", "csvファイルが開けません。");
  }
  csv.reading = reading;
}

// csvread target [, target]...   (targets $n or %n)
static void CmdCsvread(Engine& e) {
  RequireOpenCsv(e);
  e.ret.number = 0;
  for (;;) {
    SkipBlanks(e);
    const char kind = e.Cur();
    if (kind != '$' && kind != '%') ErrorReport(e, "エラー", "csvreadの指定が間違っています。");
    ++e.cursor;
    const int n = CheckVariableNumber(e, ReadNumberTerm(e));
    std::string field = e.csv.reading ? ReadField(e.csv.file, kind == '%') : std::string();
    if (kind == '$')
      e.vars.str[n] = std::move(field);
    else
      e.vars.num[n] = FieldNumber(field);
    if (!CommaFollows(e)) break;
    ExpectComma(e);
  }
  e.vars.ApplyLimits();
}

// csvwrite value [, value]...
static void CmdCsvwrite(Engine& e) {
  RequireOpenCsv(e);
  CsvState& csv = e.csv;
  std::string out = csv.atStart ? "" : "\r\n";
  for (bool first = true;; first = false) {
    if (!first) out += ',';
    SkipBlanks(e);
    const char c = e.Cur();
    if (c == '"' || c == '$') {
      out += ReadStringExpr(e);
    } else if (c == '%' || c == '+' || c == '-' || (c >= '0' && c <= '9')) {
      out += std::to_string(ReadNumberExpr(e));
    } else {
      std::string name = ReadToken(e);
      if (const StringAlias* s = e.vars.FindStringAlias(name))
        out += s->value;
      else if (const NumericAlias* v = e.vars.FindNumericAlias(name))
        out += std::to_string(v->value);
      else
        ErrorReport(e, "エラー", "csvwriteの指定が間違っています。");
    }
    if (!CommaFollows(e)) break;
    ExpectComma(e);
  }
  if (!csv.reading) csv.file.Write(out);
  csv.atStart = false;
}

// csveof %n
static void CmdCsveof(Engine& e) {
  const int n = ReadNumVar(e, "csveofの第一引数は数字変数です。");
  StoreNumber(e, n, e.csv.file.AtEnd() ? 1 : 0);
}

// csvclose
static void CmdCsvclose(Engine& e) { CloseCsv(e); }

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// readfile $n, file
static void CmdReadfile(Engine& e) {
  const int n = ReadStrVar(e, "readfileの第一引数は文字変数です。");
  const std::string name = ReadNextString(e);
  std::vector<uint8_t> bytes;
  res::ReadResource(e, name, &bytes);  // missing everywhere: the empty string
  std::string text(bytes.begin(), bytes.end());
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  e.vars.str[n] = std::move(text);
}

// fileexist %n, file
static void CmdFileexist(Engine& e) {
  const int n = ReadNumVar(e, "fileexistの第一引数は数字変数です。", "エラー");
  const std::string name = ReadNextString(e);
  StoreNumber(e, n, res::ResourceExists(e, name) ? 1 : 0);
}

// filecreate file
static void CmdFilecreate(Engine& e) { res::CreateEmptyFile(e, ReadStringExpr(e)); }

// fileremove file
static void CmdFileremove(Engine& e) { res::RemoveFile(e, ReadStringExpr(e)); }

// getini $n, file, section, key
static void CmdGetini(Engine& e) {
  const int n = StringTargetExpr(e, "getiniの第一引数は文字変数です。");
  const std::string file = ReadNextString(e);
  const std::string section = ReadNextString(e);
  const std::string key = ReadNextString(e);
  e.vars.str[n] = res::ReadIniValue(e, file, section, key);
}

// getreg $n, key path, value name
static void CmdGetreg(Engine& e) {
  // Longest value handed back, as the lookup's 256-byte buffer holds it.
  constexpr size_t kRegistryValueMax = 255;
  const int n = StringTargetExpr(e, "getregの第一引数は文字変数です。");
  const std::string key = ReadNextString(e);
  const std::string value = ReadNextString(e);
  std::string got;
  if (!e.platform.RegistryGet(SjisToUtf8(key), SjisToUtf8(value), &got)) got.clear();
  std::string text = Utf8ToSjis(got);
  CutSjis(&text, kRegistryValueMax);
  e.vars.str[n] = std::move(text);
}

// ---------------------------------------------------------------------------
// Documents and programs
// ---------------------------------------------------------------------------

// The path a document or program name stands for: the file of that name in
// the game folder when there is one (a program "x.exe" also as "x"), else
// the name as it is (an address, or a program along PATH).
static std::string LocalOrAsIs(const Engine& e, const std::string& sjisName, bool program) {
  std::string path = res::ResolvePath(e, sjisName);
  const size_t n = sjisName.size();
  if (path.empty() && program && n > 4 && res::LowerSjis(sjisName.substr(n - 4)) == ".exe")
    path = res::ResolvePath(e, sjisName.substr(0, n - 4));
  if (path.empty()) return SjisToUtf8(sjisName);
  // A program in the folder is started by its path, never looked up along PATH.
  if (program && path.find('/') == std::string::npos) path = "./" + path;
  return path;
}

// Splits a command line the way programs on the original platform read
// theirs: blanks separate arguments; double quotes group (a doubled quote
// inside them is one quote); backslashes are literal except before a
// quote, where each pair gives one backslash and an odd one escapes it.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0;
  const size_t n = line.size();
  for (;;) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      const char c = line[i];
      if (IsSjisLead(static_cast<uint8_t>(c)) && i + 1 < n) {
        arg.append(line, i, 2);
        i += 2;
      } else if (c == '\\') {
        size_t count = 0;
        while (i < n && line[i] == '\\') ++count, ++i;
        if (i < n && line[i] == '"') {
          arg.append(count / 2, '\\');
          if (count % 2) arg.push_back('"'), ++i;
        } else {
          arg.append(count, '\\');
        }
      } else if (c == '"') {
        if (quoted && i + 1 < n && line[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg.push_back(c);
        ++i;
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

// shell document
static void CmdShell(Engine& e) { e.platform.OpenDocument(LocalOrAsIs(e, ReadStringExpr(e), false)); }

// winexec command line, wait
static void CmdWinexec(Engine& e) {
  // What a started program sends: go on, or end the engine.
  constexpr int kReplyResume = 0x40a;
  constexpr int kReplyQuit = 0x414;
  const std::string line = ReadStringExpr(e);
  ExpectComma(e);
  const bool wait = ReadNumberExpr(e) != 0;
  snd::StopCd(e);
  snd::StopMidi(e);
  std::vector<std::string> args = SplitCommandLine(line);
  if (args.empty()) return;
  args[0] = LocalOrAsIs(e, args[0], true);
  for (size_t i = 1; i < args.size(); ++i) args[i] = SjisToUtf8(args[i]);
  const int program = e.platform.StartProcess(args, res::ResolvePath(e, "."), wait);
  if (!program || !wait) return;
  // The window stays alive meanwhile: one message a pass, else a 10 ms wait
  // for the program.
  while (!e.quitting) {
    const bool handled = input::PumpOne(e, 2);
    const int reply = e.platform.ProgramReply(program, handled ? 0 : 10);
    if (reply == kReplyQuit) e.quitting = true;  // the statement loop ends the run
    if (reply == kReplyQuit || reply == kReplyResume || reply == kProgramEnded) return;
  }
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

// caption text
static void CmdCaption(Engine& e) {
  e.caption = ReadStringExpr(e);
  e.platform.SetCaption(SjisToUtf8(e.caption));
}

// menu_end
static void CmdMenuEnd(Engine& e) { RunMenuCommandAndPump(e, host::kMenuEnd); }
// menu_full
static void CmdMenuFull(Engine& e) { RunMenuCommandAndPump(e, host::kMenuFull); }
// menu_window
static void CmdMenuWindow(Engine& e) { RunMenuCommandAndPump(e, host::kMenuWindow); }
// menu_click_page
static void CmdMenuClickPage(Engine& e) { RunMenuCommandAndPump(e, host::kMenuClickPage); }
// menu_click_def
static void CmdMenuClickDef(Engine& e) { RunMenuCommandAndPump(e, host::kMenuClickDef); }
// menu_cd_on
static void CmdMenuCdOn(Engine& e) { RunMenuCommandAndPump(e, host::kMenuCdOn); }
// menu_cd_off
static void CmdMenuCdOff(Engine& e) { RunMenuCommandAndPump(e, host::kMenuCdOff); }
// menu_automode
static void CmdMenuAutomode(Engine& e) { RunMenuCommandAndPump(e, host::kMenuAuto); }
// menu_dwavvol
static void CmdMenuDwavvol(Engine& e) { RunMenuCommandAndPump(e, host::kMenuVolume); }

// textfield $v, x1, y1, x2, y2, fontH, fontW, fullWidth
static void CmdTextfield(Engine& e) {
  const int v = ReadStrVar(e, "textfield命令の第一引数は文字列変数です");
  EditField field;
  field.x = ReadNextNumber(e);
  field.y = ReadNextNumber(e);
  field.width = ReadNextNumber(e) - field.x;
  field.height = ReadNextNumber(e) - field.y;
  field.fontHeight = ReadNextNumber(e);
  ReadNextNumber(e);  // the character width: the field's face has its own
  const bool fullWidth = ReadNextNumber(e) != 0;
  bool tab = false;
  e.vars.str[v] = RunEditField(e, field, e.vars.str[v], fullWidth, &tab);
  e.ret.number = tab ? 1 : 0;
}

// getwindowsize %w, %h
static void CmdGetwindowsize(Engine& e) {
  const int w = ReadNumVar(e, "getwindowsizeの第一引数は数字変数です。");
  StoreNumber(e, w, e.screenWidth);
  ExpectComma(e);
  const int h = ReadNumVar(e, "getwindowsizeの第二引数は数字変数です。");
  StoreNumber(e, h, e.screenHeight);
}

// isfull %n
static void CmdIsfull(Engine& e) {
  const int n = ReadNumVar(e, "isfullの引数は数字変数です。");
  StoreNumber(e, n, e.fullScreen ? 1 : 0);
}

// minimizewindow
static void CmdMinimizewindow(Engine& e) {
  e.fullScreen = false;
  e.platform.MinimizeWindow();
}

// ---------------------------------------------------------------------------
// Define-phase switches
// ---------------------------------------------------------------------------

// savedir folder
static void CmdSavedir(Engine& e) {
  persist::SetSaveDir(e, ReadStringExpr(e));
  // The label log starts again: the labels passed are logged afresh, also
  // by the statements that took their logging as done.
  e.cache.Forget();
}

// filelog
static void CmdFilelog(Engine& e) { e.persist.fileLogOn = true; }

// labellog
static void CmdLabellog(Engine& e) { e.persist.labelLogOn = true; }

// noloaderror
static void CmdNoloaderror(Engine& e) { e.noLoadError = true; }

// ctrlalt
static void CmdCtrlalt(Engine& e) { e.input.skipKeyNeedsAlt = true; }

}  // namespace

void CloseCsv(Engine& e) {
  CsvState& csv = e.csv;
  csv.file.Close();
  if (!csv.extractedPath.empty()) res::RemoveDiskFile(csv.extractedPath);
  csv.extractedPath.clear();
  csv.reading = false;
  csv.atStart = true;
}

static const CommandRow kEngineCommands[] = {
    // conditions
    {"if", CmdIf, PhaseGroup::Both, "if condition [&& condition]... statement",
     "runs the rest of the line when every condition holds", kQuiet},
    {"notif", CmdNotif, PhaseGroup::Both, "notif condition [&& condition]... statement",
     "runs the rest of the line when a condition fails", kQuiet},
    // control flow
    {"goto", CmdGoto, PhaseGroup::Both, "goto *label", "jumps to a label", kQuiet},
    {"gosub", CmdGosub, PhaseGroup::Both, "gosub *label",
     "calls a subroutine at a label; return comes back", kQuiet},
    {"return", CmdReturn, PhaseGroup::Both, "return [*label]",
     "returns from a subroutine (to the label when given)"},
    {"noreturn", CmdNoreturn, PhaseGroup::Both, "noreturn",
     "drops the innermost subroutine frame without returning", kQuiet},
    {"for", CmdFor, PhaseGroup::Both, "for %n = start to end [step s]",
     "starts a counted loop", kQuiet},
    {"next", CmdNext, PhaseGroup::Both, "next",
     "steps the loop variable and repeats the loop while it is in range", kQuiet},
    {"break", CmdBreak, PhaseGroup::Both, "break [*label]",
     "leaves the innermost for loop (and jumps to the label when given)", kQuiet},
    {"tablegoto", CmdTablegoto, PhaseGroup::Both, "tablegoto n, *label0, *label1, ...",
     "jumps to the n-th label of the list", kQuiet},
    {"jumpf", CmdJumpf, PhaseGroup::Both, "jumpf", "skips forward to the next \"~\"", kQuiet},
    {"jumpb", CmdJumpb, PhaseGroup::Both, "jumpb", "jumps back to the last \"~\" passed", kQuiet},
    {"skip", CmdSkip, PhaseGroup::Both, "skip n",
     "moves n lines forward (or back, when negative)", kQuiet},
    {"end", CmdEnd, PhaseGroup::Both, "end", "ends the game"},
    {"reset", CmdReset, PhaseGroup::Game, "reset", "resets the game and starts again from *start"},
    {"labelexist", CmdLabelexist, PhaseGroup::Game, "labelexist %n, *label",
     "sets %n to 1 when the label exists, else 0", kQuiet},
    {"textgosub", CmdTextgosub, PhaseGroup::Define, "textgosub *label",
     "calls a routine at every click and page wait in text"},
    {"pretextgosub", CmdPretextgosub, PhaseGroup::Define, "pretextgosub *label",
     "calls a routine before every text line"},
    {"loadgosub", CmdLoadgosub, PhaseGroup::Define, "loadgosub *label",
     "calls a routine after a saved game is loaded"},
    {"rgosub", CmdRgosub, PhaseGroup::Define, "rgosub *label",
     "makes a right click call a routine instead of the system menu"},
    // data
    {"mov", CmdMov, PhaseGroup::Both, "mov target, value",
     "stores a number in %n or ?a[...], or a string in $n", kQuiet},
    {"mov3", CmdMovN<3>, PhaseGroup::Both, "mov3 %n, v1, v2, v3",
     "stores three numbers in %n and the variables after it", kQuiet},
    {"mov4", CmdMovN<4>, PhaseGroup::Both, "mov4 %n, v1, v2, v3, v4",
     "stores four numbers in %n and the variables after it", kQuiet},
    {"mov5", CmdMovN<5>, PhaseGroup::Both, "mov5 %n, v1, ..., v5",
     "stores five numbers in %n and the variables after it", kQuiet},
    {"mov6", CmdMovN<6>, PhaseGroup::Both, "mov6 %n, v1, ..., v6",
     "stores six numbers in %n and the variables after it", kQuiet},
    {"mov7", CmdMovN<7>, PhaseGroup::Both, "mov7 %n, v1, ..., v7",
     "stores seven numbers in %n and the variables after it", kQuiet},
    {"mov8", CmdMovN<8>, PhaseGroup::Both, "mov8 %n, v1, ..., v8",
     "stores eight numbers in %n and the variables after it", kQuiet},
    {"mov9", CmdMovN<9>, PhaseGroup::Both, "mov9 %n, v1, ..., v9",
     "stores nine numbers in %n and the variables after it", kQuiet},
    {"mov10", CmdMovN<10>, PhaseGroup::Both, "mov10 %n, v1, ..., v10",
     "stores ten numbers in %n and the variables after it", kQuiet},
    {"movl", CmdMovl, PhaseGroup::Both, "movl ?a[i...], v0, v1, ...",
     "fills the last dimension of an array with a list of values", kQuiet},
    {"add", CmdAdd, PhaseGroup::Both, "add target, value",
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
    {"atoi", CmdAtoi, PhaseGroup::Both, "atoi %n, string",
     "reads the number at the start of a string", kQuiet},
    {"len", CmdLen, PhaseGroup::Both, "len %n, string",
     "sets %n to the length of a string in bytes", kQuiet},
    {"mid", CmdMid, PhaseGroup::Both, "mid $n, string, start, length",
     "takes part of a string (in bytes)", kQuiet},
    {"cmp", CmdCmp, PhaseGroup::Both, "cmp %n, string1, string2",
     "compares two strings: -1, 0 or 1", kQuiet},
    {"split", CmdSplit, PhaseGroup::Both, "split string, delimiter, target, target, ...",
     "cuts a string at a delimiter into variables", kQuiet},
    {"date", CmdDate, PhaseGroup::Both, "date %y, %m, %d", "reads today's date"},
    {"time", CmdTime, PhaseGroup::Both, "time %h, %m, %s", "reads the time of day"},
    {"getversion", CmdGetversion, PhaseGroup::Both, "getversion %n",
     "sets %n to the engine's version times 100", kQuiet},
    {"versionstr", CmdVersionstr, PhaseGroup::Define, "versionstr line1, line2",
     "sets the two lines of the version dialog"},
    {"getret", CmdGetret, PhaseGroup::Game, "getret target",
     "reads the last return value of a plug-in or dialog", kQuiet},
    {"gettag", CmdGettag, PhaseGroup::Both, "gettag target, target, ...",
     "reads the fields of the current text line's tag", kQuiet},
    {"dim", CmdDim, PhaseGroup::Define, "dim ?a[m1][m2]...", "declares an array"},
    {"intlimit", CmdIntlimit, PhaseGroup::Define, "intlimit n, min, max",
     "keeps %n within min and max"},
    {"numalias", CmdNumalias, PhaseGroup::Define, "numalias name, number", "gives a number a name"},
    {"stralias", CmdStralias, PhaseGroup::Define, "stralias name, string", "gives a string a name"},
    {"savenumber", CmdSavenumber, PhaseGroup::Define, "savenumber number",
     "sets how many save slots the menus offer"},
    {"errorsave", CmdErrorsave, PhaseGroup::Define, "errorsave",
     "saves the game to slot 999 before a script error ends it"},
    {"getsavestr", CmdGetsavestr, PhaseGroup::Both, "getsavestr $n, slot",
     "reads the text savegame2 stored with a save slot"},
    {"savetime", CmdSavetime, PhaseGroup::Both, "savetime slot, %month, %day, %hour, %minute",
     "reads when a save slot was written (%month 0: no such slot)"},
    {"savetime2", CmdSavetime2, PhaseGroup::Both,
     "savetime2 slot, %year, %month, %day, %hour, %minute",
     "reads when a save slot was written, the year since 1900 first (%year 0: no such slot)"},
    {"loadgame", CmdLoadgame, PhaseGroup::Game, "loadgame slot",
     "goes back to the page a save slot holds"},
    {"savefileexist", CmdSavefileexist, PhaseGroup::Game, "savefileexist %n, slot",
     "sets %n to 1 when the save slot exists, else 0"},
    {"savegame", CmdSavegame, PhaseGroup::Game, "savegame slot",
     "saves the game as it was at the start of the current page"},
    {"savegame2", CmdSavegame2, PhaseGroup::Game, "savegame2 slot, text",
     "saves the game and stores a text with it (getsavestr reads it)"},
    {"zenkakko", CmdZenkakko, PhaseGroup::Define, "zenkakko",
     "reads 【name】 at the start of a text line as its tag"},
    // dispatch and the phases
    {"testfunc", CmdTestfunc, PhaseGroup::Both, "testfunc",
     "diagnostic: ends the run showing sprite 1's animation state"},
    {"defsub", CmdDefsub, PhaseGroup::Define, "defsub name",
     "declares a command written in the script"},
    {"getparam", CmdGetparam, PhaseGroup::Both, "getparam target [, target]...",
     "reads the arguments of a command written in the script", kQuiet},
    {"game", CmdGame, PhaseGroup::Define, "game",
     "ends the define block and starts the game at *start"},
    {"definereset", CmdDefinereset, PhaseGroup::Both, "definereset",
     "restarts the engine from the define block"},
    {"globalon", CmdGlobalon, PhaseGroup::Define, "globalon",
     "keeps the global variables in a file between runs"},
    {"debuglog", CmdDebuglog, PhaseGroup::Both, "debuglog n",
     "turns the debug log on (non-zero) or off"},
    {"chkdbg", CmdChkdbg, PhaseGroup::Define, "chkdbg %n",
     "sets %n to 1 when the debug marker file exists"},
    // files, CSV and the system
    {"csvopen", CmdCsvopen, PhaseGroup::Both, "csvopen file, mode",
     "opens a CSV file for reading or writing"},
    {"csvread", CmdCsvread, PhaseGroup::Both, "csvread target [, target]...",
     "reads the next fields of the open CSV file"},
    {"csvwrite", CmdCsvwrite, PhaseGroup::Both, "csvwrite value [, value]...",
     "writes one line of fields to the open CSV file"},
    {"csveof", CmdCsveof, PhaseGroup::Both, "csveof %n",
     "sets %n to 1 at the end of the CSV file being read"},
    {"csvclose", CmdCsvclose, PhaseGroup::Both, "csvclose", "closes the CSV file"},
    {"readfile", CmdReadfile, PhaseGroup::Both, "readfile $n, file",
     "reads a whole text file into $n"},
    {"fileexist", CmdFileexist, PhaseGroup::Game, "fileexist %n, file",
     "sets %n to 1 when a file exists in the folder or the archives"},
    {"filecreate", CmdFilecreate, PhaseGroup::Both, "filecreate file", "creates an empty file"},
    {"fileremove", CmdFileremove, PhaseGroup::Both, "fileremove file", "deletes a file"},
    {"getini", CmdGetini, PhaseGroup::Both, "getini $n, file, section, key",
     "reads a value from an ini file"},
    {"getreg", CmdGetreg, PhaseGroup::Both, "getreg $n, key path, value name",
     "reads a value from the settings registry"},
    {"shell", CmdShell, PhaseGroup::Both, "shell document",
     "opens a document or web address with the desktop's program for it"},
    {"winexec", CmdWinexec, PhaseGroup::Both, "winexec command line, wait",
     "starts a program (and waits for it when wait is 1)"},
    {"caption", CmdCaption, PhaseGroup::Both, "caption text", "sets the window's title"},
    {"getwindowsize", CmdGetwindowsize, PhaseGroup::Game, "getwindowsize %w, %h",
     "reads the size of the window"},
    {"menu_end", CmdMenuEnd, PhaseGroup::Game, "menu_end",
     "as the menu bar's 終了: asks, and ends the game on yes"},
    {"menu_full", CmdMenuFull, PhaseGroup::Game, "menu_full", "switches to full screen"},
    {"menu_window", CmdMenuWindow, PhaseGroup::Game, "menu_window", "switches to a window"},
    {"menu_click_page", CmdMenuClickPage, PhaseGroup::Game, "menu_click_page",
     "shows the text a page at a time"},
    {"menu_click_def", CmdMenuClickDef, PhaseGroup::Game, "menu_click_def",
     "shows the text as the script waits"},
    {"menu_cd_on", CmdMenuCdOn, PhaseGroup::Game, "menu_cd_on", "turns CD audio on"},
    {"menu_cd_off", CmdMenuCdOff, PhaseGroup::Game, "menu_cd_off", "turns CD audio off"},
    {"menu_automode", CmdMenuAutomode, PhaseGroup::Game, "menu_automode", "turns auto mode on"},
    {"menu_dwavvol", CmdMenuDwavvol, PhaseGroup::Game, "menu_dwavvol", "opens the volume dialog"},
    {"textfield", CmdTextfield, PhaseGroup::Game,
     "textfield $v, x1, y1, x2, y2, fontH, fontW, fullWidth",
     "lets the player type a line into $v in an edit field over the picture"},
    {"isfull", CmdIsfull, PhaseGroup::Game, "isfull %n", "sets %n to 1 in full-screen mode"},
    {"minimizewindow", CmdMinimizewindow, PhaseGroup::Game, "minimizewindow",
     "minimises the window"},
    {"savedir", CmdSavedir, PhaseGroup::Define, "savedir folder",
     "keeps saved games in a folder of their own"},
    {"filelog", CmdFilelog, PhaseGroup::Define, "filelog",
     "records which files the game has opened"},
    {"labellog", CmdLabellog, PhaseGroup::Define, "labellog",
     "records which labels the game has passed"},
    {"noloaderror", CmdNoloaderror, PhaseGroup::Define, "noloaderror",
     "skips missing pictures and sounds silently"},
    {"ctrlalt", CmdCtrlalt, PhaseGroup::Define, "ctrlalt",
     "makes Ctrl and Alt held together the skip key"},
};

void RegisterEngineCommands(CommandTable& table) { table.Register(kEngineCommands); }

}  // namespace mrv
