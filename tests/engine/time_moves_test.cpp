// The virtual clock moves in loops that never wait: a frame the script shows
// without waiting takes a real frame's time, and statements take a little,
// so that timer loops, animation loops and busy loops end at the time limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "graphics/scene_support.h"
#include "support/audio.h"
#include "support/game.h"

namespace mrv::test {

namespace {

// A game with two sprite pictures (one of two cells), two backgrounds and
// a sound beside its script.
std::unique_ptr<Game> WithPictures(const std::string& script) {
  auto g = std::make_unique<Game>();
  WriteBmp(g->dir, "s.bmp", 32, 16, [](int x, int) { return x < 16 ? 0xFF0000u : 0x000000u; });
  WriteBmp(g->dir, "t.bmp", 64, 32, [](int x, int y) { return static_cast<uint32_t>(x * 4 + y); });
  WriteBmp(g->dir, "b1.bmp", 640, 480, [](int x, int y) { return static_cast<uint32_t>(x ^ y); });
  WriteBmp(g->dir, "b2.bmp", 640, 480, [](int x, int y) { return static_cast<uint32_t>(x * y); });
  g->dir.Write("s.wav", Wav(Tone(22050, 2, 44100, 440, 8000), 2, 44100));
  g->dir.Write("a.ini", "[s]\nk=v\n");
  g->Script(script);
  return g;
}

}  // namespace

TEST(VirtualTime, LoopsThatDrawWithoutWaitingEndAtTheTimeLimit) {
  struct Case {
    const char* name;
    const char* loop;  // between *l and the jump back
    int64_t maxMs;
  } cases[] = {
      {"a timer loop that only shows the picture", "gettimer %1\nprint 1\n", 3000},
      {"an animation that moves a sprite", "amsp 1,%1/10,20\nprint 1\ngettimer %1\n", 3000},
      {"a background refreshed", "bg #203040,1\n", 3000},
      {"a sprite loaded and shown again and again", "lsp 1,\":a;t.bmp\",10,10\nprint 1\n", 3000},
      {"text shown at once on a cleared page", "textclear\n!s0あいう\n", 3000},
      {"statements alone", "inc %2\ngettimer %1\n", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = WithPictures(std::string("*define\ngame\n*start\nlsp 1,\":a;s.bmp\",0,0\nresettimer\n*l\n") +
                          c.loop + "inc %9\ngoto *l\n");
    const auto start = std::chrono::steady_clock::now();
    g->Run(c.maxMs);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(g->result.kind, RunResult::Timeout) << g->result.errorMessage;
    EXPECT_EQ(g->platform->Now(), static_cast<uint64_t>(c.maxMs));
    EXPECT_LT(wall, 30.0) << "a hang guard, not a speed target";
  }
}

// The timer loop of a title animation: one frame a pass, so about a frame
// time a pass, and the loop ends when its timer says so.
TEST(VirtualTime, AFrameAPassIsAFrameTime) {
  auto g = RunScript("*define\ngame\n*start\nresettimer\n*l\ngettimer %1\ninc %2\nprint 1\n"
                     "if %1 < 1000 goto *l\nend\n",
                     5000);
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_GE(g->Num(1), 1000);
  EXPECT_LT(g->Num(1), 1000 + static_cast<int>(kFrameMs));
  EXPECT_NEAR(g->Num(2), 1000 / static_cast<int>(kFrameMs) + 2, 1);
}

// Work done without waiting takes time on the clock, and only where
// nothing else does: a wait or a frame after it covers it.
TEST(VirtualTime, WorkTakesTimeWhereNothingElseDoes) {
  struct Case {
    const char* name;
    const char* pass;   // one pass of a loop run 20 times
    int lo, hi;         // the clock after the 20 passes
  } cases[] = {
      {"a wait covers the clearing before it", "textclear\nbg black,0\nwait 20\n", 400, 401},
      {"a frame covers the pictures decoded for it", "bg \"b1.bmp\",0\nbg \"b2.bmp\",0\nprint 1\n", 320, 321},
      {"saves written to the disk take their time", "savegame 1\n", 320, 100000},
      {"pictures decoded again and again take their time", "lsp 4,\"b1.bmp\",0,0\nlsp 4,\"b2.bmp\",0,0\n", 160,
       100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = WithPictures(std::string("*define\ngame\n*start\nprint 1\nresettimer\nfor %1 = 1 to 20\n") + c.pass +
                          "next\ngettimer %2\nend\n");
    g->Run(600000);
    ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
    EXPECT_GE(g->Num(2), c.lo);
    EXPECT_LE(g->Num(2), c.hi);
  }
}

// Random loops of commands that never wait: every one ends at the time
// limit, within a generous bound of real time. Among them are commands that
// do much work without showing a frame (clearing, filling, decoding,
// reading and writing files): their work takes the time.
TEST(VirtualTime, GeneratedLoopsThatNeverWaitEndAtTheTimeLimit) {
  const std::vector<std::string> pool = {
      "mov %1,%2+3",
      "add %2,7",
      "inc %3",
      "gettimer %4",
      "rnd %5,600",
      "mov $1,\"あいう\"",
      "len %6,$1",
      "itoa $2,%5",
      "mid $3,$1,0,2",
      "print 1",
      "print 0",
      "bg #203040,1",
      "lsp 1,\":a;s.bmp\",%5,10",
      "lsp 2,\":a/2,100,0;t.bmp\",0,0",
      "msp 1,1,1",
      "amsp 1,%5,20",
      "csp 2",
      "vsp 1,1",
      "cell 3,1",
      "bar 0,%5,10,10,100,10,640,#ff0000",
      "barclear",
      "resettimer",
      "for %7 = 1 to 20:inc %8:next",
      "textclear",
      "bg black,0",
      "bg \"b1.bmp\",0",
      "bg \"b2.bmp\",0",
      "lsp 4,\"b1.bmp\",0,0",
      "lsp 4,\"b2.bmp\",0,0",
      "bgm \"s.wav\"",
      "bgmstop",
      "mp3 \"s.wav\"",
      "dwave 1,\"s.wav\"",
      "dwavestop 1",
      "savegame 1",
      "fileexist %6,\"b1.bmp\"",
      "getini $4,\"a.ini\",\"s\",\"k\"",
      "csvwrite \"abcdefghij\",%5",
  };
  std::mt19937 random(2027);
  constexpr int kScripts = 40;
  constexpr int64_t kMaxMs = 2000;
  double worst = 0;
  int statements = 0;
  for (int n = 0; n < kScripts; ++n) {
    std::string loop;
    const int count = 1 + static_cast<int>(random() % 8);
    for (int k = 0; k < count; ++k) loop += pool[random() % pool.size()] + "\n";
    statements += count;
    SCOPED_TRACE(loop);
    auto g = WithPictures("*define\ngame\n*start\nbgmfadeout 0\nmp3fadeout 0\ncsvopen \"out.csv\",\"w\"\n"
                          "lsp 1,\":a;s.bmp\",0,0\nlsp 3,\":a/2,100,0;t.bmp\",0,0\n*l\n" +
                          loop + "goto *l\n");
    const auto start = std::chrono::steady_clock::now();
    g->Run(kMaxMs);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    worst = std::max(worst, wall);
    ASSERT_EQ(g->result.kind, RunResult::Timeout) << g->result.errorMessage;
    EXPECT_EQ(g->platform->Now(), static_cast<uint64_t>(kMaxMs));
    EXPECT_LT(wall, 30.0) << "a hang guard, not a speed target";
  }
  std::printf("%d generated loops (%d statements) ended at %lld virtual ms; the slowest took %.2f s\n",
              kScripts, statements, static_cast<long long>(kMaxMs), worst);
}

}  // namespace mrv::test
