// The lint: one fault of each kind, the clean cases around them, the exit
// statuses and the JSON form.
#include <pthread.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/tools/tools.h"
#include "resource/archive_table.h"
#include "script/sjis.h"
#include "support/game.h"

namespace mrv::test {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct Checked {
  int status;
  std::string out, err;
};

// The folder's path as the lint prints it is taken off the reports.
static Checked Check(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"miravel", "check"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = tools::CheckMain(static_cast<int>(argv.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  const std::string dir = args.empty() ? "" : args.back() + "/";
  for (size_t at; !dir.empty() && (at = out.find(dir)) != std::string::npos;) out.erase(at, dir.size());
  return {status, out, testing::internal::GetCapturedStderr()};
}

static std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  for (size_t p = 0, q; p < s.size(); p = q + 1) {
    q = s.find('\n', p);
    out.push_back(s.substr(p, q - p));
  }
  return out;
}

// A game with one fault of each kind (line numbers in the comments).
static const char kFaulty[] =
    "*define\n"                                    // 1
    "numalias one,1\n"                             // 2
    "lsp 1,\":a;art/ok.bmp\",0,0\n"                // 3 game-phase command in the define block
    "「定義の中の文」\n"                          // 4 text in the define block
    "game\n"                                       // 5
    "*start\n"                                     // 6
    "bg \"art/ok.bmp\",1\n"                        // 7 clean
    "bg \"art/missing.jpg\",10,500,\"art/nomask.bmp\"\n"  // 8 picture and mask missing
    "ld c,\":a;art/packed.bmp\",1\n"               // 9 only in the archive, no mra
    "wave \"se/none.wav\"\n"                       // 10 sound missing
    "mpegplay \"op.mpg\",1\n"                      // 11 movie missing
    "if %0 == one goto *nowhere\n"                 // 12 missing label after a condition
    "select \"a\",*twice\n"                        // 13 clean: the list goes on below
    "  ,\"b\",*gone\n"                             // 14 missing label in a choice
    "frobnicate 3\n"                               // 15 unknown command
    "numalias two,2\n"                             // 16 define-only command in the game
    "*twice\n"                                     // 17
    "*Twice\n"                                     // 18 defined twice
    "Hello world, here is some text.\n"            // 19 read as a command
    "Bye.\\\n"                                     // 20 so is a word and its page wait
    "end\n";                                       // 21

TEST(Check, ReportsOneFaultOfEachKind) {
  TempDir dir;
  dir.Write("0.txt", Utf8ToSjis(kFaulty));
  dir.Write("art/ok.bmp", "BM");
  std::vector<res::PackedEntry> entries = {{"art\\packed.bmp", res::kStored, {'B', 'M'}, 2}};
  auto archive = res::WriteMraArchive(entries, 0);
  dir.Write("arc.mra", std::string(archive.begin(), archive.end()));
  dir.Write("1.txt", Utf8ToSjis("「OK! 3 stars」\\\n"      // 1 an odd run pairs with 」
                                "「Courtroom #1」@\n"       // 2 no colour
                                "「Fine, an even pair」@\n"  // 3 clean
                                "「Say yes@\n"               // 4 the wait is drawn
                                "mov $0,\"#1\"\n"          // 5 clean: no text
                                "「(魔法/magic)だ」\n"));   // 6 the ruby's ")" is taken

  Checked c = Check({dir.path()});
  EXPECT_EQ(c.status, 1);
  EXPECT_THAT(
      Lines(c.out),
      ElementsAre(
          "0.txt:3: error: command lsp cannot be used in the define block",
          "0.txt:4: error: text in the define block: the define block may hold commands only",
          "0.txt:8: error: picture \"art/missing.jpg\" is neither in the game folder nor in its archives",
          "0.txt:8: error: picture \"art/nomask.bmp\" is neither in the game folder nor in its archives",
          "0.txt:9: error: \"art/packed.bmp\" is only in the archives, which the engine reads only after "
          "`mra` (or `mr2`/`mr3`) in the define block: add `mra` there",
          "0.txt:10: error: sound \"se/none.wav\" is neither in the game folder nor in its archives",
          "0.txt:11: error: movie \"op.mpg\" is neither in the game folder nor in its archives",
          "0.txt:12: error: label *nowhere is jumped to but not defined",
          "0.txt:14: error: label *gone is jumped to but not defined",
          "0.txt:15: error: unknown command \"frobnicate\"",
          "0.txt:15: warning: no jump reaches this line: it follows `select` and no label stands between them",
          "0.txt:16: error: command numalias belongs in the define block (between *define and game)",
          "0.txt:18: error: label *twice is defined twice (first at 0.txt:17)",
          "0.txt:19: error: this line begins with an ASCII letter, so it is read as the command \"hello\", "
          "not shown as text: begin it with another character, or show it with puttext",
          "0.txt:20: error: this line begins with an ASCII letter, so it is read as the command \"bye\", "
          "not shown as text: begin it with another character, or show it with puttext",
          "1.txt:1: error: \"s\" pairs with the first byte of \"」\" after it (text is taken two bytes "
          "at a time), so the rest of the line is garbled: put a space after \"s\"",
          "1.txt:1: warning: no jump reaches this line: it follows `end` and no label stands between them",
          "1.txt:2: error: \"#\" in text begins a colour (#rrggbb), and here no six hexadecimal digits "
          "follow, so the game stops with a colour error: write the full-width ＃ instead",
          "1.txt:4: error: \"s\" pairs with the click wait \"@\" after it (text is taken two bytes at a "
          "time), so it is drawn instead of working: put a space after \"s\"",
          "1.txt:6: error: \"c\" pairs with the \")\" that ends the ruby after it (text is taken two "
          "bytes at a time), so it is drawn instead of working: put a space after \"c\"",
          "1.txt:6: error: the script runs off its end after this line, where the engine stops with "
          "\"ファイルの終端に達しました。\": end it with end, goto or return"));
  EXPECT_THAT(c.err, HasSubstr("19 faults, 2 warnings")) << c.out;

  // With `mra` the archive's picture is found; the rest stays.
  std::string fixed = kFaulty;
  fixed.replace(fixed.find("numalias one,1"), 14, "mra:numalias one,1");
  dir.Write("0.txt", Utf8ToSjis(fixed));
  Checked d = Check({dir.path()});
  EXPECT_EQ(d.out.find("packed.bmp"), std::string::npos) << d.out;
  EXPECT_EQ(Lines(d.out).size(), 20u);
}

TEST(Check, CleanScriptsAndTheJsonForm) {
  TempDir dir;
  // The define block calls a subroutine after `game`, which calls another:
  // their define-only commands are not misplaced.
  dir.Write("0.txt", Utf8ToSjis("*define\ndefsub greet\nnumalias gone,3\ngosub *setup\ngame\n"
                                "*setup\nnumalias here,1\ngosub *more\nreturn\n"
                                "*more\nstralias name,\"x\"\nreturn\n*start\n"
                                "lsp 1,\":s/20,20,0;#ffffff日本\",0,0:print 1\n"
                                "bg #000000,1\nplay \"*2\"\nv001\ngreet\n「テキスト」@\n"
                                "if fchk \"x.txt\" && lchk *start gosub *greet\nend\n"
                                "*greet\nreturn\n"));
  dir.Write("voice/001.wav", "RIFF");
  Checked c = Check({dir.path()});
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.status, 0);
  EXPECT_THAT(c.err, HasSubstr("no faults found"));

  // Archives the script never turns on, though no name points into them.
  std::vector<res::PackedEntry> entries = {{"bg.bmp", res::kStored, {'B', 'M'}, 2}};
  auto archive = res::WriteMraArchive(entries, 0);
  dir.Write("arc.mra", std::string(archive.begin(), archive.end()));
  dir.Write("0.txt", "; a game\n*define\ngame\n*start\nend\n");
  Checked one = Check({dir.path()});
  EXPECT_THAT(one.err, HasSubstr(": 1 fault, 0 warnings"));
  EXPECT_EQ(one.out,
            "0.txt:2: error: the game folder holds archives (arc.mra ...), but the engine reads them only "
            "after `mra` (or `mr2`/`mr3`) in the define block: add `mra` there, or remove the "
            "archives\n");
  dir.Write("0.txt", "*define\nmra\ngame\n*start\nend\n");
  EXPECT_EQ(Check({dir.path()}).status, 0);

  std::filesystem::remove(dir.path() + "/arc.mra");
  dir.Write("0.txt", "*define\ngame\n*start\ngoto *away\n");
  Checked j = Check({"--json", dir.path()});
  EXPECT_EQ(j.status, 1);
  EXPECT_EQ(j.out, "[{\"file\": \"0.txt\", \"line\": 4, \"severity\": \"error\", \"message\": "
                   "\"label *away is jumped to but not defined\"}]\n");
}

// A condition's operand of a million variable marks is refused by the
// engine's reader as too deep, as a run refuses it, without overflowing
// the lint's stack (here a thread's 4 MB); the next line is read on.
TEST(Check, AnOperandOfAMillionVariableMarks) {
  TempDir dir;
  dir.Write("0.txt", "*define\ngame\n*start\nif " + std::string(1000000, '%') +
                         "0 == 0 goto *start\ngoto *away\n");
  Checked c{};
  auto run = [](void* arg) -> void* {
    auto* job = static_cast<std::pair<const std::string*, Checked*>*>(arg);
    *job->second = Check({*job->first});
    return nullptr;
  };
  std::pair<const std::string*, Checked*> job{&dir.path(), &c};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 4 << 20);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, run, &job), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(c.status, 1);
  EXPECT_THAT(c.out, HasSubstr("0.txt:4: error: if: argument 1 should be a condition"));
  EXPECT_THAT(c.out, HasSubstr("式が複雑すぎます。"));
  EXPECT_THAT(c.out, HasSubstr("0.txt:5: error: label *away is jumped to but not defined"));
}

