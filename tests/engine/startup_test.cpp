// Start-up, script loading, labels, the statement loop and error reports.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "script/sjis.h"
#include "support/game.h"

namespace mrv::test {

namespace fs = std::filesystem;

// A script error's message holds its text, then a blank line, the position and an excerpt; tests
// that want the text alone cut it at the first line feed.
static std::string Error(const Game& g) { return g.result.errorMessage; }

TEST(Startup, MinimalGameEndsAndCleansUp) {
  auto g = RunScript("*define\ngame\n*start\nend\n");
  EXPECT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // An empty path would make the exists check below pass without showing that a folder was ever
  // made and removed.
  ASSERT_FALSE(g->engine->tempFolder.empty());
  EXPECT_FALSE(fs::exists(g->engine->tempFolder)) << "the private temporary folder is removed";
  // The window is shown 500 ms before the game phase, and 5 ms pass before it runs.
  EXPECT_EQ(g->platform->Now(), 505u);
}

TEST(Startup, SecondInstanceIsRefused) {
  Game g;
  g.Script("*define\ngame\n*start\nend\n");
  HeadlessPlatform first;
  // The lock belongs to the game folder, so it must be taken for the same path that g runs in;
  // another folder would not block the run.
  ASSERT_TRUE(first.AcquireInstanceLock(g.dir.path()));
  g.Run();
  EXPECT_EQ(g.result.kind, RunResult::Error);
  EXPECT_EQ(g.result.errorCaption, "起動エラー");
  EXPECT_EQ(g.result.errorMessage, "同時に二つ実行しないでください");
  first.ReleaseInstanceLock();
  // The same Game runs twice, so this also needs Run to replace the error left in result by the
  // refused run.
  g.Run();
  EXPECT_EQ(g.result.kind, RunResult::End) << "the lock is free again";
}

// The lock files live in $XDG_RUNTIME_DIR; each test points it at its own folder.
struct LockFolder {
  // Members are set up before the constructor body, so the path is ready for setenv; the
  // destructor body unsets the variable before dir itself goes away.
  TempDir dir;
  // setenv acts on the whole process, so two LockFolders alive at once would disturb each other.
  // Children made by fork inherit the value.
  LockFolder() { setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1); }
  ~LockFolder() { unsetenv("XDG_RUNTIME_DIR"); }
  int Files() const {
    int n = 0;
    // The comparison adds 1 or 0, so files with other extensions, such as "held" in the test
    // below, do not count.
    for (const auto& f : fs::directory_iterator(dir.path())) n += f.path().extension() == ".lock";
    return n;
  }
};

TEST(Startup, LockFileIsRemovedAtTheEnd) {
  LockFolder locks;
  for (const char* body : {"end", "xyz"}) {  // an end and an error
    auto g = RunScript(std::string("*define\ngame\n*start\n") + body + "\n");
    EXPECT_EQ(locks.Files(), 0) << body;
  }
  // Zero files would also be found if locks were kept in some other folder. Seeing one here while
  // the lock is held gives the zero counts above their meaning.
  HeadlessPlatform held;
  ASSERT_TRUE(held.AcquireInstanceLock(locks.dir.path()));
  EXPECT_EQ(locks.Files(), 1);
  held.ReleaseInstanceLock();
  EXPECT_EQ(locks.Files(), 0);
}

