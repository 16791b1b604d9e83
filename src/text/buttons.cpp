// Buttons: the button table the script defines (picture, sprite, extended
// and custom-selection buttons, with the page's text buttons beside it) and
// the button wait that returns the button clicked or a code for a key, the
// wheel, a right click, the pointer leaving an area or the time running out; and the button
// commands, their rows at the end.

#include <algorithm>

#include "graphics/graphics.h"
#include "persist/persist.h"
#include "script/context.h"
#include "sound/sound.h"
#include "input/input.h"
#include "script/error.h"
#include "platform/platform.h"
#include "text/internal.h"
#include "script/args.h"
#include "script/sjis.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

void ClearButtons(Engine& e) { e.text.buttonTable = ButtonTable{}; }

// Adds a button to the table after working out its right and bottom edges. The position in the
// table is its depth: HitAt searches from the back, so a later button lies over earlier ones.
// Without replace several buttons may share a number; with it the first of that number is
// overwritten where it stands and keeps its depth.
void AddButton(Engine& e, Button b, bool replace) {
  std::vector<Button>& table = e.text.buttonTable.entries;
  // Edges are inclusive: x 100 with width 120 gives 219, and width 0 gives 99, left of x, so such
  // a button is never hit. The sum is taken in 64 bits and clamped, because script numbers near
  // the int32 limits would overflow.
  auto edge = [](int32_t from, int32_t size) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{from} + size - 1, INT32_MIN, INT32_MAX));
  };
  b.right = edge(b.x, b.width);
  b.bottom = edge(b.y, b.height);
  if (replace) {
    for (Button& old : table)
      if (old.number == b.number) {
        // Returning here skips the limit test below, so a replacement works in a full table too.
        old = std::move(b);
        return;
      }
  }
  // The limit applies to buttons that would lengthen the table, including a replace call that
  // found no button of its number.
  if (static_cast<int>(table.size()) >= limits::kButtons)
    ErrorReport(e, "エラー", "ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？");
  table.push_back(std::move(b));
}

// Makes a button from a loaded sprite. The rectangle is copied from the sprite's present position
// and cell size, so this does not follow a sprite moved afterwards. Returns false, with the table
// unchanged, for a number out of range or a sprite with no picture.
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

// Tells whether the table holds a button of a custom selection. Finish uses it to decide whether
// an answer also ends the text page.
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
  // An index into the button table or into the page's text buttons, -1 when unset. HitAt returns
  // as soon as it has filled one, so the two are not set together.
  int table = -1;
  int text = -1;
  bool Any() const { return table >= 0 || text >= 0; }
  // Moved compares hits to notice a change of button, and Offer to check that a button is the one
  // on top at its middle. Indices are compared, not numbers, since buttons can share a number.
  bool operator==(const Hit& o) const { return table == o.table && text == o.text; }
};

// Carries out one button wait. Run prepares the screen and input, then loops over events; Moved
// follows the pointer and has Light redraw what changes; Finish tidies up and hands back the code.
// The settings in bt_ vanish when ClearButtons replaces the table, while those in opt_ are
// separate and outlast it.
class ButtonWaiter {
 public:
  ButtonWaiter(Engine& e, bool textButtons, bool keepPage)
      : e_(e), t_(e.text), bt_(e.text.buttonTable), opt_(e.text.buttonOptions),
        textButtons_(textButtons), keepPage_(keepPage) {}

  int32_t Run();

 private:
  bool Over(const Button& b, int x, int y) const;
  Hit HitAt(int x, int y) const;
  // Call it only with a hit for which Any() is true; with both indices at -1 it would index out of
  // range.
  int32_t NumberOf(const Hit& h) const {
    return h.table >= 0 ? bt_.entries[static_cast<size_t>(h.table)].number
                        : t_.buttons[static_cast<size_t>(h.text)].number;
  }
  void Light(const Hit& h, bool on);
  bool Moved(int x, int y);
  int32_t KeyCode(int key) const;
  PlayerWait Offer() const;
  int32_t Finish(int32_t code, bool endsPage);

  Engine& e_;
  TextState& t_;
  ButtonTable& bt_;
  ButtonOptions& opt_;
  const bool textButtons_, keepPage_;
  // The tick count when the wait proper began, after the preparation. The time limit, the delayed
  // save and the reported waiting time count from it.
  uint32_t start_ = 0;
  // The button drawn lit at present. Moved is the one place that changes it, together with the
  // drawing, so it matches the screen.
  Hit lit_;
};

// Tests a point against one button: first the mask, then the rectangle, then the sprite's pixels
// when transbtn is on.
bool ButtonWaiter::Over(const Button& b, int x, int y) const {
  // With maskButton 9, buttons numbered 9 and below do not react and 10 does.
  if (b.number <= bt_.maskButton) return false;
  if (x < b.x || x > b.right || y < b.y || y > b.bottom) return false;
  // Picture and custom buttons have no sprite to look at, so they react over their whole rectangle
  // even with the pixel test on.
  if (!bt_.transparentHit || (b.kind != ButtonKind::Sprite && b.kind != ButtonKind::Extended))
    return true;
  if (b.sprite < 0 || b.sprite >= limits::kSprites) return false;
  // The pixel is looked up relative to the button's corner: a pointer at x 130 on a button at x
  // 100 tests column 30 of the sprite.
  return !gfx::Sprite(e_, b.sprite).surface.ClearAt(x - b.x, y - b.y);
}

// The last button defined first; the page's text buttons after the table.
Hit ButtonWaiter::HitAt(int x, int y) const {
  Hit h;
  // Runs backwards with a signed index so that the loop can end below 0 and an empty table is
  // skipped.
  for (int i = static_cast<int>(bt_.entries.size()) - 1; i >= 0; --i)
    if (Over(bt_.entries[static_cast<size_t>(i)], x, y)) {
      h.table = i;
      return h;
    }
  // Text buttons count only in the waits that asked for them; elsewhere they neither light nor
  // answer a click.
  if (!textButtons_) return h;
  for (int i = static_cast<int>(t_.buttons.size()) - 1; i >= 0; --i) {
    const TextButton& b = t_.buttons[static_cast<size_t>(i)];
    // lastX is inclusive, while the height runs up to but not including b.y plus the character
    // height. Offer subtracts 1 for its bottom edge to match.
    if (b.number > bt_.maskButton && x >= b.x && x <= b.lastX && y >= b.y &&
        y < b.y + t_.window.charHeight) {
      h.text = i;
      return h;
    }
  }
  return h;
}

