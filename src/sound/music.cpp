// Background music: the streamed music player, fades, ducking, intro-loop
// music on channels 50 and 51, MIDI, CD tracks and the music thread.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "script/context.h"
#include "sound/sound.h"
#include "script/error.h"
#include "script/limits.h"
#include "script/args.h"
#include "script/sjis.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "sound/device.h"

namespace mrv::snd {

// ---------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------

// Decodes ahead until the ring is full or the source ends. Called with the
// stream not yet published, or under the stream lock.
static void TopUp(SoundDevice& d, Stream& s) {
  constexpr int kChunk = 4096;
  int16_t chunk[2 * kChunk];
  int loops = 0;
  while (!s.push && !s.ring.Finished() && s.ring.Free() >= kChunk) {
    int n = s.midi ? d.midi.Read(chunk, kChunk) : s.reader.Read(chunk, kChunk);
    if (n == 0) {
      // A source that gave nothing since its start does not loop forever; a
      // very short one fills the rest at the next pass.
      if (s.loop && s.produced > 0 && loops == limits::kStreamLoopsPerFill) break;
      if (s.loop && s.produced > 0 && s.reader.Rewind()) {
        s.produced = 0;
        ++loops;
        continue;
      }
      s.ring.Finish();
      break;
    }
    s.ring.Write(chunk, n);
    s.produced += n;
  }
}

// Prefills a stream and hands it to the mixer and the music thread.
static void StartStream(SoundDevice& d, StreamSlot slot, std::shared_ptr<Stream> s) {
  StopStream(d, slot);
  TopUp(d, *s);
  {
    std::lock_guard<std::mutex> lock(d.streamMutex);
    d.streams[slot] = s;
  }
  d.mixer.SetStream(slot, &s->ring);
}

void StopStream(SoundDevice& d, StreamSlot slot) {
  std::shared_ptr<Stream> old;
  {
    std::lock_guard<std::mutex> lock(d.streamMutex);
    old = std::move(d.streams[slot]);
  }
  if (!old) return;
  d.mixer.SetStream(slot, nullptr);
  if (old->midi) d.midi.Stop();
  d.mixer.Retire(std::move(old));
}

bool StreamPlaying(SoundDevice& d, StreamSlot slot) {
  return d.streams[slot] && !d.streams[slot]->ring.Drained();
}

// Opens a music, CD or intro file: the loose file streams from disk, an
// archived one from memory. False when it is nowhere (the caller reports).
static bool FindMusic(Engine& e, const std::string& name, std::string* path,
                      std::shared_ptr<Bytes>* bytes) {
  *path = res::ResolvePath(e, name);
  if (!path->empty()) return true;
  auto b = std::make_shared<Bytes>();
  if (!res::ReadResource(e, name, b.get())) return false;
  *bytes = std::move(b);
  return true;
}

static void SayUndecodable(const std::string& what, const std::string& error) {
  std::fprintf(stderr, "miravel: %s plays silently: %s\n", what.c_str(), error.c_str());
}

// ---------------------------------------------------------------------------
// Music attenuation
// ---------------------------------------------------------------------------

int PluginDecibels(int attenuation) { return attenuation >= 100 ? -10000 : -25 * attenuation; }

// SetMusicAttenuation without the plug-in call: safe on the music thread.
static void ApplyMusicAttenuation(Engine& e, int a) {
  SoundState& s = e.sound;
  SoundDevice& d = *s.device;
  if (!s.musicAsVoice) s.musicAttenuation = a;
  if (s.pluginMusic) return;
  d.mixer.SetAttenuation(50, a);
  d.mixer.SetAttenuation(51, a);
  int gain = AttenuationGain(a);
  d.mixer.SetStreamGain(kMusicStream, gain);
  d.mixer.SetStreamGain(kMovieStream, gain);
}

void SetMusicAttenuation(Engine& e, int a) {
  ApplyMusicAttenuation(e, a);
  if (e.sound.pluginMusic) e.sound.device->plugin.volume(kPluginMusicChannel, PluginDecibels(a));
}

// Marks a fade as running for its whole extent (ducking pauses).
struct FadingScope {
  explicit FadingScope(SoundState& s) : sound(s) { s.fading = true; }
  ~FadingScope() { sound.fading = false; }
  SoundState& sound;
};

// ---------------------------------------------------------------------------
// The music player
// ---------------------------------------------------------------------------

static void FadeIn(Engine& e, int target) {
  FadingScope scope(e.sound);
  if (RunFade(e, e.sound.fadeInMs, 100, target, [&](int a) { SetMusicAttenuation(e, a); }))
    SetMusicAttenuation(e, target);
}

// Ends the current player at once.
static void ClosePlayer(Engine& e) {
  SoundState& s = e.sound;
  if (s.pluginMusic) {
    s.device->plugin.close(kPluginMusicChannel);
    s.pluginMusic = false;
  }
  if (s.streamActive) {
    StopStream(*s.device, kMusicStream);
    s.streamActive = false;
  }
}

void StopMusic(Engine& e) {
  SoundState& s = e.sound;
  if (!s.pluginMusic && !(s.streamActive && !s.musicName.empty())) {
    ClosePlayer(e);
    return;
  }
  // Music that already ended (once) has nothing left to fade.
  bool audible = s.pluginMusic || StreamPlaying(*s.device, kMusicStream);
  if (s.fadeOutMs > 0 && !s.musicAsVoice && audible) {
    FadingScope scope(s);
    int a0 = s.musicAttenuation;
    if (!RunFade(e, s.fadeOutMs, a0, 100, [&](int a) { SetMusicAttenuation(e, a); }))
      return;  // quitting: the music plays on until the end of the run
    ClosePlayer(e);
    SetMusicAttenuation(e, a0);  // the stored volume is back
  } else {
    ClosePlayer(e);
  }
  s.musicName.clear();
  s.musicLoops = false;
}

void StopMusicNow(Engine& e) {
  SoundState& s = e.sound;
  int fade = s.fadeOutMs;
  s.fadeOutMs = 0;
  StopMusic(e);
  s.fadeOutMs = fade;
  MovieAudioEnd(e);
}

void PlayMusic(Engine& e, const std::string& name, bool loop) {
  SoundState& s = e.sound;
  SoundDevice& d = *s.device;
  StopMusic(e);
  s.musicLoops = false;
  if (name.empty()) return;
  s.musicName = name;

  ChannelPlugin& plugin = d.plugin;
  if (plugin.active && PluginOpen(e, kPluginMusicChannel, name)) {
    s.pluginMusic = true;
    s.musicLoops = loop;
    if (s.fadeInMs <= 0) {
      SetMusicAttenuation(e, s.musicAttenuation);
      plugin.play(kPluginMusicChannel, loop ? 1 : 0);
    } else {
      int target = s.musicAttenuation;
      plugin.play(kPluginMusicChannel, loop ? 1 : 0);
      FadeIn(e, target);
    }
    return;
  }

  std::string path;
  std::shared_ptr<Bytes> bytes;
  if (!FindMusic(e, name, &path, &bytes)) {
    if (NoLoadError(e)) return;
    ReportMissing(e, name);
  }
  if (!InitMixer(e)) return;
  auto stream = std::make_shared<Stream>();
  std::string error;
  if (!(bytes ? stream->reader.OpenMemory(bytes, &error) : stream->reader.OpenFile(path, &error))) {
    SayUndecodable("the music " + SjisToUtf8(name), error);
    return;
  }
  stream->loop = loop;
  s.musicLoops = loop;
  // A fade-in starts from silence; otherwise the music's own level.
  int start = s.fadeInMs > 0 ? 100 : s.musicAsVoice ? s.voiceAttenuation : s.musicAttenuation.load();
  d.mixer.SetStreamGain(kMusicStream, AttenuationGain(start));
  StartStream(d, kMusicStream, std::move(stream));
  s.streamActive = true;
  if (s.fadeInMs > 0) FadeIn(e, s.musicAttenuation);
}

// ---------------------------------------------------------------------------
// Intro-loop music
// ---------------------------------------------------------------------------

// Resolves and decodes one intro-loop file into a channel; the name must exist.
static void LoadLoopPart(Engine& e, int channel, const std::string& name) {
  Bytes file;
  if (!res::ReadResource(e, name, &file)) {
    if (NoLoadError(e)) return;
    ReportMissing(e, name);
  }
  LoadFile(e, channel, file, Extension(name) == "ogg");
}

void PlayLoopMusic(Engine& e, const std::string& intro, const std::string& loop) {
  SoundState& s = e.sound;
  SoundDevice& d = *s.device;
  StopLoopMusic(e);
  MusicLockGuard guard(d.musicLock);
  if (intro.empty()) return;
  s.introName = intro;
  s.loopName = loop;
  LoadLoopPart(e, 50, intro);
  LoadLoopPart(e, 51, loop);
  SetAttenuation(e, 50, s.musicAttenuation);
  SetAttenuation(e, 51, s.musicAttenuation);
  // The intro plays once; the mixer starts the loop at its last frame.
  ChannelState& first = d.voices[50];
  ChannelState& second = d.voices[51];
  second.playing = second.Loaded();
  second.looping = true;
  if (first.Loaded()) {
    first.playing = true;
    first.looping = false;
    ++first.generation;
    d.introGeneration = first.generation;
    d.mixer.Play(50, false, first.generation, 51);
  }
  d.introState = 1;
}

void StopLoopMusic(Engine& e) {
  SoundState& s = e.sound;
  SoundDevice& d = *s.device;
  if (s.introName.empty()) return;
  MusicLockGuard guard(d.musicLock);
  if (s.fadeOutMs > 0) {
    // Both halves fade together, so a loop that starts during the fade is faded too.
    FadingScope scope(s);
    int a0 = s.musicAttenuation;
    bool done = RunFade(e, s.fadeOutMs, a0, 100, [&](int a) {
      SetAttenuation(e, 50, a);
      SetAttenuation(e, 51, a);
    });
    if (!done) return;
    SetAttenuation(e, 50, a0);
    SetAttenuation(e, 51, a0);
  }
  ReleaseChannel(e, 51);
  ReleaseChannel(e, 50);
  d.introState = 0;
  s.introName.clear();
  s.loopName.clear();
}

// ---------------------------------------------------------------------------
// MIDI
// ---------------------------------------------------------------------------

void StopMidi(Engine& e) {
  StopStream(*e.sound.device, kMidiStream);
  e.sound.midiName.clear();
}

void PlayMidi(Engine& e, const std::string& name, bool loop) {
  SoundState& s = e.sound;
  SoundDevice& d = *s.device;
  StopMidi(e);
  s.midiLoops = false;
  if (name.empty()) return;
  s.midiName = name;
  Bytes file;
  if (!res::ReadResource(e, name, &file)) {
    if (NoLoadError(e)) return;
    ReportMissing(e, name);
  }
  if (Extension(name) != "mid") {
    Bytes converted;
    bool noPlugin = false;
    if (!ExpandWithPlugin(e, name, file, "Mrvltmp.mid", &converted, &noPlugin)) {
      if (noPlugin) ReportMissing(e, name);
      return;
    }
    file.swap(converted);
  }
  s.midiLoops = loop;
  if (!InitMixer(e) || d.midiUnavailable) return;
  std::string error;
  // FluidSynth's default gain is far below what other music plays at.
  if (!d.midi.Open(kSoundFont, 1.0, &error)) {
    d.midiUnavailable = true;
    SayUndecodable("MIDI music", error);
    return;
  }
  if (!d.midi.Start(file, loop)) {
    SayUndecodable("the MIDI file " + SjisToUtf8(name), "not a MIDI file");
    return;
  }
  auto stream = std::make_shared<Stream>();
  stream->midi = true;
  StartStream(d, kMidiStream, std::move(stream));
}

// ---------------------------------------------------------------------------
// CD tracks
// ---------------------------------------------------------------------------

static std::string CdTrackPath(const Engine& e, int track) {
  static const char* const kExtensions[] = {"ogg", "mp3", "flac", "wav"};
  for (const char* ext : kExtensions) {
    std::string path = res::ResolvePath(e, Format("cd\\track%02d.%s", track, ext));
    if (!path.empty()) return path;
  }
  return {};
}

void SetCdVolume(Engine& e, int value) {
  e.sound.cdVolume = std::clamp(value, 0, 65535);
  e.sound.device->mixer.SetStreamGain(
      kCdStream, static_cast<int>(static_cast<int64_t>(e.sound.cdVolume) * 32768 / 65535));
}

// Lowers the CD controls in 99 steps, stops the CD, then puts them back.
static void CdFade(Engine& e, int ms) {
  int v = e.sound.cdVolume;
  for (int k = 99; k >= 1; --k) {
    SetCdVolume(e, v * k / 100);
    e.platform.Sleep(static_cast<uint32_t>(std::max(1, ms / 100)));
  }
  StopStream(*e.sound.device, kCdStream);
  e.platform.Sleep(1000);
  SetCdVolume(e, v);
}

void StopCd(Engine& e) {
  SoundState& s = e.sound;
  if (s.cdTrack == -1) return;
  SoundDevice& d = *s.device;
  if (s.cdFadeMs > 0 && !e.cdFadeOff && StreamPlaying(d, kCdStream)) CdFade(e, s.cdFadeMs);
  StopStream(d, kCdStream);
  s.cdTrack = -1;
  s.cdPlaying = false;
}

void PlayCdTrack(Engine& e, int track, bool loop) {
  SoundState& s = e.sound;
  SoundDevice& d = *s.device;
  if (!s.cdOn) return;
  if (track == 0) {
    StopCd(e);
    return;
  }
  if (track == s.cdTrack && StreamPlaying(d, kCdStream)) return;
  StopCd(e);
  s.cdTrack = track;
  s.cdLoops = loop;
  s.cdStoppedTicks = 0;
  if (!d.cdOpen) {
    d.cdTrackCount = 0;
    for (int n = 1; n <= limits::kCdTracks; ++n)
      if (!CdTrackPath(e, n).empty()) d.cdTrackCount = n;
    d.cdOpen = d.cdTrackCount > 0;
    if (!d.cdOpen) return;  // no disc: the CD stays silent
  }
  if (d.cdTrackCount == 1) return;  // a disc of one track is not played
  int n = std::min(track, d.cdTrackCount);
  std::string path = n >= 1 ? CdTrackPath(e, n) : std::string();
  if (path.empty()) return;  // a data track
  auto stream = std::make_shared<Stream>();
  std::string error;
  if (!stream->reader.OpenFile(path, &error)) ErrorReport(e, "CD-DA再生エラー", path + ": " + error);
  if (!InitMixer(e)) return;
  SetCdVolume(e, s.cdVolume);
  StartStream(d, kCdStream, std::move(stream));
  s.cdPlaying = true;
}

void EnableCd(Engine& e, bool on) {
  SoundState& s = e.sound;
  if (on) {
    if (s.cdOn) return;
    s.cdOn = true;
    if (s.cdTrack > 0) {
      int track = s.cdTrack;
      s.cdTrack = 9999;
      PlayCdTrack(e, track, s.cdLoops);
    }
    return;
  }
  int track = s.cdTrack;
  StopCd(e);
  s.cdTrack = track;  // remembered, so that CDON plays it again
  s.device->cdOpen = false;
  s.cdOn = false;
}

// ---------------------------------------------------------------------------
// Movie sound
// ---------------------------------------------------------------------------

void MovieAudioBegin(Engine& e) {
  SoundState& s = e.sound;
  if (!InitMixer(e)) return;
  auto stream = std::make_shared<Stream>();
  stream->push = true;
  s.device->mixer.SetStreamGain(kMovieStream, AttenuationGain(s.musicAttenuation));
  StartStream(*s.device, kMovieStream, std::move(stream));
  s.moviePlaying = true;
}

int MovieAudioWrite(Engine& e, const int16_t* frames, int count) {
  SoundDevice& d = *e.sound.device;
  Stream* s = d.streams[kMovieStream].get();
  if (!s) return count;  // no sound: taken and dropped
  int n = std::min(count, s->ring.Free());
  s->ring.Write(frames, n);
  return n;
}

void MovieAudioEnd(Engine& e) {
  StopStream(*e.sound.device, kMovieStream);
  e.sound.moviePlaying = false;
}

// ---------------------------------------------------------------------------
// The music thread and the timer
// ---------------------------------------------------------------------------

uint32_t MusicThreadPass(Engine& e, uint32_t now) {
  SoundState& s = e.sound;
  SoundDevice& d = *s.device;
  bool busy = false;
  // Ducking: the music goes down to half its base volume while the voice plays.
  if (s.ducking && !s.moviePlaying && !s.fading) {
    busy = true;
    int a = s.musicAttenuation, base = s.baseMusicAttenuation;
    if (d.mixer.Sounding(0)) {
      if (100 - a > (100 - base) / 2 && now - d.lastDuckStep > 8) {
        a += 2;
        if (100 - a < (100 - base) / 4) a = 100 - (100 - base) / 2;
        ApplyMusicAttenuation(e, a);
        d.pluginVolumeDirty = s.pluginMusic.load();
        d.lastDuckStep = now;
      }
    } else if (a != base && now - d.lastDuckStep > 8) {
      a = std::max(a - 2, base);
      ApplyMusicAttenuation(e, a);
      d.pluginVolumeDirty = s.pluginMusic.load();
      d.lastDuckStep = now;
    }
  }
  // Intro-loop: note when the intro has ended (or was taken away).
  if (d.musicLock.TryLock()) {
    if (d.introState == 1) {
      busy = true;
      bool gone = !d.present[50].load();
      if (gone || d.mixer.EndedGeneration(50) == d.introGeneration) {
        if (gone && d.present[51].load()) d.mixer.Play(51, true, 0);
        d.introState = 2;
      }
    }
    d.musicLock.Unlock();
  }
  {
    std::lock_guard<std::mutex> lock(d.streamMutex);
    for (auto& stream : d.streams)
      if (stream) TopUp(d, *stream);
  }
  return busy ? 5 : 50;
}

void MusicTimerDuties(Engine& e) {
  SoundState& s = e.sound;
  SoundDevice& d = *s.device;
  // A looping CD track that stopped plays again after ten ticks.
  if (s.cdLoops && s.cdTrack != -1 && !StreamPlaying(d, kCdStream)) {
    if (++s.cdStoppedTicks > 10) {
      s.cdStoppedTicks = 0;
      int fade = s.cdFadeMs, track = s.cdTrack;
      s.cdFadeMs = 0;
      s.cdTrack = 9999;
      PlayCdTrack(e, track, true);
      s.cdFadeMs = fade;
    }
  }
  // The intro's buffer goes once the loop plays; not while the main thread
  // itself holds the lock (a tick pumped inside the intro-loop's fade).
  if (d.musicLock.TryLock()) {
    if (d.introState == 2 && d.voices[50].Loaded()) ReleaseChannel(e, 50);
    d.musicLock.Unlock();
  }
  if (d.pluginVolumeDirty.exchange(false) && s.pluginMusic)
    d.plugin.volume(kPluginMusicChannel, PluginDecibels(s.musicAttenuation));
}

}  // namespace mrv::snd
