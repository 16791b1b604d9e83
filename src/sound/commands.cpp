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

// The channel indexes the voices and the plug-in's held flags without another check, so this range
// test is what keeps every channel command inside those tables.
static int ReadChannel(Engine& e) {
  return ReadNumberIn(e, 0, kChannels - 1, "チャンネル番号は０～５１です。");
}
// Scripts count volume upwards, the sound state counts attenuation: callers store 100 minus this
// value, so 100 becomes 0, no attenuation, and 0 becomes 100. The range test keeps the stored
// value within 0 to 100 as well.
static int ReadVolume(Engine& e) { return ReadNumberIn(e, 0, 100, "ボリュームは０～１００です。"); }

// Reads "channel, name".
static int ReadChannelAndName(Engine& e, std::string* name) {
  // The parts are read in the order they are written, since each read moves the cursor. A channel
  // out of range is therefore reported before the name is looked at.
  int channel = ReadChannel(e);
  ExpectComma(e);
  *name = ReadStringExpr(e);
  return channel;
}

// Both arguments are read before the channel is touched, so a mistake in the command leaves the
// old sound playing. An empty name is accepted and only stops the channel, because ChannelSound
// stops it before looking at the name.
static void CmdDwave(Engine& e) {
  std::string name;
  int channel = ReadChannelAndName(e, &name);
  PlayChannelSound(e, channel, name, false);
}

static void CmdDwaveloop(Engine& e) {
  std::string name;
  int channel = ReadChannelAndName(e, &name);
  // The flag belongs to the wave player, not to this channel: a voice that the v shortcut started
  // there, if it still sounds, is no longer cut off by a click.
  e.sound.stopWaveOnClick = false;
  PlayChannelSound(e, channel, name, true);
}

// The channel ends up loaded but not marked as playing. ChannelIsPlaying therefore answers false
// without releasing the samples, and they wait for dwaveplay.
static void CmdDwaveload(Engine& e) {
  std::string name;
  int channel = ReadChannelAndName(e, &name);
  LoadChannelSound(e, channel, name);
}

// PlayLoadedSound sets the volume again from the voice or effect setting on channels 0 to 49, so a
// chvol given between loading and playing is lost. On a mixer channel whose sound was released
// after it ended, nothing plays until it is loaded again.
static void CmdDwaveplay(Engine& e) { PlayLoadedSound(e, ReadChannel(e), false); }

// The loop flag given here replaces the one stored at loading, which dwaveload sets to false.
// StopAllSounds uses the stored flag to find the looping channels, so a sound started this way is
// among those it stops.
static void CmdDwaveplayloop(Engine& e) { PlayLoadedSound(e, ReadChannel(e), true); }

// Stopping also unloads: the samples are released or the plug-in's file is closed. A dwaveplay
// after this does nothing until the channel is loaded again.
static void CmdDwavestop(Engine& e) { StopChannelSound(e, ReadChannel(e)); }

// The name is read before anything changes, so a mistake in it leaves the old sound playing.
// Clearing the flag keeps a click from stopping this sound; without that, the flag of an earlier v
// voice would still apply to it.
static void CmdWave(Engine& e) {
  std::string name = ReadStringExpr(e);
  e.sound.stopWaveOnClick = false;
  PlayWave(e, name, false);
}

// Differs from wave in the loop flag. PlayWave keeps that in waveLoop, by which StopAllSounds
// tells a loop it should stop from a sound that may finish.
static void CmdWaveloop(Engine& e) {
  std::string name = ReadStringExpr(e);
  e.sound.stopWaveOnClick = false;
  PlayWave(e, name, true);
}

// Touches only the wave player's own voice. The flag stopWaveOnClick stays as it is; if it is set,
// the next click stops an already silent player, which changes nothing.
static void CmdWavestop(Engine& e) { StopWave(e); }

// A volume of 80 is kept as an attenuation of 20. The stored value serves the voices to come,
// which take it in PlayChannel, and the call applies it to what channel 0 plays now. Voices on the
// wave player are not affected.
static void CmdVoicevol(Engine& e) {
  e.sound.voiceAttenuation = 100 - ReadVolume(e);
  ApplyChannelAttenuation(e, 0, e.sound.voiceAttenuation);
}

// Channels 1 to 49 are the ones that PlayChannel gives the effect volume, so the loop covers the
// same range. Channel 0 belongs to the voice volume, and 50 and 51 are left as they are.
static void CmdSevol(Engine& e) {
  e.sound.effectAttenuation = 100 - ReadVolume(e);
  for (int channel = 1; channel <= 49; ++channel)
    ApplyChannelAttenuation(e, channel, e.sound.effectAttenuation);
}