// Draws a button lit or puts its normal look back, in the way its kind needs. A hit with no button
// is ignored, so Moved can pass the old and the new hit without testing them.
void ButtonWaiter::Light(const Hit& h, bool on) {
  if (h.text >= 0) {
    RedrawTextButton(e_, h.text, on ? t_.window.linkActiveColor : t_.window.linkColor);
    // Kept after the pointer has left, so CmdErasetextbtn knows which text button to draw in the
    // normal colour.
    if (on) t_.lastHighlightedButton = h.text;
    return;
  }
  if (h.table < 0) return;
  const Button& b = bt_.entries[static_cast<size_t>(h.table)];
  switch (b.kind) {
    case ButtonKind::Picture:
      // The lit look is copied straight onto the screen surface. To undo it, the area is composed
      // again from the scene, which brings back whatever lies beneath. With no btndef picture,
      // lighting the button changes nothing.
      if (on && !gfx::ButtonPicture(e_).Empty()) {
        gfx::Screen(e_).Blit(b.x, b.y, b.width, b.height, gfx::ButtonPicture(e_), b.srcX, b.srcY);
        PresentScreen(e_);
      } else if (!on) {
        RecomposeArea(e_, b.x, b.y, b.right, b.bottom);
      }
      break;
    case ButtonKind::Sprite: {
      // The sprite can have been cleared since the button was made, so its name is tested again.
      if (gfx::Sprite(e_, b.sprite).name.empty()) break;
      gfx::SetSpriteCell(e_, b.sprite, on ? 1 : 0);
      gfx::ShowDirty(e_, 1, 0, "");
      break;
    }
    case ButtonKind::Extended:
      // An extended button has no undo of its own: leaving it runs the one default action set by
      // exbtn_d.
      gfx::RunSpriteActions(e_, on ? b.action : bt_.defaultAction);
      gfx::ShowDirty(e_, 1, 0, "");
      break;
    case ButtonKind::Custom: {
      const std::vector<ChoiceItem>& items = t_.choice.custom;
      // The item index is checked against the present list, since the button holds only a number
      // and not the text.
      if (b.item < 0 || b.item >= static_cast<int>(items.size())) break;
      RedrawLayerText(e_, b.x, b.y, b.right, items[static_cast<size_t>(b.item)].text,
                      on ? t_.choice.hoverColor : t_.choice.normalColor);
      break;
    }
  }
}

// A pointer move: true when it left the area the wait is limited to.
bool ButtonWaiter::Moved(int x, int y) {
  // A limit of 100 ends the wait at y 99 but not at 100; a limit of -400 ends it at 401 but not at
  // 400. The negation is done in 64 bits because the lowest int32 has no positive counterpart. On
  // leaving, the lit button is not redrawn.
  const int32_t limit = bt_.areaLimit;
  if ((limit < 0 && y > -static_cast<int64_t>(limit)) || (limit > 0 && y < limit)) return true;
  Hit h = HitAt(x, y);
  // Moves within the same button, or within empty space, end here without any drawing.
  if (h == lit_) return false;
  // The old button is put back before the new one is lit. In the other order, undoing an
  // overlapping button could erase the new look, and the default action could undo what the new
  // extended button has just done.
  Light(lit_, false);
  Light(h, true);
  lit_ = h;
  return false;
}

// The buttons the player can press, each at the middle of its rectangle
// where that point finds it (a button covered there is left out).
PlayerWait ButtonWaiter::Offer() const {
  // Collects what the player can press, for the WaitingForPlayer object in Run. Targets hold
  // button numbers; items additionally hold the texts of a custom selection.
  PlayerWait w{PlayerWait::Kind::Buttons, {}, {}};
  auto offer = [&](const Hit& h, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    // The middle of 100 to 219 is 159. The sum is taken in 64 bits because AddButton allows edges
    // up to the int32 maximum.
    const int x = static_cast<int>((left + right) / 2), y = static_cast<int>((top + bottom) / 2);
    // HitAt applies the mask, the transparency and the stacking order, so a button is offered only
    // where a click at that point would choose it.
    if (HitAt(x, y) == h) w.targets.push_back({NumberOf(h), {}, x, y});
  };
  const std::vector<ChoiceItem>& items = t_.choice.custom;
  for (size_t i = 0; i < bt_.entries.size(); ++i) {
    const Button& b = bt_.entries[i];
    const size_t offered = w.targets.size();
    offer(Hit{static_cast<int>(i), -1}, b.x, b.y, b.right, b.bottom);
    // An item is listed only if its button has just been offered, so targets.back() is that
    // button's point. Items are numbered from 1: item 0 is listed as 1.
    if (w.targets.size() > offered && b.kind == ButtonKind::Custom && b.item >= 0 &&
        b.item < static_cast<int>(items.size()))
      w.items.push_back({b.item + 1, SjisToUtf8(items[static_cast<size_t>(b.item)].text), w.targets.back().x,
                         w.targets.back().y});
  }
  if (textButtons_)
    for (size_t i = 0; i < t_.buttons.size(); ++i) {
      const TextButton& b = t_.buttons[i];
      offer(Hit{-1, static_cast<int>(i)}, b.x, b.y, b.lastX, b.y + t_.window.charHeight - 1);
    }
  // The items in their order, each once (at its first button).
  std::stable_sort(w.items.begin(), w.items.end(),
                   [](const PlayerWait::Target& a, const PlayerWait::Target& b) { return a.number < b.number; });
  // unique removes only neighbours, hence the sort by number before it. The sort is stable, so
  // among several buttons of one item the one defined first is kept.
  w.items.erase(std::unique(w.items.begin(), w.items.end(),
                            [](const PlayerWait::Target& a, const PlayerWait::Target& b) { return a.number == b.number; }),
                w.items.end());
  return w;
}

// The code a key ends the wait with under the key options; 0: none.
int32_t ButtonWaiter::KeyCode(int key) const {
  // Each key counts only when its option was switched on; Space is on until spclclk. Zero means
  // the key does not end the wait, so none of the codes may be 0.
  switch (key) {
    // Page Up answers to either option, Page Down only to getPage.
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
      // F1 gives -21 and F12 gives -32.
      if (key >= kKeyF1 && key <= kKeyF12 && bt_.getFunction) return -21 - (key - kKeyF1);
      return 0;
  }
}

// Ends the wait. A click, the wheel, a right click, a key or the area limit
// also end the page of a custom selection (its lines are in the window).
int32_t ButtonWaiter::Finish(int32_t code, bool endsPage) {
  // The page is committed to the backlog before it is cleared. Callers pass endsPage false when
  // the wait ended without a choice by the player, such as skip mode, quitting or a hover result,
  // and selectbtnwait prevents the clearing with keepPage_.
  if (endsPage && !keepPage_ && HasCustomButtons(e_)) {
    CommitPage(e_);
    ClearTextPage(e_);
  }
  // The unsigned subtraction gives the right duration even if the tick counter wrapped during the
  // wait.
  opt_.lastWaitTime = static_cast<int32_t>(e_.platform.Ticks() - start_);
  // Uses up the click that ended the wait, so what the script does next does not see it again.
  e_.input.advance = e_.input.rightClick = false;
  return code;
}

