// Sound channels and the wave player, measured in the headless mixer's output.
#include <gtest/gtest.h>

#include <random>

#include "sound/harness.h"

namespace mrv::test {

namespace {

// Plays sounds from short scripts in virtual time and checks what the mixer puts out, often at
// single frames. A test writes its sound files, sets the script, may install a probe that watches
// or changes the engine during the run, then runs the game and reads the capture. Many of the
// sounds are one constant value, so a single sample gives the volume directly, with this level as
// the 0 dB reference. Times count from kStartMs, when a sound played by the script's first command
// starts.
constexpr int16_t kLevel = 16000;

// A 16-bit stereo 44100 Hz WAV of a constant value.
std::string Dc(double ms, int16_t value = kLevel) {
  return Wav(Constant(static_cast<int>(ms * 44.1), 2, value), 2, 44100);
}

// The left sample at a virtual time.
int16_t At(const Capture& c, double ms) { return c.Left(Capture::FrameAt(ms)); }

// A sample of 0 gives minus infinity, so silence has to be tested on the sample itself.
double DbOf(int16_t sample) { return 20 * std::log10(std::abs(sample) / double(kLevel)); }

}  // namespace

TEST(SoundChannels, OneShotPlaysOnceAndIsReleasedWithinATick) {
  SoundGame g;
  g.Write("se.wav", Dc(100));
  g.Script("", "dwave 1,\"se.wav\"\nwait 300");
  uint32_t released = 0;
  // Keeps the first time voice 1 is seen empty; 0 stands for not yet. An empty voice seen before
  // the sound had ended would fail the lower bound below.
  g.probe = [&](Engine& e) {
    if (!released && !e.sound.device->voices[1].Loaded()) released = e.platform.Ticks();
  };
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  Capture c = g.Audio();
  int64_t start = Capture::FrameAt(kStartMs);
  EXPECT_EQ(c.Left(start - 1), 0);
  EXPECT_EQ(c.Left(start), kLevel);
  // 100 ms are 4410 frames, numbered 0 to 4409, so this is the last one with sound.
  EXPECT_EQ(c.Right(start + 4409), kLevel);
  EXPECT_EQ(c.Left(start + 4410), 0) << "the sound plays exactly once";
  EXPECT_GT(released, kStartMs + 100);
  EXPECT_LE(released, kStartMs + 100 + 30) << "released by the next 30 ms timer tick";
}

TEST(SoundChannels, ResetStopsLoopingSoundsAndLetsOneShotsFinish) {
  SoundGame g;
  g.Write("loop.wav", Dc(50, 4000));
  g.Write("once.wav", Dc(500, 8000));
  g.Script("", "dwaveloop 1,\"loop.wav\"\ndwave 2,\"once.wav\"\nwait 100\nreset\n"
               "*afterreset\nwait 700");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  Capture c = g.Audio();
  // Voices are added: 4000 from the loop and 8000 from the one-shot.
  EXPECT_EQ(At(c, kStartMs + 20), 12000);
  EXPECT_EQ(At(c, kStartMs + 90), 12000) << "the loop repeats";
  EXPECT_EQ(At(c, kStartMs + 110), 8000) << "the loop stopped at the reset";
  EXPECT_EQ(At(c, kStartMs + 490), 8000) << "the one-shot sound goes on";
  // Had the reset started the sound again at 100 ms, it would still be heard here, until 600.
  EXPECT_EQ(At(c, kStartMs + 510), 0);
}

TEST(SoundChannels, AttenuationLevels) {
  struct Case {
    const char* script;   // before and around the play
    double db;            // measured level of the sound; -200 for silence
  } cases[] = {
      {"dwave 1,\"a.wav\"", 0},
      {"sevol 40\ndwave 1,\"a.wav\"", -15},
      {"sevol 75\ndwave 1,\"a.wav\"", -6.25},
      {"dwave 1,\"a.wav\"\nsevol 40", -15},           // applied at once
      {"voicevol 40\ndwave 1,\"a.wav\"", 0},          // the voice volume is channel 0's
      {"voicevol 40\ndwave 0,\"a.wav\"", -15},
      {"sevol 0\ndwave 1,\"a.wav\"", -200},
      {"dwave 3,\"a.wav\"\nchvol 3,40", -15},
      {"dwave 3,\"a.wav\"\nchvol 3,0", -200},
      {"dwave 3,\"a.wav\"\nchvol 3,0\ndwave 3,\"a.wav\"", 0},  // the next play applies sevol again
      {"dwave 3,\"a.wav\"\nchvol 3,-1", -200},        // stops the channel
      {"dwave 1,\"a.wav\"\ndwave 1,\"\"", -200},      // "" stops
      {"dwaveload 1,\"a.wav\"", -200},                // loaded, not played
      {"dwaveload 1,\"a.wav\"\ndwaveplay 1", 0},
  };
  // Each volume step below 100 is a quarter of a decibel: 40 is 60 steps down, 60 * 0.25 = 15 dB,
  // and 75 gives 6.25 dB. Volume 0 does not follow this; it is full silence, not -25 dB.
  for (const Case& k : cases) {
    SoundGame g;
    g.Write("a.wav", Dc(300));
    g.Script("", std::string(k.script) + "\nwait 200");
    ASSERT_EQ(g.Run().kind, RunResult::End) << k.script << ": " << g.Error();
    int16_t s = At(g.Audio(), kStartMs + 100);
    if (k.db <= -200)
      EXPECT_EQ(s, 0) << k.script;
    else
      EXPECT_NEAR(DbOf(s), k.db, 0.01) << k.script;
  }
}

TEST(SoundChannels, EffectVolumeAndTheMusicChannels) {
  SoundGame g;
  g.Script("defsevol 40", "wait 10\nsevol 100\nwait 10");
  std::vector<int> seen;
  g.probe = [&](Engine& e) {
    auto& m = e.sound.device->mixer;
    // Overwritten on each call, so the values of the last call remain; the second wait lets the
    // probe run after sevol 100. Attenuation is 100 minus the volume: 40 gives 60, and 100 gives
    // 0.
    seen = {m.Attenuation(1), m.Attenuation(49), m.Attenuation(50), m.Attenuation(51)};
  };
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 60, 60})) << "sevol leaves 50 and 51 where defsevol put them";
}

