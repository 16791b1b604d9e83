// The sound commands: channels and the wave player, music, MIDI and CD.
// The work is done by the channel and music files; the table is at the end.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "script/context.h"
#include "script/args.h"
#include "script/command.h"
#include "script/error.h"
#include "sound/device.h"
#include "sound/sound.h"

namespace mrv::snd {

static int ReadChannel(Engine& e) {
  return ReadNumberIn(e, 0, kChannels - 1, "チャンネル番号は０～５１です。");
}
static int ReadVolume(Engine& e) { return ReadNumberIn(e, 0, 100, "ボリュームは０～１００です。"); }

// Reads "channel, name".
static int ReadChannelAndName(Engine& e, std::string* name) {
  int channel = ReadChannel(e);
  ExpectComma(e);
  *name = ReadStringExpr(e);
  return channel;
}

// dwave channel, name
static void CmdDwave(Engine& e) {
  std::string name;
  int channel = ReadChannelAndName(e, &name);
  PlayChannelSound(e, channel, name, false);
}

// dwaveloop channel, name
static void CmdDwaveloop(Engine& e) {
  std::string name;
  int channel = ReadChannelAndName(e, &name);
  e.sound.stopWaveOnClick = false;
  PlayChannelSound(e, channel, name, true);
}

// dwaveload channel, name
static void CmdDwaveload(Engine& e) {
  std::string name;
  int channel = ReadChannelAndName(e, &name);
  LoadChannelSound(e, channel, name);
}

// dwaveplay channel
static void CmdDwaveplay(Engine& e) { PlayLoadedSound(e, ReadChannel(e), false); }

// dwaveplayloop channel
static void CmdDwaveplayloop(Engine& e) { PlayLoadedSound(e, ReadChannel(e), true); }

// dwavestop channel
static void CmdDwavestop(Engine& e) { StopChannelSound(e, ReadChannel(e)); }

// wave name
static void CmdWave(Engine& e) {
  std::string name = ReadStringExpr(e);
  e.sound.stopWaveOnClick = false;
  PlayWave(e, name, false);
}

// waveloop name
static void CmdWaveloop(Engine& e) {
  std::string name = ReadStringExpr(e);
  e.sound.stopWaveOnClick = false;
  PlayWave(e, name, true);
}

// wavestop
static void CmdWavestop(Engine& e) { StopWave(e); }

// voicevol volume   (also defvoicevol)
static void CmdVoicevol(Engine& e) {
  e.sound.voiceAttenuation = 100 - ReadVolume(e);
  ApplyChannelAttenuation(e, 0, e.sound.voiceAttenuation);
}

// sevol volume
static void CmdSevol(Engine& e) {
  e.sound.effectAttenuation = 100 - ReadVolume(e);
  for (int channel = 1; channel <= 49; ++channel)
    ApplyChannelAttenuation(e, channel, e.sound.effectAttenuation);
}

// defsevol volume
static void CmdDefsevol(Engine& e) {
  e.sound.effectAttenuation = 100 - ReadVolume(e);
  for (int channel = 1; channel <= 51; ++channel)
    ApplyChannelAttenuation(e, channel, e.sound.effectAttenuation);
}

// chvol channel, volume
static void CmdChvol(Engine& e) {
  int channel = ReadChannel(e);
  int32_t volume = ReadNextNumber(e);
  if (volume == -1) {
    StopChannelSound(e, channel);
    return;
  }
  SoundDevice& d = *e.sound.device;
  if (d.plugin.held[channel])
    d.plugin.volume(channel, volume == 0 ? -10000 : (volume - 100) * 25);
  else
    SetAttenuation(e, channel, 100 - volume);
}

// getvoicevol %n
static void CmdGetvoicevol(Engine& e) {
  StoreNumber(e, ReadNumVar(e, "getvoicevolの第一引数は数字変数です。"), 100 - e.sound.voiceAttenuation);
}

// getsevol %n
static void CmdGetsevol(Engine& e) {
  StoreNumber(e, ReadNumVar(e, "getsevolの第一引数は数字変数です。"), 100 - e.sound.effectAttenuation);
}

// dsound
static void CmdDsound(Engine& e) { InitMixer(e, true); }

// mode_wave_demo
static void CmdModeWaveDemo(Engine& e) { e.sound.playDuringSkip = true; }

// nodv
static void CmdNodv(Engine& e) { e.sound.nodv = true; }

// voltest
static void CmdVoltest(Engine&) {}

// soundpressplgin "library|extension"
static void CmdSoundpressplgin(Engine& e) {
  std::string entry = ReadStringExpr(e);
  if (static_cast<int>(e.sound.pluginList.size()) >= limits::kPluginNames)
    ErrorReport(e, "エラー", "Sound press plug-in設定が多すぎます。");
  for (auto& c : entry)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  e.sound.pluginList.push_back(entry);
}

// bgm name   (also mp3loop)
static void CmdBgm(Engine& e) {
  std::string name = ReadStringExpr(e);
  e.sound.musicRestoredOnLoad = true;
  PlayMusic(e, name, true);
}

// bgmonce name   (also mp3)
static void CmdBgmonce(Engine& e) {
  std::string name = ReadStringExpr(e);
  e.sound.musicRestoredOnLoad = false;
  PlayMusic(e, name, false);
}

// bgmsave name   (also mp3save)
static void CmdBgmsave(Engine& e) {
  std::string name = ReadStringExpr(e);
  e.sound.musicRestoredOnLoad = true;
  PlayMusic(e, name, false);
}

// bgmstop   (also mp3stop)
static void CmdBgmstop(Engine& e) { StopMusic(e); }

// loopbgm intro, loop
static void CmdLoopbgm(Engine& e) {
  std::string intro = ReadStringExpr(e);
  ExpectComma(e);
  std::string loop = ReadStringExpr(e);
  e.sound.musicRestoredOnLoad = true;
  PlayLoopMusic(e, intro, loop);
}

// loopbgmstop
static void CmdLoopbgmstop(Engine& e) { StopLoopMusic(e); }

// bgmfadeout ms   (also mp3fadeout)
static void CmdBgmfadeout(Engine& e) { e.sound.fadeOutMs = ReadNumberExpr(e); }

// bgmfadein ms   (also mp3fadein)
static void CmdBgmfadein(Engine& e) { e.sound.fadeInMs = ReadNumberExpr(e); }

// bgmvol volume   (also mp3vol, defbgmvol, defmp3vol)
static void CmdBgmvol(Engine& e) {
  int a = 100 - ReadVolume(e);
  e.sound.musicAttenuation = a;
  e.sound.baseMusicAttenuation = a;
  SetMusicAttenuation(e, a);
}

// getbgmvol %n   (also getmp3vol)
static void CmdGetbgmvol(Engine& e) {
  StoreNumber(e, ReadNumVar(e, "getbgmvolの第一引数は数字変数です。"), 100 - e.sound.musicAttenuation);
}

// bgmdownmode 0|1
static void CmdBgmdownmode(Engine& e) { e.sound.ducking = ReadNumberExpr(e) != 0; }

// delbgmvol
static void CmdDelbgmvol(Engine& e) { e.sound.noMusicSlider = true; }

// "*n" is CD track n; any other name a MIDI file.
static void PlayByName(Engine& e, const std::string& name, bool loop) {
  if (!name.empty() && name[0] == '*')
    PlayCdTrack(e, std::atoi(name.c_str() + 1), loop);
  else
    PlayMidi(e, name, loop);
}

// play name
static void CmdPlay(Engine& e) { PlayByName(e, ReadStringExpr(e), true); }

// playonce name
static void CmdPlayonce(Engine& e) { PlayByName(e, ReadStringExpr(e), false); }

// playstop
static void CmdPlaystop(Engine& e) {
  StopCd(e);
  StopMidi(e);
}

// stop
static void CmdStop(Engine& e) {
  StopCd(e);
  StopMidi(e);
  StopWave(e);
  StopMusic(e);
}

// cdfadeout ms
static void CmdCdfadeout(Engine& e) { e.sound.cdFadeMs = ReadNumberExpr(e); }

// getcdvol %n
static void CmdGetcdvol(Engine& e) {
  StoreNumber(e, ReadNumVar(e, "getcdvolの第一引数は数字変数です。"), e.sound.cdVolume);
}

// setcdvol value
static void CmdSetcdvol(Engine& e) { SetCdVolume(e, std::max(0, ReadNumberExpr(e))); }

// setcdrestorevol value
static void CmdSetcdrestorevol(Engine& e) { e.sound.cdRestoreVolume = ReadNumberExpr(e); }

// resetcdrestorevol
static void CmdResetcdrestorevol(Engine& e) { e.sound.cdRestoreVolume = -1; }

// restorecdvol
static void CmdRestorecdvol(Engine& e) {
  if (e.sound.cdRestoreVolume != -1) SetCdVolume(e, e.sound.cdRestoreVolume);
}

static const CommandRow kSoundCommands[] = {
    // channels and the wave player
    {"dwave", CmdDwave, PhaseGroup::Game},
    {"dwaveloop", CmdDwaveloop, PhaseGroup::Game},
    {"dwaveload", CmdDwaveload, PhaseGroup::Game},
    {"dwaveplay", CmdDwaveplay, PhaseGroup::Game},
    {"dwaveplayloop", CmdDwaveplayloop, PhaseGroup::Game},
    {"dwavestop", CmdDwavestop, PhaseGroup::Game},
    {"wave", CmdWave, PhaseGroup::Game},
    {"waveloop", CmdWaveloop, PhaseGroup::Game},
    {"wavestop", CmdWavestop, PhaseGroup::Game},
    {"voicevol", CmdVoicevol, PhaseGroup::Game},
    {"defvoicevol", CmdVoicevol, PhaseGroup::Define},
    {"sevol", CmdSevol, PhaseGroup::Game},
    {"defsevol", CmdDefsevol, PhaseGroup::Define},
    {"chvol", CmdChvol, PhaseGroup::Game},
    {"getvoicevol", CmdGetvoicevol, PhaseGroup::Game},
    {"getsevol", CmdGetsevol, PhaseGroup::Game},
    {"dsound", CmdDsound, PhaseGroup::Define},
    {"mode_wave_demo", CmdModeWaveDemo, PhaseGroup::Define},
    {"nodv", CmdNodv, PhaseGroup::Define},
    {"voltest", CmdVoltest, PhaseGroup::Game},
    {"soundpressplgin", CmdSoundpressplgin, PhaseGroup::Define},
    // music
    {"bgm", CmdBgm, PhaseGroup::Game},
    {"mp3loop", CmdBgm, PhaseGroup::Game},
    {"bgmonce", CmdBgmonce, PhaseGroup::Game},
    {"mp3", CmdBgmonce, PhaseGroup::Game},
    {"bgmsave", CmdBgmsave, PhaseGroup::Game},
    {"mp3save", CmdBgmsave, PhaseGroup::Game},
    {"bgmstop", CmdBgmstop, PhaseGroup::Game},
    {"mp3stop", CmdBgmstop, PhaseGroup::Game},
    {"loopbgm", CmdLoopbgm, PhaseGroup::Game},
    {"loopbgmstop", CmdLoopbgmstop, PhaseGroup::Game},
    {"bgmfadeout", CmdBgmfadeout, PhaseGroup::Both},
    {"mp3fadeout", CmdBgmfadeout, PhaseGroup::Both},
    {"bgmfadein", CmdBgmfadein, PhaseGroup::Both},
    {"mp3fadein", CmdBgmfadein, PhaseGroup::Both},
    {"bgmvol", CmdBgmvol, PhaseGroup::Game},
    {"mp3vol", CmdBgmvol, PhaseGroup::Game},
    {"defbgmvol", CmdBgmvol, PhaseGroup::Define},
    {"defmp3vol", CmdBgmvol, PhaseGroup::Define},
    {"getbgmvol", CmdGetbgmvol, PhaseGroup::Game},
    {"getmp3vol", CmdGetbgmvol, PhaseGroup::Game},
    {"bgmdownmode", CmdBgmdownmode, PhaseGroup::Both},
    {"delbgmvol", CmdDelbgmvol, PhaseGroup::Define},
    // MIDI and CD
    {"play", CmdPlay, PhaseGroup::Game},
    {"playonce", CmdPlayonce, PhaseGroup::Game},
    {"playstop", CmdPlaystop, PhaseGroup::Game},
    {"stop", CmdStop, PhaseGroup::Game},
    {"cdfadeout", CmdCdfadeout, PhaseGroup::Both},
    {"getcdvol", CmdGetcdvol, PhaseGroup::Both},
    {"setcdvol", CmdSetcdvol, PhaseGroup::Both},
    {"setcdrestorevol", CmdSetcdrestorevol, PhaseGroup::Both},
    {"resetcdrestorevol", CmdResetcdrestorevol, PhaseGroup::Both},
    {"restorecdvol", CmdRestorecdvol, PhaseGroup::Both},
};

void RegisterCommands(CommandTable& table) { table.Register(kSoundCommands); }

}  // namespace mrv::snd