// Instances starting and ending all the time, each removing the lock file
// as it ends: never two hold the lock at once.
TEST(Startup, LockStaysExclusiveWhileInstancesComeAndGo) {
  LockFolder locks;
  TempDir game;
  // A folder serves as the overlap detector: mkdir either creates it or fails because it exists,
  // in one step, so two holders cannot both succeed while it stands.
  const std::string inside = locks.dir.path() + "/inside";
  const std::string held = locks.dir.path() + "/held";  // one byte per turn with the lock
  std::vector<pid_t> children;
  for (int c = 0; c < 8; ++c) {
    // The children inherit the lock folder's path and the game path, so all eight compete for the
    // same lock.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // These are 300 attempts, not 300 turns: a refused attempt is used up as well, so "held"
      // ends with at most 8 * 300 = 2400 bytes.
      for (int i = 0; i < 300; ++i) {
        HeadlessPlatform p;
        if (!p.AcquireInstanceLock(game.path())) continue;
        if (mkdir(inside.c_str(), 0700) != 0) _exit(1);  // another holder is inside
        // The temporary stream closes at the end of the statement, so the byte is written while
        // the lock is still held; append mode keeps the bytes of earlier turns.
        std::ofstream(held, std::ios::app) << 'x';
        // Staying inside for a moment widens the span in which a second holder would run into the
        // folder.
        usleep(100);
        // The folder must go before the lock does. In the other order the next rightful holder
        // could find it still there and report a false overlap.
        rmdir(inside.c_str());
        p.ReleaseInstanceLock();
      }
      // _exit skips destructors, so a child does not delete the temporary folders that its
      // siblings and the parent still use, nor does it go on running the tests.
      _exit(0);
    }
    children.push_back(pid);
  }
  // Every child has to be finished before the files are counted, since a running one could still
  // create or remove a lock file.
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "exit " << WEXITSTATUS(status) << " (1: two instances held the lock)";
  }
  EXPECT_EQ(locks.Files(), 0);
  // If no instance ever got the lock, nothing could overlap and the exit codes would be 0 all the
  // same. In that case "held" does not exist and file_size throws, which fails the test too.
  EXPECT_GT(fs::file_size(held), 0u) << "the instances took turns";
}

TEST(Startup, ConfigAndDebugMarker) {
  Game g;
  g.Script("*define\ngame\n*start\nend\n");
  g.dir.Write("config.txt", "something\ncdfadeoff=1\n");
  // The marker file is empty: its presence alone turns debug mode on.
  g.dir.Write("trace.872", "");
  g.Run();
  EXPECT_TRUE(g.engine->cdFadeOff);
  EXPECT_TRUE(g.engine->debugMode);

  Game plain;
  plain.Script("*define\ngame\n*start\nend\n");
  plain.dir.Write("config.txt", " cdfadeoff\n");
  plain.Run();
  EXPECT_FALSE(plain.engine->cdFadeOff) << "the key must begin the line";
  EXPECT_FALSE(plain.engine->debugMode);
}

// ---------------------------------------------------------------------------
// Script sources
// ---------------------------------------------------------------------------

TEST(ScriptLoading, SlotsAndNames) {
  // 0.txt wins over 00.txt; 01.txt fills slot 1; slot 12 from 12.txt. The
  // error in 12.txt is reported with that name and its own line count.
  Game g;
  g.dir.Write("0.txt", "*define\ngame\n*start\ngoto_nowhere\n");
  g.dir.Write("00.txt", "this is never read\n");
  g.dir.Write("01.txt", "; one\n; two\n");
  g.dir.Write("12.txt", ";a\n;b\n");
  g.Run();
  ASSERT_EQ(g.result.kind, RunResult::Error);
  // Only 0.txt has a fourth line, so the position also shows which file filled slot 0.
  EXPECT_NE(Error(g).find("0.txt line:4"), std::string::npos) << Error(g);

  Game z;
  z.dir.Write("00.txt", "*define\ngame\n*start\n");
  z.dir.Write("01.txt", "\n");
  z.dir.Write("12.txt", ";a\n;b\nbadcommand\n");
  z.Run();
  ASSERT_EQ(z.result.kind, RunResult::Error);
  EXPECT_EQ(z.result.errorCaption, "構文エラー");
  EXPECT_NE(Error(z).find("12.txt line:3"), std::string::npos) << Error(z);
  EXPECT_EQ(Error(z).find("012.txt"), std::string::npos);
}

TEST(ScriptLoading, ZeroNameOnlyWhenPlainNameMissing) {
  Game g;
  g.dir.Write("00.txt", "*define\ngame\n*start\n;x\nbad\n");
  g.Run();
  EXPECT_NE(Error(g).find("00.txt line:5"), std::string::npos) << Error(g);
  Game h;
  h.dir.Write("0.txt", "*define\ngame\n*start\n");
  // Slots 1 and 2 have no file, yet slot 3 is loaded: a gap does not end the search.
  h.dir.Write("03.txt", ";\n;\n;\n;\n;\n;\n;\n;\n;\n;\n;\nbad\n");
  h.Run();
  EXPECT_NE(Error(h).find("03.txt line:12"), std::string::npos) << Error(h);
}

