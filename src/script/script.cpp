#include "script/script.h"

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <unordered_set>

#include "script/limits.h"
#include "script/context.h"
#include "script/error.h"
#include "script/args.h"
#include "script/sjis.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace mrv {

namespace fs = std::filesystem;

void AsciiLower(std::string* s) {
  for (auto& c : *s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

const Label* LabelTable::Find(std::string_view lowerName) const {
  auto it = index.find(lowerName);
  return it == index.end() ? nullptr : &entries[static_cast<size_t>(it->second)];
}

// The names in the game folder, listed once so that only the script files
// that are there are looked for (a game fills a few of the hundred slots).
// When the folder cannot be listed every name may be there.
class FolderNames {
 public:
  explicit FolderNames(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      names_.insert(it->path().filename().string());
    listed_ = !ec;
  }
  bool MayHave(const std::string& name) const { return !listed_ || names_.count(name) != 0; }

 private:
  std::unordered_set<std::string> names_;
  bool listed_ = false;
};

// The bytes of the script files together, to make room for them at once: a
// big script is then never held twice while it grows.
static size_t ScriptFilesSize(const Engine& e, const FolderNames& names) {
  size_t total = 0;
  std::error_code ec;
  for (const char* scrambled : {"mrscene.zat", "mrscene.dat"}) {
    auto size = fs::file_size(JoinPath(e.gameFolder, scrambled), ec);
    if (!ec) total = std::max<size_t>(total, size);
  }
  for (int n = 0; n < limits::kScriptSlots; ++n)
    for (const std::string& name : {ScriptFileName(n, false), ScriptFileName(n, true)}) {
      if (!names.MayHave(name)) continue;
      auto size = fs::file_size(JoinPath(e.gameFolder, name), ec);
      if (!ec) total += size;
    }
  return total;
}

static bool GameFileExists(const Engine& e, const char* name) {
  std::error_code ec;
  return fs::exists(JoinPath(e.gameFolder, name), ec);
}

// Text mode, in place: the bytes of *text from `from` on move to `to` (at
// or before `from`) with CR LF read as LF; the text ends there.
static void TextModeInPlace(std::string* text, size_t to, size_t from) {
  char* d = text->data();
  const char* end = d + text->size();
  const char* p = d + from;
  char* out = d + to;
  while (p < end) {
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
    const char* stop = cr ? cr : end;
    if (out != p) std::memmove(out, p, static_cast<size_t>(stop - p));
    out += stop - p;
    p = stop;
    if (!cr) break;
    if (cr + 1 < end && cr[1] == '\n') ++p;  // the LF after it stays
    else *out++ = *p++;                        // a lone CR stays
  }
  text->resize(static_cast<size_t>(out - d));
}

ScriptFileText DecodeScriptFile(std::string* text, size_t start) {
  ScriptFileText f;
  size_t from = start;
  const bool marked = text->compare(start, 3, "\xEF\xBB\xBF") == 0;
  if (marked) from += 3;
  // Text mode ends the text at 0x1A.
  if (const void* eof = std::memchr(text->data() + from, 0x1A, text->size() - from))
    text->resize(static_cast<size_t>(static_cast<const char*>(eof) - text->data()));
  std::string_view bytes(text->data() + from, text->size() - from);
  auto lineOf = [&](size_t offset) {
    return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(offset), '\n'));
  };
  auto neither = [&](size_t at) {
    f.neither = true;
    f.badLine = lineOf(at);
    f.utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
    TextModeInPlace(text, start, from);
    return f;
  };
  if (!marked) {
    const EncodingGuess guess = GuessEncoding(bytes);
    if (guess.encoding == TextEncoding::Neither) return neither(guess.at);
    if (guess.encoding != TextEncoding::Utf8) {
      TextModeInPlace(text, start, from);
      return f;
    }
  }
  f.utf8 = true;
  std::string converted;
  size_t bad = 0;
  if (!Utf8ToSjisExact(bytes, &converted, &bad)) {
    f.badLine = lineOf(bad);
    // The character, when it is one: a lead byte and its continuations.
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data()) + bad;
    size_t n = b[0] >= 0xF0 ? 4 : b[0] >= 0xE0 ? 3 : b[0] >= 0xC0 ? 2 : 1;
    uint32_t cp = n == 4 ? b[0] & 0x07u : n == 3 ? b[0] & 0x0Fu : b[0] & 0x1Fu;
    bool whole = n > 1 && bad + n <= bytes.size();
    for (size_t k = 1; whole && k < n; ++k) {
      whole = (b[k] & 0xC0) == 0x80;
      cp = cp << 6 | (b[k] & 0x3Fu);
    }
    if (whole) {
      f.badChar = std::string(bytes.substr(bad, n));
      f.badCodePoint = cp;
    } else if (!marked) {
      // UTF-8 on its first lines, broken further on: neither after all.
      f.utf8 = false;
      return neither(bad);
    }
  }
  text->resize(start);
  *text += converted;
  TextModeInPlace(text, start, start);
  return f;
}

