// The engine's own soundfont synthesizer: a soundfont made here (one sine
// sample) plays generated MIDI songs; where each note starts and at which
// pitch is read back from the rendered sound.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "script/limits.h"
#include "sound/decode.h"
#include "sound/softsynth.h"
#include "sound/sound.h"

namespace mrv::snd {
namespace {

using Gens = std::vector<std::pair<uint16_t, uint16_t>>;

void Le(std::string* s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s->push_back(static_cast<char>(i < 4 ? v >> (8 * i) : 0));
}
std::string RiffChunk(const char* tag, const std::string& body) {
  std::string c = tag;
  Le(&c, static_cast<uint32_t>(body.size()), 4);
  return c + body + (body.size() & 1 ? std::string(1, '\0') : "");
}
std::string Name20(const char* name) {
  std::string n(name);
  n.resize(20, '\0');
  return n;
}

// A sine of 440 Hz: 100 frames a period at 44000 Hz, looped over whole periods.
constexpr int kPeriod = 100, kSampleRate = 44000, kSampleFrames = 4000;

// A soundfont of one preset (bank 0, program 0) whose instrument has the
// global zone `global` and the zones `zones`, each playing the sine (root
// key 69, looped unless the zone says otherwise).
std::string SoundFontFile(const Gens& global, const std::vector<Gens>& zones) {
  std::string smpl;
  for (int i = 0; i < kSampleFrames; ++i)
    Le(&smpl, static_cast<uint16_t>(static_cast<int16_t>(
                  std::lrint(16000 * std::sin(2 * std::numbers::pi * i / kPeriod)))), 2);
  smpl += std::string(92, '\0');  // 46 frames of silence after a sample
  std::string phdr = Name20("sine");
  Le(&phdr, 0, 2), Le(&phdr, 0, 2), Le(&phdr, 0, 2), Le(&phdr, 0, 12);
  phdr += Name20("EOP");
  Le(&phdr, 0, 4), Le(&phdr, 1, 2), Le(&phdr, 0, 12);
  std::string pbag, pgen;
  Le(&pbag, 0, 4), Le(&pbag, 1, 2), Le(&pbag, 0, 2);
  Le(&pgen, 41, 2), Le(&pgen, 0, 2), Le(&pgen, 0, 4);
  std::string ibag, igen;
  int gens = 0, bags = 0;
  auto zone = [&](const Gens& list, bool withSample) {
    Le(&ibag, static_cast<uint32_t>(gens), 2), Le(&ibag, 0, 2);
    ++bags;
    for (auto [op, amount] : list) Le(&igen, op, 2), Le(&igen, amount, 2), ++gens;
    if (withSample) Le(&igen, 53, 2), Le(&igen, 0, 2), ++gens;
  };
  if (!global.empty()) zone(global, false);
  for (const Gens& z : zones) zone(z, true);
  Le(&ibag, static_cast<uint32_t>(gens), 2), Le(&ibag, 0, 2);
  Le(&igen, 0, 4);
  std::string inst = Name20("sine");
  Le(&inst, 0, 2);
  inst += Name20("EOI");
  Le(&inst, static_cast<uint32_t>(bags), 2);
  std::string shdr = Name20("sine");
  Le(&shdr, 0, 4), Le(&shdr, kSampleFrames, 4), Le(&shdr, 1000, 4), Le(&shdr, 3000, 4);
  Le(&shdr, kSampleRate, 4), shdr += '\x45', shdr += '\0', Le(&shdr, 0, 2), Le(&shdr, 1, 2);
  shdr += Name20("EOS") + std::string(26, '\0');
  const std::string none(10, '\0');
  std::string pdta = "pdta" + RiffChunk("phdr", phdr) + RiffChunk("pbag", pbag) + RiffChunk("pmod", none) +
                     RiffChunk("pgen", pgen) + RiffChunk("inst", inst) + RiffChunk("ibag", ibag) +
                     RiffChunk("imod", none) + RiffChunk("igen", igen) + RiffChunk("shdr", shdr);
  std::string body = "sfbk" + RiffChunk("LIST", "INFO" + RiffChunk("ifil", std::string("\2\0\1\0", 4))) +
                     RiffChunk("LIST", "sdta" + RiffChunk("smpl", smpl)) + RiffChunk("LIST", pdta);
  return RiffChunk("RIFF", body);
}

// A format-1 song, 500 ticks a quarter at 120 a minute (a tick is a
// millisecond until a tempo event says otherwise): a tempo track, then one
// track of `events` (tick, bytes), absolute ticks in order.
std::string SongFile(const std::vector<std::pair<uint32_t, std::vector<int>>>& events,
                 uint32_t tempo = 500000) {
  auto track = [](const std::vector<std::pair<uint32_t, std::vector<int>>>& list) {
    std::string t;
    uint32_t last = 0;
    for (const auto& [tick, bytes] : list) {
      uint32_t d = tick - last;
      last = tick;
      char buf[5];
      int n = 0;
      buf[n++] = static_cast<char>(d & 0x7F);
      while (d >>= 7) buf[n++] = static_cast<char>(0x80 | (d & 0x7F));
      while (n--) t.push_back(buf[n]);
      for (int b : bytes) t.push_back(static_cast<char>(b));
    }
    std::string c = "MTrk";
    for (int i = 3; i >= 0; --i) c.push_back(static_cast<char>(t.size() >> (8 * i)));
    return c + t;
  };
  const int tt[] = {0xFF, 0x51, 3, static_cast<int>(tempo >> 16 & 0xFF), static_cast<int>(tempo >> 8 & 0xFF),
                    static_cast<int>(tempo & 0xFF)};
  std::string m = std::string("MThd\0\0\0\6\0\1\0\2\x01\xF4", 14);
  m += track({{0, std::vector<int>(tt, tt + 6)}, {0, {0xFF, 0x2F, 0}}});
  std::vector<std::pair<uint32_t, std::vector<int>>> withEnd = events;
  withEnd.push_back({withEnd.empty() ? 0 : withEnd.back().first, {0xFF, 0x2F, 0}});
  return m + track(withEnd);
}

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Renders `ms` milliseconds of the song (fewer when it ends).
std::vector<int16_t> Render(SoftSynth& synth, const std::string& song, bool loop, int ms) {
  Bytes smf;
  EXPECT_TRUE(StandardMidi(B(song), &smf));
  EXPECT_TRUE(synth.Start(smf, loop));
  std::vector<int16_t> out(static_cast<size_t>(ms) * kRate / 1000 * 2);
  size_t at = 0;
  while (at < out.size()) {
    const int want = static_cast<int>(std::min<size_t>(1000, (out.size() - at) / 2));
    const int n = synth.Read(out.data() + at, want);
    if (n == 0) break;
    at += static_cast<size_t>(n) * 2;
  }
  out.resize(at);
  return out;
}

// The loudest frequency (Hz, 1 Hz steps) of channel `ch` from `fromMs` to `toMs`.
int Peak(const std::vector<int16_t>& pcm, int fromMs, int toMs, int ch = 0) {
  const size_t a = static_cast<size_t>(fromMs) * kRate / 1000, b = static_cast<size_t>(toMs) * kRate / 1000;
  int best = 0;
  double bestPower = -1;
  for (int f = 100; f <= 2000; ++f) {
    const double w = 2 * std::numbers::pi * f / kRate, k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = a; i < b; ++i) {
      const double s0 = pcm[2 * i + static_cast<size_t>(ch)] + k * s1 - s2;
      s2 = s1, s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    if (power > bestPower) bestPower = power, best = f;
  }
  return best;
}

// The first frame from `fromMs` on whose channel `ch` is louder than `level`; -1 if none.
int64_t Onset(const std::vector<int16_t>& pcm, int fromMs, int level = 500, int ch = 0) {
  for (size_t i = static_cast<size_t>(fromMs) * kRate / 1000; 2 * i < pcm.size(); ++i)
    if (std::abs(pcm[2 * i + static_cast<size_t>(ch)]) > level) return static_cast<int64_t>(i);
  return -1;
}
int MsOf(int64_t frame) { return static_cast<int>(frame * 1000 / kRate); }

double Rms(const std::vector<int16_t>& pcm, int fromMs, int toMs, int ch = 0) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = static_cast<size_t>(fromMs) * kRate / 1000; i < static_cast<size_t>(toMs) * kRate / 1000 &&
                                                              2 * i < pcm.size(); ++i, ++n)
    sum += static_cast<double>(pcm[2 * i + static_cast<size_t>(ch)]) * pcm[2 * i + static_cast<size_t>(ch)];
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

// A short release (about 10 ms: -6600 timecents) and the loop on.
const Gens kLooped = {{38, static_cast<uint16_t>(-6600)}, {54, 1}};

void Load(SoftSynth& synth, const Gens& global, const std::vector<Gens>& zones) {
  std::string error;
  EXPECT_TRUE(synth.LoadSoundFont(B(SoundFontFile(global, zones)), &error)) << error;
}

}  // namespace