TEST(Check, GamesThatCannotBeReadAndScriptsTheLoaderRefuses) {
  TempDir dir;
  EXPECT_EQ(Check({dir.path()}).status, 2);  // no script
  EXPECT_EQ(Check({dir.path() + "/none"}).status, 2);
  EXPECT_EQ(Check({}).status, 2);
  EXPECT_EQ(Check({"--bogus", dir.path()}).status, 2);

  // A UTF-8 script with a character CP932 lacks: the loader's error, placed.
  dir.Write("0.txt", "\xEF\xBB\xBF*define\ngame\n*start\n「한」\nend\n");
  Checked c = Check({dir.path()});
  EXPECT_EQ(c.status, 1);
  EXPECT_THAT(c.out, HasSubstr("0.txt:4: error: the script cannot be read: the engine says \"0.txt 4行目の文字「한」(U+D55C)"));
}

TEST(Check, TheDemoIsClean) {
  Checked c = Check({std::string(MIRAVEL_SOURCE_DIR) + "/examples/demo"});
  EXPECT_EQ(c.out, "");
  EXPECT_EQ(c.status, 0);
}

// The files a statement names are found by the kinds on its command's row:
// every form, optional and repeated part of the row's syntax line counts.
TEST(Check, FileArgumentsByTheRowsKinds) {
  TempDir dir;
  dir.Write("0.txt", Utf8ToSjis(
      "*define\n"
      "menuselectvoice \"o.wav\",\"\",\"\",\"\",\"\",\"\",\"no.wav\"\n"  // 2: first and last
      "rmenu \"セーブ\",save,\n"                                          // 3: goes on below
      "  \"ロード\",load\n"
      "game\n"
      "*start\n"
      "loopbgm \"in.ogg\",\"loop.ogg\"\n"                  // 7: two music files
      "movie \"op.mpg\",pos,0,0,640,480,click\n"             // 8: the movie only
      "ld l,\"art/a.bmp\",10,500,\"art/mask.bmp\"\n"       // 9: picture and mask
      "mousecursor \"arrow.ani\"\n"                          // 10: a pointer file
      "end\n"));
  Checked c = Check({dir.path()});
  const char* tail = "\" is neither in the game folder nor in its archives";
  EXPECT_THAT(Lines(c.out),
              ElementsAre(std::string("0.txt:2: error: sound \"o.wav") + tail,
                          std::string("0.txt:2: error: sound \"no.wav") + tail,
                          std::string("0.txt:7: error: sound \"in.ogg") + tail,
                          std::string("0.txt:7: error: sound \"loop.ogg") + tail,
                          std::string("0.txt:8: error: movie \"op.mpg") + tail,
                          std::string("0.txt:9: error: picture \"art/a.bmp") + tail,
                          std::string("0.txt:9: error: picture \"art/mask.bmp") + tail,
                          std::string("0.txt:10: error: mouse pointer \"arrow.ani") + tail))
      << c.out;
}