// Unlike sevol, the loop runs on to 51. PlayChannel does not set the attenuation of 50 and 51 when
// they start, so they keep this value until something else sets it, as ApplyVolumes does with the
// music volume.
static void CmdDefsevol(Engine& e) {
  e.sound.effectAttenuation = 100 - ReadVolume(e);
  for (int channel = 1; channel <= 51; ++channel)
    ApplyChannelAttenuation(e, channel, e.sound.effectAttenuation);
}

static void CmdChvol(Engine& e) {
  int channel = ReadChannel(e);
  // ReadVolume cannot be used here, because it would refuse the -1 that stops the channel.
  int32_t volume = ReadNextNumber(e);
  if (volume == -1) {
    // This is a full stop and not a mute: the sound is unloaded, and a later chvol with a higher
    // volume does not bring it back.
    StopChannelSound(e, channel);
    return;
  }
  SoundDevice& d = *e.sound.device;
  // The plug-in takes its own scale: 100 gives 0 and 40 gives -60 * 25 = -1500. Volume 0 is set
  // apart, since the formula would only reach -2500 there. Neither branch stores the volume, so
  // getsevol and getvoicevol do not see it.
  if (d.plugin.held[channel])
    d.plugin.volume(channel, volume == 0 ? -10000 : (volume - 100) * 25);
  else
    SetAttenuation(e, channel, 100 - volume);
}

// Turns the stored attenuation back into the script's scale: after voicevol 80 the state holds 20
// and the variable gets 80. An argument that is not a numeric variable is reported with the text
// given here.
static void CmdGetvoicevol(Engine& e) {
  StoreNumber(e, ReadNumVar(e, "getvoicevolの第一引数は数字変数です。"), 100 - e.sound.voiceAttenuation);
}

// Reads the common setting and not a channel, so a volume that chvol gave to a single channel does
// not show up here.
static void CmdGetsevol(Engine& e) {
  StoreNumber(e, ReadNumVar(e, "getsevolの第一引数は数字変数です。"), 100 - e.sound.effectAttenuation);
}

// The true asks for a retry, which gets past the noDevice mark of an earlier failure. With the
// device already open the call returns at once. The result is not used, so the script goes on
// without sound when opening fails.
static void CmdDsound(Engine& e) { InitMixer(e, true); }

// Lifts only the skip-mode half of the test in MayStart; with soundOn false, nothing starts all
// the same. No command in the table turns it off again.
static void CmdModeWaveDemo(Engine& e) { e.sound.playDuringSkip = true; }

// ChannelSound hands this flag to ReadSoundFile as silentMissing, while PlayWave passes false. A
// file missing for wave is therefore still reported, unless noloaderror is in force.
static void CmdNodv(Engine& e) { e.sound.nodv = true; }

// Reads no argument and changes no state; the row in the table only makes the name known.
static void CmdVoltest(Engine&) {}

// The list is tested before the entry is added, so it holds kPluginNames entries at most and the
// next one is reported as an error instead of being dropped.
static void CmdSoundpressplgin(Engine& e) {
  std::string entry = ReadStringExpr(e);
  if (static_cast<int>(e.sound.pluginList.size()) >= limits::kPluginNames)
    ErrorReport(e, "エラー", "Sound press plug-in設定が多すぎます。");
  // The whole entry is put into lower case, the library's name as well as the extension, so that
  // NBZPLGIN.DLL|NBZ is stored as nbzplgin.dll|nbz.
  for (auto& c : entry)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  e.sound.pluginList.push_back(entry);
}

// The three commands for single music files differ in two flags, restored on load and looping:
// both are true here. The name is read first, so a mistake in it leaves the flag as it was for the
// music still playing.
static void CmdBgm(Engine& e) {
  std::string name = ReadStringExpr(e);
  e.sound.musicRestoredOnLoad = true;
  PlayMusic(e, name, true);
}

// Neither looping nor restored on load. The flag must be set to false explicitly, because an
// earlier bgm or loopbgm may have left it true.
static void CmdBgmonce(Engine& e) {
  std::string name = ReadStringExpr(e);
  e.sound.musicRestoredOnLoad = false;
  PlayMusic(e, name, false);
}

// Plays once like bgmonce but is restored like bgm, which is why looping and restoring are kept as
// separate flags.
static void CmdBgmsave(Engine& e) {
  std::string name = ReadStringExpr(e);
  e.sound.musicRestoredOnLoad = true;
  PlayMusic(e, name, false);
}

// Stops the music stream's own music only; intro-loop music has its own stop. musicRestoredOnLoad
// is left as the last start set it.
static void CmdBgmstop(Engine& e) { StopMusic(e); }

// Both names are read before the flag or the music changes, so a missing comma or a bad second
// name does not leave the intro started without its loop. The flag is the same one that the bgm
// commands set.
static void CmdLoopbgm(Engine& e) {
  std::string intro = ReadStringExpr(e);
  ExpectComma(e);
  std::string loop = ReadStringExpr(e);
  e.sound.musicRestoredOnLoad = true;
  PlayLoopMusic(e, intro, loop);
}