// Notes start where the song's ticks and tempo changes put them, at the
// pitch of their key (the sample's root key 69 is 440 Hz), bent by the
// wheel, panned by the controller, and held by the pedal.
TEST(SoftSynth, NotesSoundAtTheirTimeAndPitch) {
  SoftSynth synth;
  std::string error;
  ASSERT_TRUE(synth.LoadSoundFont(B(SoundFontFile(kLooped, {{}})), &error)) << error;
  const std::string song = SongFile({
      {0, {0x90, 69, 127}},  {200, {0x80, 69, 0}},
      // From tick 200 a tick is half a millisecond: tick 400 is at 300 ms.
      {200, {0xFF, 0x51, 3, 0x03, 0xD0, 0x90}},
      {400, {0x90, 81, 127}}, {600, {0x80, 81, 0}},
      // At 500 ms: bent up the whole range (two semitones), panned left.
      {800, {0xE0, 0x7F, 0x7F}}, {800, {0xB0, 10, 0}}, {800, {0x90, 69, 127}}, {1000, {0x80, 69, 0}},
      {1000, {0xE0, 0x00, 0x40}}, {1000, {0xB0, 10, 64}},
      // At 700 ms with the pedal down: its note-off at 750 ms waits for the pedal at 850 ms.
      {1200, {0xB0, 64, 127}}, {1200, {0x90, 57, 127}}, {1300, {0x80, 57, 0}}, {1500, {0xB0, 64, 0}},
  });
  const std::vector<int16_t> pcm = Render(synth, song, false, 1200);

  EXPECT_EQ(MsOf(Onset(pcm, 0)), 0);
  EXPECT_EQ(Peak(pcm, 20, 180), 440);
  EXPECT_LT(Rms(pcm, 240, 295), 1.0) << "the first note ended after its release";
  const int64_t second = Onset(pcm, 240);
  EXPECT_NEAR(second, 300 * kRate / 1000, 30) << "frame " << second;
  EXPECT_EQ(Peak(pcm, 320, 380), 880);
  EXPECT_NEAR(Peak(pcm, 520, 580), 494, 1) << "440 Hz two semitones up";
  EXPECT_GT(Rms(pcm, 520, 580, 0), 3000);
  EXPECT_LT(Rms(pcm, 520, 580, 1), 1.0) << "panned hard left";
  EXPECT_EQ(Peak(pcm, 720, 840), 220);
  EXPECT_GT(Rms(pcm, 780, 840), 3000) << "the pedal holds the note";
  EXPECT_LT(Rms(pcm, 900, 1000), 1.0) << "lifting it releases the note";
  EXPECT_GT(Rms(pcm, 20, 180, 1), 3000) << "centred: on both sides";
  EXPECT_NEAR(Rms(pcm, 20, 180, 0), Rms(pcm, 20, 180, 1), 1.0);
}

