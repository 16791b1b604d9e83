// Buttons: the button table the script defines (picture, sprite, extended
// and custom-selection buttons, with the page's text buttons beside it) and
// the button wait that returns the button clicked or a code for a key, the
// wheel, a right click, the pointer leaving an area or the time running out.

#include <algorithm>

#include "graphics/graphics.h"
#include "persist/persist.h"
#include "script/context.h"
#include "sound/sound.h"
#include "input/input.h"
#include "script/error.h"
#include "platform/platform.h"
#include "text/internal.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

void ClearButtons(Engine& e) { e.text.buttonTable = ButtonTable{}; }

void AddButton(Engine& e, Button b, bool replace) {
  std::vector<Button>& table = e.text.buttonTable.entries;
  auto edge = [](int32_t from, int32_t size) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{from} + size - 1, INT32_MIN, INT32_MAX));
  };
  b.right = edge(b.x, b.width);
  b.bottom = edge(b.y, b.height);
  if (replace) {
    for (Button& old : table)
      if (old.number == b.number) {
        old = std::move(b);
        return;
      }
  }
  if (static_cast<int>(table.size()) >= limits::kButtons)
    ErrorReport(e, "エラー", "ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？");
  table.push_back(std::move(b));
}

bool AddSpriteButton(Engine& e, int32_t sprite, int32_t number, ButtonKind kind,
                     const std::string& action, bool replace) {
  if (sprite < 0 || sprite >= limits::kSprites) return false;
  const gfx::SpriteSlot& s = gfx::Sprite(e, sprite);
  if (s.name.empty() || s.surface.Empty()) return false;
  Button b;
  b.number = number;
  b.x = s.x;
  b.y = s.y;
  b.width = s.surface.CellWidth();
  b.height = s.surface.Height();
  b.kind = kind;
  b.sprite = sprite;
  b.action = action;
  AddButton(e, std::move(b), replace);
  return true;
}

bool HasCustomButtons(const Engine& e) {
  for (const Button& b : e.text.buttonTable.entries)
    if (b.kind == ButtonKind::Custom) return true;
  return false;
}

// ---------------------------------------------------------------------------
// The wait
// ---------------------------------------------------------------------------

namespace {

// A button of the table (index) or a text button of the page.
struct Hit {
  int table = -1;
  int text = -1;
  bool Any() const { return table >= 0 || text >= 0; }
  bool operator==(const Hit& o) const { return table == o.table && text == o.text; }
};

class ButtonWaiter {
 public:
  ButtonWaiter(Engine& e, bool textButtons, bool keepPage)
      : e_(e), t_(e.text), bt_(e.text.buttonTable), opt_(e.text.buttonOptions),
        textButtons_(textButtons), keepPage_(keepPage) {}

  int32_t Run();

 private:
  bool Over(const Button& b, int x, int y) const;
  Hit HitAt(int x, int y) const;
  int32_t NumberOf(const Hit& h) const {
    return h.table >= 0 ? bt_.entries[static_cast<size_t>(h.table)].number
                        : t_.buttons[static_cast<size_t>(h.text)].number;
  }
  void Light(const Hit& h, bool on);
  bool Moved(int x, int y);
  int32_t KeyCode(int key) const;
  int32_t Finish(int32_t code, bool endsPage);

