// The software mixer: 52 script channels and the wave player's voice, each
// holding one sound decoded whole, plus four streams decoded ahead into ring
// buffers (music, MIDI, CD, movie sound). Output is 44100 Hz, 16-bit stereo.
//
// Threads. The audio callback (Render) never blocks and never allocates. The
// main thread and the music thread talk to it through a queue of commands
// (sound changes, play, stop) and through atomics (attenuations, stream gains,
// end generations). A sound or stream handed to the mixer is kept alive by
// the producer side until the callback has applied the command that dropped
// it (Retire / Collect).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace mrv {
class Platform;
}

namespace mrv::snd {

inline constexpr int kRate = 44100;            // output frames per second
inline constexpr int kChannels = 52;           // script channels 0..51
inline constexpr int kWaveVoice = 52;          // the wave player's voice
inline constexpr int kVoices = 53;
inline constexpr int kStreamRingFrames = 65536;// decoded ahead for one stream (1.49 s)

// A decoded sound: interleaved stereo frames at 44100 Hz.
struct Pcm {
  std::vector<int16_t> samples;                // 2 per frame
  int64_t Frames() const { return static_cast<int64_t>(samples.size() / 2); }
};

// Gain (1.0 = 32768) of an attenuation 0..100: -25 x a hundredths of a
// decibel, silence at 100. Values outside 0..100 are clamped.
int AttenuationGain(int attenuation);

// A single-producer, single-consumer ring of stereo frames.
class RingBuffer {
 public:
  RingBuffer();
  int Free() const;                            // frames the producer may write
  int Available() const;                       // frames the consumer may read
  void Write(const int16_t* frames, int count);// count <= Free()
  // Consumer: copies up to `count` frames out; returns how many.
  int Read(int16_t* out, int count);
  void Finish() { finished_.store(true, std::memory_order_release); }
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // True once the producer finished and the consumer took every frame.
  bool Drained() const { return Finished() && Available() == 0; }
  uint64_t FramesRead() const { return read_.load(std::memory_order_acquire); }

 private:
  std::vector<int16_t> buf_;                   // 2 x kStreamRingFrames samples
  std::atomic<uint64_t> write_{0}, read_{0};   // total frames written / read
  std::atomic<bool> finished_{false};
};

enum StreamSlot { kMusicStream, kMidiStream, kCdStream, kMovieStream, kStreamSlots };

class Mixer {
 public:
  Mixer();

  // --- producer side (main thread, music thread) -------------------------------
  // Binds the platform whose audio lock guards the queue-full fallback.
  void Attach(Platform* platform) { platform_ = platform; }
  // Replaces the voice's sound (null: none) and stops it. The caller keeps
  // `pcm` alive until Collect says the callback let go (see Retire).
  void SetSound(int voice, const Pcm* pcm);
  // Starts the voice from its position (from 0 when it is at the end).
  // `generation` identifies this play in EndedGeneration. `chainTo` >= 0:
  // when this one-shot play ends, that voice starts looping at the next frame.
  void Play(int voice, bool loop, uint32_t generation, int chainTo = -1);
  void Stop(int voice);
  void SetStream(StreamSlot slot, RingBuffer* stream);
  // Linear gain of a stream slot, 32768 = 1.0.
  void SetStreamGain(StreamSlot slot, int gain) {
    streamGain_[slot].store(gain, std::memory_order_relaxed);
  }
  void SetAttenuation(int voice, int attenuation) {
    attenuation_[voice].store(attenuation, std::memory_order_relaxed);
  }
  int Attenuation(int voice) const { return attenuation_[voice].load(std::memory_order_relaxed); }
  // The generation of the last one-shot play of the voice that ran to its end.
  uint32_t EndedGeneration(int voice) const {
    return endedGeneration_[voice].load(std::memory_order_acquire);
  }
  // True while the voice produces sound (as last seen by the callback).
  bool Sounding(int voice) const { return sounding_[voice].load(std::memory_order_acquire); }
  // Keeps `owner` alive until the callback has applied every command queued
  // so far. Beyond limits::kRetiredSounds waiting, the queue is applied here
  // and they all go at once.
  void Retire(std::shared_ptr<void> owner);
  // Frees what the callback no longer uses.
  void Collect();

  // --- audio side --------------------------------------------------------------
  // Fills `frames` interleaved stereo frames. Real-time safe.
  void Render(int16_t* out, int frames);

 private:
  struct Command {
    enum Kind : uint8_t { SetSound, Play, Stop, SetStream } kind;
    int8_t voice;                              // voice, or stream slot
    bool loop;
    int8_t chainTo;
    uint32_t generation;
    const void* pointer;                       // Pcm or RingBuffer
  };
  struct VoiceState {                          // touched by the callback only
    const Pcm* pcm = nullptr;
    int64_t position = 0;                      // frames
    bool playing = false, loop = false;
    int chainTo = -1;
    uint32_t generation = 0;
    int startOffset = 0;                       // first frame of the current block it plays in
  };
  static constexpr int kQueue = 1024;          // pending commands before the fallback

  void Push(const Command& c);
  void Apply(const Command& c);
  void ApplyPending();                         // consumer side of the queue
  void CollectLocked();                        // Collect, producerMutex_ held
  void MixVoice(int v, int32_t* acc, int frames);
  bool Silent() const;                         // no voice playing and no stream: all frames 0

  Platform* platform_ = nullptr;
  std::mutex producerMutex_;                   // serialises producers; the callback never takes it
  std::array<Command, kQueue> queue_{};
  std::atomic<uint64_t> head_{0};              // commands pushed
  std::atomic<uint64_t> tail_{0};              // commands applied
  std::vector<std::pair<uint64_t, std::shared_ptr<void>>> graveyard_;  // (commands pushed then, owner)

  std::array<VoiceState, kVoices> voices_{};
  std::array<RingBuffer*, kStreamSlots> streams_{};
  std::array<std::atomic<int>, kStreamSlots> streamGain_{};
  std::array<std::atomic<int>, kVoices> attenuation_{};
  std::array<std::atomic<uint32_t>, kVoices> endedGeneration_{};
  std::array<std::atomic<bool>, kVoices> sounding_{};
  const std::array<int, 101>& gainTable_;     // by attenuation 0..100
};

}  // namespace mrv::snd