TEST(SoundChannels, VolumeGetters) {
  SoundGame g;
  g.Script("", "voicevol 30\ngetvoicevol %1\nsevol 70\ngetsevol %2\nbgmvol 55\ngetbgmvol %3\n"
               "getmp3vol %4\nsetcdvol 1234\ngetcdvol %5\nsetcdvol -7\ngetcdvol %6");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  EXPECT_EQ(g.Num(1), 30);
  EXPECT_EQ(g.Num(2), 70);
  EXPECT_EQ(g.Num(3), 55);
  // getmp3vol reads the same volume that bgmvol sets.
  EXPECT_EQ(g.Num(4), 55);
  // The CD volume is not held to 100 like the others: 1234 is kept, while the negative value below
  // becomes 0 without an error.
  EXPECT_EQ(g.Num(5), 1234);
  EXPECT_EQ(g.Num(6), 0);
}

TEST(SoundChannels, ScriptErrors) {
  struct Case {
    const char* script;
    const char* caption;
    const char* message;
  } cases[] = {
      {"voicevol 101", "エラー", "ボリュームは０～１００です。"},
      {"sevol -1", "エラー", "ボリュームは０～１００です。"},
      {"bgmvol 200", "エラー", "ボリュームは０～１００です。"},
      {"getvoicevol $1", "構文エラー", "getvoicevolの第一引数は数字変数です。"},
      {"getsevol 1", "構文エラー", "getsevolの第一引数は数字変数です。"},
      {"getbgmvol $1", "構文エラー", "getbgmvolの第一引数は数字変数です。"},
      {"getcdvol $1", "構文エラー", "getcdvolの第一引数は数字変数です。"},
      {"dwave 1,\"none.wav\"", "ロードエラー", "ファイルnone.wavを開けません。"},
      {"wave \"none.wav\"", "ロードエラー", "ファイルnone.wavを開けません。"},
      {"dwave 1,\"a.aiff\"", "ロードエラー", "ファイルa.aiffを開けません。"},  // no plug-in for it
      {"dwave 52,\"a.wav\"", "エラー", "チャンネル番号は０～５１です。"},
      {"chvol -1,50", "エラー", "チャンネル番号は０～５１です。"},
      {"v404", "ロードエラー", "ファイルvoice\\404.wavを開けません。"},
  };
  for (const Case& k : cases) {
    SoundGame g;
    g.Write("a.wav", Dc(10));
    // The file exists, so the load error for a.aiff comes from its type and not from a missing
    // file.
    g.Write("a.aiff", "FORM");
    g.Script("", k.script);
    g.Run();
    EXPECT_EQ(g.result.kind, RunResult::Error) << k.script;
    EXPECT_EQ(g.result.errorCaption, k.caption) << k.script;
    // rfind from position 0 matches only at the start, so text after the message is allowed.
    EXPECT_EQ(g.Error().rfind(k.message, 0), 0u) << k.script << ": " << g.Error();
  }
}