  Engine& e_;
  TextState& t_;
  ButtonTable& bt_;
  ButtonOptions& opt_;
  const bool textButtons_, keepPage_;
  uint32_t start_ = 0;
  Hit lit_;
};

bool ButtonWaiter::Over(const Button& b, int x, int y) const {
  if (b.number <= bt_.maskButton) return false;
  if (x < b.x || x > b.right || y < b.y || y > b.bottom) return false;
  if (!bt_.transparentHit || (b.kind != ButtonKind::Sprite && b.kind != ButtonKind::Extended))
    return true;
  if (b.sprite < 0 || b.sprite >= limits::kSprites) return false;
  return !gfx::Sprite(e_, b.sprite).surface.ClearAt(x - b.x, y - b.y);
}

// The last button defined first; the page's text buttons after the table.
Hit ButtonWaiter::HitAt(int x, int y) const {
  Hit h;
  for (int i = static_cast<int>(bt_.entries.size()) - 1; i >= 0; --i)
    if (Over(bt_.entries[static_cast<size_t>(i)], x, y)) {
      h.table = i;
      return h;
    }
  if (!textButtons_) return h;
  for (int i = static_cast<int>(t_.buttons.size()) - 1; i >= 0; --i) {
    const TextButton& b = t_.buttons[static_cast<size_t>(i)];
    if (b.number > bt_.maskButton && x >= b.x && x <= b.lastX && y >= b.y &&
        y < b.y + t_.window.charHeight) {
      h.text = i;
      return h;
    }
  }
  return h;
}

void ButtonWaiter::Light(const Hit& h, bool on) {
  if (h.text >= 0) {
    RedrawTextButton(e_, h.text, on ? t_.window.linkActiveColor : t_.window.linkColor);
    if (on) t_.lastHighlightedButton = h.text;
    return;
  }
  if (h.table < 0) return;
  const Button& b = bt_.entries[static_cast<size_t>(h.table)];
  switch (b.kind) {
    case ButtonKind::Picture:
      if (on && !gfx::ButtonPicture(e_).Empty()) {
        gfx::Screen(e_).Blit(b.x, b.y, b.width, b.height, gfx::ButtonPicture(e_), b.srcX, b.srcY);
        PresentScreen(e_);
      } else if (!on) {
        RecomposeArea(e_, b.x, b.y, b.right, b.bottom);
      }
      break;
    case ButtonKind::Sprite: {
      if (gfx::Sprite(e_, b.sprite).name.empty()) break;
      gfx::SetSpriteCell(e_, b.sprite, on ? 1 : 0);
      gfx::ShowDirty(e_, 1, 0, "");
      break;
    }
    case ButtonKind::Extended:
      gfx::RunSpriteActions(e_, on ? b.action : bt_.defaultAction);
      gfx::ShowDirty(e_, 1, 0, "");
      break;
    case ButtonKind::Custom: {
      const std::vector<ChoiceItem>& items = t_.choice.custom;
      if (b.item < 0 || b.item >= static_cast<int>(items.size())) break;
      RedrawLayerText(e_, b.x, b.y, b.right, items[static_cast<size_t>(b.item)].text,
                      on ? t_.choice.hoverColor : t_.choice.normalColor);
      break;
    }
  }
}

// A pointer move: true when it left the area the wait is limited to.
bool ButtonWaiter::Moved(int x, int y) {
  const int32_t limit = bt_.areaLimit;
  if ((limit < 0 && y > -static_cast<int64_t>(limit)) || (limit > 0 && y < limit)) return true;
  Hit h = HitAt(x, y);
  if (h == lit_) return false;
  Light(lit_, false);
  Light(h, true);
  lit_ = h;
  return false;
}

// The code a key ends the wait with under the key options; 0: none.
int32_t ButtonWaiter::KeyCode(int key) const {
  switch (key) {
    case kKeyPageUp: return bt_.getPage || bt_.getPageUp ? -12 : 0;
    case kKeyPageDown: return bt_.getPage ? -13 : 0;
    case kKeyInsert: return bt_.getInsert ? -50 : 0;
    case 'Z': return bt_.getZxc ? -51 : 0;
    case 'X': return bt_.getZxc ? -52 : 0;
    case 'C': return bt_.getZxc ? -53 : 0;
    case kKeyReturn: return bt_.getEnter ? -19 : 0;
    case kKeyTab: return bt_.getTab ? -20 : 0;
    case kKeyUp: return bt_.getCursor ? -40 : 0;
    case kKeyRight: return bt_.getCursor ? -41 : 0;
    case kKeyDown: return bt_.getCursor ? -42 : 0;
    case kKeyLeft: return bt_.getCursor ? -43 : 0;
    case kKeySpace: return opt_.spaceReturns ? -11 : 0;
    case kKeyEscape: return opt_.useEscape ? -10 : 0;
    default:
      if (key >= kKeyF1 && key <= kKeyF12 && bt_.getFunction) return -21 - (key - kKeyF1);
      return 0;
  }
}

// Ends the wait. A click, the wheel, a right click, a key or the area limit
// also end the page of a custom selection (its lines are in the window).
int32_t ButtonWaiter::Finish(int32_t code, bool endsPage) {
  if (endsPage && !keepPage_ && HasCustomButtons(e_)) {
    CommitPage(e_);
    ClearTextPage(e_);
  }
  opt_.lastWaitTime = static_cast<int32_t>(e_.platform.Ticks() - start_);
  e_.input.advance = e_.input.rightClick = false;
  return code;
}

int32_t ButtonWaiter::Run() {
  input::InputState& in = e_.input;
  Platform& pf = e_.platform;
  if (!opt_.keepWindow && !textButtons_ && !keepPage_) HideTextWindow(e_);
  if (!textButtons_) {
    in.skipMode = false;
  } else {
    Event up;
    auto release = [](const Event& x) {
      return x.type == EventType::MouseUp && (x.button == kButtonLeft || x.button == kButtonRight);
    };
    if (pf.TakePendingIf(release, &up)) in.skipMode = in.autoMode = false;
  }
  input::DiscardClicksAndKeys(e_, true);
  in.advance = in.rightClick = false;
  if (!bt_.defaultAction.empty()) gfx::RunSpriteActions(e_, bt_.defaultAction);
  RecomposeArea(e_, 0, 0, e_.screenWidth - 1, e_.screenHeight - 1);

  start_ = pf.Ticks();
  const bool skip0 = in.skipMode, auto0 = in.autoMode;
  bool globalsWritten = false;
  if (t_.choice.pointerMessage) {
    int x, y;
    pf.PointerPos(&x, &y);
    if (Moved(x, y)) return Finish(-4, true);
  }
  for (;;) {
    if (bt_.getSkipOff && in.skipMode != skip0) return Finish(-60, false);
    if (bt_.getSkipOff && in.autoMode != auto0) return Finish(-61, false);
    if (textButtons_ && (in.skipMode || input::IsSkipKeyDown(e_))) return Finish(0, false);
    if (e_.quitting || e_.menuResetRequested) return Finish(0, false);
    const uint32_t elapsed = pf.Ticks() - start_;
    if (!globalsWritten && elapsed > 1000) {
      globalsWritten = true;
      e_.upcalls.savePersistentData(e_);
    }
    if (bt_.timeout >= 0 && elapsed >= static_cast<uint32_t>(bt_.timeout) &&
        (!bt_.waitForVoice || !snd::VoicePlaying(e_))) {
      snd::StopChannelSound(e_, 0);
      e_.upcalls.savePersistentData(e_);
      opt_.lastWaitTime = bt_.timeout;
      in.advance = in.rightClick = false;
      return opt_.useWheel ? -5 : -2;
    }

    Event ev;
    const bool got = input::PumpOne(e_, 5, &ev);
    if (got && ev.type == EventType::MouseMove && Moved(ev.x, ev.y)) return Finish(-4, true);
    if (got && ev.type == EventType::KeyDown && !ev.repeat && in.foreground) {
      if (int32_t code = KeyCode(ev.key)) {
        if (ev.key == kKeyEscape && opt_.escapeMoves && lit_.Any()) {
          pf.WarpPointer(opt_.escapeX, opt_.escapeY);
          if (Moved(opt_.escapeX, opt_.escapeY)) return Finish(-4, true);
        } else {
          while (in.foreground && pf.IsKeyDown(ev.key) && !e_.quitting) input::PumpOne(e_, 5);
          return Finish(code, true);
        }
      }
    }
    if (bt_.pressSelects && in.leftDown) in.advance = true;
    if (in.advance) {
      int x, y;
      pf.PointerPos(&x, &y);
      Hit h = HitAt(x, y);
      return Finish(h.Any() ? NumberOf(h) : 0, true);
    }
    if (opt_.useWheel && got && ev.type == EventType::Wheel && ev.delta != 0)
      return Finish(ev.delta > 0 ? -2 : -3, true);
    if (in.rightClick) return Finish(-1, true);
    if (lit_.Any() && (bt_.hoverMin != 0 || bt_.hoverMax != 0)) {
      int32_t n = NumberOf(lit_);
      if (n >= bt_.hoverMin && n <= bt_.hoverMax) return Finish(n, false);
    }
    WaitTick(e_);
  }
}

}  // namespace

int32_t ButtonWait(Engine& e, bool textButtons, bool keepPage) {
  ButtonWaiter w(e, textButtons, keepPage);
  return w.Run();
}

}  // namespace mrv::text
