// Sound channels and the wave player: loading, playing and releasing the
// sounds of the 52 channels and of the wave player's voice, their volumes,
// the voice shortcuts.
#include <cstdio>

#include "script/context.h"
#include "sound/sound.h"
#include "input/input.h"
#include "script/error.h"
#include "script/args.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "sound/device.h"

namespace mrv::snd {

// ---------------------------------------------------------------------------
// The mixer's voices
// ---------------------------------------------------------------------------

bool InitMixer(Engine& e, bool retry) {
  SoundDevice& d = *e.sound.device;
  // After a failed attempt, noDevice keeps later calls from trying again unless the caller asks
  // for a retry.
  if (d.open || (d.noDevice && !retry)) return d.open;
  d.mixer.Attach(&e.platform);
  // Starts the frame count at the platform's clock, so that turning frames back into milliseconds
  // below gives times on the scale of Ticks. It is set before OpenAudio because the callback uses
  // it.
  d.framesMixed = static_cast<uint64_t>(e.platform.Ticks()) * kRate / 1000;
  d.open = e.platform.OpenAudio([&e](int16_t* out, int frames) {
    SoundDevice& dev = *e.sound.device;
    if (!dev.virtualThread) {
      dev.mixer.Render(out, frames);
      return;
    }
    // Headless: the music thread's passes run here, at their due frames.
    while (frames > 0) {
      if (dev.framesMixed >= dev.nextDutyFrame) {
        uint32_t now = static_cast<uint32_t>(dev.framesMixed * 1000 / kRate);
        // MusicThreadPass returns the milliseconds until its next pass, turned into frames here.
        // Rendering goes on only once that is at least one frame.
        dev.nextDutyFrame = dev.framesMixed + MusicThreadPass(e, now) * kRate / 1000;
        continue;
      }
      // nextDutyFrame lies ahead at this point, so the unsigned difference cannot wrap. The block
      // is cut there to let the pass run at its due frame.
      int n = static_cast<int>(std::min<uint64_t>(frames, dev.nextDutyFrame - dev.framesMixed));
      dev.mixer.Render(out, n);
      out += 2 * n;
      frames -= n;
      dev.framesMixed += static_cast<uint64_t>(n);
    }
  });
  if (!d.open && !d.noDevice) {
    std::fprintf(stderr, "miravel: no audio device could be opened; the game plays without sound\n");
    d.noDevice = true;
  }
  return d.open;
}

void ReleaseChannel(Engine& e, int voice) {
  SoundDevice& d = *e.sound.device;
  ChannelState& c = d.voices[voice];
  if (c.Loaded()) {
    // The mixer holds only a raw pointer to the samples, so it is told to drop them before their
    // owner is handed over.
    d.mixer.SetSound(voice, nullptr);
    d.mixer.Retire(std::move(c.pcm));
    c.pcm.reset();
  }
  d.present[voice].store(false);
  c.playing = false;
}

bool LoadFile(Engine& e, int voice, const Bytes& file, bool ogg) {
  if (!InitMixer(e)) return false;
  // The old sound goes before the new file is decoded, so a file that fails to decode leaves the
  // voice empty.
  ReleaseChannel(e, voice);
  auto pcm = std::make_shared<Pcm>();
  if (!(ogg ? DecodeOgg(file, pcm.get()) : DecodeWave(file, pcm.get()))) return false;
  SoundDevice& d = *e.sound.device;
  // The mixer gets the address first; the move then gives the voice ownership without changing
  // that address.
  d.mixer.SetSound(voice, pcm.get());
  d.voices[voice].pcm = std::move(pcm);
  d.present[voice].store(true);
  return true;
}

void SetAttenuation(Engine& e, int voice, int attenuation) {
  e.sound.device->mixer.SetAttenuation(voice, attenuation);
}

void PlayChannel(Engine& e, int voice, bool loop) {
  SoundDevice& d = *e.sound.device;
  ChannelState& c = d.voices[voice];
  if (!c.Loaded()) return;
  c.looping = loop;
  c.playing = true;
  ++c.generation;
  // Replaces whatever chvol set on channels 0 to 49. Channels 50 and 51 and the wave player keep
  // the attenuation they have.
  if (voice == 0) SetAttenuation(e, 0, e.sound.voiceAttenuation);
  if (voice >= 1 && voice <= 49) SetAttenuation(e, voice, e.sound.effectAttenuation);
  d.mixer.Play(voice, loop, c.generation);
}

bool VoiceSounding(Engine& e, int voice) {
  SoundDevice& d = *e.sound.device;
  const ChannelState& c = d.voices[voice];
  if (!c.Loaded() || !c.playing) return false;
  // A loop does not end by itself. Otherwise the generation tells the starts apart: after start 6,
  // a report that 5 has ended belongs to the play before, and the voice sounds until 6 is
  // reported.
  return c.looping || d.mixer.EndedGeneration(voice) != c.generation;
}

bool ChannelIsPlaying(Engine& e, int channel) {
  SoundDevice& d = *e.sound.device;
  if (d.plugin.held[channel]) return d.plugin.isPlaying(channel) != 0;
  ChannelState& c = d.voices[channel];
  // A sound that was loaded but not started passes out here without being released, so asking does
  // not throw away what dwaveload prepared.
  if (!c.Loaded() || !c.playing) return false;
  if (VoiceSounding(e, channel)) return true;
  // Asking after the sound has ended also frees it; the channel must then be loaded again before
  // it can play.
  ReleaseChannel(e, channel);
  return false;
}

// ---------------------------------------------------------------------------
// Channel sounds
// ---------------------------------------------------------------------------

// Nothing new starts with sound effects off, or in skip mode unless
// `mode_wave_demo` asked for it.
static bool MayStart(Engine& e) {
  return e.sound.soundOn && !(e.input.skipMode && !e.sound.playDuringSkip);
}

static int ChannelAttenuation(Engine& e, int channel) {
  return channel == 0 ? e.sound.voiceAttenuation : e.sound.effectAttenuation;
}

void StopChannelSound(Engine& e, int channel) {
  SoundDevice& d = *e.sound.device;
  if (d.plugin.held[channel]) {
    d.plugin.close(channel);
    // held says which side owns the channel; clearing it gives the channel back to the mixer.
    d.plugin.held[channel] = false;
    d.voices[channel].playing = false;
  } else {
    ReleaseChannel(e, channel);
  }
}

// PlayChannelSound without step 6's play when `play` is false (`dwaveload`).
// Reads a sound file for a channel or the wave player. A file that is not
// WAV (nor OGG, when `keepOgg`) is turned into WAV by a conversion plug-in.
// False when there is nothing to play: a missing file is reported unless
// `noloaderror` or `silentMissing` says otherwise.
static bool ReadSoundFile(Engine& e, const std::string& name, bool keepOgg, bool silentMissing,
                          Bytes* file, bool* ogg) {
  if (!res::ReadResource(e, name, file)) {
    if (NoLoadError(e) || silentMissing) return false;
    ReportMissing(e, name);
  }
  std::string ext = Extension(name);
  *ogg = keepOgg && ext == "ogg";
  // The wave player passes keepOgg as false, so its OGG files go to the conversion below like any
  // other kind.
  if (ext == "wav" || *ogg) return true;
  Bytes converted;
  bool noPlugin = false;
  if (!ExpandWithPlugin(e, name, *file, "Mrvltmp.wav", &converted, &noPlugin)) {
    // silentMissing is not asked here: even with nodv, a file that exists but has no plug-in for
    // its kind is reported.
    if (noPlugin && !NoLoadError(e)) ReportMissing(e, name);
    return false;
  }
  file->swap(converted);
  return true;
}

static void ChannelSound(Engine& e, int channel, const std::string& name, bool loop, bool play) {
  SoundDevice& d = *e.sound.device;
  // Stopping comes before the tests, so an empty name or a start that is not allowed still
  // silences the channel.
  StopChannelSound(e, channel);
  if (name.empty() || !MayStart(e)) return;
  ChannelPlugin& plugin = d.plugin;
  // When the plug-in cannot open the file, the engine's own decoders get their turn below.
  if (plugin.active && PluginOpen(e, channel, name)) {
    plugin.held[channel] = true;
    plugin.volume(channel, PluginDecibels(ChannelAttenuation(e, channel)));
    if (play) {
      plugin.play(channel, loop ? 1 : 0);
      d.voices[channel].playing = true;
    }
    d.voices[channel].looping = loop;
    return;
  }
  Bytes file;
  bool ogg;
  if (!ReadSoundFile(e, name, true, e.sound.nodv, &file, &ogg)) return;
  if (!LoadFile(e, channel, file, ogg)) return;
  d.voices[channel].looping = loop;
  if (play) PlayChannel(e, channel, loop);
}

void PlayChannelSound(Engine& e, int channel, const std::string& name, bool loop) {
  ChannelSound(e, channel, name, loop, true);
}

void LoadChannelSound(Engine& e, int channel, const std::string& name) {
  ChannelSound(e, channel, name, false, false);
}

void PlayLoadedSound(Engine& e, int channel, bool loop) {
  SoundDevice& d = *e.sound.device;
  if (d.plugin.held[channel]) {
    d.plugin.volume(channel, PluginDecibels(ChannelAttenuation(e, channel)));
    d.plugin.play(channel, loop ? 1 : 0);
    d.voices[channel].looping = loop;
    d.voices[channel].playing = true;
  }
  PlayChannel(e, channel, loop);
}

void PlaySystemSound(Engine& e, const std::string& name, bool loop) {
  // Channel 10 serves only once the device is open. Before that the wave player takes the sound,
  // and its LoadFile may open the device.
  if (e.sound.device->open)
    PlayChannelSound(e, 10, name, loop);
  else
    PlayWave(e, name, loop);
}

// Applies an attenuation to a channel, through the plug-in when it holds it.
void ApplyChannelAttenuation(Engine& e, int channel, int attenuation) {
  SoundDevice& d = *e.sound.device;
  if (d.plugin.held[channel])
    d.plugin.volume(channel, PluginDecibels(attenuation));
  else
    SetAttenuation(e, channel, attenuation);
}

// ---------------------------------------------------------------------------
// The wave player
// ---------------------------------------------------------------------------

void StopWave(Engine& e) {
  e.sound.waveLoop = false;
  ReleaseChannel(e, kWaveVoice);
  e.sound.waveName.clear();
}

void PlayWave(Engine& e, const std::string& name, bool loop) {
  // Comes first because it clears waveName and waveLoop. Those are set again before LoadFile, so
  // they stay set even when loading fails.
  StopWave(e);
  if (name.empty() || !MayStart(e)) return;
  Bytes file;
  bool ogg;
  if (!ReadSoundFile(e, name, false, false, &file, &ogg)) return;
  e.sound.waveName = name;
  e.sound.waveLoop = loop;
  if (LoadFile(e, kWaveVoice, file, false)) PlayChannel(e, kWaveVoice, loop);
}

void StopWaveOnClick(Engine& e) {
  // The v shortcut sets this flag and the wave command clears it, so a click cuts off such a voice
  // but not an ordinary wave sound.
  if (!e.sound.stopWaveOnClick) return;
  StopWave(e);
  e.sound.stopWaveOnClick = false;
}

bool VoicePlaying(Engine& e) {
  SoundDevice& d = *e.sound.device;
  if (e.sound.musicAsVoice && StreamPlaying(d, kMusicStream)) return true;
  // ChannelIsPlaying releases channel 0 once its voice has ended; VoiceSounding leaves the wave
  // player's sound in place.
  return ChannelIsPlaying(e, 0) || VoiceSounding(e, kWaveVoice);
}

bool PlayVoiceShortcut(Engine& e, const std::string& name) {
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  if (name.empty()) return false;
  char first = lower(name[0]);
  char second = name.size() > 1 ? lower(name[1]) : '\0';
  // Every name that begins with v or V is taken here. V12 plays voice\12.wav on the wave player,
  // dv12 the same file on channel 0, and mv12 plays voice\12.mp3 as music.
  if (first == 'v') {
    PlayWave(e, "voice\\" + name.substr(1) + ".wav", false);
    e.sound.stopWaveOnClick = true;
    return true;
  }
  if (first == 'd' && second == 'v') {
    PlayChannelSound(e, 0, "voice\\" + name.substr(2) + ".wav", false);
    return true;
  }
  if (first == 'm' && second == 'v') {
    e.sound.musicAsVoice = true;
    PlayMusic(e, "voice\\" + name.substr(2) + ".mp3", false);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Stopping everything
// ---------------------------------------------------------------------------

// Releases every channel 0-51 that matches, through the plug-in when it holds it.
static void StopChannelsWhere(Engine& e, bool onlyLooping) {
  SoundDevice& d = *e.sound.device;
  for (int channel = 0; channel < kChannels; ++channel) {
    bool held = d.plugin.held[channel];
    if (!held && !d.voices[channel].Loaded()) continue;
    if (onlyLooping && !d.voices[channel].looping) continue;
    StopChannelSound(e, channel);
  }
}

void StopAllSounds(Engine& e, bool stopLooped) {
  StopLoopMusic(e);
  StopMusic(e);
  StopMidi(e);
  StopCd(e);
  // Music stops in either case; sounds that play once are left to finish even when the loops are
  // stopped.
  if (!stopLooped) return;
  if (e.sound.waveLoop) StopWave(e);
  StopChannelsWhere(e, true);
}

// The fade times set to 0 for the duration of a stop.
struct NoFades {
  // The old times are copied before the body sets them to 0, and the destructor puts them back
  // however the scope is left.
  explicit NoFades(SoundState& s) : sound(s), music(s.fadeOutMs), cd(s.cdFadeMs) {
    s.fadeOutMs = 0;
    s.cdFadeMs = 0;
  }
  ~NoFades() {
    sound.fadeOutMs = music;
    sound.cdFadeMs = cd;
  }
  SoundState& sound;
  int music, cd;
};

void StopAll(Engine& e) {
  if (!e.sound.device) return;
  NoFades none(e.sound);
  StopAllSounds(e, true);
  StopWave(e);
  // Takes the channels that play once, which StopAllSounds leaves alone.
  StopChannelsWhere(e, false);
  StopMusicNow(e);
}

void StopForLoad(Engine& e) {
  NoFades none(e.sound);
  StopAllSounds(e, false);
  e.sound.device->cdOpen = false;
  StopWave(e);
  SoundDevice& d = *e.sound.device;
  for (int channel = 0; channel < kChannels; ++channel) {
    // A channel held by the plug-in is stopped whether it loops or not; a one-shot sound of the
    // mixer plays on through the load.
    if (d.plugin.held[channel] || d.voices[channel].looping) StopChannelSound(e, channel);
  }
}

void ResetGame(Engine& e) {
  SoundState& s = e.sound;
  {
    NoFades none(s);
    StopAllSounds(e, true);
    StopMusicNow(e);
  }
  // The fields are put back one by one, so a field not copied here, such as a volume, is not
  // returned to its default.
  const SoundState fresh{SoundState::SettingsOnly{}};
  s.stopWaveOnClick = fresh.stopWaveOnClick;
  s.musicRestoredOnLoad = fresh.musicRestoredOnLoad;
  s.cdLoops = fresh.cdLoops;
  s.midiLoops = fresh.midiLoops;
  s.musicLoops = fresh.musicLoops;
  SoundDevice& d = *s.device;
  // The music passes are set up once; later resets end here.
  if (d.threadStarted) return;
  d.threadStarted = true;
  if (e.platform.IsHeadless() || !kHostThreads) {
    d.virtualThread = true;
    // Makes the first pass due as soon as the callback next runs.
    d.nextDutyFrame = d.framesMixed;
    return;
  }
  d.thread = std::thread([&e] {
    // The thread uses e until quit is set, so it has to be joined before the engine is destroyed.
    SoundDevice& dev = *e.sound.device;
    while (!dev.quit.load()) e.platform.Sleep(MusicThreadPass(e, e.platform.Ticks()));
  });
}

void ApplyVolumes(Engine& e, bool closing) {
  SoundState& s = e.sound;
  // The intro-loop channels follow the music volume. They stay out of the loop below, where
  // ChannelAttenuation would give them the effect volume.
  SetAttenuation(e, 50, s.musicAttenuation);
  SetAttenuation(e, 51, s.musicAttenuation);
  for (int channel = 0; channel <= 49; ++channel)
    ApplyChannelAttenuation(e, channel, ChannelAttenuation(e, channel));
  // While the music stream carries a voice, its volume is left alone, unless closing is set or a
  // movie plays.
  if (closing || !s.musicAsVoice || s.moviePlaying) {
    s.baseMusicAttenuation = s.musicAttenuation.load();
    SetMusicAttenuation(e, s.musicAttenuation);
  }
}

}  // namespace mrv::snd
