// Movies made in the tests with FFmpeg, played headless on the virtual
// clock: their pictures in --frames, their sound in --audio-out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "graphics/scene_support.h"
#include "resource/archive_table.h"
#include "support/audio.h"
#include "support/game.h"
#include "support/movie.h"

namespace mrv::test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

std::string Error(const Game& g) { return g.result.errorCaption + ": " + g.result.errorMessage; }

// `seconds` of pictures at 10 a second with a tone.
MovieSpec WithTone(int seconds = 1) {
  MovieSpec m;
  m.frames = 10 * seconds;
  m.sound = Tone(44100 * seconds, 2, 44100, 440, 8000);
  return m;
}

// A game holding "m.avi" (a second of WithTone unless `spec` says
// otherwise), writing its frames and sound.
struct MovieGame {
  Game g;
  TempDir frames;
  explicit MovieGame(const std::string& script, MovieSpec spec = WithTone()) {
    g.dir.Write("m.avi", EncodeMovie(spec));
    g.Script(script);
    g.options.framesDir = frames.path();
    g.options.audioOut = g.dir.path() + "/out.wav";
  }
  RunResult& Run() { return g.Run(); }
  // The colour at (x, y) of every frame shown, in order.
  std::vector<uint32_t> Shown(int x, int y) const {
    std::vector<uint32_t> c;
    for (const std::string& f : FrameFiles(frames.path())) c.push_back(ReadPng(f).At(x, y));
    return c;
  }
  Capture Audio() const { return Capture::Read(g.options.audioOut); }
};

constexpr double kToneRms = 8000 / 1.41421356;

}  // namespace

TEST(Movie, PlaysOnTheVirtualClockWithItsPicturesAndSound) {
  MovieGame m("*define\ngame\n*start\nbg #0000ff,1\nresettimer\nmpegplay \"m.avi\",0\n"
              "gettimer %0\nend\n");
  m.Run();
  ASSERT_EQ(m.g.result.kind, RunResult::End) << Error(m.g);
  EXPECT_GE(m.g.Num(0), 1000);
  EXPECT_LE(m.g.Num(0), 1060) << "it waits for its end, not longer";
  // Every picture over the whole window, in order, then the background again.
  std::vector<uint32_t> shown = m.Shown(320, 240);
  std::vector<uint32_t> movie;
  auto first = std::find(shown.begin(), shown.end(), 0x0000FFu);
  for (auto c = first; c != shown.end(); ++c)
    if (*c != 0x0000FF && (movie.empty() || movie.back() != *c)) movie.push_back(*c);
  std::vector<uint32_t> expected;
  for (int i = 0; i < 10; ++i) expected.push_back(0x100000u * (i + 1));
  EXPECT_EQ(movie, expected);
  EXPECT_EQ(shown.back(), 0x0000FFu);
  // The sound plays for the movie's second at the music volume (full).
  Capture a = m.Audio();
  const int64_t start = a.FirstAbove(0, 2000), end = a.LastAbove(2000);
  ASSERT_GE(start, 0);
  EXPECT_NEAR((end - start) * 1000.0 / 44100, 1000, 30);
  const double from = start * 1000.0 / 44100;
  EXPECT_NEAR(a.Db(from + 100, from + 900, kToneRms), 0, 0.5);
}

TEST(Movie, SoundFollowsTheMusicVolume) {
  struct Case {
    int volume;
    double db;  // -1000: silent
  } cases[] = {{60, -10}, {0, -1000}};
  for (const Case& c : cases) {
    MovieGame m("*define\ngame\n*start\nbgmvol " + std::to_string(c.volume) +
                "\nmpegplay \"m.avi\",0\nend\n");
    m.Run();
    ASSERT_EQ(m.g.result.kind, RunResult::End) << Error(m.g);
    Capture a = m.Audio();
    if (c.db < -999) {
      EXPECT_EQ(a.LastAbove(0), -1) << "volume 0 is silent";
      continue;
    }
    const int64_t start = a.FirstAbove(0, 200);
    ASSERT_GE(start, 0);
    const double from = start * 1000.0 / 44100;
    EXPECT_NEAR(a.Db(from + 100, from + 900, kToneRms), c.db, 0.5) << c.volume;
  }
}

TEST(Movie, ClickEndsOnlyAClickableMovie) {
  struct Case {
    const char* command;
    int ms;  // how long it played
  } cases[] = {
      {"movie \"m.avi\",click", 300},
      {"movie \"m.avi\"", 3000},
      {"mpegplay \"m.avi\",1", 300},
      {"avi \"m.avi\",1", 300},
      {"avi \"m.avi\",0", 3000},
      // A looping movie plays again until the click.
      {"movie \"m.avi\",loop,click", 7000},
  };
  for (const Case& c : cases) {
    MovieGame m(std::string("*define\ngame\n*start\nclick\nresettimer\n") + c.command +
                    "\ngettimer %0\nend\n",
                WithTone(3));
    // The first click ends the click wait; the second comes while the movie plays.
    m.g.Events(std::string("1000 lclick 10 10\n+") + (c.ms == 7000 ? "7000" : "300") +
               " lclick 10 10\n");
    m.Run();
    ASSERT_EQ(m.g.result.kind, RunResult::End) << c.command << Error(m.g);
    EXPECT_NEAR(m.g.Num(0), c.ms, 30) << c.command;
  }
}

}  // namespace mrv::test