TEST(ScriptLoading, TextModeLineEnds) {
  // CR LF reads as LF, a lone CR stays, 0x1A ends the file's text.
  Game g;
  // "bad" is joined with + because b, a and d are hex digits: written straight after \x1A in one
  // literal, they would become part of the escape.
  g.dir.Write("0.txt", Utf8ToSjis("*define\r\ngame\r\n*start\r\n「ab\rc」\r\nend\r\n\x1A") + "bad\n");
  g.Run();
  EXPECT_EQ(g.result.kind, RunResult::End) << Error(g);
  ASSERT_EQ(g.engine->printedLines.size(), 1u);
  EXPECT_EQ(g.engine->printedLines[0], "「ab\rc」");
}

// XOR with the same key byte undoes itself, so one pass scrambles and a second restores. It works
// on bytes, so Japanese text must be turned into Shift-JIS before it comes here.
static std::string Scramble(const std::string& text, uint8_t key) {
  std::string out = text;
  for (auto& c : out) c = static_cast<char>(static_cast<uint8_t>(c) ^ key);
  return out;
}

TEST(ScriptLoading, ScrambledScripts) {
  const std::string a = "*define\ngame\n*start\n「dat」\nend";
  const std::string b = "*define\ngame\n*start\n「zat」\nend";
  {  // the scrambled file wins over 1.txt without 0.txt / 00.txt
    Game g;
    g.dir.Write("mrscene.dat", Scramble(Utf8ToSjis(a), kScrambleKeyDat));
    g.dir.Write("1.txt", Utf8ToSjis("*define\ngame\n*start\n「text」\nend\n"));
    g.Run();
    ASSERT_EQ(g.result.kind, RunResult::End) << Error(g);
    EXPECT_EQ(g.engine->printedLines, std::vector<std::string>{"「dat」"});
    EXPECT_FALSE(g.engine->script.fromPlainText);
  }
  {  // .zat wins over .dat
    Game g;
    g.dir.Write("mrscene.dat", Scramble(Utf8ToSjis(a), kScrambleKeyDat));
    // Each extension has its own key, so a file must be scrambled with the key that matches its
    // name.
    g.dir.Write("mrscene.zat", Scramble(Utf8ToSjis(b), kScrambleKeyZat));
    g.Run();
    EXPECT_EQ(g.engine->printedLines, std::vector<std::string>{"「zat」"});
  }
  {  // 0.txt wins over both; a scrambled error counts lines from the start
    Game g;
    // This text is plain ASCII, whose bytes here are the same in Shift-JIS, so it needs no
    // conversion before scrambling.
    g.dir.Write("mrscene.dat", Scramble("*define\ngame\n*start\n;\nbad", kScrambleKeyDat));
    g.Run();
    EXPECT_NE(Error(g).find("line:5"), std::string::npos) << Error(g);
  }
}

TEST(ScriptLoading, NoScriptAtAll) {
  Game g;
  // Having no script is not an error of its own: the empty text simply has no *define to start
  // from.
  g.Run();
  EXPECT_EQ(g.result.errorCaption, "ラベルエラー");
  EXPECT_EQ(Error(g).substr(0, Error(g).find('\n')), "ラベル*defineは存在しません");
}

TEST(ScriptLoading, FirstLineOptions) {
  struct Case {
    const char* firstLine;
    // Defaults are 640x480 and border 200. The option must follow ";" directly and in lower case,
    // so ";Mode800" and "; mode800" change nothing. In ";mode640,value250" the unaccepted mode
    // also stops the value from being read, and the border stays 200. The border is at most 4096,
    // and a missing or negative number gives 0.
    int width, height, border;
  } cases[] = {
      {";mode800,value250", 800, 600, 250},
      {";mode400", 400, 300, 200},
      {";mode320,value 7", 320, 240, 7},
      {";value250", 640, 480, 250},
      {";mode640,value250", 640, 480, 200},
      {";Mode800", 640, 480, 200},
      {";value", 640, 480, 0},
      {";value99999", 640, 480, 4096},
      {";value-5", 640, 480, 0},
      {"; mode800", 640, 480, 200},
  };
  for (const auto& c : cases) {
    Game g;
    // The options count only on the script's first line, so they go in front of *define.
    g.Script(std::string(c.firstLine) + "\n*define\ngame\n*start\nend\n");
    g.Run();
    EXPECT_EQ(g.result.kind, RunResult::End) << c.firstLine << ": " << Error(g);
    EXPECT_EQ(g.engine->screenWidth, c.width) << c.firstLine;
    EXPECT_EQ(g.engine->screenHeight, c.height) << c.firstLine;
    EXPECT_EQ(g.engine->vars.border, c.border) << c.firstLine;
    int w, h;
    // The engine's fields alone would not show that the screen was really opened at that size, so
    // the picture is asked for its width too.
    g.platform->CurrentPicture(&w, &h);
    EXPECT_EQ(w, c.width) << c.firstLine;
  }
}

