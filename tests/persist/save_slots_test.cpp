// Save slots: what a load brings back, the slot commands' values, the byte
// layout of the record, damaged files, and saves cut short by a kill.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <random>

#include "script/limits.h"
#include "persist/persist.h"
#include "platform/files.h"
#include "script/sjis.h"
#include "support/audio.h"
#include "support/game.h"

namespace mrv {
namespace {

using test::Game;

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> b;
  ReadWholeFile(path, &b, limits::kFileBytes);
  return {b.begin(), b.end()};
}

// A w x h picture of one colour (blue, green, red bytes) as a BMP file.
void WriteBmp(const test::TempDir& dir, const std::string& name, int w, int h, uint8_t b, uint8_t g,
              uint8_t r) {
  const int stride = (w * 3 + 3) / 4 * 4;
  std::string bits;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bits += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    bits.append(static_cast<size_t>(stride - w * 3), '\0');
  }
  std::string f = "BM";
  test::Put(&f, 54 + static_cast<uint32_t>(bits.size()), 4);
  test::Put(&f, 0, 4);
  test::Put(&f, 54, 4);
  test::Put(&f, 40, 4);
  test::Put(&f, static_cast<uint32_t>(w), 4);
  test::Put(&f, static_cast<uint32_t>(h), 4);
  test::Put(&f, 1, 2);
  test::Put(&f, 24, 2);
  for (int i = 0; i < 6; ++i) test::Put(&f, 0, 4);
  dir.Write(name, f + bits);
}

void WriteMedia(const Game& g) {
  WriteBmp(g.dir, "bg.bmp", 640, 480, 255, 0, 0);  // blue
  WriteBmp(g.dir, "x.bmp", 40, 20, 0, 0, 255);     // two red cells of 20 x 20
  g.dir.Write("m.wav", test::Wav(test::Constant(4410, 2, 100), 2, 44100));
}

const char* kClicks = "500 lclick 1 1\n+1000 lclick 1 1\n+1000 lclick 1 1\n+1000 lclick 1 1\n";

// Save in the middle of a page, change everything, load: the game is back
// at the page start with the state it had there, and prints the page again.
TEST(SaveSlots, ALoadBringsThePageStartBack) {
  Game g;
  WriteMedia(g);
  g.Script(
      "*define\ngame\n*start\n"
      "mov %1,5\nmov $2,\"前\"\nbg \"bg.bmp\",1\nlsp 3,\":a/2,0,3;x.bmp\",10,20,128\ncell 3,1\n"
      "bgm \"m.wav\"\nsetwindow 30,40,10,4,20,20,0,4,0,0,0,#223344,20,30,300,200\n"
      "頁の始め@\n"
      "if %300==1 goto *done\n"
      "mov %300,1\nmov %1,6\nmov $2,\"後\"\nsavegame 1\nsavegame 3\n"
      "bg black,1\ncsp -1\nbgmstop\nsetwindow 0,0,10,4,20,20,0,4,0,0,0,#000000,0,0,100,100\n"
      "loadgame 1\n*done\nsavegame 4\nend\n");
  g.Events(kClicks);
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.result.errorMessage;
  const GameEngine& e = *g.engine;
  EXPECT_EQ(e.printedLines, (std::vector<std::string>{"頁の始め@", "頁の始め@"}));
  EXPECT_EQ(g.Num(1), 5);
  EXPECT_EQ(g.Str(2), "前");
  EXPECT_EQ(e.gfx.scene.bgTag, "bg.bmp");
  const gfx::SpriteSlot& s = e.gfx.sprites[3];
  EXPECT_EQ(s.name, ":a/2,0,3;x.bmp");
  EXPECT_EQ(s.visible, 1);
  EXPECT_EQ(s.x, 10);
  EXPECT_EQ(s.y, 20);
  EXPECT_EQ(s.surface.cell, 1);
  EXPECT_EQ(s.surface.alpha, 128);
  EXPECT_EQ(e.text.window.left, 30);
  EXPECT_EQ(e.text.window.frameColor, 0x223344);
  EXPECT_EQ(e.text.window.frameRight, 300);
  // The background is on the screen again (outside the window's frame).
  int w, h;
  std::vector<uint8_t> shown = g.platform->CurrentPicture(&w, &h);
  const size_t at = 3 * (static_cast<size_t>(450) * w + 600);
  EXPECT_EQ(shown[at + 2], 255) << "blue";
  EXPECT_EQ(shown[at], 0);
  // Two saves on one page are the same file; so is a save made after the
  // load, whose state (the music playing again among it) is the loaded one.
  const std::string one = ReadText(g.dir.path() + "/save1.dat");
  EXPECT_FALSE(one.empty());
  EXPECT_EQ(one, ReadText(g.dir.path() + "/save3.dat"));
  EXPECT_EQ(one, ReadText(g.dir.path() + "/save4.dat"));
  persist::SlotRecord r;
  persist::SlotTail tail;
  ASSERT_TRUE(persist::DecodeSlot({one.begin(), one.end()}, 200, 0, &r, &tail));
  EXPECT_EQ(r.musicName, "m.wav");
}