// One small game per fault the rows' readings find: the line reported and
// what the report says. Each game is "*define", its define lines, "game",
// "*start", then its lines (the first on line 5 when the define block holds
// one line), then "end".
TEST(Check, StatementsAreReadByTheirRows) {
  std::string kana120;
  for (int i = 0; i < 120; ++i) kana120 += "あ";
  std::string labels20000;  // more than the lint follows (its reading recurses)
  for (int i = 0; i < 20000; ++i) labels20000 += ",*start";
  struct Case {
    const char* define;
    std::string game;
    int line;
    const char* says;
  } cases[] = {
      {"", "lsp 21,\"a.bmp\",400", 4, "lsp: too few arguments"},
      {"", "csp 5,6", 4, "csp: too many arguments: the engine reads 1"},
      {"", "mov %1,5,7", 4, "mov: too many arguments: the engine reads 2"},
      {"", "wait \"abc\"", 4, "wait: argument 1 should be a number (syntax: wait n): the engine says "
                              "\"数字がくるべきところに数字がありません。\""},
      {"", "lsp \"x\",\"a.bmp\",0,0", 4, "lsp: argument 1 should be a number"},
      {"", "btnwait 3", 4, "btnwait: argument 1 should be a numeric variable (%n)"},
      {"", "setwindow 40,320,22,4,24,24,2,6,20,1,1,#203050,20,310,619", 4, "setwindow: too few arguments"},
      {"", "bg #ffd07,1", 4, "bg: argument 1 should be a colour (#rrggbb)"},
      {"", "mov $0,\"abc", 4, "mov: argument 2 should be a string (syntax: mov %n, value | ?a[...], value | $n, text:string): the engine says \"文字列中に改行が有ります。\""},
      {"rmenu \"a\",save,\"b\",lood", "", 2, "rmenu: argument 4 should be one of the words lookback,"},
      {"", "systemcall bogus", 4, "systemcall: argument 1 should be one of the words"},
      {"", "if %0 == 1", 4, "if: nothing follows the condition"},
      {"", "if %0 = = 1 goto *start", 4, "if: argument 1 should be a condition"},
      {"", "for %1 = 1 too 10\nnext", 4, "for: argument 1 should be one of the words to"},
      {"", "gosub *strat", 4, "label *strat is jumped to but not defined (did you mean *start?)"},
      {"", "prnt 1", 4, "unknown command \"prnt\" (did you mean print?)"},
      {"", "select \"a\",*start,\n\"b\"", 5, "select: too few arguments"},
      {"", "mov %0,undefined_alias", 4, "mov: argument 2 should be a number"},
      {"numalias one,1\nnumalias one,2", "", 3, "numalias: the alias cannot be defined: the engine says "
                                                "\"数字エイリアスoneが二重定義されています。\""},
      {"", "csel \"a\",*start,\"b\",*nowhere", 4, "label *nowhere is jumped to but not defined"},
      {"", "lsp 1 \"a.bmp\",0,0", 4, "lsp: a comma is missing after argument 1"},
      {"", "bg black 1", 4, "bg: a comma is missing after argument 1"},
      {"mov %one,1\nnumalias one,1", "", 2,
       "mov: argument 1 should be a numeric variable (%n), and \"one\" is no alias defined before this line"},
      {"", "tablegoto 1" + labels20000, 4, "tablegoto: more than 256 arguments in one statement"},
      // the flow
      {"", "for %1 = 1 to 3\nwait 1", 4, "for without a next"},
      {"", "wait 1\nnext", 5, "next without a for"},
      {"", "gosub *a\ngosub *b\nend\n*a\nwait 1\n*b\nreturn", 8,
       "the routine *a does not end in return: it runs on into *b"},
      {"defsub sc", "sc\ngosub *b\nend\n*sc\nwait 1\n*b\nreturn", 9,
       "the routine *sc does not end in return: it runs on into *b"},
      {"", "setwindow 40,320,22,4,24,24,2,6,20,1,1,#203050,20,310,619,459\n「" + kana120 + "」\\", 5,
       "this text needs room for 122 characters before its page ends, and the text window (setwindow "
       "at 0.txt:4) holds 88 (22 x 4)"},
  };
  for (const Case& k : cases) {
    TempDir dir;
    std::string script = std::string("*define\n") + k.define + (*k.define ? "\n" : "") + "game\n*start\n" +
                         k.game + "\nend\n";
    dir.Write("0.txt", Utf8ToSjis(script));
    Checked c = Check({dir.path()});
    EXPECT_EQ(c.status, 1) << script;
    EXPECT_THAT(c.out, HasSubstr("0.txt:" + std::to_string(k.line) + ": error: " + k.says)) << script << c.out;
    EXPECT_EQ(c.out.find("error:", c.out.find("error:") + 1), std::string::npos) << script << c.out;
  }
}