void SetScriptText(ScriptBuffer* script, std::string text) {
  // A NUL inside the text would end the script early for every reader;
  // keep it as the text's end, as a C string would.
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  script->length = static_cast<int32_t>(text.size());
  script->text = std::move(text);
  script->text.append(4, '\0');
}

static int32_t ReadOptionNumber(const std::string& t, size_t p) {
  while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
  bool neg = false;
  if (p < t.size() && (t[p] == '-' || t[p] == '+')) neg = t[p++] == '-';
  long long v = 0;
  while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
    v = v * 10 + (t[p++] - '0');
    if (v > 1000000000) v = 1000000000;
  }
  return static_cast<int32_t>(neg ? -v : v);
}

// First-line options: ;mode800 / ;mode400 / ;mode320 and the global border.
static void ApplyFirstLineOptions(Engine& e) {
  const std::string& t = e.script.text;
  bool sized = false;
  if (t.compare(0, 8, ";mode800") == 0) { e.screenWidth = 800; e.screenHeight = 600; sized = true; }
  else if (t.compare(0, 8, ";mode400") == 0) { e.screenWidth = 400; e.screenHeight = 300; sized = true; }
  else if (t.compare(0, 8, ";mode320") == 0) { e.screenWidth = 320; e.screenHeight = 240; sized = true; }
  if (sized) e.platform.SetPictureSize(e.screenWidth, e.screenHeight);

  bool haveBorder = false;
  int32_t border = 0;
  if (t.compare(0, 6, ";value") == 0) {
    border = ReadOptionNumber(t, 6);
    haveBorder = true;
  } else if (e.screenWidth != 640 && sized && t.compare(8, 6, ",value") == 0) {
    border = ReadOptionNumber(t, 14);
    haveBorder = true;
  }
  if (haveBorder) {
    // The store has 4096 variables of each kind: keep the border inside it.
    if (border < 0) border = 0;
    if (border > limits::kVariables) border = limits::kVariables;
    e.vars.border = border;
  }
}