// StopMusic is not called, so music that bgm started beside the intro-loop music plays on.
static void CmdLoopbgmstop(Engine& e) { StopLoopMusic(e); }

// Only stores the time; nothing fades at this moment. NoFades puts the value aside and sets it to
// 0 while everything is stopped for a reset or a load, then restores it.
static void CmdBgmfadeout(Engine& e) { e.sound.fadeOutMs = ReadNumberExpr(e); }

// Only stores the time, so music that already plays is not changed by it. Unlike the fade-out
// time, NoFades leaves it alone.
static void CmdBgmfadein(Engine& e) { e.sound.fadeInMs = ReadNumberExpr(e); }

static void CmdBgmvol(Engine& e) {
  // Read into a local first, so that a volume out of range is reported before either of the stored
  // values has changed. A volume of 60 gives 40.
  int a = 100 - ReadVolume(e);
  // The present and the base attenuation are set together; ApplyVolumes makes them equal in the
  // same way. Setting only one would leave the volume from before in the other.
  e.sound.musicAttenuation = a;
  e.sound.baseMusicAttenuation = a;
  SetMusicAttenuation(e, a);
}

// Reads musicAttenuation and not baseMusicAttenuation, so the answer follows the volume in force
// at the moment and can differ from the last bgmvol.
static void CmdGetbgmvol(Engine& e) {
  StoreNumber(e, ReadNumVar(e, "getbgmvolの第一引数は数字変数です。"), 100 - e.sound.musicAttenuation);
}

// Any number other than 0 turns it on, so 2 or -1 count as 1 does. Only the switch is stored here;
// the present volume does not change.
static void CmdBgmdownmode(Engine& e) { e.sound.ducking = ReadNumberExpr(e) != 0; }

// The flag concerns the dialog alone: bgmvol goes on working. No command in the table clears it.
static void CmdDelbgmvol(Engine& e) { e.sound.noMusicSlider = true; }

// "*n" is CD track n; any other name a MIDI file.
static void PlayByName(Engine& e, const std::string& name, bool loop) {
  // For "*2" the digits after the star give track 2. atoi returns 0 when no digits follow, so "*"
  // and "*x" count as "*0". An empty name is not a track and goes to PlayMidi.
  if (!name.empty() && name[0] == '*')
    PlayCdTrack(e, std::atoi(name.c_str() + 1), loop);
  else
    PlayMidi(e, name, loop);
}

// The name alone decides between CD and MIDI. Starting one kind does not stop the other here;
// playstop is the command that ends both.
static void CmdPlay(Engine& e) { PlayByName(e, ReadStringExpr(e), true); }

// As play with the loop flag off; the flag is passed on for a CD track and a MIDI file alike.
static void CmdPlayonce(Engine& e) { PlayByName(e, ReadStringExpr(e), false); }

// Both are stopped because the command does not know which of them play or playonce started. The
// wave player and the bgm music are not touched.
static void CmdPlaystop(Engine& e) {
  StopCd(e);
  StopMidi(e);
}

// Narrower than StopAllSounds: it leaves out StopLoopMusic and the dwave channels, looping ones
// included. It does stop the wave player whether its sound loops or not, where StopAllSounds
// spares a sound that plays once.
static void CmdStop(Engine& e) {
  StopCd(e);
  StopMidi(e);
  StopWave(e);
  StopMusic(e);
}

// Only stores the time for later stops. Like the music's fade-out time, it is held at 0 by NoFades
// during a reset or a load and then put back.
static void CmdCdfadeout(Engine& e) { e.sound.cdFadeMs = ReadNumberExpr(e); }

// The CD volume is kept as the script gives it, on its own scale, and not as an attenuation, so
// there is no subtraction from 100 here as in the other get commands.
static void CmdGetcdvol(Engine& e) {
  StoreNumber(e, ReadNumVar(e, "getcdvolの第一引数は数字変数です。"), e.sound.cdVolume);
}

// A negative value is raised to 0 before the call, so setcdvol -5 silences the CD. The upper end
// is not tested here.
static void CmdSetcdvol(Engine& e) { SetCdVolume(e, std::max(0, ReadNumberExpr(e))); }

// Nothing is heard of this until restorecdvol runs. The value -1 stands for nothing remembered, so
// giving -1 has the same effect as resetcdrestorevol.
static void CmdSetcdrestorevol(Engine& e) { e.sound.cdRestoreVolume = ReadNumberExpr(e); }

// -1 can mark the empty state because the CD volume scale starts at 0.
static void CmdResetcdrestorevol(Engine& e) { e.sound.cdRestoreVolume = -1; }

// The remembered value is kept after use, so the command can be given again after each change of
// volume and returns to the same one until it is replaced or reset.
static void CmdRestorecdvol(Engine& e) {
  if (e.sound.cdRestoreVolume != -1) SetCdVolume(e, e.sound.cdRestoreVolume);
}

