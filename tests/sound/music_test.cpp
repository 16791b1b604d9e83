// Background music, fades, ducking, intro-loop music, MIDI and CD tracks,
// measured in the headless mixer's output.
#include <gtest/gtest.h>

#include <random>

#include "script/error.h"
#include "sound/harness.h"

namespace mrv::test {

namespace {

// AttenuationAt divides by this level, so it gives true figures just for music written with Dc's
// default value. Files at 3000, 8000 and the like are compared by raw sample instead.
constexpr int16_t kLevel = 16000;

// Every frame of the file holds the same value, so one output sample divided by that value is the
// gain at that instant. The length is cut to whole frames at 44100 Hz: 100 ms gives 4410 frames,
// 500 ms gives 22050.
std::string Dc(double ms, int16_t value = kLevel) {
  return Wav(Constant(static_cast<int>(ms * 44.1), 2, value), 2, 44100);
}

int16_t At(const Capture& c, double ms) { return c.Left(Capture::FrameAt(ms)); }

// The music's attenuation from a constant signal's level (-25 x a hundredths of a dB).
double AttenuationAt(const Capture& c, double ms) {
  // Inverts the volume curve: attenuation 50 is -12.5 dB, which turns 16000 into about 3794, and
  // -80 * log10(3794 / 16000) is 50 again. A sample of 0 has no logarithm and counts as 100, full
  // silence; attenuation 99 still leaves about 926. The sample must not be negative, or the result
  // is NaN.
  int16_t s = At(c, ms);
  return s == 0 ? 100 : -4 * 20 * std::log10(s / double(kLevel));
}

}  // namespace

TEST(Music, LoopsWithoutAGapAndOnceMusicEnds) {
  SoundGame g;
  g.Write("m.wav", Dc(100));
  g.Write("once.wav", Dc(100, 3000));
  // The fade-out time is 0 while bgmonce replaces the loop, so the new file starts right at 1000
  // ms. It goes back to 1000 before bgmstop, so that a fade run on music already over would show
  // as an extra second before the last wait.
  g.Script("", "bgm \"m.wav\"\nwait 1000\nbgmfadeout 0\nbgmonce \"once.wav\"\nwait 300\n"
               "bgmfadeout 1000\nbgmstop\nwait 10");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  Capture c = g.Audio();
  int64_t from = Capture::FrameAt(kStartMs), to = Capture::FrameAt(kStartMs + 1000);
  int64_t gaps = 0;
  // Each frame of the second is compared exactly, so a single lost or silent sample at one of the
  // joins is counted.
  for (int64_t f = from; f < to; ++f) gaps += c.Left(f) != kLevel;
  EXPECT_EQ(gaps, 0) << "ten loops of 100 ms, joined sample to sample";
  // 1050 ms is the middle of the 100 ms file started at 1000 ms, and 1150 ms is 50 ms past its
  // end.
  EXPECT_EQ(At(c, kStartMs + 1050), 3000);
  EXPECT_EQ(At(c, kStartMs + 1150), 0) << "bgmonce plays once";
  EXPECT_EQ(g.waits[2], g.waits[1] + 300) << "music that has ended stops without a fade";
}

TEST(Music, FadeOutTakesItsTimeAndKeepsTheStoredVolume) {
  SoundGame g;
  g.Write("m.wav", Dc(5000));
  g.Script("", "bgm \"m.wav\"\nwait 100\ngetbgmvol %1\nbgmstop\nwait 100\ngetbgmvol %2");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  ASSERT_EQ(g.waits.size(), 2u);
  double fadeStart = kStartMs + 100;
  // The second wait begins when bgmstop returns, so the distance between the waits, less the 100
  // ms waited, is how long the fade held up the script.
  EXPECT_EQ(g.waits[1] - fadeStart, 1000) << "100 steps of 10 ms";
  EXPECT_EQ(g.Num(1), 100);
  EXPECT_EQ(g.Num(2), 100) << "the stored volume is back after the fade";
  Capture c = g.Audio();
  // The samples lie in the middle of a 10 ms step, away from the edges where the volume changes:
  // 255 ms is after step 25 and before step 26, so the attenuation is 25.
  EXPECT_NEAR(AttenuationAt(c, fadeStart + 5), 0, 0.1);
  EXPECT_NEAR(AttenuationAt(c, fadeStart + 255), 25, 0.1);
  EXPECT_NEAR(AttenuationAt(c, fadeStart + 505), 50, 0.1);
  EXPECT_NEAR(AttenuationAt(c, fadeStart + 995), 99, 0.1);
  EXPECT_EQ(At(c, fadeStart + 1005), 0) << "stopped at the end of the fade";
}

TEST(Music, FadeOutWithTheSkipKeyTakesAnEighth) {
  SoundGame g;
  g.Write("m.wav", Dc(5000));
  // No keyup follows, so the key is down through the whole run. The harness's own `wait` takes no
  // notice of it, which leaves the fade as the part that is shortened.
  g.Events("0 keydown Left Ctrl");
  g.Script("", "bgmvol 80\nbgm \"m.wav\"\nwait 100\nbgmstop\nwait 10\ngetbgmvol %1");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  // The fade starts once the 100 ms wait is over, at 605 ms. A full fade would take 1000 ms; an
  // eighth is 125 ms, and the bounds leave room for how the steps fall.
  uint32_t took = g.waits[1] - static_cast<uint32_t>(kStartMs + 100);
  EXPECT_GE(took, 80u);
  EXPECT_LE(took, 140u) << "1000 / 8 ms, with the steps doubled when behind";
  EXPECT_EQ(g.Num(1), 80);
}

TEST(Music, FadeInRisesToTheMusicVolume) {
  SoundGame g;
  g.Write("m.wav", Dc(5000));
  g.Script("", "bgmfadein 500\nbgm \"m.wav\"\nwait 200\ngetbgmvol %1");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  Capture c = g.Audio();
  EXPECT_EQ(At(c, kStartMs + 1), 0) << "a fade-in starts from silence";
  // 500 ms in 100 steps is 5 ms a step, so 252 ms is the middle of the step after the fiftieth:
  // half the attenuation is gone.
  EXPECT_NEAR(AttenuationAt(c, kStartMs + 252), 50, 0.1);
  EXPECT_NEAR(AttenuationAt(c, kStartMs + 600), 0, 0.1);
  EXPECT_EQ(g.waits[0], kStartMs + 500) << "bgm waits for its fade-in";
  EXPECT_EQ(g.Num(1), 100);
}

TEST(Music, DuckingLowersTheMusicWhileTheVoicePlays) {
  SoundGame g;
  g.Write("m.wav", Dc(5000));
  g.Write("voice.wav", Dc(500, 0));  // a silent voice: the output is the music alone
  // The ducking follows the voice's playing and not its loudness, so a silent file sets it off
  // while adding nothing to the measured level.
  g.Script("", "bgmdownmode 1\nbgm \"m.wav\"\nwait 100\ndwave 0,\"voice.wav\"\nwait 1000\n"
               "getbgmvol %1");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  Capture c = g.Audio();
  double voice = kStartMs + 100;
  EXPECT_NEAR(AttenuationAt(c, voice - 5), 0, 0.1);
  // Down by 2 every 10 ms until half the volume.
  double t0 = 0;
  // The volume changes on a timer whose phase against the voice's start is not fixed, so the first
  // drop is searched for in steps of 0.1 ms. The later samples are then placed from that edge.
  for (double t = voice; t < voice + 50; t += 0.1)
    if (AttenuationAt(c, t) > 1) {
      t0 = t;
      break;
    }
  // t0 is still 0 if no drop came within 50 ms, and the steps below would be measured from a
  // meaningless time.
  ASSERT_GT(t0, 0);
  EXPECT_LE(t0 - voice, 10);
  // Samples the middle of each step: step 0 expects 2 and step 23 expects 48. The 25th step
  // reaches the floor of 50, about 250 ms after the voice began, which the checks at 400 and 495
  // ms see held.
  for (int step = 0; step < 24; ++step)
    EXPECT_NEAR(AttenuationAt(c, t0 + 10 * step + 5), 2 * (step + 1), 0.1) << "step " << step;
  EXPECT_NEAR(AttenuationAt(c, voice + 400), 50, 0.1);
  EXPECT_NEAR(AttenuationAt(c, voice + 495), 50, 0.1);
  // Back up in steps of 2 after the voice ended.
  EXPECT_NEAR(AttenuationAt(c, voice + 500 + 130), 50 - 2 * 12, 2.1);
  // The way back takes 25 steps, about 250 ms, so 400 ms after the voice's end the music is at
  // full level again.
  EXPECT_NEAR(AttenuationAt(c, voice + 900), 0, 0.1);
  EXPECT_EQ(g.Num(1), 100);
}

TEST(Music, IntroThenLoopSwitchesOnTheIntrosLastFrame) {
  SoundGame g;
  g.Write("intro.wav", Dc(500, 8000));   // 22050 frames
  g.Write("loop.wav", Dc(100, -8000));   // 4410 frames
  g.Script("", "loopbgm \"intro.wav\",\"loop.wav\"\nwait 1000\nloopbgmstop\nwait 100");
  int state = 0;
  uint32_t switched = 0, released = 0;
  // The probe runs inside `wait`, so the state is seen at intervals of about 2 ms and not at the
  // instant it changes. `switched` is the time of entry into state 2; `released` is the first time
  // after that when voice 50 holds no sound, with 0 meaning not seen yet.
  g.probe = [&](Engine& e) {
    snd::SoundDevice& d = *e.sound.device;
    if (d.introState == 2 && state != 2) switched = e.platform.Ticks();
    if (d.introState == 2 && !released && !d.voices[50].Loaded()) released = e.platform.Ticks();
    state = d.introState;
  };
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  Capture c = g.Audio();
  int64_t start = Capture::FrameAt(kStartMs);
  EXPECT_EQ(c.Left(start), 8000);
  EXPECT_EQ(c.Left(start + 22049), 8000);
  // The intro and the loop have opposite signs, so the frame where one gives way to the other can
  // be told exactly: 22049 is the intro's last frame and 22050 the loop's first.
  EXPECT_EQ(c.Left(start + 22050), -8000) << "the loop follows the intro's last frame";
  EXPECT_EQ(c.Left(start + 22050 + 4409), -8000);
  // Frame 4409 of the loop is its last, so 4410 is the first of the second pass and must follow
  // without silence.
  EXPECT_EQ(c.Left(start + 22050 + 4410), -8000) << "and loops";
  EXPECT_EQ(At(c, kStartMs + 990), -8000);
  // loopbgmstop runs at 1000 ms, so 1505 ms is 505 ms into a fade of 10 ms steps, at attenuation
  // 50. AttenuationGain is scaled to 32768, and a level of -8000 comes out near -1897.
  EXPECT_NEAR(At(c, kStartMs + 1505), -8000 * snd::AttenuationGain(50) / 32768.0, 1)
      << "loopbgmstop fades out over the fade-out time";
  EXPECT_EQ(At(c, kStartMs + 2010), 0);
  EXPECT_EQ(g.waits[1], kStartMs + 2000);
  EXPECT_GE(switched, kStartMs + 500);
  // The sound itself switches on the exact frame; the state is updated separately and read by
  // polling, hence the 10 ms of slack.
  EXPECT_LE(switched, kStartMs + 510) << "the music thread notes the switch";
  EXPECT_LE(released, switched + 35) << "the intro's buffer goes at the next tick";
  // The last probe ran in the wait after loopbgmstop, so this is the state the stop left behind.
  EXPECT_EQ(state, 0);
}

TEST(Music, MusicAsAVoicePlaysAtTheVoiceVolume) {
  SoundGame g;
  auto tone = Tone(44100, 2, 44100, 1000, 10000);
  g.Write("voice/003.mp3", Encode("libmp3lame", "mp3", tone, 2, 44100));
  // The two volumes differ so that the level tells which was used: 40 is an attenuation of 60, or
  // -15 dB, while 70 would give -7.5 dB.
  g.Script("", "voicevol 40\nbgmvol 70\nmv003\nwait 500\nbgmstop\nwait 10\ngetbgmvol %1");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  Capture c = g.Audio();
  // The reference is the RMS of a sine of amplitude 10000, its peak over the square root of two.
  EXPECT_NEAR(c.Db(kStartMs + 100, kStartMs + 400, 10000 / std::sqrt(2.0)), -15, 0.5);
  EXPECT_EQ(g.waits[1], g.waits[0] + 500) << "music played as a voice stops without a fade";
  EXPECT_LT(c.Rms(kStartMs + 502, kStartMs + 510), 1);
  EXPECT_EQ(g.Num(1), 70);
}

TEST(Music, FormatsStreamThroughTheDecoder) {
  auto tone = Tone(88200, 2, 44100, 500, 10000);  // two seconds
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"m.ogg", Encode("libvorbis", "ogg", tone, 2, 44100)},
      {"m.mp3", Encode("libmp3lame", "mp3", tone, 2, 44100)},
      {"m.flac", Encode("flac", "flac", tone, 2, 44100)},
  };
  for (const Case& k : cases) {
    SoundGame g;
    g.Write(k.name, k.bytes);
    g.Script("", std::string("bgmonce \"") + k.name + "\"\nwait 2500");
    ASSERT_EQ(g.Run().kind, RunResult::End) << k.name << ": " << g.Error();
    Capture c = g.Audio();
    // Lossy formats don't give back the samples exactly, so loudness is compared, away from the
    // start and end of the tone.
    EXPECT_NEAR(c.Db(kStartMs + 200, kStartMs + 1800, 10000 / std::sqrt(2.0)), 0, 0.5) << k.name;
    // The last frame above 300, turned into milliseconds, gives the played length; 60 ms of slack
    // covers what a codec adds or drops at the ends.
    EXPECT_NEAR(double(c.LastAbove(300)) / 44.1 - kStartMs, 2000, 60) << k.name;
  }
}

