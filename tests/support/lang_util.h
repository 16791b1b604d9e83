// Helpers for the script-language tests: run a game phase, read the error.
#pragma once

#include <string>

#include "support/game.h"

namespace mrv::test {

// The message's first line: the error text without the position and excerpt.
inline std::string ErrorText(const Game& g) {
  const std::string& m = g.result.errorMessage;
  return m.substr(0, m.find('\n'));
}

// Runs `body` as the game phase (and `define` as the define phase).
inline std::unique_ptr<Game> RunGame(const std::string& body, const std::string& define = "") {
  return RunScript("*define\n" + define + "game\n*start\n" + body);
}

}  // namespace mrv::test
