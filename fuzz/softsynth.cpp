// The engine's own MIDI synthesizer (the browser's): the first byte chooses
// whether the rest is a song played with the General MIDI soundfont, or a
// soundfont that plays a short song.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "script/limits.h"
#include "sound/decode.h"
#include "sound/softsynth.h"
#include "sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mrv::snd;
  if (size < 1) return 0;
  const Bytes input(data + 1, data + size);
  static SoftSynth general;
  static const bool ready = [] {
    Bytes font;
    std::string error;
    return mrv::ReadWholeFile(kSoundFont, &font, mrv::limits::kFileBytes) && general.LoadSoundFont(font, &error);
  }();
  // Four notes on a piano and a drum, 500 ticks a quarter.
  static const uint8_t kSong[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xF4, 'M', 'T', 'r', 'k', 0, 0, 0, 24,
                                  0, 0x90, 60, 100, 0, 0x99, 36, 100, 0x64, 0x80, 60, 0, 0, 0x90, 72, 127,
                                  0x64, 0x80, 72, 0, 0, 0xFF, 0x2F, 0};
  int16_t block[2 * 4096];
  if (data[0] & 1) {
    SoftSynth synth;
    std::string error;
    if (synth.LoadSoundFont(input, &error) && synth.Start(Bytes(kSong, kSong + sizeof kSong), false))
      while (synth.Read(block, 4096) > 0) {
      }
  } else if (ready) {
    Bytes song;
    if (StandardMidi(input, &song) && general.Start(song, true))
      for (int i = 0; i < 16 && general.Read(block, 4096) > 0; ++i) {
      }
    general.Stop();
  }
  return 0;
}
