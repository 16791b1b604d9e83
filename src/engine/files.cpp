// The script engine's file commands: CSV files, text and ini files, the
// settings registry, documents and programs, and the define-phase switches
// of what the game keeps and loads. The rows are at the end.
//
// File names are script names resolved in the game folder (any letter
// case, "\" or "/"); a name that leads outside it (an absolute path, a
// climb out with "..", a link) is treated as missing.

#include <cstring>
#include <string>
#include <vector>

#include "engine/commands.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "script/command.h"
#include "script/error.h"
#include "script/sjis.h"

namespace mrv {

namespace {

// ---------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------

// A "$" target whose number is a numeric expression.
int StringTargetExpr(Engine& e, const char* message) {
  if (PeekArgument(e) != '$') ErrorReport(e, "構文エラー", message);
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

static void CmdCsvread(Engine& e) {
  RequireOpenCsv(e);
  e.ret.number = 0;
  for (;;) {
    const char kind = PeekArgument(e);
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

static void CmdCsvwrite(Engine& e) {
  RequireOpenCsv(e);
  CsvState& csv = e.csv;
  std::string out = csv.atStart ? "" : "\r\n";
  for (bool first = true;; first = false) {
    if (!first) out += ',';
    const char c = PeekArgument(e);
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

static void CmdCsveof(Engine& e) {
  const int n = ReadNumVar(e, "csveofの第一引数は数字変数です。");
  StoreNumber(e, n, e.csv.file.AtEnd() ? 1 : 0);
}

static void CmdCsvclose(Engine& e) { CloseCsv(e); }

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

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

static void CmdFileexist(Engine& e) {
  const int n = ReadNumVar(e, "fileexistの第一引数は数字変数です。", "エラー");
  const std::string name = ReadNextString(e);
  StoreNumber(e, n, res::ResourceExists(e, name) ? 1 : 0);
}

static void CmdFilecreate(Engine& e) { res::CreateEmptyFile(e, ReadStringExpr(e)); }

static void CmdFileremove(Engine& e) { res::RemoveFile(e, ReadStringExpr(e)); }

static void CmdGetini(Engine& e) {
  const int n = StringTargetExpr(e, "getiniの第一引数は文字変数です。");
  const std::string file = ReadNextString(e);
  const std::string section = ReadNextString(e);
  const std::string key = ReadNextString(e);
  e.vars.str[n] = res::ReadIniValue(e, file, section, key);
}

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

// The program a name stands for: the file of that name in the game folder
// when there is one (a program "x.exe" also as "x"), else a bare name found
// along PATH (also without ".exe"). Empty when it is neither: a path that is
// not inside the game folder is never started.
static std::string FindProgram(const Engine& e, const std::string& sjisName) {
  const size_t n = sjisName.size();
  const bool exe = n > 4 && res::LowerSjis(sjisName.substr(n - 4)) == ".exe";
  std::string path = res::ResolvePath(e, sjisName);
  if (path.empty() && exe) path = res::ResolvePath(e, sjisName.substr(0, n - 4));
  if (!path.empty()) return path;
  const std::string name = SjisToUtf8(sjisName);
  if (name.find_first_of("/\\") != std::string::npos) return {};
  path = FindOnPath(name);
  if (path.empty() && exe) path = FindOnPath(name.substr(0, name.size() - 4));
  return path;
}

// What `shell` may open: an http, https or mailto address as it is, or a
// file or folder inside the game folder by its real path. Empty otherwise
// (a file:// address, another scheme, a path outside, an option).
static std::string ShellTarget(const Engine& e, const std::string& sjisName) {
  std::string path = res::ResolvePath(e, sjisName);
  if (!path.empty()) return path;
  const std::string target = SjisToUtf8(sjisName);
  const std::string lower = res::LowerSjis(target);
  for (const char* scheme : {"http://", "https://", "mailto:"})
    if (lower.rfind(scheme, 0) == 0 && lower.size() > std::strlen(scheme)) {
      for (unsigned char c : target)
        if (c < 0x20 || c == 0x7f) return {};
      return target;
    }
  return {};
}

// Whether the player lets the game go on with `what` (a program or an
// address; `text` is the question), asked once per game and `what`.
static bool PlayerAllows(Engine& e, const std::string& what, const std::string& text) {
  return e.platform.PlayerAllows(res::ResolvePath(e, "."), what, text);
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

static void CmdShell(Engine& e) {
  const std::string name = ReadStringExpr(e);
  const std::string target = ShellTarget(e, name);
  if (target.empty()) {
    std::fprintf(stderr, "miravel: shell opens only http, https and mailto addresses and files "
                         "of the game folder, not %s\n", SjisToUtf8(name).c_str());
    return;
  }
  const bool file = target[0] == '/';
  const std::string question =
      std::string(file ? "このゲームが次のファイルを開こうとしています。許可しますか？"
                       : "このゲームが次のアドレスを開こうとしています。許可しますか？") +
      "\n\n" + target;
  // An address begins with its scheme and a file with "/": neither can be
  // taken for an option of the opener.
  if (PlayerAllows(e, target, question)) e.platform.OpenDocument(target);
}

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
  const std::string found = FindProgram(e, args[0]);
  if (found.empty()) {
    std::fprintf(stderr, "miravel: winexec: no program %s in the game folder or along PATH\n",
                 SjisToUtf8(args[0]).c_str());
    return;
  }
  args[0] = found;
  std::string shown = found;
  for (size_t i = 1; i < args.size(); ++i) {
    args[i] = SjisToUtf8(args[i]);
    shown += " " + args[i];
  }
  // Started directly, never through a shell: the arguments reach the
  // program as they are.
  if (!PlayerAllows(e, found, "このゲームが次のプログラムを起動しようとしています。許可しますか？\n\n" + shown))
    return;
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
// Define-phase switches
// ---------------------------------------------------------------------------

static void CmdSavedir(Engine& e) {
  persist::SetSaveDir(e, ReadStringExpr(e));
  // The label log starts again: the labels passed are logged afresh, also
  // by the statements that took their logging as done.
  e.cache.Forget();
}

static void CmdFilelog(Engine& e) { e.persist.fileLogOn = true; }

static void CmdLabellog(Engine& e) { e.persist.labelLogOn = true; }

static void CmdNoloaderror(Engine& e) { e.noLoadError = true; }


}  // namespace

void CloseCsv(Engine& e) {
  CsvState& csv = e.csv;
  csv.file.Close();
  if (!csv.extractedPath.empty()) res::RemoveDiskFile(csv.extractedPath);
  csv.extractedPath.clear();
  csv.reading = false;
  csv.atStart = true;
}

static const CommandRow kFileCommands[] = {
    // files, CSV and the system
    {"csvopen", CmdCsvopen, PhaseGroup::Both, "csvopen file:data, mode:string",
     "opens a CSV file for reading or writing"},
    {"csvread", CmdCsvread, PhaseGroup::Both, "csvread target:var [, target:var]...",
     "reads the next fields of the open CSV file"},
    {"csvwrite", CmdCsvwrite, PhaseGroup::Both, "csvwrite item:value [, item:value]...",
     "writes one line of fields to the open CSV file"},
    {"csveof", CmdCsveof, PhaseGroup::Both, "csveof %n",
     "sets %n to 1 at the end of the CSV file being read"},
    {"csvclose", CmdCsvclose, PhaseGroup::Both, "csvclose", "closes the CSV file"},
    {"readfile", CmdReadfile, PhaseGroup::Both, "readfile $n, file:data",
     "reads a whole text file into $n"},
    {"fileexist", CmdFileexist, PhaseGroup::Game, "fileexist %n, file:data",
     "sets %n to 1 when a file exists in the folder or the archives"},
    {"filecreate", CmdFilecreate, PhaseGroup::Both, "filecreate file:data",
     "creates an empty file"},
    {"fileremove", CmdFileremove, PhaseGroup::Both, "fileremove file:data", "deletes a file"},
    {"getini", CmdGetini, PhaseGroup::Both, "getini $n, file:data, section:string, key:string",
     "reads a value from an ini file"},
    {"getreg", CmdGetreg, PhaseGroup::Both, "getreg $n, path:string, value:string",
     "reads a value from the settings registry"},
    {"shell", CmdShell, PhaseGroup::Both, "shell document:string",
     "opens a document or web address with the desktop's program for it"},
    {"winexec", CmdWinexec, PhaseGroup::Both, "winexec line:string, wait",
     "starts a program (and waits for it when wait is 1)"},
    {"savedir", CmdSavedir, PhaseGroup::Define, "savedir folder:string",
     "keeps saved games in a folder of their own"},
    {"filelog", CmdFilelog, PhaseGroup::Define, "filelog",
     "records which files the game has opened"},
    {"labellog", CmdLabellog, PhaseGroup::Define, "labellog",
     "records which labels the game has passed"},
    {"noloaderror", CmdNoloaderror, PhaseGroup::Define, "noloaderror",
     "skips missing pictures and sounds silently"},
};

// The reference entries of the file commands (see CommandDoc).
static const CommandDoc kFileDocs[] = {
    {"csvopen",
     "file: the CSV file's name in the game folder; for reading it may also be in the archives\n"
     "mode: `\"r\"` reads, `\"w\"` writes (an existing file is emptied); `\"rc\"` and `\"wc\"` do "
     "the same with the file scrambled as a packed script is",
     "Opens the one CSV file a game may have open at a time. A record is a line of fields "
     "parted by `,`; fields are not quoted, so they cannot hold a comma or a line break. A file "
     "read from the archives is taken out into a scratch file, removed again at `csvclose`.",
     "`エラー` `CSVファイルを二つ同時に開こうとしました。`: a CSV file is open already\n"
     "`エラー` `csvファイルが開けません。`: the file is missing, cannot be written, or the mode "
     "is none of the four",
     "nothing", "csvopen \"scores.csv\", \"w\"\ncsvwrite \"Aoi\", 120\ncsvclose"},
    {"csvread",
     "target: a `$n` takes the next field as it is; a `%n` takes its decimal value (blanks "
     "dropped, 0 when it holds no digits); more targets read on, into the next record when one "
     "runs out",
     "Reads fields from where the last `csvread` stopped, one for each target. A file opened "
     "for writing gives empty fields.",
     "`エラー` `csvファイルを開いていません。`: no CSV file is open\n"
     "`エラー` `csvreadの指定が間違っています。`: a target is neither `$n` nor `%n`",
     "the fields in the targets; `getret` gives 0",
     "csvopen \"scores.csv\", \"r\"\ncsvread $0, %0\ncsvclose"},
    {"csvwrite",
     "item: a string (`\"…\"` or `$n`) written as it is, a number (`%n`, digits, `+` or `-` "
     "first) written in decimal, or the name of a string or numeric alias, written as its value",
     "Writes one record: the items parted by `,`, after a line break (CR LF) unless it is the "
     "file's first. Nothing is written to a file opened for reading.",
     "`エラー` `csvファイルを開いていません。`: no CSV file is open\n"
     "`エラー` `csvwriteの指定が間違っています。`: an item is of none of these kinds",
     "nothing", "csvopen \"scores.csv\", \"w\"\ncsvwrite \"Aoi\", %0, $1\ncsvclose"},
    {"csveof", "%n: set to 1 once reading has reached the end of the file, else 0",
     "Tells whether the CSV file being read has no more fields. Without an open file it gives 0.",
     "`csveofの第一引数は数字変数です。`: the argument is not a numeric variable",
     "1 or 0 in %n",
     "csvopen \"scores.csv\", \"r\"\n*more\ncsvread $0\ncsveof %0\nif %0 == 0 goto *more\ncsvclose"},
    {"csvclose", "",
     "Closes the CSV file, so that another may be opened; does nothing when none is open. A "
     "reset of the game closes it too.",
     "none", "nothing", "csvopen \"scores.csv\", \"r\"\ncsvclose"},
    {"readfile",
     "$n: set to the file's text\n"
     "file: the file's name in the game folder or the archives",
     "Reads a whole file as it is, line breaks included; the text ends at a NUL byte if the "
     "file holds one. A file found nowhere gives the empty string.",
     "`readfileの第一引数は文字変数です。`: the first argument is not a string variable",
     "the text in $n", "readfile $0, \"readme.txt\""},
    {"fileexist",
     "%n: set to 1 when the file exists, else 0\n"
     "file: the name to look for, in the game folder and the archives",
     "Looks a file up without opening it.",
     "`エラー` `fileexistの第一引数は数字変数です。`: the first argument is not a numeric "
     "variable",
     "1 or 0 in %n", "fileexist %0, \"bg.png\"\nif %0 == 1 bg \"bg.png\", 1"},
    {"filecreate", "file: the file's name in the game folder; its folder must exist",
     "Creates the file empty, or empties the one there. A name outside the game folder, or "
     "in a folder that does not exist, is left alone without a word.",
     "none", "nothing", "filecreate \"flag.dat\""},
    {"fileremove", "file: the file's name in the game folder",
     "Deletes the file; a link is removed itself, never what it leads to. A missing file, a "
     "folder or a name outside the game folder is left alone without a word.",
     "none", "nothing", "fileremove \"flag.dat\""},
    {"getini",
     "$n: set to the value; the variable's number may be an expression (`$%0`)\n"
     "file: the ini file's name in the game folder\n"
     "section: the section, as `[section]` writes it\n"
     "key: the key, as `key=value` writes it",
     "Reads one value of an ini file, at most 255 bytes. A missing file, section or key gives "
     "the empty string.",
     "`getiniの第一引数は文字変数です。`: the first argument is not a string variable",
     "the value in $n", "getini $0, \"config.ini\", \"player\", \"name\""},
    {"getreg",
     "$n: set to the value; the variable's number may be an expression\n"
     "path: the key, as a section name of the registry file (`Software\\Maker\\Game`)\n"
     "value: the value's name, as a key in that section",
     "Reads a value of the settings registry, which on this system is the ini file "
     "`registry.ini` in `$XDG_CONFIG_HOME/miravel`; at most 255 bytes. What is not there gives "
     "the empty string.",
     "`getregの第一引数は文字変数です。`: the first argument is not a string variable",
     "the value in $n", "getreg $0, \"Software\\\\Maker\\\\Game\", \"InstallDir\""},
    {"shell",
     "document: an `http://`, `https://` or `mailto:` address, or a file or folder of the game "
     "folder",
     "Opens it with the desktop's program for it, without waiting. The player is asked first, "
     "once for each game and document; the answer is remembered. Anything else (another "
     "scheme, a path outside the game folder) is not opened, and standard error says so.",
     "none", "nothing", "shell \"https://example.org/\""},
    {"winexec",
     "line: the program and its arguments, parted by blanks (double quotes group); the "
     "program is a file of the game folder or a name found along `PATH` (`.exe` may be left "
     "on)\n"
     "wait: 0 goes on at once; another number waits until the program ends, the window alive "
     "meanwhile",
     "Starts the program directly, never through a shell, in the game folder; CD audio and "
     "MIDI music stop first. The player is asked first, once for each game and program. A "
     "program not found or not allowed is not started, and standard error says so.",
     "none", "nothing", "winexec \"notes.exe readme.txt\", 0"},
    {"savedir", "folder: a folder inside the game folder (`\\` or `/` between parts)",
     "Keeps the saved games, `gloval.sav`, `kidoku.dat`, `envdata` and the two logs in that "
     "folder instead of the game folder. A folder outside the game folder is not used, and "
     "standard error says so once.",
     "none", "nothing", "savedir \"save\""},
    {"filelog", "",
     "Keeps a log of every picture the game shows, in `Mrvlflog.dat`, read at the start and "
     "written at the end. The condition `fchk \"file\"` and the string `(\"file\") \"seen\" \"not seen\"` ask it.",
     "none", "nothing", "filelog"},
    {"labellog", "",
     "Keeps a log of every label the game passes, in `Mrvlllog.dat`, read at the start and "
     "written at the end. The condition `lchk *label` and the string `[*label] \"passed\" \"not passed\"` ask it.",
     "none", "nothing", "labellog"},
    {"noloaderror", "",
     "A picture, sound or movie that cannot be found is skipped without a word, where it would "
     "otherwise stop the game with a load error.",
     "none", "nothing", "noloaderror"},
};

void RegisterFileCommands(CommandTable& table) {
  table.Register("Files and logs", kFileCommands, kFileDocs);
}

}  // namespace mrv