// ---------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------

TEST(Labels, Errors) {
  struct Case {
    const char* script;
    const char* caption;
    const char* text;  // first line of the message
  } cases[] = {
      {"*define\ngame\n*Start\n*start\nend\n", "エラー", "ラベル*startの多重定義です。"},
      {"*define\ngame\nend\n", "ラベルエラー", "ラベル*startは存在しません"},
      {"*start\nend\n", "ラベルエラー", "ラベル*defineは存在しません"},
      // Named as the script wrote it, though labels are found in any case.
      {"*define\ngame\n*start\ngosub *Sub\ngoto *NoWhere\n*SUB\nreturn\n", "ラベルエラー",
       "ラベル*NoWhereは存在しません"},
      {"*define\ngame\n*start\ntablegoto 0,*Gone_1\n", "ラベルエラー", "ラベル*Gone_1は存在しません"},
  };
  for (const auto& c : cases) {
    auto g = RunScript(c.script);
    EXPECT_EQ(g->result.kind, RunResult::Error) << c.script;
    EXPECT_EQ(g->result.errorCaption, c.caption) << c.script;
    if (c.text) {
      EXPECT_EQ(Error(*g).substr(0, Error(*g).find('\n')), c.text) << c.script;
    }
  }
}

TEST(Labels, LongLabelIsATokenError) {
  std::string name(255, 'a');
  // The label stands after end, where the run never arrives, so the error must come from
  // collecting the labels before the script starts. The longest name is 254 characters; this one
  // has 255, and the message repeats the first 254.
  auto g = RunScript("*define\ngame\n*start\nend\n*" + name + "\n");
  EXPECT_EQ(g->result.errorCaption, "命令エラー");
  EXPECT_NE(Error(*g).find("長すぎるトークンです:" + std::string(254, 'a')), std::string::npos);
  auto ok = RunScript("*define\ngame\n*start\nend\n*" + std::string(254, 'a') + "\n");
  EXPECT_EQ(ok->result.kind, RunResult::End) << Error(*ok);
}

TEST(Labels, TenThousandAndOne) {
  std::string script = "*define\ngame\n*start\nend\n";
  // *l0 to *l9996 are 9997 labels; with *define and *start that makes 9999, one short of the
  // limit.
  for (int i = 0; i < 9997; ++i) script += "*l" + std::to_string(i) + "\n";
  auto full = RunScript(script + "*last\n");  // define, start and 9998 more: 10000
  EXPECT_EQ(full->result.kind, RunResult::End) << Error(*full);
  EXPECT_EQ(full->engine->labels.entries.size(), 10000u);
  auto over = RunScript(script + "*last\n*onemore\n");
  EXPECT_EQ(over->result.kind, RunResult::Error);
  EXPECT_EQ(over->result.errorCaption, "エラー");
}