// Prepares the screen and the input, checks where the pointer already is, then loops until
// something gives an answer. The order of the tests in the loop decides which answer wins when
// several apply in the same pass.
int32_t ButtonWaiter::Run() {
  input::InputState& in = e_.input;
  Platform& pf = e_.platform;
  // Only the plain waits hide the text window; a wait for text buttons needs it, as they are drawn
  // there.
  if (!opt_.keepWindow && !textButtons_ && !keepPage_) HideTextWindow(e_);
  if (!textButtons_) {
    in.skipMode = false;
  } else {
    Event up;
    auto release = [](const Event& x) {
      return x.type == EventType::MouseUp && (x.button == kButtonLeft || x.button == kButtonRight);
    };
    // A mouse release still queued from before the wait turns skip and auto mode off. This must
    // come before DiscardClicksAndKeys, which would drop the event unseen.
    if (pf.TakePendingIf(release, &up)) in.skipMode = in.autoMode = false;
  }
  // Input from before the wait must not choose a button that the player has not yet seen.
  input::DiscardClicksAndKeys(e_, true);
  in.advance = in.rightClick = false;
  // Brings the extended buttons to their unlit state before the whole screen is composed.
  if (!bt_.defaultAction.empty()) gfx::RunSpriteActions(e_, bt_.defaultAction);
  RecomposeArea(e_, 0, 0, e_.screenWidth - 1, e_.screenHeight - 1);

  start_ = pf.Ticks();
  // The modes at the start, after the changes above, so with getskipoff only a change during the
  // wait ends it.
  const bool skip0 = in.skipMode, auto0 = in.autoMode;
  bool globalsWritten = false;
  // Lights the button already under the pointer without waiting for a move. A pointer that starts
  // outside the btnarea limit ends the wait here with -4.
  if (t_.choice.pointerMessage) {
    int x, y;
    pf.PointerPos(&x, &y);
    if (Moved(x, y)) return Finish(-4, true);
  }
  // The offer is made once, after the first pointer check, and the object lives until Run returns.
  input::WaitingForPlayer waiting(e_, Offer());
  for (;;) {
    // Tested before the skip test below, so with getskipoff a text button wait reports -60 when
    // skip mode is turned on, not 0.
    if (bt_.getSkipOff && in.skipMode != skip0) return Finish(-60, false);
    if (bt_.getSkipOff && in.autoMode != auto0) return Finish(-61, false);
    // Text button waits give way to skipping and answer 0. The plain waits have switched skip mode
    // off above and do not test it here.
    if (textButtons_ && (in.skipMode || input::IsSkipKeyDown(e_))) return Finish(0, false);
    if (e_.quitting || e_.menuResetRequested) return Finish(0, false);
    const uint32_t elapsed = pf.Ticks() - start_;
    // Saves the persistent data once per wait, and only after more than 1000 ticks, so a quick
    // answer or a script that waits in short turns does not write each time.
    if (!globalsWritten && elapsed > 1000) {
      globalsWritten = true;
      e_.upcalls.savePersistentData(e_);
    }
    // A negative limit means none, and 0 expires on the first pass. With btntime2 the limit is a
    // minimum: once it has passed, the test is repeated each pass until no voice sounds.
    if (bt_.timeout >= 0 && elapsed >= static_cast<uint32_t>(bt_.timeout) &&
        (!bt_.waitForVoice || !snd::VoicePlaying(e_))) {
      snd::StopChannelSound(e_, 0);
      e_.upcalls.savePersistentData(e_);
      // Returns without Finish: the time reported is the limit itself, not the slightly longer
      // time measured, and the page of a custom selection is left as it is.
      opt_.lastWaitTime = bt_.timeout;
      in.advance = in.rightClick = false;
      // With the wheel in use -2 already means wheel up, so running out of time is reported as -5.
      return opt_.useWheel ? -5 : -2;
    }

    Event ev;
    const bool got = input::PumpOne(e_, 5, &ev);
    if (got && ev.type == EventType::MouseMove && Moved(ev.x, ev.y)) return Finish(-4, true);
    // Only a fresh press counts. System repeats are ignored, so a key held from before cannot end
    // one wait after another.
    if (got && ev.type == EventType::KeyDown && !ev.repeat && in.foreground) {
      if (int32_t code = KeyCode(ev.key)) {
        // This branch needs useescspc as well, since KeyCode gives 0 for Escape without it. With
        // no button lit, Escape ends the wait as usual.
        if (ev.key == kKeyEscape && opt_.escapeMoves && lit_.Any()) {
          pf.WarpPointer(opt_.escapeX, opt_.escapeY);
          // The hover state is updated directly from the new position, without relying on the warp
          // to produce a move event. If that position is outside the area limit, the wait ends
          // with -4.
          if (Moved(opt_.escapeX, opt_.escapeY)) return Finish(-4, true);
        } else {
          while (in.foreground && pf.IsKeyDown(ev.key) && !e_.quitting) input::PumpOne(e_, 5);
          // Returned only after the loop above has seen the key go up, so the same press cannot
          // act on whatever follows. Losing the foreground or quitting ends that loop too.
          return Finish(code, true);
        }
      }
    }
    // With btndown on, a held left button is turned into a click here, so the code below treats
    // both alike.
    if (bt_.pressSelects && in.leftDown) in.advance = true;
    if (in.advance) {
      int x, y;
      pf.PointerPos(&x, &y);
      // The button is looked up at the pointer's position now, not taken from lit_, so a click
      // that came without a move event still finds the right one. A click on no button gives 0.
      Hit h = HitAt(x, y);
      return Finish(h.Any() ? NumberOf(h) : 0, true);
    }
    // The wheel shares the number -2 with the time limit's default code, which is why the limit
    // changes its own code when useWheel is set.
    if (opt_.useWheel && got && ev.type == EventType::Wheel && ev.delta != 0)
      return Finish(ev.delta > 0 ? -2 : -3, true);
    if (in.rightClick) return Finish(-1, true);
    // A range of 0, 0 is off. With getmouseover 10, 20 a lit button 15 ends the wait with 15, also
    // when the pointer was on it from the start. The page is not ended, because the player has
    // chosen nothing yet.
    if (lit_.Any() && (bt_.hoverMin != 0 || bt_.hoverMax != 0)) {
      int32_t n = NumberOf(lit_);
      if (n >= bt_.hoverMin && n <= bt_.hoverMax) return Finish(n, false);
    }
    WaitTick(e_);
  }
}

}  // namespace

// Runs one wait for the commands. textButtons adds the page's text buttons and keeps the window
// shown; keepPage keeps the page after a custom selection. btnwait passes false for both,
// textbtnwait only textButtons, and selectbtnwait both.
int32_t ButtonWait(Engine& e, bool textButtons, bool keepPage) {
  ButtonWaiter w(e, textButtons, keepPage);
  return w.Run();
}

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------

static void CmdBtndef(Engine& e) {
  SkipBlanks(e);
  // The cursor is remembered so that, if the argument is not the word clear, the whole of it can
  // be read again as a string.
  int32_t start = e.cursor;
  const bool clear = ReadKeyword(e, {"clear"}) == 0;
  // Both forms empty the table first, which also drops the time limit, the area limit, the mask
  // and the key settings kept in it.
  ClearButtons(e);
  if (clear) return;
  e.cursor = start;
  gfx::SetButtonPicture(e, ReadStringExpr(e));
}

static void CmdBtn(Engine& e) {
  // Reads the number, x, y, width, height and the corner of the lit look in the btndef picture, in
  // that order.
  const auto v = ReadNumberList<7>(e);
  Button b;
  b.number = v[0];
  b.x = v[1];
  b.y = v[2];
  b.width = v[3];
  b.height = v[4];
  b.srcX = v[5];
  b.srcY = v[6];
  // Added without replacing, so a second btn of the same number is another button, lying over the
  // first where they overlap.
  AddButton(e, std::move(b), false);
}