// Zones are chosen by key and velocity range, the instrument's global zone
// gives its generators to every zone, and a preset plays the same on.
TEST(SoftSynth, ZonesByKeyAndVelocity) {
  // Soft notes play the sine as it is; loud ones an octave up (coarse tune);
  // keys above 80 nothing. The global zone loops and attenuates by 6 dB.
  SoftSynth synth;
  Load(synth, {{54, 1}, {38, static_cast<uint16_t>(-6600)}, {48, 150}},
                           {{{43, 0 | 80 << 8}, {44, 0 | 63 << 8}},
                            {{43, 0 | 80 << 8}, {44, 64 | 127 << 8}, {51, 12}}});
  const std::string song = SongFile({{0, {0x90, 69, 60}}, {100, {0x80, 69, 0}}, {200, {0x90, 69, 127}},
                                 {300, {0x80, 69, 0}}, {400, {0x90, 90, 127}}, {500, {0x80, 90, 0}}});
  const std::vector<int16_t> pcm = Render(synth, song, false, 600);
  EXPECT_EQ(Peak(pcm, 10, 90), 440);
  EXPECT_EQ(Peak(pcm, 210, 290), 880);
  EXPECT_LT(Rms(pcm, 400, 500), 1.0) << "no zone holds key 90";
  // 150 cB of attenuation (weighed 0.4: 6 dB) halves a full-velocity
  // note, the channel's volume (100 of 127) takes it down by its square,
  // and the centred pan by cos 45°.
  EXPECT_NEAR(Rms(pcm, 210, 290), 16000 / std::sqrt(2.0) * 0.501 * (100 / 127.0) * (100 / 127.0) * std::sqrt(0.5),
              50);
}

