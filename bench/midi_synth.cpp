// The engine's own soundfont synthesizer (the browser's MIDI) against
// FluidSynth rendering the same song with the same soundfont, in the same
// run: FluidSynth as a user who wants no more than ours would set it up
// (reverb and chorus off, as many voices as ours, the song from memory,
// 16-bit output), and as the desktop engine runs it (reverb and chorus on,
// 256 voices). The song is made here: 16
// channels of runs, held chords and drums for ten seconds.
#include <fluidsynth.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "script/limits.h"
#include "sound/mixer.h"
#include "sound/softsynth.h"
#include "sound/sound.h"
#include "timing.h"

using mrv::snd::Bytes;

namespace {

// Ten seconds at 120 beats a minute, 480 ticks a beat: every channel plays
// a chord or a run on its own program; channel 10 drums in eighths.
Bytes DenseSong() {
  std::vector<uint8_t> t;
  uint32_t wait = 0;  // ticks before the next event
  auto delta = [&](uint32_t ticks) {
    ticks += wait;
    wait = 0;
    uint8_t buf[5];
    int n = 0;
    buf[n++] = ticks & 0x7F;
    while (ticks >>= 7) buf[n++] = 0x80 | (ticks & 0x7F);
    while (n--) t.push_back(buf[n]);
  };
  for (int ch = 0; ch < 16; ++ch) {
    delta(0), t.insert(t.end(), {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(ch * 7 % 128)});
    delta(0), t.insert(t.end(), {static_cast<uint8_t>(0xB0 | ch), 10, static_cast<uint8_t>(ch * 8)});
  }
  for (int eighth = 0; eighth < 40; ++eighth) {
    for (int ch = 0; ch < 16; ++ch) {
      const int key = ch == 9 ? (eighth % 2 ? 42 : 36) : 48 + (ch * 5 + eighth * 3) % 24;
      delta(0), t.insert(t.end(), {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(key), 100});
      if (ch != 9 && eighth % 4 == 0)
        delta(0), t.insert(t.end(), {static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(key + 4), 90});
    }
    wait = 240;
    for (int ch = 0; ch < 16; ++ch) {
      const int key = ch == 9 ? (eighth % 2 ? 42 : 36) : 48 + (ch * 5 + eighth * 3) % 24;
      delta(0), t.insert(t.end(), {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(key), 0});
      if (ch != 9 && eighth % 4 == 3) {
        const int chord = 48 + (ch * 5 + (eighth - 3) * 3) % 24 + 4;
        delta(0), t.insert(t.end(), {static_cast<uint8_t>(0x80 | ch), static_cast<uint8_t>(chord), 0});
      }
    }
    wait = 240;
  }
  delta(0), t.insert(t.end(), {0xFF, 0x2F, 0});
  Bytes m = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
  for (int i = 3; i >= 0; --i) m.push_back(static_cast<uint8_t>(t.size() >> (8 * i)));
  m.insert(m.end(), t.begin(), t.end());
  return m;
}

constexpr int kFrames = 10 * mrv::snd::kRate;

struct Fluid {
  fluid_settings_t* settings;
  fluid_synth_t* synth;
  explicit Fluid(bool effects) {
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", mrv::snd::kRate);
    fluid_settings_setnum(settings, "synth.gain", 1.0);
    fluid_settings_setint(settings, "synth.reverb.active", effects);
    fluid_settings_setint(settings, "synth.chorus.active", effects);
    // As many voices as ours; the desktop keeps FluidSynth's 256.
    if (!effects) fluid_settings_setint(settings, "synth.polyphony", mrv::limits::kMidiVoices);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    synth = new_fluid_synth(settings);
    fluid_synth_sfload(synth, mrv::snd::kSoundFont, 1);
  }
  ~Fluid() {
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }
  void Render(const Bytes& song, std::vector<int16_t>& out) {
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add_mem(player, song.data(), song.size());
    fluid_player_play(player);
    for (int at = 0; at < kFrames; at += 1024)
      fluid_synth_write_s16(synth, 1024, out.data() + 2 * at, 0, 2, out.data() + 2 * at, 1, 2);
    fluid_player_stop(player);
    delete_fluid_player(player);
    fluid_synth_system_reset(synth);
  }
};

}  // namespace

int main() {
  Bytes font;
  if (!mrv::ReadWholeFile(mrv::snd::kSoundFont, &font, mrv::limits::kFileBytes)) {
    std::fprintf(stderr, "no %s\n", mrv::snd::kSoundFont);
    return 1;
  }
  for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
  const Bytes song = DenseSong();
  std::vector<int16_t> out(2 * (kFrames + 1024));
  mrv::snd::SoftSynth own;
  std::string error;
  if (!own.LoadSoundFont(font, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int most = 0;
  auto ownRender = [&](int) {
    own.Start(song, false);
    for (int at = 0; at < kFrames; at += 1024) {
      own.Read(out.data() + 2 * at, 1024);
      most = std::max(most, own.ActiveVoices());
    }
  };
  Fluid plain(false), effects(true);
  // All three render the song, and as loud as one another.
  auto rms = [&] {
    double sum = 0;
    for (int i = 0; i < 2 * kFrames; ++i) sum += static_cast<double>(out[i]) * out[i];
    return std::sqrt(sum / (2.0 * kFrames));
  };
  ownRender(0);
  const double ownRms = rms();
  plain.Render(song, out);
  const double plainRms = rms();
  effects.Render(song, out);
  std::printf("  loudness (RMS): own %.0f, FluidSynth %.0f, with effects %.0f\n", ownRms, plainRms, rms());
  std::printf("MIDI: ten seconds of a 16-channel song with TimGM6mb, rendered at 44100 Hz\n");
  const Paired a = PairedRounds(7, 1, ownRender, [&](int) { plain.Render(song, out); });
  std::printf("  own %.1f ms, FluidSynth without effects %.1f ms: own / FluidSynth %.2f (rounds %.2f .. %.2f)\n",
              a.a / 1000, a.b / 1000, a.ratio, a.low, a.high);
  const Paired b = PairedRounds(7, 1, ownRender, [&](int) { effects.Render(song, out); });
  std::printf("  own %.1f ms, FluidSynth as the desktop runs it %.1f ms: own / FluidSynth %.2f (rounds %.2f .. %.2f)\n",
              b.a / 1000, b.b / 1000, b.ratio, b.low, b.high);
  std::printf("  ours sounds at most %d voices at once\n", most);
  return 0;
}
