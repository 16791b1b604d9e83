// The debug window and its log, headless: the statements and accesses it
// shows, "debuglog.txt", step execution and the "d" key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "script/sjis.h"
#include "support/game.h"

namespace mrv::test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

std::string Error(const Game& g) { return g.result.errorCaption + ": " + g.result.errorMessage; }

// The log as UTF-8 text.
std::string Log(const Game& g) { return g.dir.Read("debuglog.txt"); }

int StepBoxes(const Game& g) {
  int n = 0;
  for (const ShownMessage& m : g.platform->Messages())
    n += m.caption == "ステップ実行" && m.text == "ステップ実行中";
  return n;
}

}  // namespace

TEST(DebugWindow, LogsEachStatementAsTwoLinesWithItsAccesses) {
  auto g = std::make_unique<Game>();
  g->Script("*define\ncreatedebugwindow\ndebuglog 1\ngame\n*start\nmov %0,5\n  add %0,%0\nend\n");
  g->Run();
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_THAT(Log(*g), StartsWith("0.txt line:4 命令:game\r\n> game\r\n"
                                  "0.txt line:6 命令:mov\r\n> mov %0,5\r\n"
                                  "0.txt line:7 命令:add\r\n>   add %0,%0\r\n"
                                  "数字変数%0へアクセス：値5\r\n"));
  EXPECT_THAT(Log(*g), HasSubstr("0.txt line:8 命令:end\r\n> end\r\n"));
  // The window shows the last statement and what it read.
  EXPECT_EQ(g->platform->DebugText(), "0.txt line:8 命令:end\r\n> end");
  EXPECT_EQ(StepBoxes(*g), 0);
}

TEST(DebugWindow, AStatementRunAgainReportsTheSameAccesses) {
  // Readings kept from the first pass report every alias and variable read,
  // as the first reading does.
  auto g = std::make_unique<Game>();
  g->Script("*define\ncreatedebugwindow\ndebuglog 1\nnumalias na,3\ngame\n*start\n*l\n"
            "mov %1,%na:mov %2,na:mov %4,%na+na:mov $1,$na:if $1 == \"z\" mov %5,1\n"
            "add %0,1:if %0 < 3 goto *l\nend\n");
  g->Run();
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  const std::string log = Log(*g);
  // The first pass up to the if, whose access differs from pass to pass.
  const size_t begin = log.find("0.txt line:8");
  const std::string pass = log.substr(begin, log.find("0.txt line:9 命令:if") - begin);
  auto count = [](const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(pass, "エイリアスnaへアクセス：値3\r\n"), 5u) << pass;
  EXPECT_EQ(count(pass, "数字変数%3へアクセス：値0\r\n"), 2u) << pass;
  EXPECT_EQ(count(pass, "文字列変数$3へアクセス：値\"\"\r\n"), 1u) << pass;
  EXPECT_EQ(count(pass, "文字列変数$1へアクセス：値\"\"\r\n"), 1u) << pass;
  EXPECT_EQ(count(log, pass), 3u) << log;
}

TEST(DebugWindow, FirstLineOfTheFirstFileAndNoLogWithoutTheWindow) {
  auto g = std::make_unique<Game>();
  g->Script("*define:createdebugwindow:debuglog 1:mov %1,1\ngame\n*start\nend\n");
  g->Run();
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_THAT(Log(*g), StartsWith("0.txt line:1 命令:mov\r\n> *define:createdebugwindow:debuglog "
                                  "1:mov %1,1\r\n"));

  auto closed = std::make_unique<Game>();
  closed->Script("*define\ndebuglog 1\ngame\n*start\nmov %0,1\nend\n");
  closed->Run();
  ASSERT_EQ(closed->result.kind, RunResult::End) << Error(*closed);
  EXPECT_FALSE(fs::exists(closed->dir.path() + "/debuglog.txt")) << "entries come from the window";
}

TEST(DebugWindow, StepExecutionUntilTheWindowIsClosed) {
  auto g = std::make_unique<Game>();
  g->Script("*define\ncreatedebugwindow\ngame\n*start\nmov %0,1\nmov %1,2\nwait 100\n"
            "mov %2,3\nmov %3,4\nend\n");
  // The player ticks the box at once and closes the window during the wait
  // (the game phase starts after the 500 ms of the start-up), answering
  // each box as it comes.
  g->Events("0 debugstep on\n0 answer ok\n0 answer ok\n0 answer ok\n0 answer ok\n"
            "560 debugclose\n");
  g->Run();
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // game, mov, mov and wait are each followed by the box; then the window is gone.
  EXPECT_EQ(StepBoxes(*g), 4);
  EXPECT_FALSE(g->engine->trace);
  EXPECT_THAT(g->platform->DebugText(), HasSubstr("命令:wait"));
}

// The box is read after each command, so a tick (or an untick) while a
// command runs counts from that command on: the stop comes after the wait
// that was running, not one command late.
TEST(DebugWindow, TheStepBoxIsReadWhenTheCommandEnds) {
  struct Case {
    const char* events;
    int boxes;
  } cases[] = {
      // Ticked during the wait (the game phase begins at 500 ms): after the
      // wait and after the mov.
      {"1500 debugstep on\n", 2},
      // Ticked from the start: after createdebugwindow, game, wait and mov.
      {"0 debugstep on\n", 4},
      // ... and unticked during the wait: no box after it.
      {"0 debugstep on\n1500 debugstep off\n", 2},
  };
  for (const Case& c : cases) {
    auto g = std::make_unique<Game>();
    g->Script("*define\ncreatedebugwindow\ngame\n*start\nwait 3000\nmov %1,1\nend\n");
    g->Events("0 answer ok\n0 answer ok\n0 answer ok\n0 answer ok\n" + std::string(c.events));
    g->Run();
    ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
    EXPECT_EQ(StepBoxes(*g), c.boxes) << c.events;
  }
}

TEST(DebugWindow, TheDKeyOpensItForPlainTextScriptsOnly) {
  const std::string script = "*define\ngame\n*start\nwait 100\nmov %0,1\nend\n";
  struct Case {
    bool scrambled;
    bool opens;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& c : cases) {
    auto g = std::make_unique<Game>();
    if (c.scrambled) {
      std::string bytes = Utf8ToSjis(script);
      for (char& b : bytes) b = static_cast<char>(b ^ 0x84);
      g->dir.Write("mrscene.dat", bytes);
    } else {
      g->Script(script);
    }
    g->Events("550 key D\n");  // during the wait
    g->Run();
    ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
    EXPECT_EQ(g->engine->trace, c.opens) << c.scrambled;
    if (c.opens) {
      EXPECT_THAT(g->platform->DebugText(), HasSubstr("命令:end"));
    }
  }
}

}  // namespace mrv::test