TEST(Labels, PositionsAndCase) {
  Game g;
  // Four cases of what follows a name: blanks and a line feed are passed over, text on the same
  // line stops the move at once, only one line feed is taken when an empty line follows, and the
  // last label ends with the script.
  g.Script("*define\ngame\n*start  \t\nend\n*a text after\n*b\t\n\n*c");
  g.Run();
  Engine& e = *g.engine;
  const std::string& t = e.script.text;
  // The result of Find is used without a null check, so pass only names that the script above
  // defines.
  auto pos = [&](const char* n) { return e.labels.Find(n)->position; };
  EXPECT_EQ(t.substr(static_cast<size_t>(pos("start")), 3), "end");
  EXPECT_EQ(t.substr(static_cast<size_t>(pos("a")), 10), "text after");
  EXPECT_EQ(t[static_cast<size_t>(pos("b"))], '\n') << "the position after the line feed";
  EXPECT_TRUE(LabelExists(e, "START"));
  // The blank after *a ends the name, so the text behind it is neither part of that label nor a
  // label itself.
  EXPECT_FALSE(LabelExists(e, "text"));
  // "*" after ":" does not define a label.
  auto h = RunScript("*define\ngame\n*start\nend:*notalabel\n");
  EXPECT_FALSE(LabelExists(*h->engine, "notalabel"));
}

// ---------------------------------------------------------------------------
// The statement loop
// ---------------------------------------------------------------------------

TEST(Statements, TextLinesAndSeparators) {
  auto g = RunScript(
      "*define\ngame\n*start\n"
      "autoclick 10\n"  // the click waits of the last line end by themselves
      "~\n"
      "  \t:\n"
      "; a comment line\n"
      "1st line\n"
      "[bracket] text\n"
      "テキスト、です。\n"
      "@\\ marks\n"
      "end ;comment after a command\n");
  EXPECT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // The "~", the lone ":" and the comment leave no entry, while lines that begin with a digit, "["
  // or "@" are text. The wait marks stay in the recorded line.
  std::vector<std::string> want = {"1st line", "[bracket] text", "テキスト、です。", "@\\ marks"};
  EXPECT_EQ(g->engine->printedLines, want);
}

TEST(Statements, EndOfText) {
  auto g = RunScript("*define\ngame\n*start\n「line」\n");
  EXPECT_EQ(g->result.errorCaption, "スクリプトエラー");
  EXPECT_EQ(Error(*g).substr(0, Error(*g).find('\n')), "ファイルの終端に達しました。");
  // The end lies after every slot: it is reported at the end of the last file.
  EXPECT_NE(Error(*g).find("\n0.txt line:5\n"), std::string::npos) << Error(*g);
  Game z;
  z.dir.Write("00.txt", "*define\ngame\n*start\n");
  z.dir.Write("05.txt", ";\n");
  z.Run();
  EXPECT_NE(Error(z).find("\n05.txt line:2\n"), std::string::npos) << Error(z);
}

TEST(Statements, TextInDefineBlock) {
  auto g = RunScript("*define\nこんにちは\ngame\n*start\nend\n");
  EXPECT_EQ(g->result.errorCaption, "定義ブロックエラー");
  EXPECT_EQ(Error(*g).substr(0, Error(*g).find('\n')), "*defineブロックには、表示文はおけません。");
}

TEST(Statements, UnknownCommandAndPhaseGroups) {
  struct Case {
    const char* script;
    // A command used in the wrong phase gets the same message as one that does not exist: bg
    // before game, or game after *start. The last row shows that the message gives the name in
    // lower case and without its leading "_".
    const char* message;
  } cases[] = {
      {"*define\ngame\n*start\nxyz\n", "不正な命令\"xyz\"です。"},
      {"*define\nbg \"a.bmp\",1\ngame\n*start\nend\n", "不正な命令\"bg\"です。"},
      {"*define\ngame\n*start\ngame\n", "不正な命令\"game\"です。"},
      {"*define\ngame\n*start\n_Whatever\n", "不正な命令\"whatever\"です。"},
  };
  for (const auto& c : cases) {
    auto g = RunScript(c.script);
    EXPECT_EQ(g->result.errorCaption, "構文エラー") << c.script;
    EXPECT_EQ(Error(*g).substr(0, Error(*g).find('\n')), c.message) << c.script;
  }
}

TEST(Statements, DefineResetRunsTheWholePassAgain) {
  Game g;
  g.Script("*define\ngame\n*start\ndefinereset\n");
  // At 505 ms a pass, five passes end at 2525 ms and the sixth would need until 3030 ms, so the
  // limit falls inside a wait and the clock stops exactly on it.
  g.Run(3000);
  EXPECT_EQ(g.result.kind, RunResult::Timeout);
  // Each pass shows the window for 500 ms and waits 5 ms before the game.
  EXPECT_EQ(g.platform->Now(), 3000u);
}