void LoadScript(Engine& e) {
  ScriptBuffer& s = e.script;
  s = ScriptBuffer{};
  bool plainPresent = GameFileExists(e, "0.txt") || GameFileExists(e, "00.txt");
  const FolderNames names(e.gameFolder);
  std::string text;
  // The files, a line feed after each slot and the closing NULs.
  text.reserve(ScriptFilesSize(e, names) + limits::kScriptSlots + 4);
  const char* scrambled = nullptr;
  uint8_t key = 0;
  // The first file that cannot be read as text.
  int badSlot = 0;
  int32_t badSlotStart = 0;
  ScriptFileText bad;
  // A script file that is there but cannot be read is left out, and the
  // player told which.
  auto read = [&](const std::string& name, std::string* into) {
    // A link leading out of the game folder counts as no file.
    const std::string path = RealPathBeneath(e.gameFolder, name);
    if (!path.empty() && AppendWholeFile(path, into, limits::kFileBytes)) return true;
    if (GameFileExists(e, name.c_str()))
      std::fprintf(stderr,
                   "miravel: the script file %s cannot be read, so the game runs without it: "
                   "check that it is a file you may read (ls -l %s)\n",
                   name.c_str(), name.c_str());
    return false;
  };
  if (!plainPresent && GameFileExists(e, "mrscene.zat")) { scrambled = "mrscene.zat"; key = kScrambleKeyZat; }
  else if (!plainPresent && GameFileExists(e, "mrscene.dat")) { scrambled = "mrscene.dat"; key = kScrambleKeyDat; }

  if (scrambled) {
    read(scrambled, &text);
    for (char& c : text) c = static_cast<char>(c ^ key);
    text += '\n';
    s.fromPlainText = false;
    s.scrambledName = scrambled;
  } else {
    for (int n = 0; n < limits::kScriptSlots; ++n) {
      const std::string name = ScriptFileName(n, false), zeroName = ScriptFileName(n, true);
      const size_t start = text.size();
      bool got = names.MayHave(name) && read(name, &text);
      if (!got && n < 10 && names.MayHave(zeroName) && read(zeroName, &text)) {
        got = true;
        s.slotFromZeroName[n] = true;
      }
      if (got) {
        ScriptFileText file = DecodeScriptFile(&text, start);
        if (file.badLine && !bad.badLine) {
          badSlot = n;
          badSlotStart = static_cast<int32_t>(start);
          bad = file;
        }
        s.slotUtf8[n] = file.utf8;
      }
      s.slotLoaded[n] = got;
      s.fileEnd[n] = static_cast<int32_t>(text.size());
      text += '\n';
    }
    s.fromPlainText = true;
  }
  SetScriptText(&s, std::move(text));
  ApplyFirstLineOptions(e);
  if (bad.badLine) {
    // The report shows the line: the cursor goes to its end.
    int32_t p = badSlotStart;
    for (int line = 1; line < bad.badLine && p < s.fileEnd[badSlot]; ++p)
      if (s.At(p) == '\n') ++line;
    while (p < s.fileEnd[badSlot] && s.At(p) != '\n') ++p;
    e.cursor = p;
    const std::string file = ScriptFileName(badSlot, s.slotFromZeroName[badSlot]);
    const char* f = file.c_str();
    if (bad.neither) {
      const char* from = bad.utf16 ? "UTF-16" : "EUC-JP";
      ErrorReport(e, "エラー",
                  Format("%s %d行目からShift-JISでもUTF-8でもないため、スクリプトを読み込めません。"
                         "UTF-8に変換してください。\n"
                         "%s: the script is neither Shift-JIS nor UTF-8 (from line %d): convert it "
                         "to UTF-8 from the encoding it was saved in (%s here is a guess):\n"
                         "  iconv -f %s -t UTF-8 %s > %s.new && mv %s.new %s",
                         f, bad.badLine, f, bad.badLine, from, from, f, f, f, f));
    }
    if (bad.badCodePoint)
      ErrorReport(e, "エラー",
                  Format("%s %d行目の文字「%s」(U+%04X)はShift-JISにないため、UTF-8のスクリプトを読み込めません。"
                         "Shift-JISにある文字に書き換えてください。\n"
                         "%s: line %d holds \"%s\" (U+%04X), which Shift-JIS lacks: write it with "
                         "a character Shift-JIS has",
                         f, bad.badLine, bad.badChar.c_str(), bad.badCodePoint, f, bad.badLine,
                         bad.badChar.c_str(), bad.badCodePoint));
    ErrorReport(e, "エラー",
                Format("%s %d行目はUTF-8として正しくないため、スクリプトを読み込めません。"
                       "UTF-8で保存し直してください。\n"
                       "%s: line %d is not valid UTF-8, though the file begins with the UTF-8 mark: "
                       "open it in your editor and save it again as UTF-8",
                       f, bad.badLine, f, bad.badLine));
  }
}

std::string ScriptFileName(int slot, bool leadingZero) {
  // Written digit by digit: every start asks for the names of all the slots.
  char digits[12];
  int count = 0;
  unsigned value = slot < 0 ? 0u - static_cast<unsigned>(slot) : static_cast<unsigned>(slot);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  std::string name;
  if (leadingZero) name += '0';
  if (slot < 0) name += '-';
  while (count) name += digits[--count];
  return name += ".txt";
}

