// Sound: the channel mixer, wave playback and background music.
#pragma once

#include <string>

namespace mrv {
struct Engine;
class CommandTable;
}  // namespace mrv

namespace mrv::snd {

struct SoundState {
  int cdTrack = -1;             // current CD track, -1: none
  std::string musicFile;        // current music file name, empty: none
  bool soundOn = true;          // menu: sound on
  bool cdOn = true;             // menu: CD audio on
};

void RegisterCommands(CommandTable& table);
void InitDefaults(Engine& e);
void ResetGame(Engine& e);
// The 30 ms timer duties.
void TimerTick(Engine& e);
// Stops music, fades and every channel at once (errors, quitting).
void StopAll(Engine& e);
// Opens the mixer on the platform's audio device (once per run).
void Open(Engine& e);
// Closes the device at the end of the run.
void Close(Engine& e);
// Stops the music and movie sound without fading.
void StopMusicNow(Engine& e);
// The voice shortcuts v…, dv…, mv… of the game phase; false if `name` is none.
bool PlayVoiceShortcut(Engine& e, const std::string& name);

}  // namespace mrv::snd