// Sprite buttons: sprite, n [, action]; `minCells` cells or more, and only
// over a sprite that is there.
static void SpriteButton(Engine& e, ButtonKind kind, int minCells, bool replace) {
  int32_t sprite = ReadNumberExpr(e);
  ExpectComma(e);
  int32_t number = ReadNumberExpr(e);
  std::string action;
  if (kind == ButtonKind::Extended) {
    ExpectComma(e);
    action = ReadStringExpr(e);
    // Checked before the tests of the sprite, so a badly written action string is reported even
    // when no button would be made.
    gfx::CheckSpriteActions(e, action);
  }
  // The range must be tested before gfx::Sprite is called with the number. Out of range, like too
  // few cells, makes no button and gives no message.
  if (sprite < 0 || sprite >= limits::kSprites) return;
  if (gfx::Sprite(e, sprite).surface.cellCount < minCells) return;
  AddSpriteButton(e, sprite, number, kind, action, replace);
}
// This command and those after it read their arguments in SpriteButton and differ only in the
// kind, the fewest cells accepted and whether a button of the same number is replaced.
static void CmdSpbtn(Engine& e) { SpriteButton(e, ButtonKind::Sprite, 1, false); }
static void CmdSpbtn2(Engine& e) { SpriteButton(e, ButtonKind::Sprite, 1, true); }
// Two cells or more are needed because Light shows cell 1 for the lit look and cell 0 otherwise.
static void CmdCellcheckspbtn(Engine& e) { SpriteButton(e, ButtonKind::Sprite, 2, false); }
static void CmdExistspbtn(Engine& e) { SpriteButton(e, ButtonKind::Sprite, 1, false); }
static void CmdExbtn(Engine& e) { SpriteButton(e, ButtonKind::Extended, 1, false); }
static void CmdCellcheckexbtn(Engine& e) { SpriteButton(e, ButtonKind::Extended, 2, false); }

// Sets what Light runs when the pointer leaves an extended button and what Run carries out at the
// start of a wait. It is part of the table, so btndef clears it.
static void CmdExbtnD(Engine& e) {
  const std::string action = ReadStringExpr(e);
  gfx::CheckSpriteActions(e, action);
  e.text.buttonTable.defaultAction = action;
}

static void CmdDelbtn(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  for (Button& b : e.text.buttonTable.entries)
    if (b.number == n) {
      // The right edge is moved by the same distance as x, so it must be worked out before x is
      // overwritten. A button from 0 to 99 then runs from 999 to 1098. The loop goes on, so
      // duplicates of the number move too.
      b.right += 999 - b.x;
      b.x = 999;
    }
}

static void CmdBtncancel(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  std::vector<Button>& table = e.text.buttonTable.entries;
  // The count is limited to what the table holds: with three buttons, n = 1 leaves two, n = 5
  // leaves none and n = -1 leaves all three. Negative numbers are raised to 0 before the unsigned
  // conversion, which would make them huge.
  table.resize(table.size() - std::clamp<size_t>(static_cast<size_t>(std::max(n, 0)), 0, table.size()));
}

// The sign chooses the side of the limit; Moved tests it, also for the pointer's first position in
// a wait.
static void CmdBtnarea(Engine& e) { e.text.buttonTable.areaLimit = ReadNumberExpr(e); }
static void CmdBtndown(Engine& e) { e.text.buttonTable.pressSelects = ReadNumberExpr(e); }
// Kept as a number to compare with, not as a button: Over and HitAt ignore each button whose
// number is not above it.
static void CmdMaskbtn(Engine& e) { e.text.buttonTable.maskButton = ReadNumberExpr(e); }
static void CmdTransbtn(Engine& e) { e.text.buttonTable.transparentHit = true; }
// Stored with the options and not in the table, so unlike transbtn above it survives btndef.
static void CmdBtnnowindowerase(Engine& e) { e.text.buttonOptions.keepWindow = true; }

static void CmdGetmouseover(Engine& e) {
  ButtonTable& bt = e.text.buttonTable;
  // Both ends are inclusive. The setting is kept in the table and stays on for later waits until
  // btndef or a new getmouseover.
  bt.hoverMin = ReadNumberExpr(e);
  ExpectComma(e);
  bt.hoverMax = ReadNumberExpr(e);
}

// The button waits' time limit (btntime, btntimer; btntime2 also waits for
// the voice).
static void ButtonTimeout(Engine& e, bool waitForVoice) {
  // Limit and voice flag are set together, so a btntime after a btntime2 also ends the waiting for
  // the voice.
  e.text.buttonTable.timeout = ReadNumberExpr(e);
  e.text.buttonTable.waitForVoice = waitForVoice;
}
static void CmdBtntime(Engine& e) { ButtonTimeout(e, false); }
static void CmdBtntime2(Engine& e) { ButtonTimeout(e, true); }

// The result variable of the button waits: "%" (or "$", which gets the
// number as text); anything else is the command's error.
struct ResultTarget {
  // Which kind of variable was named, and below it its index, numeric or string accordingly.
  bool text = false;
  int n = 0;
};
static ResultTarget ReadResultTarget(Engine& e, const char* message) {
  ResultTarget r;
  // The next character is only looked at, so the reader called below still sees the whole
  // variable. An argument of neither kind goes to ReadNumVar and fails with the command's own
  // message.
  r.text = PeekArgument(e) == '$';
  r.n = r.text ? ReadStrVar(e, message) : ReadNumVar(e, message);
  return r;
}
// Writes an answer to the variable ReadResultTarget found; a string variable gets decimal text,
// such as "-1".
static void StoreResult(Engine& e, const ResultTarget& r, int32_t value) {
  if (r.text) e.vars.str[r.n] = std::to_string(value);
  else StoreNumber(e, r.n, value);
}

static void CmdBtnwait(Engine& e) {
  // The variable is read before the wait, so a wrong argument is reported at once and not after
  // the player has answered.
  ResultTarget r = ReadResultTarget(e, "btnwaitの第一引数は数字変数です。");
  int32_t result = ButtonWait(e, false, false);
  // Only a positive answer, a chosen button, removes the buttons. After 0 or a negative code they
  // stay, so the script can simply wait again.
  if (result > 0) {
    gfx::SetButtonPicture(e, "");
    // Only the entries are removed, not the whole table, so the time limit and the key settings
    // still hold until btndef.
    e.text.buttonTable.entries.clear();
  }
  StoreResult(e, r, result);
}

static void CmdBtnwait2(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "btnwaitの第一引数は数字変数です。");
  // Unlike btnwait, the buttons and the picture stay whatever the answer is.
  StoreResult(e, r, ButtonWait(e, false, false));
}

static void CmdTextbtnwait(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "textbtnwaitの第一引数は数字変数です。");
  StoreResult(e, r, ButtonWait(e, true, false));
}

static void CmdSelectbtnwait(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "textbtnwaitの第一引数は数字変数です。");
  // The second flag is the only difference from textbtnwait: Finish then leaves the page of a
  // custom selection standing.
  StoreResult(e, r, ButtonWait(e, true, true));
}

static void CmdTbtnwait(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "tbtnwaitの第一引数は数字変数です。");
  e.text.buttons.clear();
  // The index would otherwise point into the list that has just been emptied.
  e.text.lastHighlightedButton = -1;
  StoreResult(e, r, 0);
}

static void CmdGetbtntimer(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "getbtntimerの第一引数は数字変数です。");
  // The value comes from the last wait: the time measured by Finish, or the limit itself when the
  // wait ran out of time.
  StoreResult(e, r, e.text.buttonOptions.lastWaitTime);
}