// A user command's arguments are read as its routine's getparam takes
// them; a literal the routine uses as a file is looked for.
TEST(Check, UserCommandsByTheirGetparam) {
  TempDir dir;
  dir.Write("0.txt", Utf8ToSjis("*define\ndefsub showchar\ngame\n*start\n"
                                "showchar \":a;aoi.bmp\",240\n"     // 5 clean
                                "showchar \":a;aoy.bmp\",240\n"     // 6 a missing picture
                                "showchar \":a;aoi.bmp\"\n"         // 7 too few
                                "showchar %1,2\n"                   // 8 a number for a string
                                "end\n"
                                "*showchar\ngetparam $1,%1\nlsp 10,$1,%1,100\nreturn\n"));
  dir.Write("aoi.bmp", "BM");
  Checked c = Check({dir.path()});
  EXPECT_THAT(Lines(c.out),
              ElementsAre("0.txt:6: error: picture \"aoy.bmp\" is neither in the game folder nor in its archives",
                          "0.txt:7: error: showchar: too few arguments (syntax: showchar (a:string | *a), a): "
                          "the engine says \"コンマが必要なところにコンマが有りません。\"",
                          HasSubstr("0.txt:8: error: showchar: argument 1 should be a string")))
      << c.out;
}

// Warnings leave the exit status at 0, unless --strict.
TEST(Check, WarningsAndStrict) {
  TempDir dir;
  dir.Write("0.txt", "*define\ngame\n*start\n"
                     "bg \"Art\\Room.BMP\",1\n"  // 4 the file is art/room.bmp
                     "goto *next\n"
                     "wait 1\n"                    // 6 after a goto
                     "*unused\n"                   // 7
                     "*next\n"
                     "end\n");
  dir.Write("art/room.bmp", "BM");
  dir.Write("mrscene.dat", "x");  // an old scrambled script, which the text one wins over
  const std::vector<std::string> expected = {
      "0.txt:1: warning: mrscene.dat stands beside the text script, which the engine reads instead of "
      "it: remove the leftover text files (or mrscene.dat, if it is the old one)",
      "0.txt:4: warning: picture \"Art/Room.BMP\" is the file \"art/room.bmp\": the case differs, which "
      "the engine overlooks but a copy of the game on a system that does not (a web server) will not",
      "0.txt:6: warning: no jump reaches this line: it follows `goto` and no label stands between them",
      "0.txt:7: warning: label *unused is never jumped to"};
  Checked c = Check({dir.path()});
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(Lines(c.out), expected) << c.out;
  EXPECT_THAT(c.err, HasSubstr("0 faults, 4 warnings"));
  EXPECT_EQ(Check({"--strict", dir.path()}).status, 1);
}

