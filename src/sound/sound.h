// Sound: the channel mixer, wave playback and background music.
//
// Sound effects and voices play on 52 numbered channels of our own mixer
// (channel 0 the voice, 1-49 effects, 50 and 51 the intro-loop music); one
// more voice of the mixer is the wave player. Music, MIDI, CD tracks and a
// movie's sound are streams decoded ahead. The music thread (a real thread
// with a window; run on the virtual clock headless) lowers the music while a
// voice plays and keeps the streams filled.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mrv {
struct Engine;
class CommandTable;
}  // namespace mrv

namespace mrv::snd {

struct SoundDevice;  // the mixer, decoders and threads (internal)

inline constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct SoundState {
  SoundState();
  // The settings alone, with no device: the defaults a reset reads.
  struct SettingsOnly {};
  explicit SoundState(SettingsOnly);
  ~SoundState();

  // --- settings ------------------------------------------------------------------
  bool soundOn = true;                  // sound effects on (menu WAVEON / WAVEOFF); saved
  bool cdOn = true;                     // CD audio on (menu CDON / CDOFF); saved
  int voiceAttenuation = 0;             // 100 - voice volume (channel 0); saved
  int effectAttenuation = 0;            // 100 - effect volume (channels 1-49); saved
  bool playDuringSkip = false;          // `mode_wave_demo`
  bool nodv = false;                    // `nodv`: a missing channel sound is skipped
  std::vector<std::string> pluginList;  // `soundpressplgin`: "library|extension", lower case

  // --- wave player -------------------------------------------------------------------
  std::string waveName;                 // script name of the current wave; saved in slots
  bool waveLoop = false;                // the wave repeats
  bool stopWaveOnClick = false;         // the next click stops the wave (the `v` voices)

  // --- music -------------------------------------------------------------------------
  std::string musicName;                // script name of the current music; saved in slots
  bool musicLoops = false;              // the music repeats
  bool musicRestoredOnLoad = false;     // `bgm`, `bgmsave`, `loopbgm` set it; `bgmonce` clears it
  std::atomic<bool> pluginMusic{false}; // the music plays on the channel plug-in's channel 99
  bool streamActive = false;            // the music plays as our stream
  std::atomic<int> musicAttenuation{0}; // current; follows fades and ducking
  std::atomic<int> baseMusicAttenuation{0};  // set by the script or the dialog; saved
  std::atomic<bool> musicAsVoice{false};// set by the `mv` voices, for the rest of the run
  int fadeOutMs = 1000;                 // `bgmfadeout`
  int fadeInMs = 0;                     // `bgmfadein`
  std::atomic<bool> fading{false};      // a fade runs; ducking pauses
  std::atomic<bool> ducking{false};     // `bgmdownmode`; saved
  bool noMusicSlider = false;           // `delbgmvol`: the volume dialog has no music slider
  std::string introName, loopName;      // `loopbgm`; the intro name is saved in slots

  // --- MIDI ----------------------------------------------------------------------------
  std::string midiName;                 // script name of the current MIDI; saved in slots
  bool midiLoops = false;

  // --- CD (tracks are cd/trackNN.{ogg,mp3,flac,wav} in the game folder) ---------------
  int cdTrack = -1;                     // current track, -1: none; saved in slots
  bool cdLoops = false;
  bool cdPlaying = false;               // a play was started and not stopped
  int cdStoppedTicks = 0;               // timer ticks a looping track has been stopped
  int cdFadeMs = 1000;                  // `cdfadeout`
  int cdVolume = 65535;                 // the CD volume control, 0..65535
  int cdRestoreVolume = -1;             // `setcdrestorevol`; -1: none
  std::string cdDrive;                  // the CD drive dialog's choice (unused: tracks are files)

  // --- movie ---------------------------------------------------------------------------
  std::atomic<bool> moviePlaying{false};// a movie's sound plays (MovieAudioBegin)

  std::unique_ptr<SoundDevice> device;
};

// --- engine hooks -----------------------------------------------------------------------
void RegisterCommands(CommandTable& table);
// Initialisation-pass defaults.
void InitDefaults(Engine& e);
// Stops the music and the looping sounds (one-shot sounds finish), clears the
// per-game sound state and starts the music thread (the first time).
void ResetGame(Engine& e);
// The 30 ms timer duties.
void TimerTick(Engine& e);
// Stops music, fades and every channel at once (errors, quitting).
void StopAll(Engine& e);
// Opens the mixer on the platform's audio device and finds the channel plug-in (once per run).
void Open(Engine& e);
// Closes the device at the end of the run; finalises the channel plug-in.
void Close(Engine& e);
// Stops the music and movie sound without fading.
void StopMusicNow(Engine& e);
// The voice shortcuts v…, dv…, mv… of the game phase; false if `name` is none.
bool PlayVoiceShortcut(Engine& e, const std::string& name);

// --- channels and the wave player (names are CP932) ------------------------------------
// A click, menu or selection voice: channel 10, or the wave player without a mixer.
void PlaySystemSound(Engine& e, const std::string& name, bool loop);
void PlayChannelSound(Engine& e, int channel, const std::string& name, bool loop);
void StopChannelSound(Engine& e, int channel);
// False once a one-shot sound ended (the channel is then released); a looping one plays.
bool ChannelIsPlaying(Engine& e, int channel);
void PlayWave(Engine& e, const std::string& name, bool loop);
void StopWave(Engine& e);
// True while a voice sounds: the music played as a voice, channel 0 or the wave player.
bool VoicePlaying(Engine& e);
// A left-button release that advances: stops the wave of a `v` voice.
void StopWaveOnClick(Engine& e);
// Stops the music, MIDI and CD; with `stopLooped` also the looping wave and channels.
void StopAllSounds(Engine& e, bool stopLooped);

// --- music -------------------------------------------------------------------------------
void PlayMusic(Engine& e, const std::string& name, bool loop);
void StopMusic(Engine& e);
void SetMusicAttenuation(Engine& e, int attenuation);
void PlayLoopMusic(Engine& e, const std::string& intro, const std::string& loop);
void StopLoopMusic(Engine& e);
void PlayMidi(Engine& e, const std::string& name, bool loop);
void StopMidi(Engine& e);
void PlayCdTrack(Engine& e, int track, bool loop);
void StopCd(Engine& e);

// --- other Parts' entry points ----------------------------------------------------------
// Loading a save slot: stops the sound before the slot's own is started again.
void StopForLoad(Engine& e);
// The volume dialog: applies the voice, effect and music attenuations it set
// (`closing`: the music is always set).
void ApplyVolumes(Engine& e, bool closing);
// Menu CDON / CDOFF.
void EnableCd(Engine& e, bool on);
// A movie's sound: PCM frames (44100 Hz stereo) pushed by the movie player,
// played at the music volume. Write returns the frames taken (fewer when
// the buffer is full).
void MovieAudioBegin(Engine& e);
int MovieAudioWrite(Engine& e, const int16_t* frames, int count);
void MovieAudioEnd(Engine& e);

}  // namespace mrv::snd