// A page that starts inside a subroutine comes back inside it: the return
// after the load goes where the gosub came from.
TEST(SaveSlots, APageStartInsideAGosubReturnsToItsCaller) {
  Game g;
  g.Script(
      "*define\ngame\n*start\ngosub *sub\n戻った@\nend\n"
      "*sub\nサブ@\nif %300==1 goto *back\nmov %300,1\nsavegame 2\nloadgame 2\n*back\nreturn\n");
  g.Events(kClicks);
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.result.errorMessage;
  EXPECT_EQ(g.engine->printedLines, (std::vector<std::string>{"サブ@", "サブ@", "戻った@"}));
}

// A background copied from the screen is kept beside the slot and comes
// back from there; a save with any other background removes that file. The
// standing pictures come back with their alphas, and the loadgosub routine
// runs after the load.
TEST(SaveSlots, CopiedBackgroundsStandingPicturesAndTheLoadRoutine) {
  Game g;
  WriteMedia(g);
  g.Script(
      "*define\nloadgosub *afterload\ngame\n*start\n"
      "bg white,1\nbgcopy\nld l,\":a/2,0,3;x.bmp\",1\ntal l,100,1\n"
      "頁@\n"
      "if %300==1 goto *done\n"
      "mov %300,1\nsavegame 1\nbg black,1\nloadgame 1\n"
      "*done\nmov %8,%7\ntextclear\nbg black,1\n次@\nsavegame 1\nend\n"
      "*afterload\nadd %7,1\nreturn\n");
  g.Events(kClicks);
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.result.errorMessage;
  EXPECT_EQ(g.Num(8), 1) << "the load routine ran once, before the page was printed again";
  EXPECT_EQ(g.engine->printedLines, (std::vector<std::string>{"頁@", "頁@", "次@"}));
  EXPECT_FALSE(std::filesystem::exists(g.dir.path() + "/save1.ss")) << "removed by the last save";
}

TEST(SaveSlots, ACopiedBackgroundComesBackFromItsPicture) {
  Game g;
  WriteMedia(g);
  g.Script(
      "*define\ngame\n*start\n"
      "bg white,1\nbgcopy\nld l,\":a/2,0,3;x.bmp\",1\ntal l,100,1\n"
      "頁@\n"
      "if %300==1 goto *done\n"
      "mov %300,1\nsavegame 1\nbg black,1\nloadgame 1\n"
      "*done\nend\n");
  g.Events(kClicks);
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.result.errorMessage;
  EXPECT_TRUE(std::filesystem::exists(g.dir.path() + "/save1.ss"));
  const GameEngine& e = *g.engine;
  EXPECT_EQ(e.gfx.scene.bgTag, "*bgcpy");
  const uint8_t* px = e.gfx.BGSurface.Row(470) + 3 * 630;
  EXPECT_EQ(px[0] + px[1] + px[2], 3 * 255) << "white again";
  const gfx::StandingPicture& left = e.gfx.scene.standing[0];
  EXPECT_EQ(left.name, ":a/2,0,3;x.bmp");
  EXPECT_EQ(left.surface.alpha, 100);
}

