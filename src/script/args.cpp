/*
 * Turns the script text at e.cursor into argument values: tokens, strings, labels, colours and
 * variable numbers. The readers move that shared cursor, so a caller must call them in the order
 * the arguments are written; a malformed argument goes to ErrorReport, which does not return. A
 * string expression is first read by the rules and, while e.cache.recording is set, kept as term
 * codes under its start offset. A later read at that offset runs the codes instead of parsing, and
 * leaves the cursor at the same place.
 */
#include "script/args.h"

#include "script/context.h"
#include "script/error.h"
#include "script/fast_internal.h"
#include "script/sjis.h"

namespace mrv {

static inline bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void detail::NestingError(Engine& e) { ErrorReport(e, "エラー", "式が複雑すぎます。"); }

void detail::CommaError(Engine& e) {
  ErrorReport(e, "構文エラー", "コンマが必要なところにコンマが有りません。");
}

// A token cannot start with a digit: for `12ab` *out stays empty and only the blanks are skipped.
// No error is raised, so the caller has to test for an empty name.
char ReadToken(Engine& e, std::string* out) {
  SkipBlanks(e);
  out->clear();
  char c = e.Cur();
  if (IsAlpha(c) || c == '_') {
    while (IsAlpha(c = e.Cur()) || IsDigit(c) || c == '_') {
      // Tested before the append, so a token of exactly kTokenMax characters passes and one more
      // is an error.
      if (static_cast<int>(out->size()) >= limits::kTokenMax)
        ErrorReport(e, "命令エラー", Format("長すぎるトークンです:%s", SjisToUtf8(*out).c_str()));
      out->push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
      ++e.cursor;
    }
  }
  SkipBlanks(e);
  return e.Cur();
}

void TraceAccess(Engine& e, const std::string& line) {
  if (!e.trace) return;
  e.upcalls.traceLine(e, line);
}

// A string argument longer than the limit, whether joined or held by a
// variable, is refused: the readers' callers keep no longer strings.
[[noreturn, gnu::noinline]] void detail::OverlongError(Engine& e, const std::string& head, const std::string& tail) {
  // The tail is cut before the join so that an overlong string is not copied whole; the second cut
  // bounds head and tail together to 200 bytes.
  const std::string start = (head + tail.substr(0, 200)).substr(0, 200);
  ErrorReport(e, "構文エラー", Format("文字列が長すぎます。:%s", SjisToUtf8(start).c_str()));
}

static inline void RefuseOverlong(Engine& e, const std::string& head, const std::string& tail) {
  // A total of exactly kStringMax bytes still passes.
  if (head.size() + tail.size() > static_cast<size_t>(limits::kStringMax)) [[unlikely]] detail::OverlongError(e, head, tail);
}

void AppendStringLimited(Engine& e, std::string* out, const std::string& add) {
  RefuseOverlong(e, *out, add);
  *out += add;
}

[[gnu::noinline]] static void TraceString(Engine& e, int n, const std::string& value) {
  TraceAccess(e, Format("文字列変数$%dへアクセス：値\"%s\"", n, SjisToUtf8(value).c_str()));
}

// Reads a string term by the rules. With `code`, the term is also recorded
// into it; *kept is false when it cannot be (a log condition, whose answer
// can change, or a variable number that is no kept reading).
static void ReadStringTerm(Engine& e, std::string* out, StringTermCode* code, bool* kept) {
  detail::Nesting nesting(e);
  SkipBlanks(e);
  out->clear();
  char c = e.Cur();
  if (c == '(' || c == '[') {
    // The parts of a log condition are read without codes, and the cleared flag keeps the whole
    // surrounding expression out of the cache.
    if (kept) *kept = false;
    ++e.cursor;
    bool seen;
    if (c == '(') {
      std::string file;
      ReadStringTerm(e, &file, nullptr, nullptr);
      if (e.Cur() != ')')
        ErrorReport(e, "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。");
      ++e.cursor;
      seen = e.upcalls.inFileLog(e, file);
    } else {
      std::string label;
      ReadLabel(e, &label);
      if (e.Cur() != ']')
        ErrorReport(e, "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。");
      ++e.cursor;
      AsciiLower(&label);
      seen = e.upcalls.inLabelLog(e, label);
    }
    // Both strings are read whichever is chosen, because the cursor must pass both. `("a.bmp") "x"
    // "y"` gives x when the log holds a.bmp, else y.
    std::string first, second;
    ReadStringTerm(e, &first, nullptr, nullptr);
    ReadStringTerm(e, &second, nullptr, nullptr);
    *out = seen ? first : second;
    return;
  }
  if (c == '$') {
    // The offset of the number itself, after the `$`. A program kept by ReadNumberTerm is filed
    // under this offset, so the lookup below needs it from before the read.
    const int32_t numberAt = ++e.cursor;
    int n = CheckVariableNumber(e, ReadNumberTerm(e));
    if (code) {
      code->numberEnd = e.cursor;
      const int32_t program = e.cache.TermAt(numberAt);
      if (program < 0) {
        *kept = false;
      } else if (const NumberProgram& p = e.cache.programs[static_cast<size_t>(program)];
                 p.kind == NumberProgram::Constant && !p.viaAlias) {  // (an alias is traced)
        // A constant was checked just above and cannot change, so its number is stored directly:
        // `$5` becomes Var with value 5. Otherwise the number's program is stored, to be run and
        // checked again each time.
        code->kind = StringTermCode::Var;
        code->value = n;
      } else {
        code->kind = StringTermCode::VarOf;
        code->value = program;
      }
    }
    SkipBlanks(e);
    detail::RefuseOverlong(e, e.vars.str[n]);
    *out = e.vars.str[n];
    if (e.trace) TraceString(e, n, *out);
    return;
  }
  if (c == '"') {
    ++e.cursor;
    for (;;) {
      // Comparing single bytes is enough: the second byte of a CP932 character is 0x40 or higher,
      // so it cannot be mistaken for a quote (0x22) or a line end.
      char d = e.Cur();
      if (d == '"') break;
      if (d == '\n' || d == '\0') ErrorReport(e, "構文エラー", "文字列中に改行が有ります。");
      // A literal holds at most kStringMax - 1 bytes, one fewer than a joined string may have.
      if (static_cast<int>(out->size()) >= limits::kStringMax - 1)
        ErrorReport(e, "構文エラー",
                    Format("文字列が長すぎます。:%s", SjisToUtf8(*out).c_str()));
      out->push_back(d);
      ++e.cursor;
    }
    ++e.cursor;
    SkipBlanks(e);
    if (code) {
      code->kind = StringTermCode::Literal;
      code->value = static_cast<int32_t>(e.cache.literals.size());
      e.cache.literals.push_back(*out);
    }
    return;
  }
  std::string name;
  ReadToken(e, &name);
  auto it = e.vars.strAliasIndex.find(name);
  if (it != e.vars.strAliasIndex.end()) {
    *out = e.vars.strAliases[static_cast<size_t>(it->second)].value;
    SkipBlanks(e);
    if (code) {
      // The code keeps the alias's index, not its text, so a run takes whatever value the alias
      // has then.
      code->kind = StringTermCode::Alias;
      code->value = it->second;
    }
    return;
  }
  ErrorReport(e, "構文エラー", "文字列が来るべきところに文字列がありません。");
}

void ReadStringTerm(Engine& e, std::string* out) { ReadStringTerm(e, out, nullptr, nullptr); }

// The value of a compiled string term, checked as its reading checks it.
static const std::string& RunStringTerm(Engine& e, const StringTermCode& t) {
  // The result refers to the cache's or the variables' own string, not to a copy; a caller that
  // keeps it must copy it before that storage changes.
  StatementCache& cache = e.cache;
  switch (t.kind) {
    case StringTermCode::Literal:
      e.cursor = t.end;
      return cache.literals[static_cast<size_t>(t.value)];
    case StringTermCode::Alias:
      e.cursor = t.end;
      return e.vars.strAliases[static_cast<size_t>(t.value)].value;
    case StringTermCode::Var:
    case StringTermCode::VarOf:
      break;
  }
  int n = t.value;
  // The number may differ from the one seen at the first reading, so its range is checked on every
  // run.
  if (t.kind == StringTermCode::VarOf) n = CheckVariableNumber(e, RunNumberProgram(e, t.value));
  // Set after the number program has run, since running one moves the cursor too.
  e.cursor = t.end;
  const std::string& v = e.vars.str[n];
  detail::RefuseOverlong(e, v);
  if (e.trace) TraceString(e, n, v);
  return v;
}

// A single term is returned by reference without touching *scratch; only a join is built there.
// The caller must therefore use the returned reference, never *scratch itself.
const std::string& detail::StringValueSlow(Engine& e, int32_t program, std::string* scratch) {
  const StatementCache& cache = e.cache;
  const StringProgram& p = cache.strings[static_cast<size_t>(program)];
  if (p.termCount == 1) return RunStringTerm(e, cache.stringTerms[static_cast<size_t>(p.termBegin)]);
  RunStringProgram(e, program, scratch);
  return *scratch;
}

// `out` must not be a variable that a later term reads, because the first term overwrites it at
// once. With $1 holding "b", running `"a" + $1` into $1 itself would give "aa" instead of "ab".
void RunStringProgram(Engine& e, int32_t program, std::string* out) {
  StatementCache& cache = e.cache;
  const StringProgram& p = cache.strings[static_cast<size_t>(program)];
  const StringTermCode* t = cache.stringTerms.data() + p.termBegin;
  *out = RunStringTerm(e, t[0]);
  for (int32_t k = 1; k < p.termCount; ++k) {
    const std::string& more = RunStringTerm(e, t[k]);
    AppendStringLimited(e, out, more);
  }
}

void ReadStringExpr(Engine& e, std::string* out) {
  StatementCache& cache = e.cache;
  const int32_t start = e.cursor;
  const int32_t known = cache.StringAt(start);
  if (known >= 0) {
    RunStringProgram(e, known, out);
    return;
  }
  // Read by the rules, recording the terms when readings are kept.
  bool kept = cache.recording;
  std::vector<StringTermCode> terms(1);
  ReadStringTerm(e, out, kept ? &terms[0] : nullptr, &kept);
  terms[0].end = e.cursor;
  std::string more;
  while (e.Cur() == '+') {
    ++e.cursor;
    StringTermCode t;
    // Once a term clears `kept` it stays false: later terms get no code and are read for their
    // value only.
    ReadStringTerm(e, &more, kept ? &t : nullptr, &kept);
    t.end = e.cursor;
    if (kept) terms.push_back(t);
    AppendStringLimited(e, out, more);
  }
  // Codes are filed only after the whole expression has been read, so an error part-way leaves no
  // program behind. The terms form one unbroken run: if the table holds 10 terms, `"a" + $3` is
  // stored with termBegin 10 and termCount 2.
  if (!kept) return;
  StringProgram p;
  p.end = e.cursor;
  p.termBegin = static_cast<int32_t>(cache.stringTerms.size());
  p.termCount = static_cast<int32_t>(terms.size());
  cache.stringTerms.insert(cache.stringTerms.end(), terms.begin(), terms.end());
  cache.strings.push_back(p);
  cache.Put(start, &StatementCache::Node::str, static_cast<int32_t>(cache.strings.size()) - 1);
}

void ReadLabel(Engine& e, std::string* out) {
  SkipBlanks(e);
  char c = e.Cur();
  if (c == '*') {
    ++e.cursor;
    SkipBlanks(e);
    // Taken after the blanks, which ReadToken would skip too; otherwise the copy below would start
    // too early. For `* Start` the token is "start", and its length 5 applied from here yields
    // "Start".
    const int32_t from = e.cursor;
    ReadToken(e, out);
    // The token reader folds the name to lower case; a label keeps it as
    // written (for messages) and is compared in lower case.
    out->assign(e.script.text, static_cast<size_t>(from), out->size());
    return;
  }
  if (c == '$' || c == '"') {
    std::string v;
    ReadStringExpr(e, &v);
    // In a dry run an empty string gives an empty label instead of the error below.
    if (e.dryRun && v.empty()) {
      out->clear();
      return;
    }
    if (v.empty() || v[0] != '*')
      ErrorReport(e, "実行時エラー",
                  "ラベル名を指定すべきところで文字列が代わりに指定されましたが、"
                  "文字列の先頭が*ではありません。");
    *out = v.substr(1);
    return;
  }
  ErrorReport(e, "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。");
}

std::string ReadStringTerm(Engine& e) {
  std::string s;
  ReadStringTerm(e, &s);
  return s;
}

std::string ReadStringExpr(Engine& e) {
  std::string s;
  ReadStringExpr(e, &s);
  return s;
}

std::string ReadNextString(Engine& e) {
  ExpectComma(e);
  return ReadStringExpr(e);
}

std::string ReadLabel(Engine& e) {
  std::string s;
  ReadLabel(e, &s);
  return s;
}

std::string ReadToken(Engine& e) {
  std::string s;
  ReadToken(e, &s);
  return s;
}

int ReadKeyword(Engine& e, std::initializer_list<std::string_view> words) {
  // The name is folded to lower case, so `words` must be in lower case to match. It is consumed
  // even when the result is -1.
  const std::string word = ReadToken(e);
  int i = 0;
  for (std::string_view w : words) {
    if (word == w) return i;
    ++i;
  }
  return -1;
}

int32_t ReadNumberIn(Engine& e, int32_t lo, int32_t hi, const char* message) {
  const int32_t v = ReadNumberExpr(e);
  if (v < lo || v > hi) ErrorReport(e, "エラー", message);
  return v;
}

static int ReadVarTarget(Engine& e, char sigil, const char* message, const char* caption) {
  SkipBlanks(e);
  if (e.Cur() != sigil) ErrorReport(e, caption, message);
  ++e.cursor;
  // The number is read as a term, not as an expression, so an operator after it is not part of the
  // target.
  return CheckVariableNumber(e, ReadNumberTerm(e));
}

int ReadNumVar(Engine& e, const char* message, const char* caption) {
  return ReadVarTarget(e, '%', message, caption);
}

int ReadStrVar(Engine& e, const char* message, const char* caption) {
  return ReadVarTarget(e, '$', message, caption);
}

void StoreNumber(Engine& e, int n, int32_t value) {
  // n is not checked here: it must come from ReadNumVar or another checked source. The limits act
  // after the store, so the variable may end up holding something other than `value`.
  e.vars.num[n] = value;
  e.vars.ApplyLimits();
}

int32_t ReadColourLiteral(Engine& e) {
  // The cursor must stand on "#". Text that ends early is caught by ParseColour, which refuses the
  // terminating zero as a digit, so the step of 7 below cannot pass the end.
  const int32_t c = ParseColour(e, e.script.text.c_str() + e.cursor + 1);
  e.cursor += 7;
  SkipBlanks(e);
  return c;
}

int32_t ReadColourLiteral(Engine& e, const char* message) {
  SkipBlanks(e);
  if (e.Cur() != '#') ErrorReport(e, "構文エラー", message);
  return ReadColourLiteral(e);
}

int32_t ReadColour(Engine& e) {
  SkipBlanks(e);
  if (e.Cur() == '#') return ReadColourLiteral(e);
  const std::string s = ReadStringExpr(e);
  if (e.dryRun && s.empty()) return 0;
  // The exact length matters because ParseColour looks at six digits only: `#75fe1b0` would
  // otherwise be accepted with its last character ignored.
  if (s.size() != 7 || s[0] != '#')
    ErrorReport(e, "構文エラー",
                "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
  return ParseColour(e, s.c_str() + 1);
}

bool MoreItems(Engine& e) {
  auto skipLines = [&e] {
    for (char c = e.Cur(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = e.Cur()) ++e.cursor;
  };
  SkipBlanks(e);
  if (e.Cur() == '\n' || e.Cur() == '\r') {
    // Lines are skipped only to look for a leading comma. Without one the cursor returns to this
    // line end, so the following line is left for the next statement: `1` then `, 2` goes on, `1`
    // then `2` stops.
    int32_t lineEnd = e.cursor;
    skipLines();
    if (e.Cur() != ',') {
      e.cursor = lineEnd;
      return false;
    }
  }
  if (e.Cur() != ',') return false;
  ++e.cursor;
  skipLines();
  return true;
}
bool AtArgumentsEnd(Engine& e) {
  SkipBlanks(e);
  const char c = e.Cur();
  return c == '\0' || c == '\n' || c == '\r' || c == ':' || c == ';';
}

GlyphMetrics ReadGlyphMetrics(Engine& e, bool withSpeed) {
  GlyphMetrics m;
  m.charWidth = ReadNumberExpr(e);
  m.charHeight = ReadNextNumber(e);
  // Spacing is added to the size read before it: a width of 24 with spacing 2 gives a pitch of 26.
  // The reads must keep this order, as each takes the next argument from the cursor.
  m.pitchX = m.charWidth + ReadNextNumber(e);
  m.pitchY = m.charHeight + ReadNextNumber(e);
  if (withSpeed) m.speed = ReadNextNumber(e);
  m.bold = ReadNextNumber(e);
  m.shadow = ReadNextNumber(e);
  return m;
}

int32_t ParseColour(Engine& e, const char* text) {
  uint32_t v = 0;
  for (int i = 0; i < 6; ++i) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else
      ErrorReport(e, "構文エラー",
                  "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
    // Each digit shifts the earlier ones up four bits: "75" gives 0x7, then 0x75. Six digits fill
    // 24 bits, so the result is never negative.
    v = v << 4 | static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(v);
}

int32_t ParseDigits(Engine& e, const char* text, int* position) {
  char digits[limits::kNumberDigitsMax + 2];
  int n = 0;
  uint64_t v = 0;
  while (IsDigit(text[*position])) {
    // Tested before the digit is stored, so the buffer has room for the longest number and its
    // terminating zero.
    if (n == limits::kNumberDigitsMax) {
      digits[n] = '\0';
      ErrorReport(e, "構文エラー", Format("数字が長すぎます。:%s", digits));
    }
    digits[n++] = text[*position];
    v = v * 10 + static_cast<uint64_t>(text[*position] - '0');
    ++*position;
  }
  // Only the low 32 bits are kept, without an error: 4294967295, if the digit limit admits it,
  // becomes -1. Text without a digit gives 0 and leaves *position where it was.
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

}  // namespace mrv
