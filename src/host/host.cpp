#include "host/host.h"

#include "script/context.h"
#include "text/text.h"
#include "sound/sound.h"
#include "platform/platform.h"

namespace mrv::host {

void InitDefaults(Engine& e) { e.host.debugLogOn = false; }

void HandleEvent(Engine& e, const Event& ev) {
  switch (ev.type) {
    case EventType::Timer:
      snd::TimerTick(e);
      break;
    case EventType::Close:
      e.quitting = true;
      throw RunEnd{RunEnd::Close};
    default:
      text::RecordInput(e, ev);
      break;
  }
}

void TraceLine(Engine&, const std::string&) {}

void ShowStatement(Engine&) {}

void RemoveMenuForGame(Engine&) {}

void SyncCustomMenu(Engine&) {}

void RemoveAutomodeItems(Engine&) {}

}  // namespace mrv::host
