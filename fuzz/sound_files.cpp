// Sound files from outside: the WAV scan and decode, OGG through the channel
// decoder, any format through the music reader, and MIDI. The first byte
// chooses the reader.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sound/decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  mrv::snd::Bytes file(data + 1, data + size);
  mrv::snd::Pcm pcm;
  switch (data[0] & 3) {
    case 0: {
      mrv::snd::WaveFile w;
      if (mrv::snd::ScanWave(file, &w) && w.dataOffset + w.dataSize > file.size()) __builtin_trap();
      mrv::snd::DecodeWave(file, &pcm);
      break;
    }
    case 1:
      mrv::snd::DecodeOgg(file, &pcm);
      break;
    case 2: {
      mrv::snd::AudioReader reader;
      std::string error;
      if (reader.OpenMemory(std::make_shared<mrv::snd::Bytes>(file), &error)) {
        int16_t block[2 * 4096];
        for (int i = 0; i < 64 && reader.Read(block, 4096) > 0; ++i) {
        }
      }
      break;
    }
    case 3: {
      static mrv::snd::MidiSynth synth;
      static bool ready = [] {
        std::string error;
        return synth.Open("/usr/share/sounds/sf2/TimGM6mb.sf2", 1.0, &error);
      }();
      if (ready && synth.Start(file, true)) {
        int16_t block[2 * 4096];
        for (int i = 0; i < 16 && synth.Read(block, 4096) > 0; ++i) {
        }
        synth.Stop();
      }
      break;
    }
  }
  if (pcm.Frames() > static_cast<int64_t>(1800) * 44100) __builtin_trap();
  return 0;
}