TEST(Music, BadMusicFilesNeverStopTheGame) {
  // The fixed seed makes the same noise, and so the same files, on each run.
  std::mt19937 random(11);
  std::string noise(20000, '\0');
  for (auto& b : noise) b = static_cast<char>(random());
  // Noise keeps the encoders busy, so a third of the file is mostly sound.
  auto tone = Tone(88200, 2, 44100, 500, 6000);
  // The noise is at most 4096 either way on a sine of 6000, so the sum stays within 16 bits.
  for (auto& v : tone) v = static_cast<int16_t>(v + static_cast<int16_t>(random()) / 8);
  std::string mp3 = Encode("libmp3lame", "mp3", tone, 2, 44100);
  std::string ogg = Encode("libvorbis", "ogg", tone, 2, 44100);
  struct Case {
    const char* name;
    std::string bytes;
    const char* command;
    bool sounds;
  } cases[] = {
      {"cut.mp3", mp3.substr(0, mp3.size() / 3), "bgm", true},
      {"cut.ogg", ogg.substr(0, ogg.size() * 2 / 3), "bgm", true},
      {"noise.mp3", noise, "bgm", false},
      {"empty.ogg", "", "bgm", false},
      {"format-change.mp3", SoundFixture("format-change.mp3"), "bgm", false},
      {"slow-52-bytes.wav", SoundFixture("slow-52-bytes.wav"), "bgm", false},
      {"noise.mid", noise, "play", false},
      {"head.mid", "MThd" + noise, "play", false},
  };
  for (const Case& k : cases) {
    SoundGame g;
    g.Write(k.name, k.bytes);
    // The stop command is made from the play command: bgm gives bgmstop, play gives playstop.
    g.Script("", std::string(k.command) + " \"" + k.name + "\"\nwait 3000\n" + k.command + "stop");
    EXPECT_EQ(g.Run().kind, RunResult::End) << k.name << ": " << g.Error();
    // The first half second is measured, which both cut files must still be able to fill; for the
    // others it has to stay near silence.
    EXPECT_EQ(g.Audio().Rms(kStartMs, kStartMs + 500) > 100, k.sounds) << k.name;
  }
}