bool FolderHasScript(const std::string& folder) {
  const FolderNames names(folder);
  std::error_code ec;
  auto present = [&](const std::string& name) {
    return names.MayHave(name) && fs::exists(JoinPath(folder, name), ec) &&
           !fs::is_directory(JoinPath(folder, name), ec);
  };
  for (int n = 0; n < limits::kScriptSlots; ++n)
    if (present(ScriptFileName(n, false)) || (n < 10 && present(ScriptFileName(n, true)))) return true;
  return present("mrscene.zat") || present("mrscene.dat");
}

bool JoinScriptFiles(const std::string& folder, int* files, std::string* text, std::string* error) {
  *files = 0;
  for (int n = 0; n < 100; ++n) {
    std::string name = ScriptFileName(n, false);
    const size_t start = text->size();
    bool got = AppendWholeFile(folder + "/" + name, text, limits::kFileBytes);
    if (!got && n < 10) got = AppendWholeFile(folder + "/" + (name = ScriptFileName(n, true)), text, limits::kFileBytes);
    if (!got) continue;
    ++*files;
    const ScriptFileText file = DecodeScriptFile(text, start);
    if (file.badLine) {
      *error = name + ":" + std::to_string(file.badLine) + ": " +
               (file.neither        ? "neither Shift-JIS nor UTF-8: convert it to UTF-8 (iconv -f ENCODING -t UTF-8)"
                : file.badCodePoint ? "a character Shift-JIS (CP932) lacks"
                                    : "not UTF-8");
      return false;
    }
    *text += '\n';
  }
  return true;
}

std::string ScriptNamesTried() {
  return ScriptFileName(0, false) + " ... " + ScriptFileName(limits::kScriptSlots - 1, false) + ", " +
         ScriptFileName(0, true) + " ... " + ScriptFileName(9, true) + ", mrscene.zat, mrscene.dat";
}

void BuildLabelTable(Engine& e) {
  e.labels.Clear();
  e.cursor = 0;
  std::string name;
  for (;;) {
    char c = e.Cur();
    if (c == '\t' || c == '\n' || c == ' ') { ++e.cursor; continue; }
    if (c == '\0') break;
    if (c == '*') {
      ReadLabel(e, &name);
      AsciiLower(&name);
      if (e.labels.index.count(name))
        ErrorReport(e, "エラー", Format("ラベル*%sの多重定義です。", SjisToUtf8(name).c_str()));
      if (static_cast<int>(e.labels.entries.size()) >= limits::kMaxLabels)
        ErrorReport(e, "エラー", Format("ラベルが多すぎます（最大%d個）。", limits::kMaxLabels));
      // ReadLabel skipped the blanks after the name.
      int32_t pos = e.cursor;
      if (e.Cur() == '\n') pos = e.cursor + 1;
      e.labels.index.emplace(name, static_cast<int>(e.labels.entries.size()));
      e.labels.entries.push_back({pos, name});
      e.cursor = pos;
      continue;
    }
    while (e.Cur() != '\n' && e.Cur() != '\0') ++e.cursor;
  }
}

void GotoLabel(Engine& e, std::string_view name) {
  std::string lower(name);
  AsciiLower(&lower);
  const Label* l = e.labels.Find(lower);
  if (!l)
    ErrorReport(e, "ラベルエラー",
                Format("ラベル*%sは存在しません", SjisToUtf8(std::string(name)).c_str()));
  e.cursor = l->position;
  e.upcalls.logLabel(e, lower);
}

bool LabelExists(const Engine& e, std::string_view name) {
  std::string lower(name);
  AsciiLower(&lower);
  return e.labels.Find(lower) != nullptr;
}

void LocateLine(const Engine& e, int32_t offset, int* fileNumber, int* line) {
  int k = 0;
  int feeds = 0, base = 0;
  const ScriptBuffer& s = e.script;
  if (offset > s.length) offset = s.length;
  for (int32_t p = 0;; ++p) {
    // A scrambled script keeps no slot ends: lines count from its start.
    // (The offset itself may be the first of the next file.)
    while (s.fromPlainText && k < limits::kScriptSlots - 1 && p > s.fileEnd[k]) {
      ++k;
      base = feeds;
    }
    if (p >= offset) break;
    if (s.text[static_cast<size_t>(p)] == '\n') ++feeds;
  }
  *fileNumber = k;
  *line = feeds - base + 1;
}

}  // namespace mrv
