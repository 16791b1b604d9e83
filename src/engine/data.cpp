// Data commands: assignment, arithmetic, random numbers, trigonometry,
// numbers and text, the date and time, the engine version, the return value
// and the tag, and the define-phase declarations.
//
// A command needing a target of one kind reports its own message before it
// reads anything else. Numeric stores are followed by ApplyLimits where the
// command's rule says so; the others (atoi, len, cmp, split, date, time,
// gettag) store without it.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "script/arith.h"
#include "engine/commands.h"
#include "engine/engine.h"
#include "script/error.h"
#include "script/args.h"
#include "script/sjis.h"
#include "platform/platform.h"

namespace mrv {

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

// Reads the rest of a numeric store after its "%" (the variable, and
// ", number" unless it is inc or dec) and applies it. When the variable is
// a literal number the statement keeps the decoded arguments: the next runs
// take the variable and the number's program without reading the text.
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
  int32_t target = cache.TermAt(targetAt);
  if (cache.running >= 0 && target >= 0 &&
      cache.programs[static_cast<size_t>(target)].fast == NumberProgram::Constant) {
    CommandRef& c = cache.commands[static_cast<size_t>(cache.running)];
    c.storeValue = valueAt >= 0 ? cache.ExprAt(valueAt) : -1;
    if (valueAt < 0 || c.storeValue >= 0) {
      c.storeOp = op;
      c.storeVar = n;
      c.storeEnd = e.cursor;
    }
  }
  ApplyStore(e, op, n, value);
}

// A numeric store command with "%n" as its only target kind.
static void NumericCommand(Engine& e, char op, const char* message) {
  SkipBlanks(e);
  if (e.Cur() != '%') ErrorReport(e, "構文エラー", message);
  ++e.cursor;
  NumericStore(e, op);
}

// mov %n, number | mov ?a[...], number | mov $n, string
void CmdMov(Engine& e) {
  SkipBlanks(e);
  char c = e.Cur();
  if (c == '%') {
    ++e.cursor;
    NumericStore(e, '=');
  } else if (c == '?') {
    ++e.cursor;
    ArrayRef ref = ReadArrayRef(e, ArrayRefMode::Check);
    ExpectComma(e);
    SetElement(e, ref, ReadNumberExpr(e));
  } else if (c == '$') {
    ++e.cursor;
    int n = CheckVariableNumber(e, ReadNumberTerm(e));
    ExpectComma(e);
    e.vars.str[n] = ReadStringExpr(e);
  } else {
    ErrorReport(e, "構文エラー", "movの第一引数は数字／文字変数／配列です。");
  }
}

// movK %n, v1, ..., vK (K = 3 .. 10): %n, %n+1, ... in order
template <int K>
void CmdMovN(Engine& e) {
  static const std::string message = Format("mov%dの第一引数は数字変数です。", K);
  int n = ReadNumVar(e, message.c_str());
  for (int i = 0; i < K; ++i) {
    int32_t v = ReadNextNumber(e);
    e.vars.num[CheckVariableNumber(e, n + i)] = v;
  }
  e.vars.ApplyLimits();
}