// Saved and loaded through the right-click menu: the load ends the click
// wait it came in, and the game goes on from the page start.
TEST(SaveSlots, SaveAndLoadFromTheMenu) {
  // The menu window's cells: 26 x 26 at a pitch of 26 x 28, centred.
  auto at = [](int x, int y) { return std::to_string(x + 13) + " " + std::to_string(y + 13); };
  auto item = [&](int i) { return at((640 - 3 * 26) / 2, (480 - 2 * 28) / 2 + i * 28); };
  const std::string slot1 = at((640 - 17 * 26) / 2, (480 - 11 * 28) / 2 + 2 * 28);
  const std::string yes = at(320 - 4 * 26, (480 - 4 * 28) / 2 + 3 * 28);
  Game g;
  g.Script(
      "*define\nrmenu \"セーブ\", save, \"ロード\", load\ngame\n*start\n"
      "mov %1,5\n一頁目@\nmov %1,6\n二行目@\nend\n");
  g.Events("1000 rclick 5 5\n1500 lclick " + item(0) + "\n2000 lclick " + slot1 + "\n2500 lclick " +
           yes + "\n3000 lclick 5 5\n3500 rclick 5 5\n4000 lclick " + item(1) + "\n4500 lclick " +
           slot1 + "\n5000 lclick " + yes + "\n5500 lclick 5 5\n6000 lclick 5 5\n");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.result.errorMessage;
  EXPECT_EQ(g.engine->printedLines,
            (std::vector<std::string>{"一頁目@", "二行目@", "一頁目@", "二行目@"}));
  EXPECT_TRUE(std::filesystem::exists(g.dir.path() + "/save1.dat"));
  EXPECT_EQ(g.platform->Now() / 500, 12u) << "ended on the last click";
}

// Every page start is a save point, also when the text hooks take over the
// waits: the hand-over to the routine consumes the page's save point only.
TEST(SaveSlots, PagesUnderTheTextHooksAreSavePoints) {
  Game g;
  g.Script(
      "*define\ntextgosub *tg\ngame\n*start\n"
      "mov %1,1\n一頁\\\nmov %1,2\n二頁\\\nend\n"
      "*tg\nif %1==2 savegame 1\ntexec\nreturn\n");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.result.errorMessage;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(g.dir.path() + "/save1.dat", &bytes, limits::kFileBytes));
  persist::SlotRecord r;
  persist::SlotTail tail;
  ASSERT_TRUE(persist::DecodeSlot(bytes, 200, 0, &r, &tail));
  EXPECT_EQ(tail.line, 7u) << "the second page";
  EXPECT_EQ(r.numbers[1], 2);
  EXPECT_TRUE(r.callStack.empty());
}

// savefileexist, savetime, savetime2 and getsavestr on a saved and a
// missing slot, and the save text gone after a plain save.
TEST(SaveSlots, TheSlotCommandsReadTheFiles) {
  Game g;
  g.Script(
      "*define\ngame\n*start\nテキスト@\n"
      "savegame2 3,\"しおり\"\ngetsavestr $1,3\n"
      "savefileexist %1,3\nsavefileexist %2,4\n"
      "savetime 3,%3,%4,%5,%6\n"
      "mov %11,55\nmov %10,77\nsavetime 4,%10,%11,%12,%13\n"
      "savetime2 3,%20,%21,%22,%23,%24\n"
      "savegame 3\ngetsavestr $2,3\ngetret %30\n"
      "getsavestr $3,4\ngetret %31\nend\n");
  g.Events(kClicks);
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.result.errorMessage;
  EXPECT_EQ(g.Str(1), "しおり");
  EXPECT_EQ(g.Num(1), 1);
  EXPECT_EQ(g.Num(2), 0);
  struct stat st;
  ASSERT_EQ(stat((g.dir.path() + "/save3.dat").c_str(), &st), 0);
  struct tm t;
  localtime_r(&st.st_mtime, &t);
  EXPECT_EQ(g.Num(20), t.tm_year);
  EXPECT_EQ(g.Num(21), t.tm_mon + 1);
  EXPECT_EQ(g.Num(22), t.tm_mday);
  EXPECT_EQ(g.Num(3), t.tm_mon + 1);
  EXPECT_EQ(g.Num(4), t.tm_mday);
  EXPECT_EQ(g.Num(5), g.Num(23));
  EXPECT_EQ(g.Num(6), g.Num(24));
  EXPECT_EQ(g.Num(10), 0) << "a missing slot sets the first variable only";
  EXPECT_EQ(g.Num(11), 55);
  EXPECT_EQ(g.Str(2), "");
  EXPECT_EQ(g.Num(30), 0);
  EXPECT_EQ(g.Str(3), "");
  EXPECT_EQ(g.Num(31), 1);
}

TEST(SaveSlots, ArgumentErrors) {
  struct Case {
    const char* command;
    const char* caption;
    const char* message;
  } cases[] = {
      {"savefileexist $1,1", "エラー", "savefileexistの第一引数は数字変数です。"},
      {"getsavestr %1,1", "構文エラー", "getsavestrの第一引数は文字列変数です。"},
      {"savetime 1,%1,%2,$3,%4", "構文エラー", "savedateの第四引数は数字変数です。"},
      {"savetime2 1,%1,%2,%3,%4,$5", "構文エラー", "savedate2の第六引数は数字変数です。"},
  };
  for (const Case& c : cases) {
    auto g = test::RunScript(std::string("*define\ngame\n*start\n") + c.command + "\nend\n");
    EXPECT_EQ(g->result.errorCaption, c.caption) << c.command;
    EXPECT_EQ(g->result.errorMessage.substr(0, std::string(c.message).size()), c.message) << c.command;
  }
}

