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

static Checked Check(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"miravel", "check"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = tools::CheckMain(static_cast<int>(argv.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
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
    "end\n";                                       // 20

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
          "0.txt:3: command lsp cannot be used in the define block",
          "0.txt:4: text in the define block: the define block may hold commands only",
          "0.txt:8: picture \"art/missing.jpg\" is neither in the game folder nor in its archives",
          "0.txt:8: picture \"art/nomask.bmp\" is neither in the game folder nor in its archives",
          "0.txt:9: \"art/packed.bmp\" is only in the archives, which the engine reads only after "
          "`mra` (or `mr2`/`mr3`) in the define block: add `mra` there",
          "0.txt:10: sound \"se/none.wav\" is neither in the game folder nor in its archives",
          "0.txt:11: movie \"op.mpg\" is neither in the game folder nor in its archives",
          "0.txt:12: label *nowhere is jumped to but not defined",
          "0.txt:14: label *gone is jumped to but not defined",
          "0.txt:15: unknown command \"frobnicate\"",
          "0.txt:16: command numalias belongs in the define block (between *define and game)",
          "0.txt:18: label *twice is defined twice (first at 0.txt:17)",
          "0.txt:19: this line begins with an ASCII letter, so it is read as the command \"hello\", "
          "not shown as text: begin it with another character, or show it with puttext",
          "1.txt:1: \"s\" pairs with the first byte of \"」\" after it (text is taken two bytes "
          "at a time), so the rest of the line is garbled: put a space after \"s\"",
          "1.txt:2: \"#\" in text begins a colour (#rrggbb), and here no six hexadecimal digits "
          "follow, so the game stops with a colour error: write the full-width ＃ instead",
          "1.txt:4: \"s\" pairs with the click wait \"@\" after it (text is taken two bytes at a "
          "time), so it is drawn instead of working: put a space after \"s\"",
          "1.txt:6: \"c\" pairs with the \")\" that ends the ruby after it (text is taken two "
          "bytes at a time), so it is drawn instead of working: put a space after \"c\""));
  EXPECT_THAT(c.err, HasSubstr("17 faults found"));

  // With `mra` the archive's picture is found; the rest stays.
  std::string fixed = kFaulty;
  fixed.replace(fixed.find("numalias one,1"), 14, "mra:numalias one,1");
  dir.Write("0.txt", Utf8ToSjis(fixed));
  Checked d = Check({dir.path()});
  EXPECT_EQ(d.out.find("packed.bmp"), std::string::npos) << d.out;
  EXPECT_EQ(Lines(d.out).size(), 16u);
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
  EXPECT_THAT(one.err, HasSubstr(": 1 fault found"));
  EXPECT_EQ(one.out,
            "0.txt:2: the game folder holds archives (arc.mra ...), but the engine reads them only "
            "after `mra` (or `mr2`/`mr3`) in the define block: add `mra` there, or remove the "
            "archives\n");
  dir.Write("0.txt", "*define\nmra\ngame\n*start\nend\n");
  EXPECT_EQ(Check({dir.path()}).status, 0);

  std::filesystem::remove(dir.path() + "/arc.mra");
  dir.Write("0.txt", "*define\ngame\n*start\ngoto *away\n");
  Checked j = Check({"--json", dir.path()});
  EXPECT_EQ(j.status, 1);
  EXPECT_EQ(j.out, "{\"game\": \"" + dir.path() +
                       "\", \"faults\": [{\"file\": \"0.txt\", \"line\": 4, \"message\": "
                       "\"label *away is jumped to but not defined\"}]}\n");
}

// Variable marks are skipped in a loop: a condition's operand of a million
// of them (the engine refuses it as too deep) neither overflows the lint's stack, here a
// thread's 4 MB, nor hides what follows it.
TEST(Check, AnOperandOfAMillionVariableMarks) {
  TempDir dir;
  dir.Write("0.txt", "*define\ngame\n*start\nif " + std::string(1000000, '%') +
                         "0 == 0 goto *away\n");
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
  EXPECT_THAT(c.out, HasSubstr("label *away is jumped to but not defined"));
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
  EXPECT_THAT(c.out, HasSubstr("0.txt:4: 0.txt 4行目の文字「한」(U+D55C)"));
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
              ElementsAre(std::string("0.txt:2: sound \"o.wav") + tail,
                          std::string("0.txt:2: sound \"no.wav") + tail,
                          std::string("0.txt:7: sound \"in.ogg") + tail,
                          std::string("0.txt:7: sound \"loop.ogg") + tail,
                          std::string("0.txt:8: movie \"op.mpg") + tail,
                          std::string("0.txt:9: picture \"art/a.bmp") + tail,
                          std::string("0.txt:9: picture \"art/mask.bmp") + tail,
                          std::string("0.txt:10: mouse pointer \"arrow.ani") + tail))
      << c.out;
}

}  // namespace mrv::test
