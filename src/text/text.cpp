#include "text/text.h"

#include "engine/engine.h"
#include "engine/sjis.h"
#include "platform/platform.h"

namespace mrv::text {

void RegisterCommands(CommandTable&) {}

void InitDefaults(Engine& e) {
  TextState& t = e.text;
  // Characters that may not begin a line, and that may not end one.
  t.kinsokuStart = Utf8ToSjis("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』");
  t.kinsokuEnd = Utf8ToSjis("（［｛「『");
  t.input = InputState{};
  t.kidokuOn = true;
}

void InitAfterScript(Engine&) {}

void AfterDefine(Engine&) {}

void ResetGame(Engine& e) {
  e.text.trap.clickLabel.clear();
  e.text.trap.timerLabel.clear();
  e.text.column = e.text.row = 0;
}

void BeginGame(Engine&) {}

void PrintLine(Engine&, const std::string&) {}

void AddBacklogName(Engine&, const std::string&) {}

bool TrapConditionHolds(Engine& e) {
  const TrapState& t = e.text.trap;
  const InputState& in = e.text.input;
  return (t.catchSkip && in.skipMode) || in.leftClicked || (t.catchRight && in.rightClicked);
}

void RecordInput(Engine& e, const Event& ev) {
  InputState& in = e.text.input;
  switch (ev.type) {
    case EventType::MouseMove:
      in.pointerX = ev.x;
      in.pointerY = ev.y;
      break;
    case EventType::MouseUp:
      in.pointerX = ev.x;
      in.pointerY = ev.y;
      if (ev.button == kButtonLeft) in.leftClicked = true;
      if (ev.button == kButtonRight) in.rightClicked = true;
      break;
    case EventType::Wheel:
      in.wheel += ev.delta;
      break;
    case EventType::KeyDown:
      in.lastKey = ev.key;
      break;
    default:
      break;
  }
}

bool PumpOne(Engine& e) {
  Event ev;
  if (!e.platform.PumpOne(&ev)) return false;
  host::HandleEvent(e, ev);
  return true;
}

}  // namespace mrv::text