// With errorsave an error saves the page start into slot 999 first.
TEST(SaveSlots, AnErrorSavesSlot999) {
  Game g;
  g.Script("*define\nerrorsave\ngame\n*start\nmov %1,3\n頁@\ngoto *nowhere\n");
  g.Events(kClicks);
  EXPECT_EQ(g.Run().kind, RunResult::Error);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(g.dir.path() + "/save999.dat", &bytes, limits::kFileBytes));
  persist::SlotRecord r;
  persist::SlotTail tail;
  ASSERT_TRUE(persist::DecodeSlot(bytes, 200, 0, &r, &tail));
  EXPECT_EQ(r.numbers[1], 3);
  EXPECT_EQ(tail.line, 5u);
}

// Damaged slots: the message, and the running game goes on untouched.
TEST(SaveSlots, ADamagedSlotIsReportedAndTheGameGoesOn) {
  Game g;
  g.Script("*define\ngame\n*start\nmov %1,4\n頁@\nsavegame 1\nend\n");
  g.Events(kClicks);
  ASSERT_EQ(g.Run().kind, RunResult::End);
  const std::string good = ReadText(g.dir.path() + "/save1.dat");
  ASSERT_GT(good.size(), 100u);
  std::string farLine = good;
  farLine[farLine.size() - 6] = 1;  // the page start's line, far past the script's end
  const std::string cases[] = {
      std::string("\1\0\0", 3),
      good.substr(0, good.size() / 2),
      good.substr(0, good.size() - 2),
      farLine,
  };
  for (const std::string& bad : cases) {
    g.dir.Write("save5.dat", bad);
    g.Script("*define\ngame\n*start\nmov %1,8\nloadgame 5\nmov %2,%1\nend\n");
    g.events.clear();
    g.Events("0 answer ok\n");
    ASSERT_EQ(g.Run().kind, RunResult::End) << g.result.errorMessage;
    EXPECT_EQ(g.Num(2), 8) << "nothing was loaded";
    ASSERT_EQ(g.platform->Messages().size(), 1u);
    EXPECT_EQ(g.platform->Messages()[0].caption, "エラー");
    EXPECT_EQ(g.platform->Messages()[0].text, "セーブデータが壊れています。");
  }
  // A missing slot does nothing at all.
  g.events.clear();
  g.Script("*define\ngame\n*start\nmov %1,8\nloadgame 6\nmov %2,%1\nend\n");
  ASSERT_EQ(g.Run().kind, RunResult::End);
  EXPECT_EQ(g.Num(2), 8);
  EXPECT_TRUE(g.platform->Messages().empty());
}