// Each row joins a script name to its handler and to the phase in which it is accepted. Names may
// share a handler: defvoicevol runs CmdVoicevol in the define phase, and mp3 runs CmdBgmonce while
// mp3loop runs CmdBgm. A change to a handler therefore reaches every name that points to it.
// getmp3vol also shares its error text, which names getbgmvol. defsevol has a handler of its own
// because it covers more channels than sevol.
static const CommandRow kSoundCommands[] = {
    // channels and the wave player
    {"dwave", CmdDwave, PhaseGroup::Game, "dwave channel, file:sound",
     "plays a sound on a channel"},
    {"dwaveloop", CmdDwaveloop, PhaseGroup::Game, "dwaveloop channel, file:sound",
     "plays a sound on a channel, looping"},
    {"dwaveload", CmdDwaveload, PhaseGroup::Game, "dwaveload channel, file:sound",
     "loads a sound onto a channel without playing it"},
    {"dwaveplay", CmdDwaveplay, PhaseGroup::Game, "dwaveplay channel",
     "plays the sound loaded on a channel"},
    {"dwaveplayloop", CmdDwaveplayloop, PhaseGroup::Game, "dwaveplayloop channel",
     "plays the sound loaded on a channel, looping"},
    {"dwavestop", CmdDwavestop, PhaseGroup::Game, "dwavestop channel", "stops a channel"},
    {"wave", CmdWave, PhaseGroup::Game, "wave file:sound", "plays a sound effect"},
    {"waveloop", CmdWaveloop, PhaseGroup::Game, "waveloop file:sound",
     "plays a sound effect, looping"},
    {"wavestop", CmdWavestop, PhaseGroup::Game, "wavestop", "stops the sound effect"},
    {"voicevol", CmdVoicevol, PhaseGroup::Game, "voicevol volume", "sets the voice volume (0-100)"},
    {"defvoicevol", CmdVoicevol, PhaseGroup::Define, "defvoicevol volume",
     "sets the voice volume at start"},
    {"sevol", CmdSevol, PhaseGroup::Game, "sevol volume", "sets the sound effect volume"},
    {"defsevol", CmdDefsevol, PhaseGroup::Define, "defsevol volume",
     "sets the sound effect volume at start"},
    {"chvol", CmdChvol, PhaseGroup::Game, "chvol channel, volume", "sets one channel's volume"},
    {"getvoicevol", CmdGetvoicevol, PhaseGroup::Game, "getvoicevol %n", "reads the voice volume"},
    {"getsevol", CmdGetsevol, PhaseGroup::Game, "getsevol %n", "reads the sound effect volume"},
    {"dsound", CmdDsound, PhaseGroup::Define, "dsound", "starts the sound device"},
    {"mode_wave_demo", CmdModeWaveDemo, PhaseGroup::Define, "mode_wave_demo",
     "plays sounds in skip mode too"},
    {"nodv", CmdNodv, PhaseGroup::Define, "nodv", "skips missing voice and sound files silently"},
    {"voltest", CmdVoltest, PhaseGroup::Game, "voltest", "accepted; does nothing"},
    {"soundpressplgin", CmdSoundpressplgin, PhaseGroup::Define, "soundpressplgin plugin:string",
     "adds a sound decoder plug-in"},
    // music
    {"bgm", CmdBgm, PhaseGroup::Game, "bgm file:music", "plays music, looping"},
    {"mp3loop", CmdBgm, PhaseGroup::Game, "mp3loop file:music", "plays music, looping"},
    {"bgmonce", CmdBgmonce, PhaseGroup::Game, "bgmonce file:music", "plays music once"},
    {"mp3", CmdBgmonce, PhaseGroup::Game, "mp3 file:music", "plays music once"},
    {"bgmsave", CmdBgmsave, PhaseGroup::Game, "bgmsave file:music",
     "plays music once; a saved game starts it again when loaded"},
    {"mp3save", CmdBgmsave, PhaseGroup::Game, "mp3save file:music",
     "plays music once; a saved game starts it again when loaded"},
    {"bgmstop", CmdBgmstop, PhaseGroup::Game, "bgmstop", "stops the music"},
    {"mp3stop", CmdBgmstop, PhaseGroup::Game, "mp3stop", "stops the music"},
    {"loopbgm", CmdLoopbgm, PhaseGroup::Game, "loopbgm intro:music, loop:music",
     "plays an intro, then a loop"},
    {"loopbgmstop", CmdLoopbgmstop, PhaseGroup::Game, "loopbgmstop",
     "stops the intro and loop music"},
    {"bgmfadeout", CmdBgmfadeout, PhaseGroup::Both, "bgmfadeout ms",
     "fades music out when it stops"},
    {"mp3fadeout", CmdBgmfadeout, PhaseGroup::Both, "mp3fadeout ms",
     "fades music out when it stops"},
    {"bgmfadein", CmdBgmfadein, PhaseGroup::Both, "bgmfadein ms", "fades music in when it starts"},
    {"mp3fadein", CmdBgmfadein, PhaseGroup::Both, "mp3fadein ms", "fades music in when it starts"},
    {"bgmvol", CmdBgmvol, PhaseGroup::Game, "bgmvol volume", "sets the music volume"},
    {"mp3vol", CmdBgmvol, PhaseGroup::Game, "mp3vol volume", "sets the music volume"},
    {"defbgmvol", CmdBgmvol, PhaseGroup::Define, "defbgmvol volume",
     "sets the music volume at start"},
    {"defmp3vol", CmdBgmvol, PhaseGroup::Define, "defmp3vol volume",
     "sets the music volume at start"},
    {"getbgmvol", CmdGetbgmvol, PhaseGroup::Game, "getbgmvol %n", "reads the music volume"},
    {"getmp3vol", CmdGetbgmvol, PhaseGroup::Game, "getmp3vol %n", "reads the music volume"},
    {"bgmdownmode", CmdBgmdownmode, PhaseGroup::Both, "bgmdownmode flag",
     "lowers the music while a voice plays (1)"},
    {"delbgmvol", CmdDelbgmvol, PhaseGroup::Define, "delbgmvol",
     "leaves the music out of the volume dialog"},
    // MIDI and CD
    {"play", CmdPlay, PhaseGroup::Game, "play file:music",
     "plays a MIDI file, or CD track n, looping"},
    {"playonce", CmdPlayonce, PhaseGroup::Game, "playonce file:music",
     "plays a MIDI file, or CD track n, once"},
    {"playstop", CmdPlaystop, PhaseGroup::Game, "playstop", "stops the MIDI or CD music"},
    {"stop", CmdStop, PhaseGroup::Game, "stop", "stops all music and the sound effect"},
    {"cdfadeout", CmdCdfadeout, PhaseGroup::Both, "cdfadeout ms", "fades the CD out when it stops"},
    {"getcdvol", CmdGetcdvol, PhaseGroup::Both, "getcdvol %n", "reads the CD volume"},
    {"setcdvol", CmdSetcdvol, PhaseGroup::Both, "setcdvol value", "sets the CD volume"},
    {"setcdrestorevol", CmdSetcdrestorevol, PhaseGroup::Both, "setcdrestorevol value",
     "remembers a CD volume for restorecdvol"},
    {"resetcdrestorevol", CmdResetcdrestorevol, PhaseGroup::Both, "resetcdrestorevol",
     "forgets the CD volume setcdrestorevol remembered"},
    {"restorecdvol", CmdRestorecdvol, PhaseGroup::Both, "restorecdvol",
     "puts back the CD volume setcdrestorevol remembered"},
};

