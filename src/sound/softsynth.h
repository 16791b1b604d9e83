// The engine's own General MIDI synthesizer, for hosts without FluidSynth
// (the browser): SoundFont 2 instruments playing a standard MIDI file into
// 44100 Hz 16-bit stereo, as the mixer's MIDI stream reads it.
//
// What it plays: presets, instruments and their zones (key and velocity
// ranges, global zones), the sample generators (offsets, loops and loop
// modes, root key, tuning, scale tuning), attenuation, pan, the volume
// envelope and exclusive classes; voices read their samples with linear
// interpolation. From the song: notes, program and bank changes, volume,
// expression, pan, sustain, pitch bend and its range, all-notes-off and
// reset. Filters, modulation envelopes, LFOs, reverb and chorus are not
// rendered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mrv::snd {

using Bytes = std::vector<uint8_t>;

struct SoundFont;
struct Song;
struct SynthState;

class SoftSynth {
 public:
  SoftSynth();
  SoftSynth(const SoftSynth&) = delete;
  SoftSynth& operator=(const SoftSynth&) = delete;
  ~SoftSynth();

  // Reads a SoundFont 2 file ("RIFF" "sfbk"). False, with *error saying
  // why, when it is not one, its tables do not hold, or it has no preset.
  bool LoadSoundFont(const Bytes& file, std::string* error);
  bool Loaded() const { return font_ != nullptr; }
  // `gain` scales the whole output (1.0: a full-velocity note of a sample at
  // full scale, unattenuated, reaches full scale).
  void SetGain(double gain) { gain_ = gain; }

  // Starts `song`, a standard MIDI file as StandardMidi writes it (a 6-byte
  // header and track chunks that hold). A track that breaks off plays up to
  // the break. False, playing nothing, when no soundfont is loaded or the
  // header is not one; `loop` plays it again from the start at its end.
  bool Start(const Bytes& song, bool loop);
  // Silences every voice and forgets the song and the controllers.
  void Stop();
  // Renders up to `frames` stereo frames into `out`; returns how many. 0 once
  // the song ended (not looping) and its last notes rang out (two seconds at
  // most).
  int Read(int16_t* out, int frames);
  // Voices sounding now.
  int ActiveVoices() const;

 private:
  std::unique_ptr<SoundFont> font_;
  std::unique_ptr<Song> song_;
  std::unique_ptr<SynthState> state_;
  double gain_ = 1.0;
};

}  // namespace mrv::snd
