// Internals of the sound subsystem shared by its files: the device (mixer,
// voices as the main thread sees them, streams, the channel plug-in, the
// music thread) and the operations the channel and music halves call.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sound/decode.h"
#include "sound/mixer.h"
#include "sound/sound.h"

namespace mrv::snd {

// The main thread's view of one mixer voice.
struct ChannelState {
  std::shared_ptr<Pcm> pcm;          // the loaded sound; null: empty
  bool looping = false;              // the last play request asked for a loop
  bool playing = false;              // set by play, cleared by release
  uint32_t generation = 0;           // of the last play, matched against the mixer's end
  bool Loaded() const { return pcm != nullptr; }
};

// A stream decoded ahead by the music thread.
struct Stream {
  RingBuffer ring;
  AudioReader reader;                // music and CD tracks
  bool midi = false;                 // rendered by the device's synthesizer instead
  bool push = false;                 // filled by the movie player
  bool loop = false;                 // starts again at its end
  int64_t produced = 0;              // frames since the start or the last loop
};

// Guards channels 50 and 51 and the intro-loop state between the main thread
// and the music thread. The music thread only tries it, so it never waits on
// the main thread (which may hold it through a fade).
class MusicLock {
 public:
  void Lock() {
    while (flag_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  bool TryLock() { return !flag_.test_and_set(std::memory_order_acquire); }
  void Unlock() { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

struct MusicLockGuard {
  explicit MusicLockGuard(MusicLock& l) : lock(l) { lock.Lock(); }
  ~MusicLockGuard() { lock.Unlock(); }
  MusicLock& lock;
};

// The output format handed to the channel plug-in's "Initialize".
struct PluginDevice {
  int32_t rate, channels, bits;      // 44100, 2, 16
};

// The channel plug-in ("mrogg.dll" / "mrogg.so") and what it holds.
struct ChannelPlugin {
  void (*initialize)(const PluginDevice* device) = nullptr;
  void (*finalize)() = nullptr;
  uint8_t (*open)(int32_t channel, const char* path, uint32_t offset, uint32_t size) = nullptr;
  void (*close)(int32_t channel) = nullptr;
  void (*play)(int32_t channel, int32_t loop) = nullptr;
  int32_t (*isPlaying)(int32_t channel) = nullptr;
  void (*volume)(int32_t channel, int32_t decibels) = nullptr;
  bool active = false;               // found and complete at start-up
  bool held[kChannels] = {};         // it holds the sound of that channel
};

inline constexpr int kPluginMusicChannel = 99;

struct SoundDevice {
  Mixer mixer;
  bool open = false;                 // the audio device is open
  bool noDevice = false;     // the device failed to open (said once on stderr)
  ChannelState voices[kVoices];      // 0..51 the channels, 52 the wave player
  std::atomic<bool> present[kVoices] = {};  // voices[i] holds a sound (read by the music thread)
  ChannelPlugin plugin;

  std::mutex streamMutex;            // held by whoever tops up or swaps the streams
  std::shared_ptr<Stream> streams[kStreamSlots];
  MidiSynth midi;                    // opened at the first MIDI
  bool midiUnavailable = false;      // the soundfont failed to load (said once)

  MusicLock musicLock;
  int introState = 0;                // 0 idle, 1 intro on 50, 2 loop on 51 (under musicLock)
  uint32_t introGeneration = 0;      // the intro's play on channel 50 (under musicLock)

  bool cdOpen = false;               // the track folder was scanned
  int cdTrackCount = 0;              // highest track number found

  std::thread thread;                // the music thread (not headless)
  std::atomic<bool> quit{false};
  bool threadStarted = false;
  bool virtualThread = false;        // headless and the browser: the thread's duties run in the mixer pull
  uint64_t framesMixed = 0;          // headless: frames pulled since the clock's zero
  uint64_t nextDutyFrame = 0;        // headless: when the thread's next pass is due
  uint32_t lastDuckStep = 0;         // music thread: time of the last ducking step
  std::atomic<bool> pluginVolumeDirty{false};  // ducking changed the plug-in music's volume
};

// --- shared helpers (sound.cpp) ------------------------------------------------------------
// Lower-case ASCII text after the last "." of a name.
std::string Extension(const std::string& name);
// "ファイル%sを開けません。" for a name (CP932).
[[noreturn]] void ReportMissing(Engine& e, const std::string& name);
// `noloaderror` is in effect.
bool NoLoadError(Engine& e);
// Pauses 2 ms and handles at most one pending window event.
void PauseAndPump(Engine& e);
// Offers a sound to the channel plug-in: a loose file by its path, an
// archived one by its archive's path, the entry's offset and decoded size.
bool PluginOpen(Engine& e, int channel, const std::string& name);
// Converts a sound of another format with the sound plug-in registered for
// its extension into `target` (a file name in the temporary folder) and reads
// the result. False when no plug-in matches (*noPlugin set) or the plug-in
// gave nothing.
bool ExpandWithPlugin(Engine& e, const std::string& name, const Bytes& source,
                      const char* target, Bytes* out, bool* noPlugin);
// Decibels (hundredths) for the channel plug-in: -10000 at 100, else -25 x a.
int PluginDecibels(int attenuation);
// Fades between attenuations with the skip reduction, 2 ms pumping and the
// step doubling when the pace is lost; set(a) applies one step. False when
// the program is quitting.
bool RunFade(Engine& e, int ms, int from, int to, const std::function<void(int)>& set);

// --- channels (channels.cpp) ------------------------------------------------------------------
// Opens the audio device. After a failure only `retry` tries again (`dsound`).
bool InitMixer(Engine& e, bool retry = false);
// Puts a decoded sound on a voice (releasing what it had).
bool LoadFile(Engine& e, int voice, const Bytes& file, bool ogg);
void ReleaseChannel(Engine& e, int voice);
void PlayChannel(Engine& e, int voice, bool loop);
void SetAttenuation(Engine& e, int voice, int attenuation);
// True while the voice's last play still sounds (no release).
bool VoiceSounding(Engine& e, int voice);

// --- music (music.cpp) ------------------------------------------------------------------------
// One pass of the music thread at time `now`; returns the pause before the next.
uint32_t MusicThreadPass(Engine& e, uint32_t now);
void MusicTimerDuties(Engine& e);
void StopStream(SoundDevice& d, StreamSlot slot);
bool StreamPlaying(SoundDevice& d, StreamSlot slot);

// --- what the commands call (commands.cpp) -------------------------------------------------
// Loads a channel's sound without playing it (`dwaveload`).
void LoadChannelSound(Engine& e, int channel, const std::string& name);
// Plays the sound loaded on a channel.
void PlayLoadedSound(Engine& e, int channel, bool loop);
// Applies an attenuation to a channel, through the plug-in when it holds it.
void ApplyChannelAttenuation(Engine& e, int channel, int attenuation);
// Sets the CD volume control (0..65535).
void SetCdVolume(Engine& e, int value);

}  // namespace mrv::snd