// This flag and the ones after it up to getskipoff belong to the button table, so they have to be
// given again after each btndef.
static void CmdGetenter(Engine& e) { e.text.buttonTable.getEnter = true; }
static void CmdGettab(Engine& e) { e.text.buttonTable.getTab = true; }
static void CmdGetfunction(Engine& e) { e.text.buttonTable.getFunction = true; }
static void CmdGetcursor(Engine& e) { e.text.buttonTable.getCursor = true; }
static void CmdGetzxc(Engine& e) { e.text.buttonTable.getZxc = true; }
static void CmdGetinsert(Engine& e) { e.text.buttonTable.getInsert = true; }
static void CmdGetpage(Engine& e) { e.text.buttonTable.getPage = true; }
static void CmdGetpageup(Engine& e) { e.text.buttonTable.getPageUp = true; }
static void CmdGetskipoff(Engine& e) { e.text.buttonTable.getSkipOff = true; }
// From here the settings go to the button options, which btndef leaves alone.
static void CmdUsewheel(Engine& e) { e.text.buttonOptions.useWheel = true; }
static void CmdUseescspc(Engine& e) { e.text.buttonOptions.useEscape = true; }
// KeyCode then gives 0 for Space, so the key no longer ends the wait with -11.
static void CmdSpclclk(Engine& e) { e.text.buttonOptions.spaceReturns = false; }

static void CmdEscoutcursor(Engine& e) {
  ButtonOptions& o = e.text.buttonOptions;
  o.escapeX = ReadNumberExpr(e);
  ExpectComma(e);
  o.escapeY = ReadNumberExpr(e);
  // Set only after both coordinates have been read. Run uses them when Escape is pressed while a
  // button is lit.
  o.escapeMoves = true;
}


static void CmdTextbtnstart(Engine& e) { e.text.textButtonStart = ReadNumberExpr(e); }

static void CmdTextexbtn(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  ExpectComma(e);
  std::string s = ReadStringExpr(e);
  // Goes through the whole list, since several text buttons of a page may share a number and each
  // gets the string.
  for (TextButton& b : e.text.buttons)
    if (b.number == n) b.extra = s;
}

static void CmdGettextbtnstr(Engine& e) {
  int v = ReadStrVar(e, "gettextbtnstrの第１引数は文字変数です。");
  int32_t n = ReadNextNumber(e);
  // Stays empty when no text button has the number, and the variable is then set to that, so no
  // earlier text is left in it.
  std::string text;
  for (const TextButton& b : e.text.buttons)
    if (b.number == n) {
      text = b.text;
      // Stops at the first match, so among buttons sharing a number the earliest on the page gives
      // the text.
      break;
    }
  e.vars.str[v] = text;
}

static void CmdErasetextbtn(Engine& e) {
  TextState& t = e.text;
  // With no text buttons on the page there is nothing to redraw. Otherwise the index is the one
  // Light stored when it last lit a text button.
  if (t.buttons.empty()) return;
  RedrawTextButton(e, t.lastHighlightedButton, t.window.linkColor);
}

// Rows of name, handler, phase, usage and summary, as for the backlog. btntime and btntimer are
// two names for one handler. The phase matters for settings kept in the table: those given in the
// define block last only until the table is next cleared.
static const CommandRow kButtonCommands[] = {
    {"textbtnstart", CmdTextbtnstart, PhaseGroup::Both, "textbtnstart n",
     "sets the first number of the page's text buttons"},
    {"textexbtn", CmdTextexbtn, PhaseGroup::Game, "textexbtn n, text:string",
     "gives text button n an extended-button string"},
    {"gettextbtnstr", CmdGettextbtnstr, PhaseGroup::Game, "gettextbtnstr $v, n",
     "reads the text of text button n"},
    {"erasetextbtn", CmdErasetextbtn, PhaseGroup::Game, "erasetextbtn",
     "forgets the page's text buttons"},
    // buttons
    {"btndef", CmdBtndef, PhaseGroup::Game, "btndef tag:picture | {clear}",
     "loads the picture buttons are cut from, and clears the buttons"},
    {"btn", CmdBtn, PhaseGroup::Game, "btn n, x, y, w, h, ox, oy",
     "makes button n from a part of the btndef picture"},
    {"spbtn", CmdSpbtn, PhaseGroup::Game, "spbtn sprite, n", "makes a sprite button n"},
    {"spbtn2", CmdSpbtn2, PhaseGroup::Game, "spbtn2 sprite, n",
     "makes a sprite button n in place of a button of that number"},
    {"cellcheckspbtn", CmdCellcheckspbtn, PhaseGroup::Game, "cellcheckspbtn sprite, n",
     "makes a sprite button when the sprite has several cells"},
    {"existspbtn", CmdExistspbtn, PhaseGroup::Game, "existspbtn sprite, n",
     "makes a sprite button when the sprite is loaded"},
    {"exbtn", CmdExbtn, PhaseGroup::Game, "exbtn sprite, n, actions:string",
     "makes a button that runs sprite actions while the pointer is on it"},
    {"cellcheckexbtn", CmdCellcheckexbtn, PhaseGroup::Game,
     "cellcheckexbtn sprite, n, actions:string",
     "makes an extended button when the sprite has several cells"},
    {"exbtn_d", CmdExbtnD, PhaseGroup::Game, "exbtn_d actions:string",
     "sets the sprite actions when no button is under the pointer"},
    {"delbtn", CmdDelbtn, PhaseGroup::Game, "delbtn n", "removes button n"},
    {"btncancel", CmdBtncancel, PhaseGroup::Game, "btncancel n", "removes the last n buttons"},
    {"btnarea", CmdBtnarea, PhaseGroup::Game, "btnarea n",
     "limits where buttons react to the pointer"},
    {"btndown", CmdBtndown, PhaseGroup::Game, "btndown n",
     "selects a button when it is pressed, not released (1)"},
    {"maskbtn", CmdMaskbtn, PhaseGroup::Game, "maskbtn n",
     "sets the button whose picture masks the others"},
    {"transbtn", CmdTransbtn, PhaseGroup::Both, "transbtn",
     "lets transparent pixels of sprite buttons ignore the pointer"},
    {"btnnowindowerase", CmdBtnnowindowerase, PhaseGroup::Define, "btnnowindowerase",
     "keeps the text window shown during button waits"},
    {"getmouseover", CmdGetmouseover, PhaseGroup::Game, "getmouseover min, max",
     "returns buttons from min to max when the pointer moves onto them"},
    {"btntime", CmdBtntime, PhaseGroup::Game, "btntime n",
     "ends the next button waits after n milliseconds"},
    {"btntimer", CmdBtntime, PhaseGroup::Game, "btntimer n",
     "ends the next button waits after n milliseconds"},
    {"btntime2", CmdBtntime2, PhaseGroup::Game, "btntime2 n",
     "ends the next button waits after n milliseconds, once the voice has ended"},
    {"btnwait", CmdBtnwait, PhaseGroup::Game, "btnwait %v | $v",
     "waits for a button and stores its number in %v; clears the buttons"},
    {"btnwait2", CmdBtnwait2, PhaseGroup::Game, "btnwait2 %v | $v",
     "waits for a button and stores its number in %v; keeps the buttons"},
    {"textbtnwait", CmdTextbtnwait, PhaseGroup::Game, "textbtnwait %v | $v",
     "waits for a button or a text button"},
    {"selectbtnwait", CmdSelectbtnwait, PhaseGroup::Game, "selectbtnwait %v | $v",
     "waits for a button or a text button, keeping the page"},
    {"tbtnwait", CmdTbtnwait, PhaseGroup::Game, "tbtnwait %v | $v",
     "sets %v to 0 and forgets the page's text buttons"},
    {"getbtntimer", CmdGetbtntimer, PhaseGroup::Game, "getbtntimer %v | $v",
     "reads how long the last button wait took"},
    {"getenter", CmdGetenter, PhaseGroup::Game, "getenter",
     "lets button waits return the Enter key"},
    {"gettab", CmdGettab, PhaseGroup::Game, "gettab", "lets button waits return the Tab key"},
    {"getfunction", CmdGetfunction, PhaseGroup::Game, "getfunction",
     "lets button waits return the function keys"},
    {"getcursor", CmdGetcursor, PhaseGroup::Game, "getcursor",
     "lets button waits return the arrow keys"},
    {"getzxc", CmdGetzxc, PhaseGroup::Game, "getzxc",
     "lets button waits return the Z, X and C keys"},
    {"getinsert", CmdGetinsert, PhaseGroup::Game, "getinsert",
     "lets button waits return the Insert key"},
    {"getpage", CmdGetpage, PhaseGroup::Game, "getpage",
     "lets button waits return Page Up and Page Down"},
    {"getpageup", CmdGetpageup, PhaseGroup::Game, "getpageup", "lets button waits return Page Up"},
    {"getskipoff", CmdGetskipoff, PhaseGroup::Game, "getskipoff", "lets button waits return Ctrl"},
    {"usewheel", CmdUsewheel, PhaseGroup::Define, "usewheel",
     "lets button waits return the mouse wheel"},
    {"useescspc", CmdUseescspc, PhaseGroup::Define, "useescspc", "lets button waits return Escape"},
    {"spclclk", CmdSpclclk, PhaseGroup::Game, "spclclk", "makes Space a click in button waits"},
    {"escoutcursor", CmdEscoutcursor, PhaseGroup::Game, "escoutcursor x, y",
     "moves the pointer there when Escape is pressed in a button wait"},
};

