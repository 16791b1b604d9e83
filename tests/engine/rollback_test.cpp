// Rollback: Backspace at a click or page wait goes back a page, as a load
// of that page's start would; globals and read-on stay as they are.
#include <gtest/gtest.h>

#include "support/game.h"

namespace mrv::test {

namespace {

// Three pages, each counting its passes in a global variable.
const char* kThreePages =
    "*define\ngame\n*start\ntextspeed 0\n"
    "mov %1,1\nadd %250,1\n一頁目\\\n"
    "mov %1,2\nadd %250,1\nmov $1,\"二\"\n二頁目\\\n"
    "mov %1,3\nadd %250,1\nmov $1,\"三\"\n三頁目\\\n"
    "mov %1,4\nend\n";

}  // namespace

TEST(Rollback, BackspaceStepsBackPageByPageAndReadingOnReplays) {
  Game g;
  g.Script(kThreePages);
  // To page three, back twice (to page one), then read on to the end.
  g.Events(
      "1000 lclick 10 10\n+500 lclick 10 10\n"
      "+500 key Backspace\n+500 key Backspace\n"
      "+500 lclick 10 10\n+500 lclick 10 10\n+500 lclick 10 10\n");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.result.errorMessage;
  EXPECT_EQ(g.engine->printedLines,
            (std::vector<std::string>{"一頁目\\", "二頁目\\", "三頁目\\", "二頁目\\", "一頁目\\",
                                      "二頁目\\", "三頁目\\"}));
  EXPECT_EQ(g.Num(1), 4);
  EXPECT_EQ(g.Str(1), "三");
  // The global is not put back: it counts every pass over an add (a page
  // goes back to its text line, after its add): 3 before, 2 after.
  EXPECT_EQ(g.Num(250), 5);
}

TEST(Rollback, TheStateOfThePageComesBackWithIt) {
  Game g;
  g.Script(kThreePages);
  // On page three, back once: page two's variables, and its text again.
  g.Events("1000 lclick 10 10\n+500 lclick 10 10\n+500 key Backspace\n");
  g.Run(3000);
  EXPECT_EQ(g.result.kind, RunResult::Timeout);
  EXPECT_EQ(g.Num(1), 2);
  EXPECT_EQ(g.Str(1), "二");
  EXPECT_EQ(g.engine->printedLines.back(), "二頁目\\");
  EXPECT_EQ(g.Num(250), 3);  // a global: not put back
}

TEST(Rollback, NothingHappensWithoutAPageBeforeOrWithSavePointsOff) {
  struct Case {
    const char* what;
    const char* before;  // statements before the pages
    std::vector<std::string> lines;
  } cases[] = {
      {"save points off", "saveoff\n", {"一頁目\\", "二頁目\\", "三頁目\\"}},
      {"on the first page", "", {"一頁目\\", "二頁目\\", "三頁目\\"}},
  };
  for (const Case& c : cases) {
    Game g;
    std::string script = kThreePages;
    script.insert(script.find("mov %1,1"), c.before);
    g.Script(script);
    // saveoff: Backspace on page three; first page: Backspace on page one.
    if (std::string(c.before).empty())
      g.Events("1000 key Backspace\n+500 lclick 10 10\n+500 lclick 10 10\n+500 lclick 10 10\n");
    else
      g.Events("1000 lclick 10 10\n+500 lclick 10 10\n+500 key Backspace\n+500 lclick 10 10\n");
    ASSERT_EQ(g.Run().kind, RunResult::End) << c.what << ": " << g.result.errorMessage;
    EXPECT_EQ(g.engine->printedLines, c.lines) << c.what;
    EXPECT_EQ(g.Num(250), 3) << c.what;
  }
}

}  // namespace mrv::test
