#include "sound/sound.h"

#include "engine/engine.h"

namespace mrv::snd {

void RegisterCommands(CommandTable&) {}

void InitDefaults(Engine& e) {
  e.sound.cdTrack = -1;
  e.sound.musicFile.clear();
  e.sound.soundOn = true;
  e.sound.cdOn = true;
}

void ResetGame(Engine&) {}
void TimerTick(Engine&) {}
void StopAll(Engine&) {}
void Open(Engine&) {}
void Close(Engine&) {}
void StopMusicNow(Engine&) {}
bool PlayVoiceShortcut(Engine&, const std::string&) { return false; }

}  // namespace mrv::snd