TEST(SoundChannels, MissingFilesAreSilentWithNodvOrWithSoundOff) {
  SoundGame quiet;
  quiet.Script("nodv", "dwave 1,\"none.wav\"\ndv404");
  EXPECT_EQ(quiet.Run().kind, RunResult::End) << quiet.Error();

  SoundGame off;
  off.Write("a.wav", Dc(300));
  off.Script("", "wait 10\ndwave 1,\"none.wav\"\nwave \"none.wav\"\ndwave 2,\"a.wav\"\nwait 100");
  // The script's first wait lets this run before the first play. There is no nodv here, so with
  // sound on the missing files would be load errors.
  off.probe = [](Engine& e) { e.sound.soundOn = false; };  // the menu's sound-off item
  EXPECT_EQ(off.Run().kind, RunResult::End) << off.Error();
  // -1 means that no frame was above the threshold, although a.wav exists and could have played.
  EXPECT_EQ(off.Audio().LastAbove(0), -1) << "nothing new starts";
}

TEST(SoundChannels, FormatsAreConverted) {
  auto tone = Tone(22050, 1, 22050, 441, 10000);  // one second, mono, 22050 Hz
  struct Case {
    const char* name;
    std::string bytes;
    double ms;  // how long it plays
  } cases[] = {
      {"mono.wav", Wav(tone, 1, 22050), 1000},
      {"adpcm.wav", Encode("adpcm_ms", "wav", tone, 1, 22050), 1000},
      {"ulaw.wav", Encode("pcm_mulaw", "wav", tone, 1, 22050), 1000},
      {"X.OGG", Encode("libvorbis", "ogg", tone, 1, 22050), 1000},
  };
  for (const Case& k : cases) {
    SoundGame g;
    g.Write(k.name, k.bytes);
    g.Script("", std::string("dwave 1,\"") + k.name + "\"\nwait 1300");
    ASSERT_EQ(g.Run().kind, RunResult::End) << k.name << ": " << g.Error();
    Capture c = g.Audio();
    // 10000 / sqrt(2) is the RMS of a sine of that amplitude, so 0 dB means the level is
    // unchanged. The span leaves out the start and end of the sound.
    EXPECT_NEAR(c.Db(kStartMs + 100, kStartMs + 900, 10000 / std::sqrt(2.0)), 0, 0.6) << k.name;
    // The last frame above 300 marks the end of the sound. The script waits 1300 ms so that this
    // end is in the capture.
    EXPECT_NEAR(double(c.LastAbove(300)) / 44.1 - kStartMs, k.ms, 5) << k.name;
    int64_t mid = Capture::FrameAt(kStartMs + 300);
    EXPECT_EQ(c.Left(mid), c.Right(mid)) << k.name << ": mono goes to both sides";
  }
}

