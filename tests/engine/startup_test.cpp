#include <gtest/gtest.h>

#include "support/game.h"

namespace mrv::test {

TEST(Startup, MinimalGameEnds) {
  auto g = RunScript("*define\ngame\n*start\nend\n");
  EXPECT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
}

}  // namespace mrv::test