// Files that once broke the engine: data too short to decode (undefined
// behaviour in the decoder), and MIDI files whose chunk lengths kept the
// player walking for ever. Each plays (or not) and the game goes on.
TEST(Music, FilesThatOnceBrokeTheEngineLetTheGameGoOn) {
  struct Case {
    const char* fixture;
    const char* command;
  } cases[] = {
      {"wav-data-1byte.wav", "bgm"},        {"wav-data-1byte.wav", "wave"},
      {"wav-mp3-in-wav.wav", "bgm"},        {"wav-mp3-in-wav.wav", "wave"},
      {"wav-adpcm-garbage.wav", "bgm"},     {"wav-adpcm-garbage.wav", "wave"},
      {"midi-rmid-length-wraps.mid", "play"}, {"midi-rmid-length-wraps-2.mid", "play"},
      {"midi-rmid-length-wraps-3.mid", "play"}, {"midi-header-length-beyond-file.mid", "play"},
  };
  for (const Case& k : cases) {
    SoundGame g;
    // The fixture is stored under an extension that suits the command, whatever its own name says.
    const std::string name = std::string("x") + (std::string(k.command) == "play" ? ".mid" : ".wav");
    g.Write(name, SoundFixture(k.fixture));
    // %1 is set after the wait, so a value of 1 shows that the script went on past the sound.
    g.Script("", std::string(k.command) + " \"" + name + "\"\nwait 500\nmov %1,1");
    EXPECT_EQ(g.Run(5000).kind, RunResult::End) << k.fixture << " " << k.command << ": " << g.Error();
    EXPECT_EQ(g.Num(1), 1) << k.fixture << " " << k.command;
  }
}