TEST(SoundChannels, BadSoundFilesNeverStopTheGame) {
  std::mt19937 random(7);
  std::string noise(5000, '\0');
  for (auto& b : noise) b = static_cast<char>(random());
  std::string ogg = Encode("libvorbis", "ogg", Tone(3 * 44100, 2, 44100, 440, 8000), 2, 44100);
  struct Case {
    const char* what;
    std::string bytes;
    int sounds;  // 1: something of it plays, 0: silence, -1: either
  } cases[] = {
      {"lying data length", Wav(Constant(4410, 2, 9000), 2, 44100, 0x7FFFFFF0), 1},
      {"no data tag", Dc(100).substr(0, 36), 0},
      {"format record cut short", Dc(100).substr(0, 24), 0},
      {"truncated ogg", ogg.substr(0, ogg.size() * 2 / 3), 1},
      {"ogg of noise", "OggS" + noise, 0},
      {"empty ogg", "", 0},
      {"impossible sample rate", SoundFixture("slow-52-bytes.wav"), 0},
      {"wav of noise", "RIFF....WAVEfmt " + noise, -1},
  };
  for (const Case& k : cases) {
    SoundGame g;
    // The description picks the extension, so a row must have "ogg" in its text to be read as Ogg.
    bool isOgg = std::string(k.what).find("ogg") != std::string::npos;
    g.Write(isOgg ? "x.ogg" : "x.wav", k.bytes);
    g.Script("", isOgg ? "dwave 1,\"x.ogg\"\nwait 300" : "dwave 1,\"x.wav\"\nwait 300");
    EXPECT_EQ(g.Run().kind, RunResult::End) << k.what << ": " << g.Error();
    if (k.sounds >= 0) {
      EXPECT_EQ(g.Audio().LastAbove(100) > 0, k.sounds == 1) << k.what;
    }
  }
}

TEST(SoundChannels, VoiceShortcuts) {
  SoundGame g;
  g.Write("voice/001.wav", Dc(1000, 5000));
  g.Write("voice/a12.wav", Dc(1000, 7000));
  g.Script("", "v001\nwait 200\nwave \"voice\\001.wav\"\nwait 200\nwavestop\nvoicevol 40\n"
               "dvA12\nwait 200");
  int clicks = 0;
  g.probe = [&](Engine& e) {
    // Clicks 100 ms and 300 ms into the game.
    uint32_t t = e.platform.Ticks();
    // The script steps at 200 and 400 ms. The first click, at 100, falls in v001; the second, at
    // 300, falls in the wave command playing the same file.
    if (t >= kStartMs + 100 + 200 * clicks && clicks < 2) {
      snd::StopWaveOnClick(e);
      ++clicks;
    }
  };
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  Capture c = g.Audio();
  EXPECT_EQ(At(c, kStartMs + 50), 5000);
  EXPECT_EQ(At(c, kStartMs + 150), 0) << "the click stopped the voice";
  EXPECT_EQ(At(c, kStartMs + 350), 5000) << "wave is not stopped by a click";
  // This file has the level 7000, so the sample is scaled to kLevel for DbOf: -15 dB leaves about
  // 1245, and times 16000 / 7000 that is about 2845. One unit of so small a sample is about 0.007
  // dB, hence the wider tolerance.
  EXPECT_NEAR(DbOf(static_cast<int16_t>(At(c, kStartMs + 450) * kLevel / 7000)), -15, 0.02)
      << "dv plays on channel 0";
}

TEST(SoundChannels, NoAudioDeviceThePlayGoesOnSilently) {
  class NoDevice : public HeadlessPlatform {
   public:
    bool OpenAudio(AudioCallback) override { return false; }
  } platform;
  SoundGame g;
  g.Write("a.wav", Dc(100));
  g.Write("m.wav", Dc(100));
  g.Script("dsound", "dwave 1,\"a.wav\"\nbgm \"m.wav\"\nloopbgm \"a.wav\",\"a.wav\"\n"
                      "wave \"a.wav\"\nplay \"x.mid\"\nbgmstop");
  g.Write("x.mid", Midi(2, 100));
  // The engine is built here because it needs the platform without audio; SoundGame only supplies
  // the folder with the script and sounds, and its own Run is not used.
  GameEngine engine(platform);
  testing::internal::CaptureStderr();
  RunResult r = RunEngine(engine, g.dir.path());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.kind, RunResult::End) << r.errorMessage;
  size_t first = err.find("no audio device");
  EXPECT_NE(first, std::string::npos) << err;
  // Several commands try to play, so a message for each attempt would be found again after the
  // first.
  EXPECT_EQ(err.find("no audio device", first + 1), std::string::npos) << "said once";
}

}  // namespace mrv::test
