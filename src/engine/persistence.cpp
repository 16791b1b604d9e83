// The files that outlive a run, as the engine sees them: the player's
// settings gathered from every subsystem into "envdata" and applied again,
// and SavePersistentData at the quiet moments of the run.

#include "engine/engine.h"
#include "input/input.h"
#include "persist/persist.h"
#include "platform/platform.h"
#include "sound/sound.h"
#include "text/text.h"

namespace mrv {

void SavePersistentData(Engine& e) {
  persist::Environment env;
  env.fullScreen = e.fullScreen;
  env.soundOn = e.sound.soundOn;
  env.speedChoice = static_cast<uint32_t>(e.text.speedChoice);
  env.pageAtATime = e.text.pageAtATime;
  env.fontFace = e.text.window.defaultFontFace;
  env.cdOn = e.sound.cdOn;
  env.cdDrive = e.sound.cdDrive;
  env.voiceAttenuation = static_cast<uint32_t>(e.sound.voiceAttenuation);
  env.effectAttenuation = static_cast<uint32_t>(e.sound.effectAttenuation);
  env.musicAttenuation = static_cast<uint32_t>(e.sound.baseMusicAttenuation.load());
  env.stopSkipAtUnread = e.text.kidokuOn;
  env.ducking = e.sound.ducking.load();
  env.saveDir = e.persist.saveDir;
  const int32_t delay = e.text.wait.autoModeDelay;
  env.autoModeDelay = delay == 0 ? 99999u : static_cast<uint32_t>(delay);
  persist::WriteAll(e, e.text.readFlags, env);
}

void ApplyEnvironment(Engine& e) {
  persist::Environment env;
  if (!persist::ReadEnvironment(e, &env)) return;
  snd::SoundState& s = e.sound;
  // The CD drive of the file counts unless one was chosen in this run or
  // the window's caption begins "QXT9".
  if (s.cdDrive.empty() && e.caption.rfind("QXT9", 0) != 0) s.cdDrive = env.cdDrive;
  s.voiceAttenuation = static_cast<int>(env.voiceAttenuation);
  s.effectAttenuation = static_cast<int>(env.effectAttenuation);
  s.baseMusicAttenuation = static_cast<int>(env.musicAttenuation);
  s.musicAttenuation = s.baseMusicAttenuation.load();
  e.text.kidokuOn = env.stopSkipAtUnread != 0;
  s.ducking = env.ducking != 0;
  persist::UseSaveDir(e, env.saveDir, "envdata");
  if (env.autoModeDelay == 99999) e.text.wait.autoModeDelay = 0;
  else if (env.autoModeDelay != 0) e.text.wait.autoModeDelay = static_cast<int32_t>(env.autoModeDelay);
  e.text.window.defaultFontFace = env.fontFace;
  e.text.window.fontFace = env.fontFace;

  // The menu commands the settings stand for, in their order.
  if (env.fullScreen) RunMenuCommand(e, 40002);
  if (!env.soundOn) RunMenuCommand(e, 40018);
  if (!env.cdOn) RunMenuCommand(e, 40022);
  if (!env.stopSkipAtUnread) RunMenuCommand(e, 40026);
  if (env.pageAtATime) RunMenuCommand(e, 40007);
  if (env.speedChoice <= 2) RunMenuCommand(e, 40014 + static_cast<int>(env.speedChoice));
  if (env.fontFace == e.text.fallbackFontFace) {
    RunMenuCommand(e, 40004);
  } else if (const int item = host::FontItemOf(e, env.fontFace); item >= 0) {
    RunMenuCommand(e, item);
  }
  // Then the window handles what is pending, as the main loop does.
  for (int i = 0; i < 100; ++i) input::PumpOne(e, 2);
}

}  // namespace mrv