// A global variable set just before a definereset comes back from the file
// the new pass reads: the restart writes it first.
TEST(Statements, DefineResetKeepsTheGlobalVariables) {
  Game g;
  g.Script("*define\nglobalon\ngame\n*start\nadd %201, 1\n"
           "if %201 == 1 mov %200, 5 : definereset\nmov %202, %200\nend\n");
  g.Run(10000);
  EXPECT_EQ(g.result.kind, RunResult::End) << "the restart lost %201 and looped";
  EXPECT_EQ(g.Num(201), 2);
  EXPECT_EQ(g.Num(202), 5);
}

// A script that restarts itself for ever must still meet the time limit
// (an author's CI run must never hang on it), for each kind of restart.
TEST(Statements, EndlessRestartsEndAtTheTimeLimit) {
  for (const char* script : {"*define\ngame\n*start\nreset\n",
                             "*define\ngame\n*start\ndefinereset\n",
                             "*define\ngame\n*start\ninc %300\nreset\n"}) {
    Game g;
    g.Script(script);
    g.Run(20000);
    EXPECT_EQ(g.result.kind, RunResult::Timeout) << script;
    EXPECT_EQ(g.platform->Now(), 20000u) << script;
  }
  // A reset clears every picture, and that work takes its time: more than
  // a millisecond each (the global counter shows how many ran in a second).
  Game g;
  g.Script("*define\ngame\n*start\ninc %300\nreset\n");
  g.Run(1505);
  EXPECT_GT(g.Num(300), 10);
  EXPECT_LT(g.Num(300), 1000);
}

// ---------------------------------------------------------------------------
// Error reports
// ---------------------------------------------------------------------------

TEST(ErrorReport, PositionAndExcerpt) {
  auto g = RunScript("*define\ngame\n*start\n;one\n;two\n  oops ,x\n");
  EXPECT_EQ(g->result.errorCaption, "構文エラー");
  // Up to two earlier lines are marked "|" and the failing line ">". That line is cut where
  // reading had got to: after "oops" and its blank, before ",x".
  EXPECT_EQ(Error(*g), "不正な命令\"oops\"です。\n\n0.txt line:6\n\n|;one\n|;two\n>  oops ");

  // Near the start there are fewer lines before the error.
  auto h = RunScript("*define\nbad\n");
  // Here the excerpt reaches the start of the script, so its first line has no "|" and no blank
  // line stands before it.
  EXPECT_EQ(Error(*h), "不正な命令\"bad\"です。\n\n0.txt line:2\n*define\n>bad");
  auto k = RunScript("bad\n*define\ngame\n");
  EXPECT_EQ(k->result.errorCaption, "ラベルエラー") << "the define jump comes first";
}

TEST(ErrorReport, JapaneseExcerptIsUtf8) {
  auto g = RunScript("*define\ngame\n*start\n漢字\nxyz\n");
  // The script text is held in Shift-JIS, so the excerpt has to be converted before it can match
  // this UTF-8 literal.
  EXPECT_NE(Error(*g).find("|漢字\n>xyz"), std::string::npos) << Error(*g);
}

}  // namespace mrv::test