// A looping song starts again at its end; one that does not loop ends, and
// Read says so once its last note rang out.
TEST(SoftSynth, LoopingSongsStartAgain) {
  SoftSynth synth;
  Load(synth, kLooped, {{}});
  // 250 ms long: a note for the first 100.
  const std::string song = SongFile({{0, {0x90, 69, 127}}, {100, {0x80, 69, 0}}, {250, {0xFF, 0x01, 0}}});
  const std::vector<int16_t> looped = Render(synth, song, true, 1000);
  ASSERT_EQ(looped.size(), static_cast<size_t>(kRate) * 2);
  for (int start : {0, 250, 500, 750}) {
    EXPECT_NEAR(Onset(looped, start), start * kRate / 1000, 3) << start;
    EXPECT_GT(Rms(looped, start + 10, start + 90), 3000) << start;
    EXPECT_LT(Rms(looped, start + 140, start + 240), 1.0) << start;
  }
  const std::vector<int16_t> once = Render(synth, song, false, 1000);
  EXPECT_LE(once.size(), static_cast<size_t>(kRate) * 2 * 300 / 1000) << "ends at the song's end";
  EXPECT_GE(once.size(), static_cast<size_t>(kRate) * 2 * 250 / 1000);
  EXPECT_EQ(synth.ActiveVoices(), 0);

  // A note held past the end rings out for two seconds at most.
  const std::vector<int16_t> held = Render(synth, SongFile({{0, {0x90, 69, 127}}, {100, {0xB0, 7, 100}}}), false, 5000);
  EXPECT_NEAR(static_cast<double>(held.size()) / 2 / kRate, 2.1, 0.01);
}

