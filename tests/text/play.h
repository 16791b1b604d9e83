// Test support of the text tests: a game phase run with events.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/game.h"

namespace mrv::test {

// Runs `body` as the game phase, after "resettimer", with the event-script
// lines `events` and the define-phase lines `define`; returns the ended game.
inline std::unique_ptr<Game> Play(const std::string& body, const std::string& events = "",
                                  const std::string& define = "") {
  auto g = std::make_unique<Game>();
  g->Script("*define\n" + define + "game\n*start\nresettimer\n" + body + "\nend\n");
  g->Events(events);
  g->Run();
  return g;
}

inline void ExpectEnd(const Game& g) {
  EXPECT_EQ(g.result.kind, RunResult::End) << g.result.errorCaption << ": " << g.result.errorMessage;
}

}  // namespace mrv::test