namespace mrv::test {

// ---------------------------------------------------------------------------
// Text-line assembly and the text hooks
// ---------------------------------------------------------------------------

TEST(TextLines, VariablesExpand) {
  auto g = RunScript(
      "*define\ngame\n*start\n"
      "mov %0,-12:mov %1,0:mov $2,\"文字\":mov %4,10:mov %10,9\n"
      "「%0」「%1」「$2」\n"
      "「!w%4」{%1,5}\n"
      "「%%4」\n"
      "end\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // Numbers come out in full-width characters, the minus sign included. "!w%4" and "{%1,5}" are
  // left as written for the printer to carry out, which is why %1 still shows as 0 in the first
  // line. "%%4" is looked up twice: %4 is 10, and %10 is 9.
  std::vector<std::string> want = {"「－１２」「０」「文字」", "「!w%4」{%1,5}", "「９」"};
  EXPECT_EQ(g->engine->printedLines, want);
  EXPECT_EQ(g->Num(1), 5) << "the printer ran the inline assignment";
}

TEST(TextLines, BuiltinBypassAndDigitLines) {
  // defsub sends a plain mov to *mov. The routine itself must write _mov, or it would call itself
  // until the stack overflowed.
  auto g = RunScript(
      "*define\ndefsub mov\ngame\n*start\n"
      "mov %0,1\n"
      "_mov %1,2\n"
      "end\n"
      "*mov\n_mov %5,99\nreturn\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_EQ(g->Num(5), 99) << "mov ran the user command";
  EXPECT_EQ(g->Num(1), 2) << "_mov ran the built-in";
}

TEST(TextLines, PretextgosubRunsOncePerLine) {
  // The hook's own text line is printed without running the hook again.
  auto g = RunScript(
      "*define\npretextgosub *hook\ngame\n*start\n"
      "「一」\n"
      "「二」\n"
      "end\n"
      "*hook\nadd %0,1\nreturn\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // The hook returns to the start of the line that called it, so a line must be remembered as
  // already handled; otherwise it would call the hook again without end.
  EXPECT_EQ(g->Num(0), 2);
  EXPECT_EQ(g->engine->printedLines, (std::vector<std::string>{"「一」", "「二」"}));
}

TEST(TextLines, PretextgosubTags) {
  // Without gettag the hook returns to the "[" and the tag prints with the text.
  auto g = RunScript(
      "*define\npretextgosub *hook\ngame\n*start\n"
      "[名前]「台詞」\n"
      "end\n"
      "*hook\nadd %0,1\nreturn\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_EQ(g->engine->printedLines, (std::vector<std::string>{"[名前]「台詞」"}));
  EXPECT_EQ(g->Num(0), 1) << "the hook runs once, not again on the tag it returned to";
  // With gettag the return moves past the "]".
  auto t = RunScript(
      "*define\npretextgosub *hook\ngame\n*start\n"
      "[名前]「台詞」\n"
      "end\n"
      "*hook\ngettag $0\nreturn\n");
  ASSERT_EQ(t->result.kind, RunResult::End) << Error(*t);
  EXPECT_EQ(t->Str(0), "名前");
  EXPECT_EQ(t->engine->printedLines, (std::vector<std::string>{"「台詞」"}));
  // Full-width brackets with zenkakko become "[[...]]" tags.
  auto z = RunScript(
      "*define\npretextgosub *hook\nzenkakko\ngame\n*start\n"
      "【名前】「台詞」\n"
      "end\n"
      "*hook\ngettag $0\nreturn\n");
  ASSERT_EQ(z->result.kind, RunResult::End) << Error(*z);
  EXPECT_EQ(z->Str(0), "名前");
  // Both closing brackets of the "[[...]]" form must be passed on return, or a left-over "]" would
  // be printed in front of the text.
  EXPECT_EQ(z->engine->printedLines, (std::vector<std::string>{"「台詞」"}));
}

TEST(TextLines, TextgosubSplitsLinesAtWaits) {
  auto g = RunScript(
      "*define\ntextgosub *tg\ngame\n*start\n"
      "「AB@」「CD」\n"
      "end\n"
      "*tg\nadd %0,1\nreturn\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // The "@" ends the first piece and stays in it. After *tg returns, the rest of the line is taken
  // as a new statement, and since it begins with a full-width character it is printed as text of
  // its own.
  EXPECT_EQ(g->engine->printedLines, (std::vector<std::string>{"「AB@", "」「CD」"}));
  // The count is 1 although two pieces were printed: only the "@" called the routine, and the
  // second piece has no wait mark.
  EXPECT_EQ(g->Num(0), 1);
}

}  // namespace mrv::test

namespace mrv::test {

// One lock per folder, whatever path names it; in a folder only the user can
// write.
TEST(Startup, TheLockFollowsTheFolderNotItsPath) {
  LockFolder locks;
  TempDir game, links;
  std::filesystem::create_symlink(game.path(), links.path() + "/via-link");
  HeadlessPlatform first;
  ASSERT_TRUE(first.AcquireInstanceLock(game.path()));
  for (const std::string& other : {links.path() + "/via-link", game.path() + "/.", game.path() + "//"}) {
    HeadlessPlatform second;
    EXPECT_FALSE(second.AcquireInstanceLock(other)) << other;
  }
  HeadlessPlatform elsewhere;
  EXPECT_TRUE(elsewhere.AcquireInstanceLock(links.path())) << "another folder has its own lock";
  elsewhere.ReleaseInstanceLock();
  first.ReleaseInstanceLock();
  // A runtime folder others may write is not used: the user's cache folder is.
  TempDir cache;
  chmod(locks.dir.path().c_str(), 0777);
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  HeadlessPlatform p;
  ASSERT_TRUE(p.AcquireInstanceLock(game.path()));
  EXPECT_EQ(locks.Files(), 0);
  struct stat st;
  ASSERT_EQ(stat((cache.path() + "/miravel").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  int n = 0;
  for (const auto& f : fs::directory_iterator(cache.path() + "/miravel")) n += f.path().extension() == ".lock";
  EXPECT_EQ(n, 1);
  p.ReleaseInstanceLock();
  unsetenv("XDG_CACHE_HOME");
}

// A run's temporary folder holds an owner file locked while it lives; the
// next start removes the folders whose owner has ended.
TEST(Startup, TemporaryFoldersOfEndedRunsAreRemoved) {
  TempDir tmp;
  setenv("TMPDIR", tmp.path().c_str(), 1);
  auto folder = [&](const std::string& name, bool owner) {
    fs::create_directory(tmp.path() + "/" + name);
    if (owner) tmp.Write(name + "/.owner", "");
    tmp.Write(name + "/dm.jpg", "x");
  };
  folder("miravel-ended1", true);
  folder("miravel-alive1", true);
  folder("miravel-young1", false);  // being made right now
  folder("miravel-old001", false);  // left by an older program
  folder("miravel-test-abcdef", true);  // not a run's
  const std::string old = tmp.path() + "/miravel-old001";
  const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 7200, 0}};
  utimensat(AT_FDCWD, old.c_str(), times, 0);
  const int alive = open((tmp.path() + "/miravel-alive1/.owner").c_str(), O_RDONLY);
  ASSERT_EQ(flock(alive, LOCK_EX), 0);
  {
    HeadlessPlatform p;
    const std::string mine = p.MakeTempFolder();
    ASSERT_FALSE(mine.empty());
    EXPECT_FALSE(fs::exists(tmp.path() + "/miravel-ended1"));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(tmp.path() + "/miravel-alive1/dm.jpg"));
    EXPECT_TRUE(fs::exists(tmp.path() + "/miravel-young1"));
    EXPECT_TRUE(fs::exists(tmp.path() + "/miravel-test-abcdef"));
    // This run's own folder is alive for another start.
    HeadlessPlatform other;
    other.RemoveTempFolder(other.MakeTempFolder());
    EXPECT_TRUE(fs::exists(mine));
    p.RemoveTempFolder(mine);
  }
  close(alive);
  unsetenv("TMPDIR");
}

// Whole-file writes cut short by a kill leave "save1.dat.XXXXXX" and the
// like: the next run of the game removes them, and only them.
TEST(Startup, LeftoversOfKilledSavesAreRemoved) {
  Game g;
  g.dir.Write("save1.dat.Ab3dE9", "half");
  g.dir.Write("gloval.sav.000000", "half");
  g.dir.Write("saves/save12.dat.zzzzzz", "half");
  g.dir.Write("save1.dat.bak", "mine");   // not six letters
  g.dir.Write("notes.txt.abcdef", "mine");  // not the engine's
  g.Script("*define\nsavedir \"saves\"\ngame\n*start\nend\n");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.result.errorMessage;
  EXPECT_FALSE(fs::exists(g.dir.path() + "/save1.dat.Ab3dE9"));
  EXPECT_FALSE(fs::exists(g.dir.path() + "/gloval.sav.000000"));
  EXPECT_FALSE(fs::exists(g.dir.path() + "/saves/save12.dat.zzzzzz"));
  EXPECT_TRUE(fs::exists(g.dir.path() + "/save1.dat.bak"));
  EXPECT_TRUE(fs::exists(g.dir.path() + "/notes.txt.abcdef"));
}

}  // namespace mrv::test
