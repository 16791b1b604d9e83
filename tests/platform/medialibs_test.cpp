// The media libraries the program loads on first use, tried with the real
// program: once found on the machine, and once with broken copies in front.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "support/audio.h"
#include "support/game.h"

namespace mrv::test {

namespace {

// Runs the program on `game`; returns its exit status and what it wrote on stderr.
int RunGame(const Game& game, const std::string& environment, const std::string& wavOut,
            std::string* errors) {
  const std::string errPath = game.dir.path() + "/stderr.txt";
  std::string command = environment + " " + MIRAVEL_BINARY + " --headless --audio-out " + wavOut +
                        " " + game.dir.path() + " 2>" + errPath;
  int status = std::system(command.c_str());
  *errors = game.dir.Read("stderr.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The loudest sample of a 16-bit WAV file written by the program.
int Peak(const std::string& wav) {
  int peak = 0;
  for (size_t at = 44; at + 2 <= wav.size(); at += 2) {
    int16_t s;
    std::memcpy(&s, wav.data() + at, 2);
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  return peak;
}

}  // namespace

TEST(MediaLibraries, LoadedWhenFirstNeededAndAMissingOneOnlySilencesItsFiles) {
  Game g;
  g.dir.Write("a.mp3", Encode("libmp3lame", "mp3", Tone(22050, 2, 44100, 440, 8000), 2, 44100));
  g.dir.Write("b.mid", Midi(4, 100));
  // Each library is needed twice: a failure is reported once.
  g.Script("*define\ngame\n*start\n"
           "mp3 \"a.mp3\"\nwait 300\nmp3 \"a.mp3\"\nwait 300\nmp3stop\n"
           "play \"b.mid\"\nwait 300\nplay \"b.mid\"\nwait 300\nend\n");
  const std::string wav = g.dir.path() + "/out.wav";
  std::string errors;

  ASSERT_EQ(RunGame(g, "", wav, &errors), 0) << errors;
  EXPECT_EQ(errors.find("cannot load"), std::string::npos) << errors;
  EXPECT_GT(Peak(g.dir.Read("out.wav")), 2000);

  TempDir broken;
  broken.Write(MIRAVEL_AVFORMAT_SONAME, "not a library\n");
  broken.Write(MIRAVEL_FLUIDSYNTH_SONAME, "not a library\n");
  ASSERT_EQ(RunGame(g, "LD_LIBRARY_PATH=" + broken.path(), wav, &errors), 0) << errors;
  EXPECT_EQ(Count(errors, "miravel: cannot load " MIRAVEL_AVFORMAT_SONAME ": "), 1u) << errors;
  EXPECT_EQ(Count(errors, "miravel: cannot load " MIRAVEL_FLUIDSYNTH_SONAME ": "), 1u) << errors;
  EXPECT_EQ(Count(errors, "the music a.mp3 plays silently"), 2u) << errors;
  EXPECT_EQ(Count(errors, "MIDI music plays silently"), 1u) << errors;  // then MIDI is off
  EXPECT_EQ(Peak(g.dir.Read("out.wav")), 0);
}

TEST(MediaLibraries, AGameThatPlaysNothingLoadsNoneOfThem) {
  Game g;
  g.Script("*define\ngame\n*start\nmov $0,\"text\"\nwait 100\nend\n");
  std::string loaded;
  // The dynamic loader names every object it loads, linked or opened later.
  ASSERT_EQ(RunGame(g, "LD_DEBUG=files", g.dir.path() + "/out.wav", &loaded), 0) << loaded;
  ASSERT_NE(loaded.find("libc.so"), std::string::npos) << "LD_DEBUG=files names the objects";
  for (const char* library : {MIRAVEL_AVUTIL_SONAME, MIRAVEL_SWRESAMPLE_SONAME,
                              MIRAVEL_AVFORMAT_SONAME, MIRAVEL_FLUIDSYNTH_SONAME, "libSDL2",
                              "libX11", "miravel-sdl", "libfontconfig", "libfreetype", "libpng",
                              "libjpeg", "libvorbisfile", "libdeflate"})
    EXPECT_EQ(loaded.find(library), std::string::npos) << library;
}

}  // namespace mrv::test