// The record's first fields and the place of the later ones; a version 0
// file has no bars and numbers.
TEST(SaveSlots, RecordLayout) {
  persist::SlotRecord r;
  r.bold = 1;
  r.textRed = 0x11;
  r.textBlue = 0x22;
  r.textGreen = 0x33;
  r.clickCursor = "c";
  r.sprites[999].tag = "s";
  r.sprites[999].alpha = -1;
  r.numbers = {7, 8};
  r.strings = {"", "v"};
  r.callStack = {12};
  r.bars[0].value = 9;
  r.arrayElements = {5, 6};
  r.rubyFace = "f";
  const std::vector<uint8_t> bytes = persist::EncodeSlotRecord(r);
  const std::string head(bytes.begin(), bytes.begin() + 35);
  EXPECT_EQ(head, std::string("\1\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x11\0\0\0\x22\0\0\0\x33\0\0\0c\0\0", 35));
  // Eight integers, "c" and an empty string, 2 + 14 + 6 integers, six
  // empty strings, 12 integers, 999 empty sprites, then sprite 999 ("s",
  // five integers).
  const size_t sprite999 = 32 + 3 + 4 * 22 + 6 + 48 + 999 * 21;
  EXPECT_EQ(std::string(bytes.begin() + sprite999, bytes.begin() + sprite999 + 2), std::string("s\0", 2));
  EXPECT_EQ(bytes[sprite999 + 2 + 16], 0xFF) << "alpha -1";
  const size_t vars = sprite999 + 22;
  EXPECT_EQ(std::string(bytes.begin() + vars, bytes.begin() + vars + 16),
            std::string("\7\0\0\0\0\x08\0\0\0v\0\1\0\0\0\x0c", 16));
  EXPECT_EQ(bytes.back(), 0);
  EXPECT_EQ(bytes[bytes.size() - 2], 'f');

  persist::SlotTail tail;
  tail.backlog = {{"p", ""}};
  tail.line = 3;
  tail.colons = 1;
  std::vector<uint8_t> file = bytes;
  persist::AppendSlotTail(file, tail);
  EXPECT_EQ(std::string(file.begin() + static_cast<long>(bytes.size()), file.end()),
            std::string("\1\0\0\0p\0\0\3\0\0\0\1\0\0\0", 15));
  persist::SlotRecord back;
  persist::SlotTail backTail;
  ASSERT_TRUE(persist::DecodeSlot(file, 2, 2, &back, &backTail));
  EXPECT_EQ(persist::EncodeSlotRecord(back), bytes);
  EXPECT_EQ(backTail.backlog, tail.backlog);

  r.version = 0;
  std::vector<uint8_t> old = persist::EncodeSlotRecord(r);
  EXPECT_EQ(old.size(), bytes.size() - 100 * 7 * 4 - 100 * 6 * 4);
  persist::AppendSlotTail(old, tail);
  ASSERT_TRUE(persist::DecodeSlot(old, 2, 2, &back, &backTail));
  EXPECT_EQ(back.bars[0].value, 0);
  EXPECT_EQ(back.arrayElements, r.arrayElements);
  EXPECT_EQ(back.rubyFace, "f");
  EXPECT_EQ(backTail.line, 3u);
}

TEST(SaveSlots, PagePositionsByLinesAndColons) {
  ScriptBuffer s;
  s.text = std::string("a:b\nc:d:e\n\nf") + std::string(4, '\0');
  s.length = 12;
  struct Case {
    int32_t offset;
    uint32_t line, colons;
    int32_t found;  // where the walk back lands
  } cases[] = {
      {0, 0, 0, 0}, {2, 0, 1, 2}, {3, 0, 1, 2}, {4, 1, 0, 4}, {8, 1, 2, 8}, {10, 2, 0, 10}, {11, 3, 0, 11},
  };
  for (const Case& c : cases) {
    uint32_t line, colons;
    persist::PagePosition(s, c.offset, &line, &colons);
    EXPECT_EQ(line, c.line) << c.offset;
    EXPECT_EQ(colons, c.colons) << c.offset;
    int32_t at = -1;
    EXPECT_TRUE(persist::FindPagePosition(s, line, colons, &at));
    EXPECT_EQ(at, c.found) << c.offset;
  }
  int32_t at;
  EXPECT_FALSE(persist::FindPagePosition(s, 4, 0, &at)) << "past the last line";
  EXPECT_FALSE(persist::FindPagePosition(s, 0, 2, &at)) << "more colons than the line has";
  EXPECT_FALSE(persist::FindPagePosition(s, 3, 1, &at)) << "the end before the colon";
}

// A process killed at any moment while it saves leaves the old slot file
// or the new one, whole.
TEST(SaveSlots, AKillWhileSavingLeavesAWholeFile) {
  Game g;
  g.Script("*define\ngame\n*start\n頁@\nend\n");
  g.Events(kClicks);
  ASSERT_EQ(g.Run().kind, RunResult::End);
  Engine& e = *g.engine;
  const std::string path = persist::SlotPath(e, 1);
  ASSERT_TRUE(SaveGame(e, 1));
  const size_t size = ReadText(path).size();
  std::mt19937 random(12345);
  for (int trial = 0; trial < 100; ++trial) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves over and over, each save different from the last.
      for (int32_t n = 0;; ++n) {
        e.vars.num[1] = n;
        TakePageSnapshot(e);
        SaveGame(e, 1);
      }
    }
    usleep(static_cast<useconds_t>(random() % 3000));
    kill(child, SIGKILL);
    int status;
    waitpid(child, &status, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes, limits::kFileBytes)) << trial;
    ASSERT_EQ(bytes.size(), size) << trial;
    persist::SlotRecord r;
    persist::SlotTail tail;
    ASSERT_TRUE(persist::DecodeSlot(bytes, e.vars.border, 0, &r, &tail)) << trial;
    ASSERT_GE(r.numbers[1], 0) << trial;
  }
}

}  // namespace
}  // namespace mrv