// Damaged soundfonts are refused with a reason, damaged songs play what can
// be read of them, and neither reads outside its bytes.
TEST(SoftSynth, BadInputIsRefusedOrCut) {
  const std::string good = SoundFontFile(kLooped, {{}});
  auto patched = [&](const std::string& tag, int offset, std::string bytes) {
    std::string f = good;
    f.replace(f.find(tag) + static_cast<size_t>(offset), bytes.size(), bytes);
    return f;
  };
  struct Case {
    const char* what;
    std::string file;
  } refused[] = {
      {"empty", ""},
      {"another RIFF form", "RIFF" + good.substr(4, 4) + "WAVE" + good.substr(12)},
      {"a chunk longer than the file", patched("pdta", -4, std::string("\xF0\xFF\xFF\x7F", 4))},
      {"a bag index beyond the bag table", patched("phdr", 8 + 24, std::string("\x09\x00", 2))},
      {"a generator index beyond its table", patched("ibag", 8, std::string("\x40\x00", 2))},
      {"no sample table", patched("shdr", 0, "xxxx")},
      {"cut in the middle", good.substr(0, good.size() / 2)},
  };
  for (const Case& c : refused) {
    SoftSynth synth;
    std::string error;
    EXPECT_FALSE(synth.LoadSoundFont(B(c.file), &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_FALSE(synth.Start(B(SongFile({{0, {0x90, 69, 127}}})), false)) << c.what;
  }
  // A sample whose loop and end lie beyond the sample data plays unlooped
  // within it; an instrument index beyond the table makes the zone silent.
  {
    SoftSynth synth;
    std::string error;
    std::string wild = patched("shdr", 8 + 24, std::string("\xFF\xFF\xFF\x0F\xE8\x03\0\0\xFF\xFF\xFF\x0F", 12));
    ASSERT_TRUE(synth.LoadSoundFont(B(wild), &error)) << error;
    EXPECT_GT(Rms(Render(synth, SongFile({{0, {0x90, 69, 127}}, {50, {0x80, 69, 0}}}), false, 40), 0, 40), 3000);
    ASSERT_TRUE(synth.LoadSoundFont(B(patched("pgen", 10, std::string("\x07\x00", 2))), &error)) << error;
    EXPECT_LT(Rms(Render(synth, SongFile({{0, {0x90, 69, 127}}, {50, {0x80, 69, 0}}}), false, 40), 0, 40), 1.0);
  }

  SoftSynth synth;
  Load(synth, kLooped, {{}});
  const std::string song = SongFile({{0, {0x90, 69, 127}}, {100, {0x80, 69, 0}}});
  const std::string header = song.substr(0, 14);
  const std::string track = song.substr(14 + 19);  // the second track
  struct SongCase {
    const char* what;
    std::string smf;
    bool sounds;
  } songs[] = {
      {"a track cut within an event", header + track.substr(0, track.size() - 6), true},
      {"a track that ends after a delta", header + "MTrk" + std::string("\0\0\0\5\0\x90\x45\x7F\x10", 9), true},
      {"a data byte with no status before it", header + "MTrk" + std::string("\0\0\0\4\0\x45\x7F\0", 8), false},
      {"a delta of more than four bytes", header + "MTrk" + std::string("\0\0\0\6\xFF\xFF\xFF\xFF\xFF\x00", 10),
       false},
      {"a meta length past the track", header + "MTrk" + std::string("\0\0\0\5\0\xFF\x01\x8F\x7F", 9), false},
      {"running status after a meta event", header + "MTrk" + std::string("\0\0\0\x0B\0\x90\x45\x7F\0\xFF\x01\0\0\x45\0", 15),
       true},
  };
  for (const SongCase& c : songs) {
    Bytes smf;
    ASSERT_TRUE(StandardMidi(B(c.smf), &smf)) << c.what;
    // Of its exact size, so that the sanitizer sees a read past its end.
    const Bytes exact(smf.begin(), smf.end());
    ASSERT_TRUE(synth.Start(exact, true)) << c.what;
    std::vector<int16_t> out(2 * 4410);
    int n = synth.Read(out.data(), 4410);
    EXPECT_EQ(n > 0 && Rms(out, 0, 90) > 3000, c.sounds) << c.what;
  }
}

// The General MIDI soundfont the desktop plays with loads, and its piano
// sounds at the note's pitch.
TEST(SoftSynth, PlaysTheGeneralMidiSoundFont) {
  Bytes file;
  if (!ReadWholeFile(kSoundFont, &file, limits::kFileBytes)) GTEST_SKIP() << "no " << kSoundFont;
  SoftSynth synth;
  std::string error;
  ASSERT_TRUE(synth.LoadSoundFont(file, &error)) << error;
  const std::vector<int16_t> pcm =
      Render(synth, SongFile({{0, {0xC0, 0}}, {0, {0x90, 69, 110}}, {500, {0x80, 69, 0}}}), false, 500);
  EXPECT_GT(Rms(pcm, 50, 450), 500);
  EXPECT_NEAR(Peak(pcm, 50, 450), 440, 3);
  // The drum kit on channel 10: a bass drum.
  const std::vector<int16_t> drum = Render(synth, SongFile({{0, {0x99, 36, 120}}, {300, {0x89, 36, 0}}}), false, 300);
  EXPECT_GT(Rms(drum, 0, 200), 300);
}

}  // namespace mrv::snd