// The reference entries of the buttons (see CommandDoc).
static const CommandDoc kButtonDocs[] = {
    {"textbtnstart",
     "n: the number the first text button of each page gets (default 1)",
     "Text buttons are written in the text as `<text>` (or `<7text>` for a chosen number): they "
     "are drawn in the link colour and `textbtnwait` returns their number. A text button with "
     "no number of its own gets the next one in turn; the count starts at n again at each new "
     "page.",
     "none", "nothing", "textbtnstart 10\n<はい>　<いいえ>\ntextbtnwait %0"},
    {"textexbtn",
     "n: the number of the text buttons of the page to mark\n"
     "text: the string to keep with them",
     "Keeps a string with every text button of the page numbered n, until the page is cleared. "
     "Nothing in the engine reads it back at present.",
     "none", "nothing", "<はい>\ntextexbtn 1, \"P10,1\"\ntextbtnwait %0"},
    {"gettextbtnstr",
     "$v: set to the button's text\n"
     "n: the number of a text button of the page",
     "Reads the text written between `<` and `>` of the page's text button numbered n (the "
     "first of them when several share the number), to tell the player's choice in words.",
     "`gettextbtnstrの第１引数は文字変数です。`: the first argument is not a string variable",
     "the text in $v, or an empty string when the page has no such button",
     "<はい>\ntextbtnwait %0\ngettextbtnstr $0, %0"},
    {"erasetextbtn", "",
     "Draws the text button lit last in the normal link colour again, so no text button looks "
     "chosen once the wait is over. The buttons stay on the page.",
     "none", "nothing", "<はい>\ntextbtnwait %0\nerasetextbtn"},
    {"spbtn2",
     "sprite: the sprite, 0 to 999, loaded already\n"
     "n: the button's number, 1 or more: what the button wait gives when it is clicked",
     "As `spbtn`, but a button of the same number already defined is replaced (it takes the sprite's rectangle) instead of a second one being added. A sprite out of range or empty makes no button and leaves the old one.",
     "`ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？`: 512 buttons "
     "are defined already",
     "nothing",
     "lsp 20, \":l/2,0,3;button.png\", 100, 300\nbtndef clear\nspbtn 20, 1\nspbtn2 20, 1\nbtnwait %0"},
    {"cellcheckspbtn",
     "sprite: the sprite, 0 to 999, loaded already\n"
     "n: the button's number, 1 or more: what the button wait gives when it is clicked",
     "As `spbtn`, but only when the sprite has two cells or more (a lit look): a sprite of one cell makes no button, without a message.",
     "`ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？`: 512 buttons "
     "are defined already",
     "nothing",
     "lsp 20, \":l/2,0,3;button.png\", 100, 300\nbtndef clear\ncellcheckspbtn 20, 1\nbtnwait %0"},
    {"existspbtn",
     "sprite: the sprite, 0 to 999, loaded already\n"
     "n: the button's number, 1 or more: what the button wait gives when it is clicked",
     "The same as `spbtn`: a button only when the sprite is loaded, without a message otherwise. A sprite loaded but hidden is a button all the same.",
     "`ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？`: 512 buttons "
     "are defined already",
     "nothing",
     "lsp 20, \":a;button.png\", 100, 300\nbtndef clear\nexistspbtn 20, 1\nbtnwait %0"},
    {"exbtn",
     "sprite: the sprite whose rectangle the button takes, 0 to 999, loaded already\n"
     "n: the button's number, 1 or more\n"
     "actions: the sprite actions to carry out while the pointer is on the button",
     "Makes an extended button: when the pointer comes onto it during a button wait its "
     "actions are carried out at once (the screen is redrawn), and when the pointer leaves it "
     "the actions of `exbtn_d` are. The sprite itself need not change. "
     "The action string is written as for `spstr`, whose entry lists its items (`C` hides, "
     "`M` moves and shows, `P` shows with a cell, `S` plays or stops a sound). "
     "The string is checked when the button is made.",
     "`拡張ボタン指定が間違っています：…` (with the string): an item is not written as `spstr` lists, or "
     "a channel is past 51\n"
     "`ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？`: 512 buttons "
     "are defined already",
     "nothing",
     "lsp 20, \":a;button.png\", 100, 300\nlsp 21, \":a;aoi.png\", 0, 0\nvsp 21, 0\nprint 1\n"
     "btndef clear\nexbtn_d \"C21\"\nexbtn 20, 1, \"P21 S1,(se.wav)\"\nbtnwait %0"},
    {"cellcheckexbtn",
     "sprite: the sprite whose rectangle the button takes\n"
     "n: the button's number, 1 or more\n"
     "actions: the sprite actions, as for `exbtn`",
     "As `exbtn`, but only when the sprite has two cells or more; otherwise no button is made, "
     "without a message (the string is still checked).",
     "`拡張ボタン指定が間違っています：…`: the action string is wrong\n"
     "`ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？`: 512 buttons "
     "are defined already",
     "nothing",
     "lsp 20, \":l/2,0,3;button.png\", 100, 300\nbtndef clear\ncellcheckexbtn 20, 1, \"P20,1\"\n"
     "btnwait %0"},
    {"exbtn_d",
     "actions: the sprite actions, as for `exbtn`, carried out when no extended button is under "
     "the pointer",
     "Sets the actions that undo the extended buttons' looks: they are carried out when each "
     "button wait starts and whenever the pointer leaves an extended button. `btndef` forgets "
     "them.",
     "`拡張ボタン指定が間違っています：…`: the action string is wrong",
     "nothing",
     "btndef clear\nexbtn_d \"C30-39 M40,0,-100\""},
    {"delbtn",
     "n: the number of the buttons to put out of reach",
     "Moves every button numbered n to x = 999, past the right edge of any screen (800 at the "
     "most), so the pointer no longer finds it. Its entry stays in the table.",
     "none", "nothing",
     "btndef clear\nbtn 1, 0, 0, 100, 40, 0, 0\nbtn 2, 0, 50, 100, 40, 0, 0\ndelbtn 2\nbtnwait %0"},
    {"btncancel",
     "n: how many buttons to remove, from the last one defined back; more than there are removes "
     "them all, 0 or less none",
     "Removes the buttons defined last, for a screen that adds a few buttons to those of the "
     "screen below it and then goes back.",
     "none", "nothing",
     "btndef clear\nbtn 1, 0, 0, 100, 40, 0, 0\nbtn 2, 0, 50, 100, 40, 0, 0\nbtncancel 1\n"
     "btnwait %0"},
    {"btnarea",
     "n: a line across the screen, as a y: positive, the wait ends when the pointer goes above y "
     "= n; negative, when it goes below y = -n; 0 takes the limit away (default)",
     "Limits the button waits to a band of the screen: when the pointer moves out of it, the "
     "wait ends with -4. Use it for a menu that slides in and closes when the pointer leaves. "
     "`btndef` takes the limit away.",
     "none", "nothing",
     "btndef clear\nbtnarea -400\nbtn 1, 0, 420, 100, 40, 0, 0\nbtnwait %0\nif %0 == -4 goto *gone\n"
     "*gone"},
    {"btndown",
     "n: non-zero: a button is chosen as soon as the left button is pressed; 0: when it is "
     "released (default)",
     "Changes when a click chooses in the button waits: with n non-zero, holding the left "
     "button down counts as a click, for buttons that repeat while held. `btndef` sets it back "
     "to 0.",
     "none", "nothing", "btndef clear\nbtndown 1\nbtn 1, 0, 0, 100, 40, 0, 0\nbtnwait %0"},
    {"maskbtn",
     "n: buttons numbered n and below do not react; -1 (default) lets every one react",
     "Puts the buttons numbered up to n to sleep in the button waits, the text buttons too: the "
     "pointer does not light them and a click on them gives 0. For a dialog over a screen of "
     "buttons. `btndef` sets it back to -1.",
     "none", "nothing",
     "btndef clear\nbtn 1, 0, 0, 100, 40, 0, 0\nbtn 10, 200, 200, 100, 40, 0, 0\nmaskbtn 9\n"
     "btnwait %0"},
    {"transbtn", "",
     "Makes the clear pixels of sprite and extended buttons pass the pointer through: a button "
     "reacts only where its sprite's current cell is not transparent (the key colour of a "
     "colour-keyed picture, or an almost clear pixel of one with alpha). Picture buttons and "
     "text buttons keep their whole rectangle. `btndef` turns it off again, so give it after "
     "the `btndef` of each screen (in the define block it is undone when the game starts).",
     "none", "nothing",
     "lsp 20, \":c;button.png\", 100, 300\nbtndef clear\ntransbtn\nspbtn 20, 1\nbtnwait %0"},
    {"btnnowindowerase", "",
     "Keeps the text window on the screen during `btnwait` and `btnwait2`, which otherwise hide "
     "it while they wait. It holds for the whole run, through `btndef`.",
     "none", "nothing", "btnnowindowerase"},
    {"getmouseover",
     "min: the lowest button number that ends the wait when lit\n"
     "max: the highest; `0, 0` turns it off (default)",
     "Makes the next button waits end as soon as the pointer lights a button numbered min to "
     "max, without a click: the wait gives that number. Use it to show a description of each "
     "button, then wait again. `btndef` turns it off.",
     "none", "the button's number, from the wait",
     "btndef clear\ngetmouseover 10, 20\nbtn 15, 0, 0, 100, 40, 0, 0\nbtnwait2 %0"},
    {"btntimer",
     "n: milliseconds the next button waits last at most; -1 (or less) for no limit",
     "The same as `btntime`.",
     "none", "nothing", "btndef clear\nbtntimer 5000\nbtnwait %0"},
    {"btntime2",
     "n: milliseconds the next button waits last at least; -1 (or less) for no limit",
     "As `btntime`, but when the time is up the wait also waits for the voice on sound channel "
     "0 to end, then stops that channel and gives -2 (or -5 after `usewheel`). `btndef` takes "
     "the limit away.",
     "none", "nothing", "dwave 0, \"se.wav\"\nbtndef clear\nbtntime2 1000\nbtnwait %0"},
    {"textbtnwait",
     "%v: set to the answer\n"
     "$v: as %v, the number written as text",
     "Waits for a click on a button or on a text button of the page (written `<...>` in the "
     "text), keeping the text window on the screen; the lit text button is drawn in the active "
     "link colour. The buttons stay. Skip mode, or the skip key held, ends the wait with 0. "
     "After a custom selection (`csel` buttons) a choice clears the page.",
     "`textbtnwaitの第一引数は数字変数です。`: the argument is no variable",
     "in %v: the number of the button or text button clicked, or the codes of `btnwait` (0, -1, "
     "-2 ...)",
     "<はい>　<いいえ>\ntextbtnwait %0\nif %0 == 2 goto *no\n*no"},
    {"selectbtnwait",
     "%v: set to the answer\n"
     "$v: as %v, the number written as text",
     "As `textbtnwait`, but the page is kept even after a custom selection's choice.",
     "`textbtnwaitの第一引数は数字変数です。`: the argument is no variable",
     "in %v: as `textbtnwait`'s", "<はい>\nselectbtnwait %0"},
    {"tbtnwait",
     "%v: set to 0\n"
     "$v: set to `0`",
     "Does not wait: forgets the page's text buttons (they stay drawn but no longer react) and "
     "sets the variable to 0.",
     "`tbtnwaitの第一引数は数字変数です。`: the argument is no variable",
     "0 in %v", "<はい>\ntbtnwait %0"},
    {"getbtntimer",
     "%v: set to the answer\n"
     "$v: as %v, the number written as text",
     "Reads how long the last button wait lasted, from its start to the player's answer (the "
     "`btntime` limit itself when the time ran out).",
     "`getbtntimerの第一引数は数字変数です。`: the argument is no variable",
     "milliseconds in %v (0 before the first button wait)",
     "btndef clear\nbtnwait %0\ngetbtntimer %1"},
    {"getenter", "",
     "Makes the next button waits end with -19 when Enter is pressed (otherwise Enter is a "
     "click). `btndef` turns it off.",
     "none", "-19 from the button wait", "btndef clear\ngetenter\nbtnwait %0"},
    {"gettab", "",
     "Makes the next button waits end with -20 when Tab is pressed. `btndef` turns it off.",
     "none", "-20 from the button wait", "btndef clear\ngettab\nbtnwait %0"},
    {"getfunction", "",
     "Makes the next button waits end when a function key is pressed: -21 for F1, -22 for F2 "
     "and so on to -32 for F12. `btndef` turns it off.",
     "none", "-21 to -32 from the button wait", "btndef clear\ngetfunction\nbtnwait %0"},
    {"getcursor", "",
     "Makes the next button waits end when an arrow key is pressed: -40 up, -41 right, -42 "
     "down, -43 left, for menus worked from the keyboard. `btndef` turns it off.",
     "none", "-40 to -43 from the button wait", "btndef clear\ngetcursor\nbtnwait %0"},
    {"getzxc", "",
     "Makes the next button waits end when Z, X or C is pressed: -51, -52, -53. `btndef` turns "
     "it off.",
     "none", "-51 to -53 from the button wait", "btndef clear\ngetzxc\nbtnwait %0"},
    {"getinsert", "",
     "Makes the next button waits end with -50 when Insert is pressed. `btndef` turns it off.",
     "none", "-50 from the button wait", "btndef clear\ngetinsert\nbtnwait %0"},
    {"getpage", "",
     "Makes the next button waits end with -12 for Page Up and -13 for Page Down. `btndef` "
     "turns it off.",
     "none", "-12 or -13 from the button wait", "btndef clear\ngetpage\nbtnwait %0"},
    {"getpageup", "",
     "Makes the next button waits end with -12 for Page Up (Page Down stays as it is). `btndef` "
     "turns it off.",
     "none", "-12 from the button wait", "btndef clear\ngetpageup\nbtnwait %0"},
    {"getskipoff", "",
     "Makes the next button waits end when the player turns skip mode (-60) or auto mode (-61) "
     "on or off from the menu during the wait, so a script's own skip and auto buttons can "
     "follow. `btndef` turns it off.",
     "none", "-60 or -61 from the button wait", "btndef clear\ngetskipoff\nbtnwait %0"},
    {"usewheel", "",
     "Makes the button waits end when the mouse wheel turns: -2 up, -3 down; the `btntime` "
     "limit then gives -5 instead of -2. It holds for the whole run.",
     "none", "-2 or -3 from the button wait", "usewheel"},
    {"useescspc", "",
     "Makes the button waits end with -10 when Escape is pressed. (Space gives -11 in any case, "
     "unless `spclclk`.) It holds for the whole run.",
     "none", "-10 from the button wait", "useescspc"},
    {"spclclk", "",
     "Makes Space a click in the button waits (it chooses the button under the pointer) instead "
     "of ending them with -11. It holds for the rest of the run.",
     "none", "nothing", "spclclk"},
    {"escoutcursor",
     "x: where the pointer goes, in the window's picture\n"
     "y: the same, down from the top",
     "With `useescspc`: Escape pressed while a button is lit moves the pointer to x, y (off "
     "the buttons, say) instead of ending the wait; with no button lit, Escape still gives -10. "
     "It holds for the rest of the run.",
     "none", "nothing",
     "escoutcursor 620, 460\nbtndef clear\nbtn 1, 0, 0, 100, 40, 0, 0\nbtnwait %0"},
    {"btndef",
     "tag: the picture `btn` cuts its buttons' lit look from; the word `clear` in its place "
     "(or an empty string) for none",
     "Removes every button, the `btntime` limit and the key settings (`getenter` ...), and "
     "loads the picture buttons are cut from (or none). Run it before making the buttons of a "
     "new screen.",
     "`ロードエラー` `ファイル…を開けません。`: the picture is not found", "nothing",
     "btndef \"button.png\"\nbtndef clear"},
    {"btn",
     "n: the button's number, 1 or more: what `btnwait` gives when it is clicked\n"
     "x: the left edge of its rectangle on the screen\n"
     "y: the top edge\n"
     "w: its width\n"
     "h: its height\n"
     "ox: the left edge of its lit look in the `btndef` picture\n"
     "oy: the top edge of its lit look there",
     "Makes a rectangle of the screen a button: while the pointer is on it, the part of the "
     "`btndef` picture at (ox, oy) of the same size is shown there.",
     "none", "nothing",
     "btndef \"button.png\"\nbtn 1, 100, 300, 120, 40, 0, 0\nbtnwait %0"},
    {"spbtn",
     "sprite: the sprite, 0 to 999, loaded already (with 2 cells or more for a lit look)\n"
     "n: the button's number, 1 or more",
     "Makes a loaded sprite a button: it shows its cell 1 while the pointer is on it and cell "
     "0 otherwise. A sprite number out of range, or an empty sprite, makes no button.",
     "none", "nothing",
     "lsp 20, \":l/2,0,3;button.png\", 100, 300\nprint 1\nbtndef clear\nspbtn 20, 1\nbtnwait "
     "%0"},
    {"btnwait",
     "%v: set to the answer (a string variable `$v` takes it as decimal text)\n"
     "$v: as %v, the number written as text",
     "Shows the buttons, hides the text window, ends skip mode and waits for the player. When "
     "a button was clicked the buttons and the `btndef` picture are removed.",
     "`btnwaitの第一引数は数字変数です。`: the argument is no variable", "in %v: the button's "
     "number; 0 for a click on no button; -1 for a right click (no system menu opens); -2 when "
     "`btntime` ran out (-5 after `usewheel`); with `usewheel`, -2 for the wheel up and -3 "
     "down; -4 when the pointer left the area `btnarea` allows; with "
     "`useescspc`, -10 for Escape and -11 for Space; with `getpage`, -12 Page Up and -13 Page "
     "Down; with `getenter` -19 Enter; with `gettab` -20 Tab; with `getfunction` -21 to -32 "
     "for F1 to F12; with `getcursor` -40 to -43 for up, right, down, left; with `getinsert` "
     "-50 Insert; with `getzxc` -51 to -53 for Z, X, C; with `getskipoff` -60 when skip mode "
     "and -61 when automatic reading was turned off",
     "btndef clear\nbtn 1, 0, 0, 100, 40, 0, 0\nbtnwait %0\nif %0 == -1 goto *menu\n*menu"},
    {"btnwait2",
     "%v: set to the answer, as for `btnwait`\n"
     "$v: as %v, the number written as text",
     "As `btnwait`, but the buttons stay for the next wait.",
     "`btnwaitの第一引数は数字変数です。`: the argument is no variable",
     "in %v: as `btnwait`'s",
     "btndef clear\nbtn 1, 0, 0, 100, 40, 0, 0\nbtnwait2 %0\nbtnwait2 %0"},
    {"btntime",
     "n: milliseconds the next button waits last at most; -1 (or less) for no limit",
     "Makes `btnwait` and its kin give up after n milliseconds with -2 (or -5 after "
     "`usewheel`). The limit belongs to the buttons: `btndef` takes it away (with the key "
     "settings such as `getenter`), so give it after `btndef`.",
     "none", "nothing", "btndef clear\nbtntime 3000\nbtnwait %0"},
};

// Hands the rows and the reference entries over together under one heading. A new command needs
// its row in the first table to be known and its entry in the second to be described.
void RegisterButtonCommands(CommandTable& table) {
  table.Register("Buttons", kButtonCommands, kButtonDocs);
}

}  // namespace mrv::text
