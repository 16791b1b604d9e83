// File, CSV and system commands run by scripts, with the files made here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/lang_util.h"
#include "script/sjis.h"
#include "resource/archive_table.h"
#include "support/folder.h"

namespace mrv::test {
namespace {

namespace fs = std::filesystem;

// XORs every byte with the one key, so the same function scrambles and unscrambles: applied twice
// it gives the input back.
std::string Scrambled(const std::string& bytes) {
  std::string out = bytes;
  for (char& c : out) c = static_cast<char>(c ^ kScrambleKeyDat);
  return out;
}

// Writes the files first, so that archives and data are in place when the define section runs,
// then runs the script to its end. Each line in `define` must bring its own line break, while
// `body` gets one appended. The game is returned however the run ended, so callers check
// result.kind themselves.
std::unique_ptr<Game> Play(const std::function<void(const TempDir&)>& files, const std::string& body,
                           const std::string& define = "") {
  auto g = std::make_unique<Game>();
  files(g->dir);
  g->Script("*define\n" + define + "game\n*start\n" + body + "\nend\n");
  g->Run();
  return g;
}

// Writes two records, reads them back in the same mode, and checks the bytes on disk as well as
// the variables. %5 is still 0, so %5+12 is written as 12, and the alias who is written as its
// text. Records are parted by CR LF with none after the last, and fields carry no quotes.
TEST(CsvCommands, RoundTripPlainAndScrambled) {
  const std::string records = Utf8ToSjis("名前,12,表x\r\n二,-3,y");  // 表 ends in the byte "\"
  for (const char* mode : {"", "c"}) {
    const std::string w = std::string("w") + mode, r = std::string("r") + mode;
    auto g = Play([](const TempDir&) {},
                  "csvopen \"日本.csv\",\"" + w + "\"\n"
                  "csvwrite \"名前\",%5+12,who\n"
                  "csvwrite \"二\",-3,\"y\"\n"
                  "csvclose\n"
                  "csvopen \"日本.csv\",\"" + r + "\"\n"
                  "csvread $0,%0,$1,$2\n"  // the fourth target takes the next record's first field
                  "csveof %9\n"
                  "csvread %1\n"
                  "csvread $3\n"
                  "csveof %10\n"
                  "csvclose",
                  "stralias who,\"表x\"\n");
    ASSERT_EQ(g->result.kind, RunResult::End) << mode << ": " << g->result.errorMessage;
    const std::string disk = g->dir.Read("日本.csv");
    // An empty mode string starts with its terminating NUL, so *mode is false for the plain pass
    // and true for "c", whose file must hold the scrambled bytes.
    EXPECT_EQ(disk, *mode ? Scrambled(records) : records) << mode;
    EXPECT_EQ(g->Str(0), "名前") << mode;
    EXPECT_EQ(g->Num(0), 12) << mode;
    EXPECT_EQ(g->Str(1), "表x") << mode;
    EXPECT_EQ(g->Str(2), "二") << mode;
    // The first csvread already took 二 from the second record, so this one goes on in the middle
    // of that record with -3.
    EXPECT_EQ(g->Num(1), -3) << mode;
    EXPECT_EQ(g->Str(3), "y") << mode;
    EXPECT_EQ(g->Num(9), 0) << mode << ": the end is not reached yet";
    EXPECT_EQ(g->Num(10), 1) << mode << ": the last record was read";
  }
}

TEST(CsvCommands, ScrambledFileReadPlainGivesScrambledBytes) {
  const std::string field = Utf8ToSjis("名前");
  auto g = Play([&](const TempDir& d) { d.Write("s.csv", Scrambled(field)); },
                "csvopen \"s.csv\",\"r\"\ncsvread $0\ncsvclose\n"
                "csvopen \"s.csv\",\"rc\"\ncsvread $1\ncsvclose");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  // Compared in the engine's own variables, which hold Shift-JIS bytes. Str gives UTF-8 text,
  // which would not suit the scrambled bytes.
  EXPECT_EQ(g->engine->vars.str[0], Scrambled(field));
  EXPECT_EQ(g->engine->vars.str[1], field);
}

// Blanks and tabs are dropped even between digits, so " 1 2\t3 " reads as 123. Reading stops at
// the first character that is no digit, so "-4x" gives -4, and a leading plus is accepted. The
// fifth target finds no field left and gets 0 without an error.
TEST(CsvCommands, NumberFieldsDropBlanks) {
  auto g = Play([](const TempDir& d) { d.Write("n.csv", " 1 2\t3 ,-4x,,+7\r\n"); },
                "csvopen \"n.csv\",\"r\"\ncsvread %0,%1,%2,%3,%4\ncsveof %5");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(0), 123);
  EXPECT_EQ(g->Num(1), -4);
  EXPECT_EQ(g->Num(2), 0) << "an empty field";
  EXPECT_EQ(g->Num(3), 7);
  EXPECT_EQ(g->Num(4), 0) << "past the end";
  EXPECT_EQ(g->Num(5), 1);
}

// An archive "arc.mra" holding `name` with `bytes`, stored as they are.
std::string Archive(const std::string& name, const std::string& bytes) {
  // kStored leaves the data as it is, so the size given beside the bytes is simply their own
  // length.
  const std::vector<uint8_t> a = res::WriteMraArchive(
      {{name, res::kStored, {bytes.begin(), bytes.end()}, static_cast<uint32_t>(bytes.size())}}, 0);
  return std::string(a.begin(), a.end());
}

// The entry is stored as data\in.csv and asked for as DATA/In.csv, so neither the letter case nor
// the kind of separator matters in an archive. `mra` in the define section turns archive mode on.
// The last field, b, is read although no line break follows it.
TEST(CsvCommands, ReadFromArchive) {
  auto g = Play([](const TempDir& d) { d.Write("arc.mra", Archive("data\\in.csv", "a,1\r\nb")); },
                "csvopen \"DATA/In.csv\",\"r\"\ncsvread $0,%0,$1\ncsvclose", "mra\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Str(0), "a");
  EXPECT_EQ(g->Num(0), 1);
  EXPECT_EQ(g->Str(1), "b");
}

// Works on the engine state directly, without a script, so archive mode is set by hand and
// extractedPath is filled in as an open from an archive would leave it. The one variable `path`
// goes to ExtractToTemp by pointer, is then opened, and is looked for again after the close.
TEST(CsvCommands, CloseDeletesTheExtractedCopy) {
  Folder f;
  f.Write("arc.mra", Archive("in.csv", "a"));
  f.e.res.archiveMode = true;
  std::string path = "in.csv";
  ASSERT_TRUE(res::ExtractToTemp(f.e, &path));
  ASSERT_TRUE(f.e.csv.file.OpenRead(path, 0));
  f.e.csv.extractedPath = path;
  CloseCsv(f.e);
  EXPECT_FALSE(f.e.csv.file.IsOpen());
  EXPECT_FALSE(fs::exists(path));
}

// The array row first makes and closes a.csv, so that the open for reading succeeds and the error
// comes from csvread's target. In the csveof row no file is open, yet the complaint is about the
// target, not the file.
TEST(CsvCommands, Errors) {
  struct Case {
    const char* body;
    const char* caption;
    const char* text;
  } cases[] = {
      {"csvopen \"a.csv\",\"w\"\ncsvopen \"b.csv\",\"w\"", "エラー",
       "CSVファイルを二つ同時に開こうとしました。"},
      {"csvopen \"none.csv\",\"r\"", "エラー", "csvファイルが開けません。"},
      {"csvopen \"a.csv\",\"x\"", "エラー", "csvファイルが開けません。"},
      {"csvread $0", "エラー", "csvファイルを開いていません。"},
      {"csvwrite 1", "エラー", "csvファイルを開いていません。"},
      {"csvopen \"a.csv\",\"w\"\ncsvclose\ncsvopen \"a.csv\",\"r\"\ncsvread ?0[0]", "エラー",
       "csvreadの指定が間違っています。"},
      {"csvopen \"a.csv\",\"w\"\ncsvwrite nothing", "エラー", "csvwriteの指定が間違っています。"},
      {"csveof $0", "構文エラー", "csveofの第一引数は数字変数です。"},
  };
  for (const Case& c : cases) {
    // The array is declared for all the rows, so ?0[0] exists, and csvread refuses it for being an
    // array element and not for being unknown.
    auto g = RunGame(std::string(c.body) + "\nend\n", "dim ?0[1]\n");
    ASSERT_EQ(g->result.kind, RunResult::Error) << c.body;
    EXPECT_EQ(g->result.errorCaption, c.caption) << c.body;
    EXPECT_EQ(ErrorText(*g), c.text) << c.body;
  }
}

// The file on disk is Sub/Data.TXT and the script asks for sub\data.txt. The second half repeats
// the archive lookup without `mra`, and the same entry no longer counts as existing.
TEST(FileCommands, CaptionAndFileexist) {
  auto g = Play(
      [](const TempDir& d) {
        d.Write("Sub/Data.TXT", "x");
        d.Write("arc.mra", Archive("packed.txt", "y"));
      },
      "caption \"題名 1\"\n"
      "fileexist %0,\"sub\\data.txt\"\n"
      "fileexist %1,\"sub/none.txt\"\n"
      "fileexist %2,\"PACKED.txt\"",
      "mra\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->platform->Caption(), "題名 1");
  EXPECT_EQ(g->Num(0), 1) << "any letter case, either separator";
  EXPECT_EQ(g->Num(1), 0);
  EXPECT_EQ(g->Num(2), 1) << "in the archive";

  g = Play([](const TempDir& d) { d.Write("arc.mra", Archive("packed.txt", "y")); },
           "fileexist %0,\"packed.txt\"");
  EXPECT_EQ(g->Num(0), 0) << "archives count only in archive mode";
}

// A missing file is no error for these commands: readfile gives an empty string, fileremove does
// nothing, and filecreate in a folder that does not exist makes neither file nor folder. The
// script therefore still reaches its end.
TEST(FileCommands, ReadfileCreateRemove) {
  auto g = Play(
      [](const TempDir& d) {
        d.Write("crlf.txt", Utf8ToSjis("一行目\r\n二行目\r\n"));
        // The length 12 is given (6 + 1 + 5) because a plain literal would be cut at its NUL. With
        // the whole content on disk, $1 shows that readfile itself stops at the NUL.
        d.Write("nul.txt", std::string("before\0after", 12));
        d.Write("old.txt", "something");
        d.Write("arc.mra", Archive("packed.txt", "in the archive"));
      },
      "readfile $0,\"crlf.txt\"\n"
      "readfile $1,\"nul.txt\"\n"
      "readfile $2,\"none.txt\"\n"
      "readfile $3,\"packed.txt\"\n"
      "filecreate \"old.txt\"\n"
      "filecreate \"new.txt\"\n"
      "filecreate \"nofolder/x.txt\"\n"
      "fileremove \"NEW.TXT\"\n"
      "fileremove \"never.txt\"",
      "mra\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Str(0), "一行目\r\n二行目\r\n") << "line ends stay as they are";
  EXPECT_EQ(g->Str(1), "before");
  EXPECT_EQ(g->Str(2), "");
  EXPECT_EQ(g->Str(3), "in the archive");
  EXPECT_TRUE(fs::exists(g->dir.path() + "/old.txt"));
  EXPECT_EQ(fs::file_size(g->dir.path() + "/old.txt"), 0u) << "an existing file is emptied";
  // new.txt was made by filecreate and removed under the name NEW.TXT, so fileremove ignores the
  // letter case too.
  EXPECT_FALSE(fs::exists(g->dir.path() + "/new.txt"));
  EXPECT_FALSE(fs::exists(g->dir.path() + "/nofolder"));
}

TEST(FileCommands, IniValues) {
  // Each entry tests one rule. The blank behind 物語 is trimmed, while the quotes around "  spaced
  // " are removed and the blanks inside them kept. [Game] and [game] count as the same section, so
  // a key missing from the first is still found in the second.
  const std::string ini = Utf8ToSjis(
      "; settings\r\n"
      "[Game]\r\n"
      "Title = 物語 \r\n"
      "quoted=\"  spaced  \"\r\n"
      "[Other]\r\n"
      "title=other\r\n"
      "[game]\r\n"
      "late=second section of the same name\r\n");
  auto g = Play([&](const TempDir& d) { d.Write("conf/setup.ini", ini); },
                "getini $0,\"conf\\setup.ini\",\"game\",\"TITLE\"\n"
                "getini $1,\"conf\\setup.ini\",\"Other\",\"title\"\n"
                "getini $2,\"conf\\setup.ini\",\"Game\",\"quoted\"\n"
                "getini $3,\"conf\\setup.ini\",\"Game\",\"missing\"\n"
                "getini $4,\"conf\\setup.ini\",\"Nowhere\",\"title\"\n"
                "getini $5,\"missing.ini\",\"Game\",\"title\"\n"
                "mov %0,6:getini $%0,\"conf\\setup.ini\",\"game\",\"late\"");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Str(0), "物語");
  EXPECT_EQ(g->Str(1), "other");
  EXPECT_EQ(g->Str(2), "  spaced  ");
  EXPECT_EQ(g->Str(3), "");
  EXPECT_EQ(g->Str(4), "");
  EXPECT_EQ(g->Str(5), "");
  // %0 holds 6 when getini runs, so the target $%0 is $6.
  EXPECT_EQ(g->Str(6), "second section of the same name");
}

// getreg reads miravel/registry.ini below XDG_CONFIG_HOME and matches keys and names in any letter
// case. The file is written in UTF-8 here, unlike the Shift-JIS ini file above, and 物語 must still
// arrive intact. A value is cut to 255 bytes, which the 300 x's show, and an unknown key or name
// gives an empty string.
TEST(FileCommands, RegistryValues) {
  TempDir config;
  config.Write("miravel/registry.ini",
               "[Software\\Maker\\Game]\nInstallPath=/opt/物語\nlong=" + std::string(300, 'x') + "\n");
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  auto g = Play([](const TempDir&) {},
                "getreg $0,\"software\\maker\\game\",\"installpath\"\n"
                "getreg $1,\"Software\\Maker\\None\",\"InstallPath\"\n"
                "getreg $2,\"Software\\Maker\\Game\",\"none\"\n"
                "getreg $3,\"Software\\Maker\\Game\",\"long\"");
  // Unset before the first ASSERT, since a failing ASSERT leaves the test at once and the variable
  // would still point at this test's folder in later tests.
  unsetenv("XDG_CONFIG_HOME");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Str(0), "/opt/物語");
  EXPECT_EQ(g->Str(1), "");
  EXPECT_EQ(g->Str(2), "");
  EXPECT_EQ(g->Str(3), std::string(255, 'x'));
}

TEST(FileCommands, WindowQueries) {
  auto g = Play([](const TempDir&) {}, "getwindowsize %0,%1\nisfull %2\nminimizewindow");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(0), 640);
  EXPECT_EQ(g->Num(1), 480);
  EXPECT_EQ(g->Num(2), 0);
  EXPECT_TRUE(g->platform->Minimized());

  // The window size comes from the script's first line: with ;mode800 it is 800 by 600, without it
  // 640 by 480 as above.
  g = RunScript(";mode800\n*define\ngame\n*start\ngetwindowsize %0,%1\nend\n");
  EXPECT_EQ(g->Num(0), 800);
  EXPECT_EQ(g->Num(1), 600);
}

TEST(FileCommands, DefineSwitches) {
  // The script's own line is savedir "saves\". The backslash before the closing quote does not
  // escape it, and saveDir drops it: the folder is kept as "saves".
  auto g = Play([](const TempDir&) {}, "",
                "savedir \"saves\\\"\nfilelog\nlabellog\nnoloaderror\nctrlalt\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  const Engine& e = *g->engine;
  EXPECT_EQ(e.persist.saveDir, "saves");
  // The log names keep the argument as written: two backslashes.
  EXPECT_EQ(e.persist.fileLog.fileName, "saves\\\\Mrvlflog.dat");
  EXPECT_EQ(e.persist.labelLog.fileName, "saves\\\\Mrvlllog.dat");
  EXPECT_TRUE(e.persist.fileLogOn);
  EXPECT_TRUE(e.persist.labelLogOn);
  EXPECT_TRUE(e.noLoadError);
  EXPECT_TRUE(e.input.skipKeyNeedsAlt);
}

// The helper is given a message number (or none), a time to stay on, and further arguments. It
// writes those arguments to ran.txt one to a line, then "reply" if the engine waits for it or "-"
// if not. The rows cover a reply that resumes the script, one that ends the engine, a helper that
// just ends, and a start without waiting.
TEST(FileCommands, WinexecWaitsForTheReply) {
  const std::string program = MIRAVEL_REPLY_PROGRAM;
  struct Case {
    std::string line;
    int wait;
    RunResult::Kind kind;  // how the run ends
    bool after;            // the statement after winexec ran
    const char* ran;       // what the program wrote
  } cases[] = {
      // resumes on the message while the program stays on
      {"helper 0x40a 3000 \"two words\" a\\\"b", 1, RunResult::End, true,
       "two words\na\"b\nreply\n"},
      {"helper 1044 3000", 1, RunResult::Close, false, "reply\n"},  // 0x414: the engine ends
      {"helper none 0", 1, RunResult::End, true, "reply\n"},        // resumes at its end
      {"helper none 0", 0, RunResult::End, true, "-\n"},
      {"helper.exe 0x40a 0 x", 1, RunResult::End, true, "x\nreply\n"},  // "x.exe" is also "x"
  };
  for (const Case& c : cases) {
    Game g;
    fs::copy_file(program, g.dir.path() + "/helper");
    g.dir.Write("line.txt", c.line);  // a script literal cannot hold a double quote
    g.Script("*define\ngame\n*start\nreadfile $0,\"line.txt\"\nwinexec $0," + std::to_string(c.wait) +
             "\nmov %0,1\nend\n");
    // Answers the box that asks the player for consent; without a yes the helper would not be
    // started.
    g.Events("0 answer yes\n");
    g.Run();
    const std::string label = c.line + " wait " + std::to_string(c.wait);
    EXPECT_EQ(g.result.kind, c.kind) << label << ": " << g.result.errorMessage;
    EXPECT_EQ(g.Num(0), c.after ? 1 : 0) << label;
    // The limit has to stay below the 3000 the first two helpers stay on; otherwise a winexec that
    // waited for the program's end would pass as well.
    EXPECT_LT(g.platform->Now(), 2500u) << label << ": did not wait for the program's end";
    if (c.wait == 0) {
      // With wait 0 the run can be over before the helper has written its file, so the test polls
      // for up to 200 × 10 ms = 2 s.
      for (int i = 0; i < 200 && g.dir.Read("ran.txt").empty(); ++i) usleep(10000);
    }
    EXPECT_EQ(g.dir.Read("ran.txt"), c.ran) << label;
  }
}

// winexec and shell ask the player first, once per game and program; a
// program comes from the game folder or PATH only, and shell opens only web
// and mail addresses and the game's own files.
TEST(FileCommands, ProgramsAndDocumentsOnlyWithConsent) {
  // The first line of the consent box. The count below takes only messages that begin with it, so
  // other boxes do not count as a question.
  const std::string question = "このゲームが次のプログラムを起動しようとしています。許可しますか？";
  struct Case {
    std::string body;
    std::string answers;      // answer events, in order
    int asked;                // boxes shown
    const char* ran;          // what the helper wrote ("" nothing)
    bool madeOutside;         // the shell command's file appeared
  } cases[] = {
      {"winexec \"helper none 0 a\",1", "yes", 1, "a\nreply\n", false},
      {"winexec \"helper none 0 a\",1", "no", 1, "", false},
      {"winexec \"helper none 0 a\",1", "ok", 1, "", false},  // only a yes allows
      // Once per program: the second start is not asked again.
      {"winexec \"helper none 0 a\",1\nwinexec \"helper none 0 b\",1", "yes", 1, "b\nreply\n", false},  // the file of the second
      {"winexec \"helper none 0 a\",1\nwinexec \"helper none 0 b\",1", "no", 1, "", false},
      {"winexec \"sh -c touch${IFS}OUT\",1", "no", 1, "", false},
      {"winexec \"sh -c touch${IFS}OUT\",1", "yes", 1, "", true},  // the player chose so
      // Paths outside the game folder are never started, nor asked about.
      {"winexec \"/bin/sh -c touch${IFS}OUT\",1", "yes", 0, "", false},
      {"winexec \"..\\helper none 0 a\",1", "yes", 0, "", false},
      {"winexec \"no-such-program-anywhere\",1", "yes", 0, "", false},
  };
  for (const Case& c : cases) {
    Game g;
    TempDir other;
    fs::copy_file(MIRAVEL_REPLY_PROGRAM, g.dir.path() + "/helper");
    fs::copy_file(MIRAVEL_REPLY_PROGRAM, other.path() + "/helper");
    std::string body = c.body;
    // ${IFS} keeps the shell command free of blanks, so it stays one argument for sh -c, and sh
    // itself splits it into touch and the path. The loop ends when no OUT is left, so the path put
    // in must not contain OUT in capitals; its own "/out" does not match.
    for (size_t at; (at = body.find("OUT")) != std::string::npos;) body.replace(at, 3, other.path() + "/out");
    g.Script("*define\ngame\n*start\n" + body + "\nmov %0,1\nend\n");
    g.Events("0 answer " + c.answers + "\n");
    // A refused or unknown program does not stop the script: it runs to its end and sets %0 in
    // every row.
    ASSERT_EQ(g.Run().kind, RunResult::End) << c.body << ": " << g.result.errorMessage;
    EXPECT_EQ(g.Num(0), 1) << c.body;
    int asked = 0;
    for (const auto& m : g.platform->Messages()) asked += m.text.rfind(question, 0) == 0;
    EXPECT_EQ(asked, c.asked) << c.body;
    EXPECT_EQ(g.dir.Read("ran.txt"), c.ran) << c.body;
    // sh may finish after the script, so the file is waited for, up to 100 × 10 ms = 1 s, but only
    // in the row that expects it.
    for (int i = 0; i < 100 && c.madeOutside && !fs::exists(other.path() + "/out"); ++i) usleep(10000);
    EXPECT_EQ(fs::exists(other.path() + "/out"), c.madeOutside) << c.body;
    EXPECT_FALSE(fs::exists(other.path() + "/ran.txt")) << c.body;
  }
}

// An address passes with http, https or mailto in any letter case and something behind the colon,
// so a bare "https:" is refused. Refused names bring up no box at all, which `asked` tells apart
// from a player's no: there the box is shown and nothing is opened.
TEST(FileCommands, ShellOpensAddressesAndTheGamesFiles) {
  struct Case {
    const char* name;
    const char* answer;
    bool asked;
    std::string opened;  // "" nothing; "@" the file's real path in the game folder
  } cases[] = {
      {"https://example.org/a?b=c", "yes", true, "https://example.org/a?b=c"},
      {"HTTP://example.org/", "yes", true, "HTTP://example.org/"},
      {"mailto:someone@example.org", "yes", true, "mailto:someone@example.org"},
      {"https://example.org/", "no", true, ""},
      {"readme.TXT", "yes", true, "@"},
      {"--manual", "yes", false, ""},
      {"file:///etc/passwd", "yes", false, ""},
      {"/etc/passwd", "yes", false, ""},
      {"..\\outside.txt", "yes", false, ""},
      {"javascript:alert(1)", "yes", false, ""},
      {"https:", "yes", false, ""},
  };
  for (const Case& c : cases) {
    Game g;
    g.dir.Write("readme.txt", "hello");
    g.Script(std::string("*define\ngame\n*start\nshell \"") + c.name + "\"\nmov %0,1\nend\n");
    g.Events(std::string("0 answer ") + c.answer + "\n");
    ASSERT_EQ(g.Run().kind, RunResult::End) << c.name << ": " << g.result.errorMessage;
    EXPECT_EQ(g.Num(0), 1) << c.name;
    EXPECT_EQ(g.platform->Messages().size(), c.asked ? 1u : 0u) << c.name;
    const std::vector<std::string>& opened = g.platform->OpenedDocuments();
    // The script asks for readme.TXT while the file is readme.txt. What is opened must be the
    // file's real path, with links resolved, hence canonical.
    const std::string want = c.opened == "@" ? fs::canonical(g.dir.path() + "/readme.txt").string() : c.opened;
    EXPECT_EQ(opened.empty() ? "" : opened[0], want) << c.name;
  }
}

// The answers are kept in the user's settings, per game and per program.
TEST(FileCommands, PermissionsAreRememberedPerGameAndProgram) {
  TempDir config;
  // Points the settings at a temporary folder, so the answers are neither read from nor written to
  // the real user's settings.
  setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  HeadlessPlatform p;
  bool allowed = true;
  // Naming PosixPlatform in the call bypasses any override in HeadlessPlatform, so the code that
  // really stores answers is tested. The return value tells whether an answer is kept, and
  // `allowed` carries the answer, so a remembered no differs from no answer.
  EXPECT_FALSE(p.PosixPlatform::RememberedPermission("/games/a", "/usr/bin/x", &allowed));
  p.PosixPlatform::RememberPermission("/games/a", "/usr/bin/x", false);
  p.PosixPlatform::RememberPermission("/games/b", "/usr/bin/x", true);
  p.PosixPlatform::RememberPermission("/games/a", "bad\tname", true);  // cannot be kept: asked again
  // A second platform object has nothing in memory from the first, so what it knows must come from
  // the stored settings.
  HeadlessPlatform later;
  ASSERT_TRUE(later.PosixPlatform::RememberedPermission("/games/a", "/usr/bin/x", &allowed));
  EXPECT_FALSE(allowed);
  ASSERT_TRUE(later.PosixPlatform::RememberedPermission("/games/b", "/usr/bin/x", &allowed));
  EXPECT_TRUE(allowed);
  EXPECT_FALSE(later.PosixPlatform::RememberedPermission("/games/a", "/usr/bin/y", &allowed));
  EXPECT_FALSE(later.PosixPlatform::RememberedPermission("/games/a", "bad\tname", &allowed));
  later.PosixPlatform::RememberPermission("/games/a", "/usr/bin/x", true);  // the last answer counts
  ASSERT_TRUE(later.PosixPlatform::RememberedPermission("/games/a", "/usr/bin/x", &allowed));
  EXPECT_TRUE(allowed);
  unsetenv("XDG_CONFIG_HOME");
}

// Each command gets a target of the wrong kind, and the text names the command and the argument's
// position. The captions differ: fileexist reports a plain error, the others a syntax error. The
// file "a" is not created, but a missing file is no error for these commands, so the message comes
// from the target alone.
TEST(FileCommands, TargetErrors) {
  struct Case {
    const char* body;
    const char* caption;
    const char* text;
  } cases[] = {
      {"readfile %0,\"a\"", "構文エラー", "readfileの第一引数は文字変数です。"},
      {"fileexist $0,\"a\"", "エラー", "fileexistの第一引数は数字変数です。"},
      {"getini %0,\"a\",\"b\",\"c\"", "構文エラー", "getiniの第一引数は文字変数です。"},
      {"getreg %0,\"a\",\"b\"", "構文エラー", "getregの第一引数は文字変数です。"},
      {"isfull $0", "構文エラー", "isfullの引数は数字変数です。"},
      {"getwindowsize %0,$1", "構文エラー", "getwindowsizeの第二引数は数字変数です。"},
  };
  for (const Case& c : cases) {
    auto g = RunGame(std::string(c.body) + "\nend\n");
    ASSERT_EQ(g->result.kind, RunResult::Error) << c.body;
    EXPECT_EQ(g->result.errorCaption, c.caption) << c.body;
    EXPECT_EQ(ErrorText(*g), c.text) << c.body;
  }
}

}  // namespace
}  // namespace mrv::test
