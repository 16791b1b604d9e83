// Movies made in the tests with FFmpeg, played headless on the virtual
// clock: their pictures in --frames, their sound in --audio-out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>

#include "graphics/scene_support.h"
#include "resource/archive_table.h"
#include "support/audio.h"
#include "support/game.h"
#include "support/movie.h"

namespace mrv::test {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

// Joins caption and message so that a failed check prints why the script stopped.
std::string Error(const Game& g) { return g.result.errorCaption + ": " + g.result.errorMessage; }

// `seconds` of pictures at 10 a second with a tone.
MovieSpec WithTone(int seconds = 1) {
  // Pictures and tone are given the same length: for 3 seconds, 30 frames at 10 a second and
  // 132300 samples at 44100 a second. The peak of 8000 is the one kToneRms is computed from.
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
  // Only prepares the game; nothing plays until Run(). A test may therefore still add events or
  // replace files in `g.dir` between the two, as the archive test does.
  explicit MovieGame(const std::string& script, MovieSpec spec = WithTone()) {
    g.dir.Write("m.avi", EncodeMovie(spec));
    g.Script(script);
    // The frames get a folder of their own, apart from the game's, so that FrameFiles finds only
    // what the run wrote. Shown() and Audio() read these outputs and make sense only after Run().
    g.options.framesDir = frames.path();
    g.options.audioOut = g.dir.path() + "/out.wav";
  }
  RunResult& Run() { return g.Run(); }
  // The colour at (x, y) of every frame shown, in order.
  std::vector<uint32_t> Shown(int x, int y) const {
    // One entry per written frame, so a picture that stays on the screen can appear several times
    // in a row.
    std::vector<uint32_t> c;
    for (const std::string& f : FrameFiles(frames.path())) c.push_back(ReadPng(f).At(x, y));
    return c;
  }
  Capture Audio() const { return Capture::Read(g.options.audioOut); }
};

// The RMS of a sine is its peak divided by the square root of 2, here about 5657. Levels measured
// against it are 0 dB when the tone is played unchanged.
constexpr double kToneRms = 8000 / 1.41421356;

}  // namespace

TEST(Movie, PlaysOnTheVirtualClockWithItsPicturesAndSound) {
  // The timer is reset right before the movie and read right after it, so %0 holds the
  // milliseconds for which the command kept the script waiting.
  MovieGame m("*define\ngame\n*start\nbg #0000ff,1\nresettimer\nmpegplay \"m.avi\",0\n"
              "gettimer %0\nend\n");
  m.Run();
  ASSERT_EQ(m.g.result.kind, RunResult::End) << Error(m.g);
  EXPECT_GE(m.g.Num(0), 1000);
  EXPECT_LE(m.g.Num(0), 1060) << "it waits for its end, not longer";
  // Every picture over the whole window, in order, then the background again.
  std::vector<uint32_t> shown = m.Shown(320, 240);
  std::vector<uint32_t> movie;
  // Frames written before the blue background appeared are skipped. After that blue is dropped and
  // repeats are collapsed, which leaves one entry per picture however many frames showed it.
  auto first = std::find(shown.begin(), shown.end(), 0x0000FFu);
  for (auto c = first; c != shown.end(); ++c)
    if (*c != 0x0000FF && (movie.empty() || movie.back() != *c)) movie.push_back(*c);
  std::vector<uint32_t> expected;
  // Picture i is a plain red that grows by 0x10 each time, from 0x100000 for the first to 0xA00000
  // for the tenth. The tests below use these values to tell which picture was on the screen.
  for (int i = 0; i < 10; ++i) expected.push_back(0x100000u * (i + 1));
  EXPECT_EQ(movie, expected);
  EXPECT_EQ(shown.back(), 0x0000FFu);
  // The sound plays for the movie's second at the music volume (full).
  Capture a = m.Audio();
  // Both are sample positions at 44100 a second, so a difference of 44100 makes 1000 ms below. The
  // threshold of 2000 lies well under the tone's peak of 8000.
  const int64_t start = a.FirstAbove(0, 2000), end = a.LastAbove(2000);
  ASSERT_GE(start, 0);
  EXPECT_NEAR((end - start) * 1000.0 / 44100, 1000, 30);
  const double from = start * 1000.0 / 44100;
  // Measuring from 100 to 900 ms after the start keeps both edges of the tone out of the average.
  EXPECT_NEAR(a.Db(from + 100, from + 900, kToneRms), 0, 0.5);
}

