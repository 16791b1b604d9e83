/*
 * Turns script text at the engine's shared cursor into names, strings and labels. ReadStringExpr
 * joins terms from ReadStringTerm, which reads literals, variables and aliases, and calls itself
 * and ReadLabel to choose between two strings; ReadLabel in turn accepts a string expression. Each
 * of these leaves the cursor on the next non-blank character, which the caller then tests.
 * ParseColour and ParseDigits work on text passed in instead. Errors go to ErrorReport, and the
 * code after such a call relies on it not returning.
 */
#include "script/reader.h"

#include "script/context.h"
#include "script/error.h"
#include "script/sjis.h"

namespace mrv {

// Plain range tests ignore the locale and accept the negative values that Shift_JIS bytes can have
// as char.
static inline bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void detail::CommaError(Engine& e) {
  ErrorReport(e, "構文エラー", "コンマが必要なところにコンマが有りません。");
}

char ReadToken(Engine& e, std::string* out) {
  SkipBlanks(e);
  out->clear();
  char c = e.Cur();
  if (IsAlpha(c) || c == '_') {
    while (IsAlpha(c = e.Cur()) || IsDigit(c) || c == '_') {
      // Tested before the character is added, so 254 characters pass and one more is an error.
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
static void RefuseOverlong(Engine& e, const std::string& head, const std::string& tail) {
  if (head.size() + tail.size() <= static_cast<size_t>(limits::kStringMax)) return;
  const std::string start = (head + tail.substr(0, 200)).substr(0, 200);
  ErrorReport(e, "構文エラー", Format("文字列が長すぎます。:%s", SjisToUtf8(start).c_str()));
}

void AppendStringLimited(Engine& e, std::string* out, const std::string& add) {
  RefuseOverlong(e, *out, add);
  *out += add;
}

void ReadStringTerm(Engine& e, std::string* out) {
  SkipBlanks(e);
  out->clear();
  char c = e.Cur();
  if (c == '(' || c == '[') {
    ++e.cursor;
    bool seen;
    if (c == '(') {
      std::string file;
      ReadStringTerm(e, &file);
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
      // ReadLabel keeps the script's spelling, so the name is folded here before the log is asked.
      AsciiLower(&label);
      seen = e.upcalls.inLabelLog(e, label);
    }
    // Both strings are read whichever is wanted, so the cursor ends after the second and a mistake
    // in either is reported.
    std::string first, second;
    ReadStringTerm(e, &first);
    ReadStringTerm(e, &second);
    *out = seen ? first : second;
    return;
  }
  if (c == '$') {
    ++e.cursor;
    int n = CheckVariableNumber(e, ReadNumberTerm(e));
    SkipBlanks(e);
    RefuseOverlong(e, e.vars.str[n], {});
    *out = e.vars.str[n];
    TraceAccess(e, Format("文字列変数$%dへアクセス：値\"%s\"", n, SjisToUtf8(*out).c_str()));
    return;
  }
  if (c == '"') {
    ++e.cursor;
    for (;;) {
      // Bytes are copied as they stand, without escapes. The second byte of a Shift_JIS character
      // is never a quote, so the first quote found ends the literal.
      char d = e.Cur();
      if (d == '"') break;
      if (d == '\n' || d == '\0') ErrorReport(e, "構文エラー", "文字列中に改行が有ります。");
      if (static_cast<int>(out->size()) >= limits::kStringMax - 1)
        ErrorReport(e, "構文エラー",
                    Format("文字列が長すぎます。:%s", SjisToUtf8(*out).c_str()));
      out->push_back(d);
      ++e.cursor;
    }
    ++e.cursor;
    SkipBlanks(e);
    return;
  }
  std::string name;
  ReadToken(e, &name);
  if (const StringAlias* a = e.vars.FindStringAlias(name)) {
    *out = a->value;
    SkipBlanks(e);
    return;
  }
  ErrorReport(e, "構文エラー", "文字列が来るべきところに文字列がありません。");
}

void ReadStringExpr(Engine& e, std::string* out) {
  ReadStringTerm(e, out);
  std::string more;
  while (e.Cur() == '+') {
    ++e.cursor;
    ReadStringTerm(e, &more);
    AppendStringLimited(e, out, more);
  }
}

void ReadLabel(Engine& e, std::string* out) {
  SkipBlanks(e);
  char c = e.Cur();
  if (c == '*') {
    ++e.cursor;
    SkipBlanks(e);
    // Taken after the blanks, so it marks the first character of the name; folding keeps the
    // length, so the same span can be copied from the script.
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
    // The whole joined expression is tested, so "*ch" + "1" gives the label ch1.
    if (v.empty() || v[0] != '*')
      ErrorReport(e, "実行時エラー",
                  "ラベル名を指定すべきところで文字列が代わりに指定されましたが、"
                  "文字列の先頭が*ではありません。");
    *out = v.substr(1);
    return;
  }
  ErrorReport(e, "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。");
}

// The text must start at the first digit, after any "#". Each digit shifts the value by four bits:
// 75fe1b gives 0x75FE1B. A string that ends early fails at its terminator.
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
    v = v << 4 | static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(v);
}

int32_t ParseDigits(Engine& e, const char* text, int* position) {
  char digits[limits::kNumberDigitsMax + 2];
  int n = 0;
  uint64_t v = 0;
  while (IsDigit(text[*position])) {
    if (n == limits::kNumberDigitsMax) {
      digits[n] = '\0';
      ErrorReport(e, "構文エラー", Format("数字が長すぎます。:%s", digits));
    }
    digits[n++] = text[*position];
    v = v * 10 + static_cast<uint64_t>(text[*position] - '0');
    ++*position;
  }
  // Eighteen digits fit in 64 bits; only the low 32 are kept, so 4294967295 becomes -1. Without a
  // digit the result is 0 and the position stays.
  return static_cast<int32_t>(static_cast<uint32_t>(v));
}

}  // namespace mrv