// The music replaced 3000 times in a loop without a wait (each stream was
// once kept until a timer tick that never came: 1.3 GB) runs to its end.
TEST(Music, ReplacedInALoopWithoutAWaitRunsToItsEnd) {
  Game g;
  // The fixture is a whole script and is written as it stands, without the define block and `end`
  // that SoundGame::Script would add.
  g.dir.Write("0.txt", SoundFixture("bgm-loop-3000-no-wait/0.txt"));
  g.dir.Write("s.wav", SoundFixture("bgm-loop-3000-no-wait/s.wav"));
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.result.errorMessage;
  EXPECT_EQ(g.Num(0), 3000);
}

TEST(Music, ShortMidiRendersSound) {
  SoundGame g;
  g.Write("BGM.MID", Midi(6, 150));
  g.Script("", "playonce \"BGM.MID\"\nwait 3500");  // the extension in any case
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  Capture c = g.Audio();
  EXPECT_GT(c.Rms(kStartMs + 50, kStartMs + 850), 300) << "the notes sound";
  EXPECT_LT(c.Rms(kStartMs + 3000, kStartMs + 3500), 1) << "and end";
}

TEST(Music, CdTracks) {
  struct Case {
    std::vector<int> tracks;  // files cd/trackNN.wav, track n at level 1000 n
    const char* script;
    int16_t playing;          // the level 100 ms in
  } cases[] = {
      {{2, 3}, "play \"*3\"", 3000},
      {{2, 3}, "play \"*9\"", 3000},         // limited to the track count
      {{2, 3}, "playonce \"*2\"", 2000},
      {{1}, "play \"*1\"", 0},                // a disc of one track is not played
      {{}, "play \"*2\"", 0},                 // no disc
      {{2, 3}, "setcdvol 32768\nplay \"*3\"", 1500},
  };
  for (const Case& k : cases) {
    SoundGame g;
    for (int t : k.tracks)
      g.Write(Format("cd/track%02d.wav", t), Dc(1000, static_cast<int16_t>(1000 * t)));
    g.Script("", std::string(k.script) + "\nwait 200");
    ASSERT_EQ(g.Run().kind, RunResult::End) << k.script << ": " << g.Error();
    // setcdvol counts to 65535, so 32768 halves the level, 3000 to 1500; the tolerance of 1 takes
    // up the rounding.
    EXPECT_NEAR(At(g.Audio(), kStartMs + 100), k.playing, 1) << k.script;
  }
}

