// docs/guide.md: every game in it plays to its end headless with the
// events beside it, showing the lines the guide says, and passes the lint
// (or the lint reports what the guide says it does).
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/tools/tools.h"
#include "support/folder.h"

namespace fs = std::filesystem;

namespace mrv::test {
namespace {

struct GuideGame {
  std::string script, events;
  std::vector<std::string> shows;
  std::string check;              // what the lint reports ("GAME/0.txt:..." lines); none: nothing
  std::vector<std::string> uses;  // folders of the source tree the game needs beside it
};

// A game is a line "<!-- game NAME [uses=FOLDER,...] -->" and the blocks
// "```miravel", "```events" and "```shows" after it. The name stands in a
// comment, so that every Markdown renderer shows the blocks as code; the
// game ends with its "```shows" block, and blocks outside a game are prose,
// but for a "```check" block after it: what the lint reports on that game.
std::map<std::string, GuideGame> ReadGuide(const std::string& markdown) {
  std::map<std::string, GuideGame> games;
  std::istringstream in(markdown);
  std::string line, kind, name, last, body;  // last: the game that ended before
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line.rfind("<!-- game ", 0) == 0) {
      std::istringstream words(line.substr(10));
      std::string attribute;
      words >> name >> attribute;
      if (attribute.rfind("uses=", 0) == 0) {
        std::istringstream folders(attribute.substr(5));
        for (std::string f; std::getline(folders, f, ',');) games[name].uses.push_back(f);
      }
      last.clear();
    } else if (!inside && line.rfind("```", 0) == 0 && line.size() > 3) {
      kind = line.substr(3);
      inside = (!name.empty() && (kind == "miravel" || kind == "events" || kind == "shows")) ||
               (!last.empty() && kind == "check");
      body.clear();
    } else if (inside && line == "```" && kind == "check") {
      games[last].check = body;
      last.clear();
      inside = false;
    } else if (inside && line == "```") {
      GuideGame& g = games[name];
      if (kind == "miravel") g.script = body;
      else if (kind == "events") g.events = body;
      else {
        std::istringstream lines(body);
        for (std::string l; std::getline(lines, l);) g.shows.push_back(l);
        last = name;
        name.clear();
      }
      inside = false;
    } else if (inside) {
      body += line + "\n";
    }
  }
  return games;
}

// Runs the lint on `folder`, shown in its report as `name`; returns the report.
std::string Lint(const std::string& folder, const std::string& name, int* status) {
  std::vector<std::string> words = {"miravel", "check", folder};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  testing::internal::CaptureStdout();
  *status = tools::CheckMain(static_cast<int>(argv.size()), argv.data());
  std::string report = testing::internal::GetCapturedStdout();
  for (size_t at; (at = report.find(folder + "/")) != std::string::npos;)
    report.replace(at, folder.size(), name);
  return report;
}

TEST(Guide, EveryGameLintsAsShownAndPlaysToItsEnd) {
  const auto games = ReadGuide(ReadAll(std::string(MIRAVEL_SOURCE_DIR) + "/docs/guide.md"));
  EXPECT_GE(games.size(), 10u);
  for (const auto& [name, game] : games) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(game.script.empty()) << "no ```miravel block";
    ASSERT_FALSE(game.shows.empty()) << "no ```shows block";
    TempDir dir;
    dir.Write("game/0.txt", "\xEF\xBB\xBF" + game.script);
    for (const std::string& folder : game.uses) {
      const fs::path from = fs::path(MIRAVEL_SOURCE_DIR) / folder;
      ASSERT_TRUE(fs::is_directory(from)) << folder;
      fs::copy(from, fs::path(dir.path()) / "game" / from.filename(), fs::copy_options::recursive);
    }
    dir.Write("events.txt", game.events);
    testing::internal::CaptureStderr();
    int lint = 0;
    EXPECT_EQ(Lint(dir.path() + "/game", name, &lint), game.check);
    EXPECT_EQ(lint, game.check.empty() ? 0 : 1);
    testing::internal::GetCapturedStderr();
    const std::string cmd = std::string(MIRAVEL_BINARY) + " --headless --max-ms 60000 --events " + dir.path() +
                            "/events.txt --dump " + dir.path() + "/d.json " + dir.path() + "/game 2>" +
                            dir.path() + "/err";
    const int status = std::system(cmd.c_str());
    const std::string dump = dir.Read("d.json");
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << dir.Read("err") << dump;
    EXPECT_NE(dump.find("\"exit\": \"end\""), std::string::npos) << dump;
    const std::string text = dump.substr(std::min(dump.size(), dump.find("\"text\": [")));
    for (const std::string& line : game.shows)
      EXPECT_NE(text.find("\"" + line + "\""), std::string::npos) << line << " not in\n" << text;
  }
}

}  // namespace
}  // namespace mrv::test
