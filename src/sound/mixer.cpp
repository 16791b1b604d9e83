/*
 * Mixes loaded sounds and streamed audio into 16-bit stereo. Producers change voices and streams
 * by queueing commands under a mutex, and Render applies them at the start of each call, so mixing
 * itself takes no lock. Attenuations, stream gains and end-of-sound reports bypass the queue as
 * atomics. Streams arrive through a ring buffer with one writer and one reader. Voices hold raw
 * pointers, so the owner of a replaced sound is parked through Retire until the queue has passed
 * the command that replaced it.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/platform.h"
#include "script/limits.h"

namespace mrv::snd {

// Returns a 15-bit fixed-point factor: 0 gives 32768 (unchanged), 80 gives 10^-1, so 3277. At 99
// the factor is still about 1900; only 100 is true silence.
int AttenuationGain(int attenuation) {
  int a = std::clamp(attenuation, 0, 100);
  if (a == 100) return 0;
  return static_cast<int>(std::lround(32768.0 * std::pow(10.0, -25.0 * a / 2000.0)));
}

// ---------------------------------------------------------------------------
// Ring buffer
// ---------------------------------------------------------------------------

RingBuffer::RingBuffer() : buf_(2 * static_cast<size_t>(kStreamRingFrames)) {}

int RingBuffer::Free() const { return kStreamRingFrames - Available(); }

// Both counters run on without wrapping, so their difference is the fill level and a full ring
// differs from an empty one.
int RingBuffer::Available() const {
  return static_cast<int>(write_.load(std::memory_order_acquire) -
                          read_.load(std::memory_order_acquire));
}

// The caller must check Free() first, since a larger count would overwrite frames not yet read.
// The copy splits at the buffer's end: with 100 frames left before it, 300 frames go as 100 and
// then 200.
void RingBuffer::Write(const int16_t* frames, int count) {
  assert(count <= Free());
  uint64_t w = write_.load(std::memory_order_relaxed);
  for (int done = 0; done < count;) {
    size_t at = static_cast<size_t>(w % kStreamRingFrames);
    int n = std::min(count - done, kStreamRingFrames - static_cast<int>(at));
    std::memcpy(&buf_[2 * at], frames + 2 * done, static_cast<size_t>(n) * 4);
    done += n;
    w += static_cast<uint64_t>(n);
  }
  // Published only after the copying, so the reader never sees a count that covers unwritten
  // frames.
  write_.store(w, std::memory_order_release);
}

// Takes what is there and returns that count, which is below `count` when the writer has fallen
// behind; the rest of `out` stays untouched.
int RingBuffer::Read(int16_t* out, int count) {
  uint64_t r = read_.load(std::memory_order_relaxed);
  int take = std::min(count, static_cast<int>(write_.load(std::memory_order_acquire) - r));
  for (int done = 0; done < take;) {
    size_t at = static_cast<size_t>(r % kStreamRingFrames);
    int n = std::min(take - done, kStreamRingFrames - static_cast<int>(at));
    std::memcpy(out + 2 * done, &buf_[2 * at], static_cast<size_t>(n) * 4);
    done += n;
    r += static_cast<uint64_t>(n);
  }
  read_.store(r, std::memory_order_release);
  return take;
}

// ---------------------------------------------------------------------------
// Producer side
// ---------------------------------------------------------------------------

// The linear gain of every attenuation, computed once for all mixers.
static const std::array<int, 101>& GainTable() {
  static const std::array<int, 101> table = [] {
    std::array<int, 101> t{};
    for (int a = 0; a <= 100; ++a) t[static_cast<size_t>(a)] = AttenuationGain(a);
    return t;
  }();
  return table;
}

Mixer::Mixer() : gainTable_(GainTable()) {
  for (auto& a : attenuation_) a.store(0);
  for (auto& g : endedGeneration_) g.store(0);
  for (auto& s : sounding_) s.store(false);
  for (auto& g : streamGain_) g.store(32768);
}

void Mixer::Push(const Command& c) {
  std::lock_guard<std::mutex> lock(producerMutex_);
  uint64_t h = head_.load(std::memory_order_relaxed);
  if (h - tail_.load(std::memory_order_acquire) >= kQueue) {
    // The callback has not run for a long while (a device that stalls, or a
    // headless run between two sleeps): apply everything here, with the
    // callback held off by the device lock.
    if (platform_) platform_->LockAudio();
    // The queued commands come first to keep the order in which they were pushed.
    ApplyPending();
    Apply(c);
    // Both counters step over a slot that was never filled, so the command still counts for the
    // stamps in Retire. The device lock keeps the callback from seeing head ahead of tail here and
    // applying the slot's old content.
    head_.store(h + 1, std::memory_order_release);
    tail_.store(h + 1, std::memory_order_release);
    if (platform_) platform_->UnlockAudio();
    return;
  }
  queue_[h % kQueue] = c;
  head_.store(h + 1, std::memory_order_release);
}

void Mixer::SetSound(int voice, const Pcm* pcm) {
  Push({Command::SetSound, static_cast<int8_t>(voice), false, -1, 0, pcm});
}

void Mixer::Play(int voice, bool loop, uint32_t generation, int chainTo) {
  Push({Command::Play, static_cast<int8_t>(voice), loop, static_cast<int8_t>(chainTo), generation,
        nullptr});
}

void Mixer::Stop(int voice) {
  Push({Command::Stop, static_cast<int8_t>(voice), false, -1, 0, nullptr});
}

void Mixer::SetStream(StreamSlot slot, RingBuffer* stream) {
  // The slot number travels in the command's voice field.
  Push({Command::SetStream, static_cast<int8_t>(slot), false, -1, 0, stream});
}

// Call this after pushing the command that replaces the pointer: the stamp is the number of
// commands pushed so far. If that command was the seventh, the owner is released once tail reaches
// 7. Render never releases owners, which keeps destructors out of the mixing.
void Mixer::Retire(std::shared_ptr<void> owner) {
  if (!owner) return;
  std::lock_guard<std::mutex> lock(producerMutex_);
  graveyard_.emplace_back(head_.load(std::memory_order_relaxed), std::move(owner));
  CollectLocked();
  if (graveyard_.size() <= static_cast<size_t>(limits::kRetiredSounds)) return;
  // A script that replaces sounds faster than the callback runs (a loop
  // without a wait, or a headless run between two sleeps): the pending
  // commands are applied here, with the callback held off by the device
  // lock, and nothing retired is in use any more.
  if (platform_) platform_->LockAudio();
  ApplyPending();
  if (platform_) platform_->UnlockAudio();
  graveyard_.clear();
}

void Mixer::Collect() {
  std::lock_guard<std::mutex> lock(producerMutex_);
  CollectLocked();
}

void Mixer::CollectLocked() {
  uint64_t applied = tail_.load(std::memory_order_acquire);
  std::erase_if(graveyard_, [applied](const auto& g) { return g.first <= applied; });
}

// ---------------------------------------------------------------------------
// Audio side
// ---------------------------------------------------------------------------

void Mixer::Apply(const Command& c) {
  switch (c.kind) {
    case Command::SetSound: {
      VoiceState& v = voices_[c.voice];
      // Clears position, loop and chain of the previous sound; the attenuation lives outside the
      // voice and stays.
      v = VoiceState{};
      v.pcm = static_cast<const Pcm*>(c.pointer);
      sounding_[c.voice].store(false, std::memory_order_release);
      break;
    }
    case Command::Play: {
      VoiceState& v = voices_[c.voice];
      // An empty sound must not start: looping over zero frames, MixVoice would never advance.
      if (!v.pcm || v.pcm->Frames() == 0) break;
      // Stop keeps the position, so a sound stopped at frame 1000 of 5000 resumes there; one that
      // ran to 5000 starts over.
      if (v.position >= v.pcm->Frames()) v.position = 0;
      v.playing = true;
      v.loop = c.loop;
      v.chainTo = c.chainTo;
      v.generation = c.generation;
      sounding_[c.voice].store(true, std::memory_order_release);
      break;
    }
    case Command::Stop:
      // A stop cancels the chained voice and leaves endedGeneration_ alone, so it doesn't count as
      // reaching the end.
      voices_[c.voice].playing = false;
      voices_[c.voice].chainTo = -1;
      sounding_[c.voice].store(false, std::memory_order_release);
      break;
    case Command::SetStream:
      streams_[c.voice] = static_cast<RingBuffer*>(const_cast<void*>(c.pointer));
      break;
  }
}

// Runs in Render or with the device lock held, because it changes voice state that has no lock of
// its own. Tail moves once, after the last command, so no slot is reused while being read.
void Mixer::ApplyPending() {
  uint64_t t = tail_.load(std::memory_order_relaxed);
  uint64_t h = head_.load(std::memory_order_acquire);
  for (; t < h; ++t) Apply(queue_[t % kQueue]);
  tail_.store(t, std::memory_order_release);
}

// Adds one voice's frames [startOffset, frames) of this block into `acc`.
void Mixer::MixVoice(int index, int32_t* acc, int frames) {
  VoiceState& v = voices_[index];
  int gain = gainTable_[static_cast<size_t>(
      std::clamp(attenuation_[index].load(std::memory_order_relaxed), 0, 100))];
  int64_t total = v.pcm->Frames();
  int i = v.startOffset;
  v.startOffset = 0;
  while (i < frames) {
    int take = static_cast<int>(std::min<int64_t>(frames - i, total - v.position));
    // A silent voice still advances, so it ends on time and is in the right place when turned up
    // again.
    if (gain) {
      const int16_t* src = v.pcm->samples.data() + 2 * v.position;
      int32_t* dst = acc + 2 * i;
      // At attenuation 24 the gain is 16423, so a sample of 1000 adds 501.
      for (int k = 0; k < 2 * take; ++k) dst[k] += (src[k] * gain) >> 15;
    }
    v.position += take;
    i += take;
    if (v.position < total) continue;
    if (v.loop) {
      // A short loop can repeat within one block: 100 frames fill 256 as 100, 100 and 56.
      v.position = 0;
      continue;
    }
    v.playing = false;
    // Stored before sounding_ is cleared, so a thread that acquires the cleared flag also sees
    // which play ended.
    endedGeneration_[index].store(v.generation, std::memory_order_release);
    sounding_[index].store(false, std::memory_order_release);
    if (v.chainTo >= 0) {
      VoiceState& next = voices_[v.chainTo];
      if (next.pcm && next.pcm->Frames() > 0) {
        next.position = 0;
        next.playing = true;
        next.loop = true;
        // If voice 50 ends at frame 100 of a block, voice 51 fills in from frame 100 without a
        // gap. An earlier voice has had its turn, so it starts with the next block.
        next.startOffset = v.chainTo > index ? i : 0;  // a later voice still plays in this block
        sounding_[v.chainTo].store(true, std::memory_order_release);
      }
      v.chainTo = -1;
    }
    break;
  }
}

bool Mixer::Silent() const {
  for (const VoiceState& v : voices_)
    if (v.playing) return false;
  // An attached stream counts even when empty or muted, as Render has to keep draining it.
  for (const RingBuffer* s : streams_)
    if (s) return false;
  return true;
}

void Mixer::Render(int16_t* out, int frames) {
  ApplyPending();
  if (Silent()) {
    std::memset(out, 0, sizeof(int16_t) * 2 * static_cast<size_t>(frames));
    return;
  }
  constexpr int kBlock = 256;
  int32_t acc[2 * kBlock];
  int16_t streamFrames[2 * kBlock];
  while (frames > 0) {
    int n = std::min(frames, kBlock);
    std::memset(acc, 0, sizeof(int32_t) * 2 * static_cast<size_t>(n));
    for (int v = 0; v < kVoices; ++v)
      if (voices_[v].playing) MixVoice(v, acc, n);
    for (int slot = 0; slot < kStreamSlots; ++slot) {
      RingBuffer* s = streams_[slot];
      if (!s) continue;
      // Read before the gain is looked at, so a muted stream keeps moving and its writer keeps
      // getting room.
      int got = s->Read(streamFrames, n);
      int gain = streamGain_[slot].load(std::memory_order_relaxed);
      if (gain)
        for (int k = 0; k < 2 * got; ++k) acc[k] += (streamFrames[k] * gain) >> 15;
    }
    // Sums are limited only here, after everything is added: 20000 + 20000 becomes 32767, while
    // 20000 + 20000 - 15000 passes as 25000.
    for (int k = 0; k < 2 * n; ++k) out[k] = static_cast<int16_t>(std::clamp(acc[k], -32768, 32767));
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace mrv::snd