TEST(Music, LoopingCdTrackRestartsAThirdOfASecondAfterItsEnd) {
  SoundGame g;
  g.Write("cd/track02.wav", Dc(200, 2000));
  g.Write("cd/track03.wav", Dc(200, 3000));
  g.Script("", "play \"*3\"\nwait 1000\ncdfadeout 0\nplaystop\nwait 100");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  Capture c = g.Audio();
  // The first frame after the 200 ms track. Unlike looped bgm, the CD track has a silent gap here,
  // which is measured up to the next frame above 100.
  int64_t end = Capture::FrameAt(kStartMs + 200);
  EXPECT_EQ(c.Left(end - 1), 3000);
  EXPECT_EQ(c.Left(end + 10), 0);
  int64_t again = c.FirstAbove(end, 100);
  ASSERT_GT(again, 0);
  double gap = double(again - end) / 44.1;
  EXPECT_GE(gap, 300);
  EXPECT_LE(gap, 370);
  EXPECT_EQ(At(c, g.waits[0] + 1050), 0) << "playstop";  // (looking for the tracks takes time)
}

TEST(Music, CdFadeLowersTheControlsAndPutsThemBack) {
  SoundGame g;
  g.Write("cd/track02.wav", Dc(5000, 2000));
  g.Write("cd/track03.wav", Dc(5000, 3000));
  g.Script("", "cdfadeout 500\nplay \"*2\"\nwait 100\nplaystop\ngetcdvol %1\nwait 10");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  double stop = g.waits[0] + 100;  // (looking for the tracks takes time)
  // 500 ms over 100 steps is 5 ms a step; 99 of them take 495 ms, and with the second after them
  // playstop returns after 1495 ms.
  EXPECT_EQ(g.waits[1] - stop, 99 * 5 + 1000) << "99 steps, then a second before the volume is back";
  EXPECT_EQ(g.Num(1), 65535);
  Capture c = g.Audio();
  // The CD control scales the level in a straight line, not in decibels: after 50 of the steps
  // 2000 has become 1000. One step is 20, so the tolerance is a step and a half.
  EXPECT_NEAR(At(c, stop + 250), 2000 * 50 / 100, 30);
  // 600 ms is past the last step but within the second before the volume returns, so the track
  // must not be heard again.
  EXPECT_EQ(At(c, stop + 600), 0);
}

}  // namespace mrv::test
