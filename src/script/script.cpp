#include "script/script.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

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

// Reads a file of the game folder whole.
static bool ReadGameFile(const Engine& e, const std::string& name, std::vector<uint8_t>* out) {
  return ReadWholeFile(JoinPath(e.gameFolder, name), out);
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

// Text mode: CR LF reads as LF, and 0x1A ends the text.
static void AppendTextMode(std::string* buf, std::string_view raw) {
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == 0x1A) break;
    if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    *buf += c;
  }
}

ScriptFileText DecodeScriptFile(const std::vector<uint8_t>& raw) {
  ScriptFileText f;
  std::string_view bytes(reinterpret_cast<const char*>(raw.data()), raw.size());
  if (bytes.substr(0, 3) != "\xEF\xBB\xBF") {
    f.looksUtf8 = LooksLikeUtf8Japanese(bytes);
    AppendTextMode(&f.text, bytes);
    return f;
  }
  f.utf8 = true;
  bytes.remove_prefix(3);
  bytes = bytes.substr(0, bytes.find('\x1A'));  // text mode ends the text there
  std::string converted;
  size_t bad = 0;
  if (!Utf8ToSjisExact(bytes, &converted, &bad)) {
    f.badLine = 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(bad), '\n'));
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
    }
  }
  AppendTextMode(&f.text, converted);
  return f;
}

std::string Utf8Warning(const ScriptBuffer& s) {
  std::vector<std::string> files;
  for (int n = 0; n < limits::kScriptSlots; ++n)
    if (s.slotLooksUtf8[n]) files.push_back(ScriptFileName(n, s.slotFromZeroName[n]));
  if (files.empty()) return "";
  std::string list;
  for (const std::string& f : files) list += (list.empty() ? "" : ", ") + f;
  const std::string& f = files[0];
  return "miravel: warning: " + list + (files.size() > 1 ? " look" : " looks") +
         " like UTF-8 text; a script is read as Shift-JIS unless it begins with the UTF-8 "
         "byte-order mark, so its Japanese text will be garbled. Convert it:\n"
         "  iconv -f UTF-8 -t CP932 " + f + " > " + f + ".sjis && mv " + f + ".sjis " + f + "\n"
         "or mark it as UTF-8 (save it \"with BOM\" in your editor, or\n"
         "  sed -i '1s/^/\\xEF\\xBB\\xBF/' " + f + ")\n";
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
  // The first UTF-8 file with a character CP932 lacks.
  int badSlot = 0, badLine = 0;
  int32_t badSlotStart = 0;
  std::string badChar;
  uint32_t badCodePoint = 0;
  if (!plainPresent && GameFileExists(e, "mrscene.zat")) { scrambled = "mrscene.zat"; key = kScrambleKeyZat; }
  else if (!plainPresent && GameFileExists(e, "mrscene.dat")) { scrambled = "mrscene.dat"; key = kScrambleKeyDat; }

  if (scrambled) {
    std::vector<uint8_t> raw;
    ReadGameFile(e, scrambled, &raw);
    for (uint8_t c : raw) text += static_cast<char>(c ^ key);
    text += '\n';
    s.fromPlainText = false;
    s.scrambledName = scrambled;
  } else {
    for (int n = 0; n < limits::kScriptSlots; ++n) {
      std::vector<uint8_t> raw;
      const std::string name = ScriptFileName(n, false), zeroName = ScriptFileName(n, true);
      bool got = names.MayHave(name) && ReadGameFile(e, name, &raw);
      if (!got && n < 10 && names.MayHave(zeroName) && ReadGameFile(e, zeroName, &raw)) {
        got = true;
        s.slotFromZeroName[n] = true;
      }
      if (got) {
        ScriptFileText file = DecodeScriptFile(raw);
        if (file.badLine && !badLine) {
          badSlot = n;
          badLine = file.badLine;
          badChar = file.badChar;
          badCodePoint = file.badCodePoint;
          badSlotStart = static_cast<int32_t>(text.size());
        }
        s.slotUtf8[n] = file.utf8;
        s.slotLooksUtf8[n] = file.looksUtf8;
        text += file.text;
      }
      s.slotLoaded[n] = got;
      s.fileEnd[n] = static_cast<int32_t>(text.size());
      text += '\n';
    }
    s.fromPlainText = true;
  }
  SetScriptText(&s, std::move(text));
  ApplyFirstLineOptions(e);
  if (badLine) {
    // The report shows the line: the cursor goes to its end.
    int32_t p = badSlotStart;
    for (int line = 1; line < badLine && p < s.fileEnd[badSlot]; ++p)
      if (s.At(p) == '\n') ++line;
    while (p < s.fileEnd[badSlot] && s.At(p) != '\n') ++p;
    e.cursor = p;
    std::string file = ScriptFileName(badSlot, s.slotFromZeroName[badSlot]);
    if (badCodePoint)
      ErrorReport(e, "エラー",
                  Format("%s %d行目の文字「%s」(U+%04X)はShift-JISにないため、UTF-8のスクリプトを読み込めません。",
                         file.c_str(), badLine, badChar.c_str(), badCodePoint));
    ErrorReport(e, "エラー",
                Format("%s %d行目はUTF-8として正しくないため、スクリプトを読み込めません。", file.c_str(),
                       badLine));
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
  for (int32_t p = 0; p < offset; ++p) {
    // A scrambled script keeps no slot ends: lines count from its start.
    while (s.fromPlainText && k < limits::kScriptSlots - 1 && p > s.fileEnd[k]) {
      ++k;
      base = feeds;
    }
    if (s.text[static_cast<size_t>(p)] == '\n') ++feeds;
  }
  *fileNumber = k;
  *line = feeds - base + 1;
}

}  // namespace mrv