// A variable inside a quoted string is not filled in; the printer's own
// uses of one there (timed waits, {} assignments) are no fault.
TEST(Check, VariablesInsideStrings) {
  TempDir dir;
  dir.Write("0.txt", Utf8ToSjis("*define\ngame\n*start\n"
                                "strsp 1,\"見た数：%1\",0,0,8,1,20,20,2,2,0,0\n"  // 4
                                "select \"はい$1\",*a\n"                            // 5
                                "*a\n"
                                "mov $1,\"100%\"+\"%\"\n"                         // 7 clean
                                "puttext \"あ!w%1い!d$2{%3,1,$4,う}\"\n"          // 8 clean
                                "mov $2,\"見た数：\"+$1\n"                         // 9 clean
                                "end\n"));
  Checked c = Check({dir.path()});
  EXPECT_EQ(c.status, 0);
  EXPECT_THAT(Lines(c.out),
              ElementsAre("0.txt:4: warning: \"%1\" inside a string is shown as it stands: only text "
                          "lines fill in variables; join strings with + (itoa2 turns a number into one)",
                          HasSubstr("0.txt:5: warning: \"$1\" inside a string")))
      << c.out;
}

// --stats counts what the script holds, beside the findings.
TEST(Check, StatsCountTheScript) {
  TempDir dir;
  dir.Write("0.txt", Utf8ToSjis("*define\ndefsub greet\ngame\n*start\n"
                                "bg \"a.bmp\",1:bg \"a.bmp\",1\nwave \"s.wav\"\n"
                                "「こんにちは」@\n「Hi there, reader」\\\n"
                                "select \"はい\",*yes,\"いいえ\",*no\n*yes\n*no\ngreet\nend\n*greet\nreturn"));
  dir.Write("a.bmp", "BM");
  dir.Write("s.wav", "RIFF");
  Checked c = Check({"--json", "--stats", dir.path()});
  EXPECT_EQ(c.status, 0) << c.out;
  EXPECT_EQ(c.out, "{\"findings\": [], \"stats\": {\"lines\": 15, \"text_lines\": 2, \"characters\": 16, "
                   "\"two_byte_characters\": 9, \"english_words\": 3, \"labels\": 5, \"choices\": 1, "
                   "\"choice_items\": 2, \"pictures\": 1, \"sounds\": 1, \"user_commands\": 1, "
                   "\"reading_minutes\": 2}}\n");
  Checked text = Check({"--stats", dir.path()});
  EXPECT_THAT(text.out, HasSubstr("  choice items                    2\n"));
}

}  // namespace mrv::test