// The reference entries of the sound commands (see CommandDoc).
static const CommandDoc kSoundDocs[] = {
    {"dwaveloop",
     "channel: the channel, 0 to 51\n"
     "file: the sound: a WAV or OGG file (another kind through a decoder plug-in)",
     "Plays the sound on the channel over and over until `dwavestop`, another sound on that "
     "channel or a reset: rain, a clock ticking. A saved game does not hold it.",
     "`チャンネル番号は０～５１です。`: channel is out of range\n"
     "`ロードエラー` `ファイル…を開けません。`: the file is not found (unless `noloaderror` or "
     "`nodv`)",
     "nothing", "dwaveloop 3, \"se.wav\"\nwait 2000\ndwavestop 3"},
    {"dwaveload",
     "channel: the channel, 0 to 51\n"
     "file: the sound: a WAV or OGG file",
     "Reads the sound onto the channel without playing it (stopping what the channel played), "
     "so that `dwaveplay` starts it later without a pause for reading.",
     "`チャンネル番号は０～５１です。`: channel is out of range\n"
     "`ロードエラー` `ファイル…を開けません。`: the file is not found (unless `noloaderror` or "
     "`nodv`)",
     "nothing", "dwaveload 4, \"se.wav\"\nwait 500\ndwaveplay 4"},
    {"dwaveplay",
     "channel: the channel, 0 to 51",
     "Plays the sound `dwaveload` (or an earlier `dwave`) left on the channel once, from its "
     "start. A channel with no sound does nothing.",
     "`チャンネル番号は０～５１です。`: channel is out of range", "nothing",
     "dwaveload 4, \"se.wav\"\ndwaveplay 4"},
    {"dwaveplayloop",
     "channel: the channel, 0 to 51",
     "As `dwaveplay`, but the sound plays over and over until the channel is stopped.",
     "`チャンネル番号は０～５１です。`: channel is out of range", "nothing",
     "dwaveload 5, \"se.wav\"\ndwaveplayloop 5"},
    {"waveloop",
     "file: the sound, a WAV file (another kind through a decoder plug-in)",
     "As `wave`, but the sound plays over and over until `wavestop` or another `wave`. A saved "
     "game made while it plays starts it again when loaded.",
     "`ロードエラー` `ファイル…を開けません。`: the file is not found (unless `noloaderror`)",
     "nothing", "waveloop \"se.wav\"\nwait 1000\nwavestop"},
    {"wavestop", "",
     "Stops the sound of `wave` or `waveloop` at once. The channels of `dwave` play on.",
     "none", "nothing", "wave \"se.wav\"\nwavestop"},
    {"voicevol",
     "volume: 0 (silent) to 100 (full, the default)",
     "Sets the volume of channel 0, the voice's, at once and for the voices to come. The "
     "window's volume dialog shows it, and the settings file envdata keeps it between runs.",
     "`ボリュームは０～１００です。`: volume is out of range", "nothing", "voicevol 80"},
    {"defvoicevol",
     "volume: 0 (silent) to 100 (full, the default)",
     "As `voicevol`, in the define block: the voice volume of the first run: after that the volume saved in the settings file envdata, which the player's "
     "choices change, counts.",
     "`ボリュームは０～１００です。`: volume is out of range", "nothing", "defvoicevol 90"},
    {"sevol",
     "volume: 0 (silent) to 100 (full, the default)",
     "Sets the volume of the sound effects, channels 1 to 49, at once and for the sounds to "
     "come.",
     "`ボリュームは０～１００です。`: volume is out of range", "nothing", "sevol 70"},
    {"defsevol",
     "volume: 0 (silent) to 100 (full, the default)",
     "As `sevol`, in the define block: the sound effect volume of the first run: after that the volume saved in the settings file envdata, which the player's "
     "choices change, counts. It also "
     "sets channels 50 and 51 (those of `loopbgm`) to it.",
     "`ボリュームは０～１００です。`: volume is out of range", "nothing", "defsevol 70"},
    {"chvol",
     "channel: the channel, 0 to 51\n"
     "volume: 0 (silent) to 100 (full) for the sound playing there; -1 stops the channel",
     "Sets the volume of the sound on one channel at once, to fade or balance it. It holds for "
     "that sound only: the next sound played on channels 0 to 49 takes the voice or sound "
     "effect volume again.",
     "`チャンネル番号は０～５１です。`: channel is out of range", "nothing",
     "dwaveloop 3, \"se.wav\"\nchvol 3, 40"},
    {"getvoicevol",
     "%n: set to the answer",
     "Reads the voice volume, to show it on an options screen.",
     "`getvoicevolの第一引数は数字変数です。`: the argument is not a numeric variable",
     "0 to 100 in %n", "getvoicevol %0"},
    {"getsevol",
     "%n: set to the answer",
     "Reads the sound effect volume, to show it on an options screen.",
     "`getsevolの第一引数は数字変数です。`: the argument is not a numeric variable",
     "0 to 100 in %n", "getsevol %0\nadd %0, 10\nif %0 > 100 mov %0, 100\nsevol %0"},
    {"dsound", "",
     "Opens the sound device now rather than at the first sound, and tries again when it "
     "could not be opened before. When there is no device the game plays without sound (a "
     "line on the standard error says so once).",
     "none", "nothing", "dsound"},
    {"mode_wave_demo", "",
     "Lets sounds start while the player skips: without it, no `dwave`, `wave` or voice starts "
     "in skip mode.",
     "none", "nothing", "mode_wave_demo"},
    {"nodv", "",
     "Makes a missing sound file on a channel (`dwave`, `dwaveloop`, `dwaveload` and the "
     "voices of the text) play nothing, without an error: for a game shipped without its "
     "voices.",
     "none", "nothing", "nodv"},
    {"voltest", "",
     "Does nothing: it is accepted so that scripts that use it run.",
     "none", "nothing", "voltest"},
    {"soundpressplgin",
     "plugin: `library|extension`: a library in the game folder and the file extension it "
     "reads (case does not matter)",
     "Adds a decoder plug-in for sound files of another kind: a sound or MIDI file of that "
     "extension is handed to the library's function `expand`, which writes a WAV (or MIDI) "
     "file for the engine to play. At most 50 are kept.",
     "`Sound press plug-in設定が多すぎます。`: more than 50 are given", "nothing",
     "soundpressplgin \"nbzplgin.dll|nbz\""},
    {"loopbgm",
     "intro: the music played once first, a WAV or OGG file\n"
     "loop: the music played over and over after it, with no gap",
     "Plays music in two parts, an introduction and a loop, on channels 50 and 51 (the music "
     "volume applies), in place of the intro-loop music before. The intro-loop music plays "
     "beside `bgm`'s; a saved game starts it again when loaded.",
     "`ロードエラー` `ファイル…を開けません。`: a file is not found (unless `noloaderror`)",
     "nothing", "loopbgm \"se.wav\", \"se.wav\""},
    {"loopbgmstop", "",
     "Stops the intro-loop music (fading it out over `bgmfadeout`'s time when one is set; the "
     "script waits for the fade).",
     "none", "nothing", "loopbgm \"se.wav\", \"se.wav\"\nloopbgmstop"},
    {"bgmfadein",
     "ms: the fade's length in milliseconds; 0 (the default) for none",
     "From now on, music that `bgm` and its kin start rises from silence to its volume over "
     "ms; the script waits for the fade.",
     "none", "nothing", "bgmfadein 2000\nbgm \"bgm.ogg\"\nbgmfadein 0"},
    {"mp3fadein",
     "ms: the fade's length in milliseconds; 0 (the default) for none",
     "The same as `bgmfadein`.",
     "none", "nothing", "mp3fadein 1000"},
    {"defbgmvol",
     "volume: 0 (silent) to 100 (full, the default)",
     "As `bgmvol`, in the define block: the music volume of the first run: after that the volume saved in the settings file envdata, which the player's "
     "choices change, counts.",
     "`ボリュームは０～１００です。`: volume is out of range", "nothing", "defbgmvol 70"},
    {"defmp3vol",
     "volume: 0 (silent) to 100 (full, the default)",
     "The same as `defbgmvol`.",
     "`ボリュームは０～１００です。`: volume is out of range", "nothing", "defmp3vol 70"},
    {"getbgmvol",
     "%n: set to the answer",
     "Reads the music volume as it stands now (lowered while `bgmdownmode` ducks it).",
     "`getbgmvolの第一引数は数字変数です。`: the argument is not a numeric variable",
     "0 to 100 in %n", "getbgmvol %0"},
    {"getmp3vol",
     "%n: set to the answer",
     "The same as `getbgmvol`.",
     "`getbgmvolの第一引数は数字変数です。`: the argument is not a numeric variable",
     "0 to 100 in %n", "getmp3vol %0"},
    {"bgmdownmode",
     "flag: 1 turns ducking on, 0 off (default off)",
     "While on, the music goes down to half its volume while a voice plays on channel 0, and "
     "comes back up smoothly when it ends (not during a movie or a fade). Saved games and the "
     "settings file envdata keep it.",
     "none", "nothing", "bgmdownmode 1"},
    {"delbgmvol", "",
     "Leaves the music slider out of the window menu's volume dialog, for a game whose music "
     "volume the script sets itself.",
     "none", "nothing", "delbgmvol"},
    {"play",
     "file: a MIDI file (`.mid`; another kind through a decoder plug-in), or `\"*n\"` for CD "
     "track n (`\"*0\"` stops the CD)",
     "Plays MIDI music over and over, with the system's General MIDI sound font "
     "(/usr/share/sounds/sf2/TimGM6mb.sf2), in place of the MIDI music before. A CD track is "
     "read from the file `cd/trackNN.ogg` (or `.mp3`, `.flac`, `.wav`) of the game folder, NN "
     "the track in two digits; a folder with no such files, or with only one, plays nothing. "
     "Without the sound font the game plays on without MIDI music (a line on the standard "
     "error says so).",
     "`ロードエラー` `ファイル…を開けません。`: the MIDI file is not found (unless "
     "`noloaderror`)\n"
     "`CD-DA再生エラー` (with the file and the reason): a track file cannot be read",
     "nothing", "play \"*2\""},
    {"playonce",
     "file: a MIDI file, or `\"*n\"` for CD track n",
     "As `play`, but the music plays once.",
     "as `play`'s", "nothing", "playonce \"*3\""},
    {"playstop", "",
     "Stops the MIDI music and the CD track (the CD fading out over `cdfadeout`'s time).",
     "none", "nothing", "play \"*2\"\nplaystop"},
    {"stop", "",
     "Stops every kind of music, `bgm`'s, MIDI and CD, and the sound of `wave`. The channels "
     "of `dwave` and the intro-loop music play on.",
     "none", "nothing", "bgm \"bgm.ogg\"\nstop"},
    {"cdfadeout",
     "ms: the fade's length in milliseconds; 0 (the default) for none",
     "From now on a CD track that stops fades out over ms first, in 99 steps; the script "
     "waits for the fade and a second more.",
     "none", "nothing", "cdfadeout 1500"},
    {"getcdvol",
     "%n: set to the answer",
     "Reads the CD volume.",
     "`getcdvolの第一引数は数字変数です。`: the argument is not a numeric variable",
     "0 to 65535 in %n (65535 at start)", "getcdvol %0"},
    {"setcdvol",
     "value: the CD volume, 0 (silent) to 65535 (full, the default); outside that range it is "
     "held at its ends",
     "Sets the volume of the CD tracks at once.",
     "none", "nothing", "setcdvol 32768"},
    {"setcdrestorevol",
     "value: a CD volume, 0 to 65535",
     "Remembers a CD volume for `restorecdvol` to put back later.",
     "none", "nothing", "setcdrestorevol 65535\nsetcdvol 20000\nrestorecdvol"},
    {"resetcdrestorevol", "",
     "Forgets the volume `setcdrestorevol` remembered: `restorecdvol` then changes nothing.",
     "none", "nothing", "resetcdrestorevol"},
    {"restorecdvol", "",
     "Sets the CD volume to the one `setcdrestorevol` remembered, at once; with none "
     "remembered it does nothing.",
     "none", "nothing", "setcdrestorevol 40000\nrestorecdvol"},
    {"dwave",
     "channel: the channel, 0 to 51 (channel 0 is the voice's; the others are free for sound "
     "effects)\n"
     "file: the sound: a WAV or OGG file (another kind through a decoder plug-in)",
     "Plays the sound once on the channel, stopping what the channel played. The script goes "
     "on at once. Each channel plays one sound; channels play together.",
     "`チャンネル番号は０～５１です。`: channel is out of range\n"
     "`ロードエラー` `ファイル…を開けません。`: the file is not found (unless `noloaderror`)",
     "nothing", "dwave 1, \"se.wav\""},
    {"dwavestop", "channel: the channel, 0 to 51",
     "Stops the channel's sound at once.", "`チャンネル番号は０～５１です。`: channel is out of range",
     "nothing", "dwave 2, \"se.wav\"\ndwavestop 2"},
    {"wave", "file: the sound, a WAV file (another kind through a decoder plug-in)",
     "Plays a sound effect once on the wave player, which plays one at a time: a new one stops "
     "the last. The script goes on at once.",
     "`ロードエラー` `ファイル…を開けません。`: the file is not found (unless `noloaderror`)",
     "nothing", "wave \"se.wav\""},
    {"bgm", "file: the music: OGG, MP3, WAV or a MIDI file",
     "Plays music on the music channel, looping for ever, in place of the music before (with "
     "`bgmfadeout`'s fade). A saved game made while it plays starts it again when loaded.",
     "`ロードエラー` `ファイル…を開けません。`: the file is not found (unless `noloaderror`)",
     "nothing", "bgm \"bgm.ogg\""},
    {"bgmonce", "file: the music, as for `bgm`",
     "Plays music once, in place of the music before. A saved game made while it plays does "
     "not start it again.",
     "`ロードエラー` `ファイル…を開けません。`: the file is not found (unless `noloaderror`)",
     "nothing", "bgmonce \"bgm.ogg\""},
    {"bgmsave", "file: the music, as for `bgm`",
     "Plays music once, as `bgmonce`, but a saved game made while it plays starts it again "
     "when loaded.",
     "`ロードエラー` `ファイル…を開けません。`: the file is not found (unless `noloaderror`)",
     "nothing", "bgmsave \"bgm.ogg\""},
    {"bgmstop", "",
     "Stops the music (fading it out over `bgmfadeout`'s time when one is set).", "none",
     "nothing", "bgm \"bgm.ogg\"\nbgmstop"},
    {"bgmvol", "volume: 0 (silent) to 100 (full, the default)",
     "Sets the music's volume at once, for the music playing and the music to come.",
     "`ボリュームは０～１００です。`: volume is out of range", "nothing", "bgmvol 60"},
    {"bgmfadeout", "ms: the fade's length in milliseconds (1000 at first); 0 for none",
     "From now on, music that stops or gives way to other music fades out over ms first; the "
     "script waits for the fade.",
     "none", "nothing", "bgmfadeout 1000\nbgm \"bgm.ogg\"\nbgmstop"},
    {"mp3loop", "file: the music, as for `bgm`", "The same as `bgm`.",
     "as `bgm`'s", "nothing", "mp3loop \"bgm.ogg\""},
    {"mp3", "file: the music, as for `bgm`", "The same as `bgmonce`.", "as `bgm`'s", "nothing",
     "mp3 \"bgm.ogg\""},
    {"mp3save", "file: the music, as for `bgm`", "The same as `bgmsave`.", "as `bgm`'s",
     "nothing", "mp3save \"bgm.ogg\""},
    {"mp3stop", "", "The same as `bgmstop`.", "none", "nothing", "mp3stop"},
    {"mp3vol", "volume: 0 (silent) to 100 (full, the default)", "The same as `bgmvol`.",
     "`ボリュームは０～１００です。`: volume is out of range", "nothing", "mp3vol 80"},
    {"mp3fadeout", "ms: the fade's length in milliseconds (1000 at first); 0 for none",
     "The same as `bgmfadeout`.", "none", "nothing", "mp3fadeout 0"},
};

// Hands both tables over under one heading. They are tied together only by the command names, so a
// renamed command has to be changed in the row and in its reference entry. Both are static and
// outlive the call.
void RegisterCommands(CommandTable& table) {
  table.Register("Sound and music", kSoundCommands, kSoundDocs);
}

}  // namespace mrv::snd