TEST(Movie, SoundFollowsTheMusicVolume) {
  struct Case {
    int volume;
    double db;  // -1000: silent
  } cases[] = {{60, -10}, {0, -1000}};
  // The same tone is played for each volume, so its level against kToneRms is the effect of
  // `bgmvol` alone.
  for (const Case& c : cases) {
    MovieGame m("*define\ngame\n*start\nbgmvol " + std::to_string(c.volume) +
                "\nmpegplay \"m.avi\",0\nend\n");
    m.Run();
    ASSERT_EQ(m.g.result.kind, RunResult::End) << Error(m.g);
    Capture a = m.Audio();
    // The silent case has no start to look for, so it must leave the loop before the search below,
    // which requires one.
    if (c.db < -999) {
      EXPECT_EQ(a.LastAbove(0), -1) << "volume 0 is silent";
      continue;
    }
    // At -10 dB the peak falls to about 8000 * 0.316 = 2530, hence a lower threshold than at full
    // volume.
    const int64_t start = a.FirstAbove(0, 200);
    ASSERT_GE(start, 0);
    const double from = start * 1000.0 / 44100;
    EXPECT_NEAR(a.Db(from + 100, from + 900, kToneRms), c.db, 0.5) << c.volume;
  }
}

TEST(Movie, ClickEndsOnlyAClickableMovie) {
  // The movie lasts 3000 ms. A result of 300 means the click ended it, 3000 that the click was
  // ignored, and 7000 that it was in its third round when the click came.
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
    // The timer is reset once the first click has ended the wait, and the + in the event list
    // counts from that click. The second click's offset is therefore also the playing time
    // expected in %0.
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

TEST(Movie, PositionAsyncLoopAndStop) {
  // An asynchronous movie plays on while the script waits; without `loop`
  // its last picture stays until `movie stop`.
  MovieGame once("*define\ngame\n*start\nbg #0000ff,1\n"
                 "movie \"m.avi\",pos,100,50,320,240,async\nwait 2000\nend\n");
  once.Run();
  ASSERT_EQ(once.g.result.kind, RunResult::End) << Error(once.g);
  // The frame before the end of the run (which ends the movie too).
  const std::vector<std::string> files = FrameFiles(once.frames.path());
  // The check below takes the second frame from the end, so at least two must exist.
  ASSERT_GE(files.size(), 2u);
  Picture p = ReadPng(files[files.size() - 2]);
  EXPECT_EQ(p.At(100, 50), 0xA00000u) << "the last picture, at (100, 50)";
  // The far corner is inclusive: 100 + 320 - 1 = 419 and 50 + 240 - 1 = 289. One pixel further out
  // on either side the background must show.
  EXPECT_EQ(p.At(419, 289), 0xA00000u) << "320 x 240 pixels";
  EXPECT_EQ(p.At(99, 50), 0x0000FFu);
  EXPECT_EQ(p.At(420, 290), 0x0000FFu);

  // With `loop` it starts again at every end until `movie stop`.
  MovieGame loop("*define\ngame\n*start\nbg #0000ff,1\nmovie \"m.avi\",loop,async\n"
                 "wait 3500\nmovie stop\nmov %1,1\nmovie stop\nwait 100\nend\n");
  loop.Run();
  ASSERT_EQ(loop.g.result.kind, RunResult::End) << Error(loop.g);
  std::vector<uint32_t> shown = loop.Shown(320, 240);
  // Rounds of 1000 ms start at 0, 1000, 2000 and 3000 within the 3500 ms wait. The first picture
  // can fill more than one frame, so the count is a lower bound.
  EXPECT_GE(std::count(shown.begin(), shown.end(), 0x100000u), 4) << "four rounds started";
  EXPECT_EQ(shown.back(), 0x0000FFu) << "stopped: the window's own picture again";
  EXPECT_EQ(loop.g.Num(1), 1) << "a stop without a movie changes nothing";
  EXPECT_FALSE(loop.g.engine->gfx.movie.moviePlaying);
  EXPECT_FALSE(loop.g.engine->gfx.movie.paintSuppressed);
}

TEST(Movie, PicturesCoverThePictureSizeOfTheMode) {
  for (auto [mode, w, h] : {std::tuple{";mode800\n", 800, 600}, {";mode400\n", 400, 300}}) {
    MovieGame m(std::string(mode) + "*define\ngame\n*start\nbg #0000ff,1\n"
                "movie \"m.avi\",async\nwait 200\nend\n");
    m.Run();
    ASSERT_EQ(m.g.result.kind, RunResult::End) << Error(m.g);
    const std::vector<std::string> files = FrameFiles(m.frames.path());
    Picture last = ReadPng(files[files.size() - 2]);  // before the run's end stops it
    ASSERT_EQ(last.width, w);
    // The bottom right pixel would still be blue if the picture stopped short of the window's
    // edge. The second picture covers 100 to 200 ms, the time just before the wait ends.
    EXPECT_EQ(last.At(w - 1, h - 1), 0x200000u) << mode;
  }
}

TEST(Movie, EveryColumnOfAPictureWhoseWidthIsNoMultipleOfEight) {
  // 4:2:0 pictures of 100 x 60, shown at their own size and scaled to 90 x 70:
  // the scaler's vector code converts eight pixels at a time.
  MovieSpec spec;
  spec.container = "mpeg";
  spec.videoCodec = "mpeg1video";
  spec.width = 100;
  spec.height = 60;
  spec.fps = 25;
  spec.frames = 25;
  spec.colour = [](int) { return 0xC00000u; };
  for (auto [w, h] : {std::pair{100, 60}, {90, 70}}) {
    MovieGame m("*define\ngame\n*start\nbg #0000ff,1\nmovie \"m.avi\",pos,0,0," + std::to_string(w) +
                    "," + std::to_string(h) + ",async\nwait 500\nend\n",
                spec);
    m.Run();
    ASSERT_EQ(m.g.result.kind, RunResult::End) << Error(m.g);
    const std::vector<std::string> files = FrameFiles(m.frames.path());
    ASSERT_GE(files.size(), 2u);
    Picture p = ReadPng(files[files.size() - 2]);
    for (int x : {0, w - 5, w - 1}) {
      const uint32_t c = p.At(x, h / 2);
      EXPECT_NEAR(static_cast<int>(c >> 16), 0xC0, 12) << w << " wide, column " << x;
      EXPECT_LT(static_cast<int>(c & 0xFF), 12) << w << " wide, column " << x;
    }
    EXPECT_EQ(p.At(w, h / 2), 0x0000FFu) << "beside the movie";
  }
}

TEST(Movie, FromAnArchiveThroughATemporaryCopy) {
  MovieGame m("*define\nmra\ngame\n*start\nmovie \"movies\\m.avi\",async\nwait 300\n"
              "mov $1,\"playing\"\nmovie stop\nend\n");
  // The encoded movie is read back and its loose file removed, so the archive is the only place
  // left to find it.
  const std::string bytes = m.g.dir.Read("m.avi");
  fs::remove(m.g.dir.path() + "/m.avi");
  m.g.dir.Write("arc.mra", [&] {
    std::vector<uint8_t> b(bytes.begin(), bytes.end());
    auto a = res::WriteMraArchive({{"movies\\m.avi", res::kStored, b, static_cast<uint32_t>(b.size())}}, 0);
    return std::string(a.begin(), a.end());
  }());
  m.Run();
  ASSERT_EQ(m.g.result.kind, RunResult::End) << Error(m.g);
  std::vector<uint32_t> shown = m.Shown(320, 240);
  // The third picture is due from 200 ms on, inside the 300 ms wait, so finding it shows that the
  // movie really played from the archive.
  EXPECT_NE(std::find(shown.begin(), shown.end(), 0x300000u), shown.end());
  EXPECT_TRUE(m.g.engine->gfx.movie.tempFile.empty()) << "the copy was deleted with the movie";
}

TEST(Movie, BadFilesEndAtOnceOrReportTheLoadError) {
  const std::string good = EncodeMovie(WithTone());
  // The same unreadable bytes are passed over by `mpegplay2` but are an error for `avi`, and a
  // missing file is an error for `movie`.
  struct Case {
    std::string bytes;  // of "x.avi"; "-" for no file
    const char* command;
    const char* error;  // null: the run goes on
  } cases[] = {
      {"", "mpegplay2 %0,\"x.avi\",0", nullptr},
      {"not a movie at all", "mpegplay2 %0,\"x.avi\",0", nullptr},
      {good.substr(0, good.size() / 3), "mpegplay2 %0,\"x.avi\",0", nullptr},
      {good.substr(0, 300), "movie \"x.avi\",click,loop", nullptr},
      {"not a movie at all", "avi \"x.avi\",0", "AVI Error 1"},
      {"-", "movie \"x.avi\"", "ファイルx.aviを開けません。"},
  };
  for (const Case& c : cases) {
    auto g = std::make_unique<Game>();
    // An empty string still creates a file, of zero bytes; only "-" leaves it out.
    if (c.bytes != "-") g->dir.Write("x.avi", c.bytes);
    g->Script(std::string("*define\ngame\n*start\n") + c.command + "\nmov %1,1\nend\n");
    g->Run();
    if (c.error) {
      EXPECT_EQ(g->result.kind, RunResult::Error) << c.command;
      // Caption and message are searched together, so the expected text may stand in either.
      EXPECT_THAT(Error(*g), HasSubstr(c.error)) << c.command;
      continue;
    }
    ASSERT_EQ(g->result.kind, RunResult::End) << c.command << Error(*g);
    // %1 is set by the line after the movie command, so a 1 proves that the script went on.
    EXPECT_EQ(g->Num(1), 1) << c.command;
    if (std::string(c.command).find("mpegplay2") != std::string::npos) {
      EXPECT_EQ(g->Num(0), 1) << "the libraries are there: 1";
    }
  }
}

TEST(Movie, ScriptErrors) {
  // "m.avi" exists and is a good movie in every case, so the arguments alone cause the errors. An
  // unknown option after the file name and an unknown word in place of it have different messages.
  struct Case {
    const char* command;
    const char* caption;
    const char* message;
  } cases[] = {
      {"movie \"m.avi\",fast", "エラー", "movie命令に与えるパラメータが間違っています。"},
      {"movie stp", "エラー", "movie命令への指定が間違っています。"},
      {"mpegplay2 $0,\"m.avi\",0", "構文エラー", "mpegplay2の第一引数は数字変数です。"},
  };
  for (const Case& c : cases) {
    MovieGame m(std::string("*define\ngame\n*start\n") + c.command + "\nend\n");
    m.Run();
    EXPECT_EQ(m.g.result.kind, RunResult::Error) << c.command;
    EXPECT_EQ(m.g.result.errorCaption, c.caption) << c.command;
    EXPECT_THAT(m.g.result.errorMessage, HasSubstr(c.message)) << c.command;
  }
  MovieGame swf("*define\ngame\n*start\nswf\nmov %1,1\nend\n");
  swf.Run();
  EXPECT_EQ(swf.g.Num(1), 1) << "swf is recognised and does nothing";
}

}  // namespace mrv::test
