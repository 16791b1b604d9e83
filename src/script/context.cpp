/*
 * Binds an engine to its subsystems' states, and enters hook subroutines by pushing a return
 * position, then jumping to a label.
 */
#include "script/context.h"

#include "script/error.h"

namespace mrv {

Engine::Engine(Platform& p, const SubsystemRefs& s, const Upcalls& u)
    : platform(p), upcalls(u), input(s.input), text(s.text), gfx(s.gfx), sound(s.sound), res(s.res),
      persist(s.persist), host(s.host), csv(s.csv) {}

void PushGosub(Engine& e, int32_t returnPosition, const char* overflow) {
  // Entries run from 0 to kCallStack - 1, so a depth equal to kCallStack leaves no room.
  if (e.stack.depth >= limits::kCallStack) ErrorReport(e, "スタックエラー", overflow);
  e.stack.entries[e.stack.depth++] = returnPosition;
}

void CallTextGosub(Engine& e, int32_t returnPosition) {
  PushGosub(e, returnPosition, "textgosub処理のせいでスタックが溢れました。");
  GotoLabel(e, e.hooks.textLabel);
}

void CallLoadGosub(Engine& e, int32_t returnPosition) {
  PushGosub(e, returnPosition, "gosub文のせいでスタックが溢れました。");
  GotoLabel(e, e.hooks.loadLabel);
}

void CallRightClickGosub(Engine& e, int32_t returnPosition, char interruptedWait) {
  PushGosub(e, returnPosition, "rgosub処理のせいでスタックが溢れました。");
  // The push has already raised depth: if it went from 3 to 4, the new frame is at index 3.
  e.hooks.rclickFrame = e.stack.depth - 1;
  e.hooks.rclickWait = interruptedWait;
  GotoLabel(e, e.hooks.rclickLabel);
}

}  // namespace mrv