// movl ?a[i...], v0, v1, ... (one value for each index of the last dimension)
void CmdMovl(Engine& e) {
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
void CmdAdd(Engine& e) {
  SkipBlanks(e);
  char c = e.Cur();
  if (c == '%') {
    ++e.cursor;
    NumericStore(e, '+');
  } else if (c == '$') {
    ++e.cursor;
    int n = CheckVariableNumber(e, ReadNumberTerm(e));
    ExpectComma(e);
    std::string s = ReadStringExpr(e);
    AppendStringLimited(e, &e.vars.str[n], s);
  } else {
    ErrorReport(e, "構文エラー", "addの第一引数は数字／文字変数です。");
  }
}

// sub %n, number
void CmdSub(Engine& e) { NumericCommand(e, '-', "subの第一引数は数字変数です。"); }
// mul %n, number
void CmdMul(Engine& e) { NumericCommand(e, '*', "mulの第一引数は数字変数です。"); }
// div %n, number
void CmdDiv(Engine& e) { NumericCommand(e, '/', "divの第一引数は数字変数です。"); }
// mod %n, number
void CmdMod(Engine& e) { NumericCommand(e, 'm', "modの第一引数は数字変数です。"); }
// inc %n
void CmdInc(Engine& e) { NumericCommand(e, 'i', "incの引数は数字変数です。"); }
// dec %n
void CmdDec(Engine& e) { NumericCommand(e, 'd', "decの引数は数字変数です。"); }

// ---------------------------------------------------------------------------
// Random numbers and trigonometry
// ---------------------------------------------------------------------------

// rnd %n, max: 0 .. max-1
void CmdRnd(Engine& e) {
  int n = ReadNumVar(e, "rndの第一引数は数字変数です。");
  int32_t max = ReadNextNumber(e);
  if (max == 0) ErrorReport(e, "０除算エラー", "rndの第二引数に０は使えません。");
  StoreNumber(e, n, WrapMod(e.random.Next(), max));
}

// rnd2 %n, min, max: min .. max
void CmdRnd2(Engine& e) {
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
void CmdSin(Engine& e) { Trigonometry(e, Sin, "sinの第一引数は数字変数です。"); }
// cos %n, degrees
void CmdCos(Engine& e) { Trigonometry(e, Cos, "cosの第一引数は数字変数です。"); }
// tan %n, degrees
void CmdTan(Engine& e) { Trigonometry(e, Tan, "tanの第一引数は数字変数です。"); }

// ---------------------------------------------------------------------------
// Numbers and text
// ---------------------------------------------------------------------------

// itoa $n, number
void CmdItoa(Engine& e) {
  int n = ReadStrVar(e, "itoaの第一引数は文字変数です。");
  ExpectComma(e);
  e.vars.str[n] = std::to_string(ReadNumberExpr(e));
}

// itoa2 $n, number: full-width digits
void CmdItoa2(Engine& e) {
  int n = ReadStrVar(e, "itoaの第一引数は文字変数です。");
  ExpectComma(e);
  std::string s;
  AppendFullWidthNumber(&s, ReadNumberExpr(e));
  e.vars.str[n] = s;
}

// atoi %n, string
void CmdAtoi(Engine& e) {
  int n = ReadNumVar(e, "atoiの第一引数は数字変数です。");
  ExpectComma(e);
  e.vars.num[n] = DecimalValue(ReadStringExpr(e));
}

// len %n, string: bytes
void CmdLen(Engine& e) {
  int n = ReadNumVar(e, "lenの第一引数は数字変数です。");
  ExpectComma(e);
  e.vars.num[n] = static_cast<int32_t>(ReadStringExpr(e).size());
}

// mid $n, string, start, length: bytes from offset start
void CmdMid(Engine& e) {
  int n = ReadStrVar(e, "midの第一引数は文字変数です。");
  ExpectComma(e);
  std::string s = ReadStringExpr(e);
  int32_t start = ReadNextNumber(e);
  int32_t length = ReadNextNumber(e);
  if (start < 0 || length < 0) ErrorReport(e, "エラー", "midの開始位置と長さに負の数は使えません。");
  e.vars.str[n] = static_cast<size_t>(start) < s.size() ? s.substr(static_cast<size_t>(start),
                                                                  static_cast<size_t>(length))
                                                        : std::string();
}

// cmp %n, string1, string2: -1, 0 or 1
void CmdCmp(Engine& e) {
  int n = ReadNumVar(e, "cmpの第一引数は数字変数です。");
  ExpectComma(e);
  std::string a = ReadStringExpr(e);
  ExpectComma(e);
  std::string b = ReadStringExpr(e);
  int r = a.compare(b);  // bytes compared as unsigned values
  e.vars.num[n] = r < 0 ? -1 : r > 0 ? 1 : 0;
}

// split string, delimiter, target, target, ...
void CmdSplit(Engine& e) {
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
void CmdDate(Engine& e) {
  int n[3];
  ThreeTargets(e, "dateの第一引数は数字変数です。", "dateの第ニ引数は数字変数です。",
               "dateの第三引数は数字変数です。", n);
  DateTime t = e.platform.LocalTime();
  e.vars.num[n[0]] = t.year % 100;
  e.vars.num[n[1]] = t.month;
  e.vars.num[n[2]] = t.day;
}

// time %h, %m, %s
void CmdTime(Engine& e) {
  int n[3];
  ThreeTargets(e, "timeの第一引数は数字変数です。", "timeの第ニ引数は数字変数です。",
               "timeの第三引数は数字変数です。", n);
  DateTime t = e.platform.LocalTime();
  e.vars.num[n[0]] = t.hour;
  e.vars.num[n[1]] = t.minute;
  e.vars.num[n[2]] = t.second;
}

// getversion %n
void CmdGetversion(Engine& e) {
  StoreNumber(e, ReadNumVar(e, "getversionの第一引数は数字変数です。"), 272);
}

// versionstr line1, line2
void CmdVersionstr(Engine& e) {
  for (int i = 0; i < 2; ++i) {
    if (i) ExpectComma(e);
    std::string line = ReadStringExpr(e);
    CutSjis(&line, limits::kVersionLine);
    e.versionText[i] = line;
  }
}

// getret %n | getret ?a[...] | getret $n
void CmdGetret(Engine& e) {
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
void CmdGettag(Engine& e) {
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
void CmdDim(Engine& e) {
  SkipBlanks(e);
  if (e.Cur() != '?') ErrorReport(e, "エラー", "Dim文の第一引数は~数字です。");
  ++e.cursor;
  DeclareArray(e, ReadArrayRef(e, ArrayRefMode::Declare));
}

// intlimit n, min, max
void CmdIntlimit(Engine& e) {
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
void CmdNumalias(Engine& e) {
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
void CmdStralias(Engine& e) {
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
void CmdSavenumber(Engine& e) { e.saveNumber = ReadNumberExpr(e); }

// errorsave
void CmdErrorsave(Engine& e) { e.errorSave = true; }

// zenkakko
void CmdZenkakko(Engine& e) { e.zenkakko = true; }

// The table (dispatch.cpp) takes these.
template void CmdMovN<3>(Engine& e);
template void CmdMovN<4>(Engine& e);
template void CmdMovN<5>(Engine& e);
template void CmdMovN<6>(Engine& e);
template void CmdMovN<7>(Engine& e);
template void CmdMovN<8>(Engine& e);
template void CmdMovN<9>(Engine& e);
template void CmdMovN<10>(Engine& e);

}  // namespace mrv
