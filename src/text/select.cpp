// Choices: the selection of `select`, `selgosub` and `selnum`, drawn in the
// text window from the text position, and its menu mode (centred on the
// screen in the menu window's metrics) that the system menu runs; and the
// choice commands, their rows at the end.

#include <algorithm>
#include <vector>

#include "graphics/graphics.h"
#include "script/context.h"
#include "sound/sound.h"
#include "input/input.h"
#include "script/sjis.h"
#include "platform/platform.h"
#include "text/internal.h"
#include "script/args.h"
#include "script/error.h"

namespace mrv::text {

// The width of a text in cells, not bytes: spaces and tabs add nothing, and CellBytes says how far
// to step over anything else. Its result has to be at least 1, or the loop would not end. Place
// measures rows with this count, so WrapRows must treat blanks the same way.
int Cells(const std::string& text) {
  int n = 0;
  for (size_t q = 0; q < text.size();) {
    char c = text[q];
    if (c == ' ' || c == '\t') {
      ++q;
      continue;
    }
    q += CellBytes(text.c_str() + q, text.size() - q);
    ++n;
  }
  return n;
}

// Splits a text into rows of at most perRow cells without dropping a byte, so the rows joined
// again give the text. An empty text still gives one empty row, which Place relies on when it
// reads rows[0]. perRow must be at least 1.
std::vector<std::string> WrapRows(const std::string& text, int perRow) {
  std::vector<std::string> rows(1);
  int cells = 0;
  for (size_t q = 0; q < text.size();) {
    char c = text[q];
    bool blank = c == ' ' || c == '\t';
    size_t n = blank ? 1 : CellBytes(text.c_str() + q, text.size() - q);
    // A new row starts only when another cell has to go on it. With perRow 3, five cells give rows
    // of 3 and 2, while exactly three give a single row. Blanks after a full row stay on that row.
    if (!blank && cells == perRow) {
      rows.emplace_back();
      cells = 0;
    }
    rows.back().append(text, q, n);
    if (!blank) ++cells;
    q += n;
  }
  return rows;
}

namespace {

// The arrow keys move the pointer at most this often while held.
constexpr uint32_t kArrowRepeatMs = 125;

// An item on the screen: its rows and the rectangle the pointer finds it in.
struct PlacedItem {
  std::vector<std::string> rows;  // the text of each row (CP932)
  int x = 0, y = 0;               // pen of the first row
  int left = 0, top = 0, right = 0, bottom = 0;  // the hit rectangle, inclusive
};

// One run of a choice, in the text window or as a menu. The constructor picks the colours and lays
// the items out without drawing; Run then takes the picture of the screen, draws and waits.
// Indices here count the items passed in, which are held by reference and must outlive the object.
class Selection {
 public:
  Selection(Engine& e, const std::vector<ChoiceItem>& items, int column, int row, bool menu)
      : e_(e), t_(e.text), items_(items), menu_(menu) {
    normal_ = menu ? t_.systemMenu.normalColor : t_.choice.normalColor;
    hover_ = menu ? t_.systemMenu.hoverColor : t_.choice.hoverColor;
    Place(column, row);
  }

  int Run();

 private:
  // The two sound lists are ordered differently, so a caller passes an index for each. Choices
  // have shown, hover and chosen at 0 to 2; the menu has shown, cancelled, hover and chosen at 0
  // to 3.
  const std::string& Voice(int choiceVoice, int menuVoice) const {
    return menu_ ? t_.systemMenu.voices[menuVoice] : t_.choice.voices[choiceVoice];
  }
  void Sound(const std::string& name) {
    if (!name.empty()) snd::PlaySystemSound(e_, name, false);
  }
  void Place(int column, int row);
  void Draw(int index, int32_t colour);
  void Restore(int left, int top, int right, int bottom);
  int ItemAt(int x, int y) const;
  void Hover(int index);
  void MoveTo(int index);

  Engine& e_;
  TextState& t_;
  const std::vector<ChoiceItem>& items_;
  const bool menu_;
  int32_t normal_ = 0, hover_ = 0;
  int pitchX_ = 0, pitchY_ = 0, charHeight_ = 0;
  std::vector<PlacedItem> placed_;
  // Draw and Restore copy from this picture to erase an item, so it has to be taken after the text
  // window is up and before the first item is drawn.
  gfx::Surface under_;  // the screen before the items were drawn
  // Index of the lit item, -1 for none. Hover is the one place that changes it, which keeps it in
  // step with the colours on the screen.
  int hovered_ = -1;
};

// Lays the items out: from the text position down, each on rows of its own
// that wrap at the window's right edge; in menu mode centred, one row each.
void Selection::Place(int column, int row) {
  const TextWindow& w = t_.window;
  const MenuWindowSettings& m = t_.menuWindow;
  pitchX_ = menu_ ? m.pitchX : w.pitchX;
  pitchY_ = menu_ ? m.pitchY : w.pitchY;
  charHeight_ = menu_ ? m.charHeight : w.charHeight;
  // Cells left between the text position and the window's right edge: with 20 columns and column
  // 15, five. At or past the edge it is held at 1, so that WrapRows still gets a usable width.
  const int perRow = std::max(1, w.columns - column);
  // The longest row of all the items, in cells. It gives every item the same hit width, so a short
  // item also lights when the pointer is to the right of its text.
  int widest = 0;
  placed_.resize(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    PlacedItem& p = placed_[i];
    if (menu_) p.rows = {items_[i].text};
    else p.rows = WrapRows(items_[i].text, perRow);
    for (const std::string& r : p.rows) widest = std::max(widest, Cells(r));
  }
  const int count = static_cast<int>(items_.size());
  // Menu items have one row each, so the item count gives the height of the block: 4 items of
  // pitch 30 on a screen 480 high start at (480 - 120) / 2 = 180.
  int y = menu_ ? (e_.screenHeight - count * pitchY_) / 2 : w.top + row * pitchY_;
  const int left = menu_ ? (e_.screenWidth - widest * pitchX_) / 2 : w.left + column * pitchX_;
  // A second pass, because the widest row is known only after all the items have been split into
  // rows.
  for (PlacedItem& p : placed_) {
    // In menu mode the text is centred by its own width but the hit rectangle by the widest. On a
    // screen 640 wide with pitch 20 and a widest row of 8 cells, the rectangle runs from 240 to
    // 399, and a text of 4 cells starts at 280.
    p.x = menu_ ? (e_.screenWidth - Cells(p.rows[0]) * pitchX_) / 2 : left;
    p.y = y;
    p.left = left;
    p.right = left + widest * pitchX_ - 1;
    p.top = y;
    y += static_cast<int>(p.rows.size()) * pitchY_;
    // Inclusive, so the next item's top is the very next line and the rectangles neither overlap
    // nor leave a gap. Two rows of pitch 30 from 100 cover 100 to 159, and the next item starts at
    // 160.
    p.bottom = y - 1;
  }
}

// Puts the screen from before the items back over the rectangle and clears
// the text layer there.
void Selection::Restore(int left, int top, int right, int bottom) {
  // Callers may pass edges beyond the screen, as Draw does with its extra pixel and Run with the
  // full width and height. The corners are inclusive, so the last valid ones are the size less 1.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, e_.screenWidth - 1);
  bottom = std::min(bottom, e_.screenHeight - 1);
  // Nothing is left after clipping when the rectangle lies wholly off the screen; the width or
  // height below would then be zero or negative.
  if (left > right || top > bottom) return;
  gfx::Screen(e_).Blit(left, top, right - left + 1, bottom - top + 1, under_, left, top);
  ClearLayerArea(e_, left, top, right, bottom);
}

// Redraws one item in the given colour, erasing it first so that the old colour does not show
// around the new letters. The index must be a real item, never -1. Nothing is presented here:
// callers do that once after all their drawing.
void Selection::Draw(int index, int32_t colour) {
  const PlacedItem& p = placed_[static_cast<size_t>(index)];
  Restore(p.left, p.top, p.right + 1, p.bottom + 1);
  int y = p.y;
  for (const std::string& r : p.rows) {
    DrawMenuText(e_, menu_ ? (e_.screenWidth - Cells(r) * pitchX_) / 2 : p.x, y, r, colour);
    y += pitchY_;
  }
}

// The item whose rectangle holds the point, or -1 when it is outside them all. The edges count as
// inside, matching the inclusive rectangles from Place.
int Selection::ItemAt(int x, int y) const {
  for (size_t i = 0; i < placed_.size(); ++i) {
    const PlacedItem& p = placed_[i];
    if (x >= p.left && x <= p.right && y >= p.top && y <= p.bottom) return static_cast<int>(i);
  }
  return -1;
}

// Moves the light to an item, or puts it out with -1. The early return keeps the sound and the
// redrawing to real changes, since mouse moves within one item arrive here too. Going from item 1
// to item 2 draws 1 normal and 2 lit, then presents both together.
void Selection::Hover(int index) {
  if (index == hovered_) return;
  if (index >= 0) Sound(Voice(1, 2));
  if (hovered_ >= 0) Draw(hovered_, normal_);
  if (index >= 0) Draw(index, hover_);
  hovered_ = index;
  PresentScreen(e_);
}

// The arrow keys: the pointer goes to the middle of an item's first row.
void Selection::MoveTo(int index) {
  const PlacedItem& p = placed_[static_cast<size_t>(index)];
  int x = p.left + pitchX_ / 2, y = p.top + charHeight_ / 2;
  // The real pointer is moved along with the light, so that the next mouse movement starts from
  // the item chosen by key. Hover is called at once and does not depend on a mouse event arriving.
  e_.platform.WarpPointer(x, y);
  Hover(ItemAt(x, y));
}

// Shows the items and waits for an answer: the index of the item taken, or -1 when the menu is
// cancelled, the right-click action ends the choice, or the game quits or resets. The loop is left
// only by break, so the clean-up after it runs in each of these cases.
int Selection::Run() {
  input::InputState& in = e_.input;
  Platform& pf = e_.platform;
  Sound(Voice(0, 0));
  in.skipMode = false;
  // The text window has to be on the screen before the picture below is taken; otherwise erasing
  // an item would bring back a screen without the window.
  if (!menu_) {
    const TextWindow& w = t_.window;
    if (e_.gfx.window.visible) RecomposeArea(e_, w.frameLeft, w.frameTop, w.frameRight + 2, w.frameBottom + 2);
    else ShowTextWindow(e_);
  }
  // The flag is shared text state, and a system menu opened from a waiting choice runs a Selection
  // of its own. Each run puts back the value it found, so the outer one goes on with its own.
  const bool menuMetrics = t_.menuMetrics;
  t_.menuMetrics = menu_;
  under_.Create(e_.screenWidth, e_.screenHeight, 24);
  // Must come before the first Draw, which already copies from this picture. Taken later, it would
  // contain the items, and they could no longer be erased.
  under_.Blit(0, 0, e_.screenWidth, e_.screenHeight, gfx::Screen(e_), 0, 0);
  for (size_t i = 0; i < placed_.size(); ++i) Draw(static_cast<int>(i), normal_);
  PresentScreen(e_);

  // Input from before the items were visible must not answer them: a click meant to advance the
  // text could otherwise take a choice at once.
  input::DiscardClicksAndKeys(e_, true);
  in.advance = in.rightClick = false;
  // Lights the item already under the pointer, with its hover sound. Without this step nothing is
  // lit until the mouse moves or an arrow key is used.
  if (t_.choice.pointerMessage) {
    int x, y;
    pf.PointerPos(&x, &y);
    Hover(ItemAt(x, y));
  }
  // Describes the open choice to the input side: numbers count from 1 here, the wrapped rows are
  // joined back into one UTF-8 text, and the point is the one MoveTo uses, inside the item's
  // rectangle.
  PlayerWait offer{PlayerWait::Kind::Choice, {}, {}};
  for (size_t i = 0; i < placed_.size(); ++i) {
    const PlacedItem& p = placed_[i];
    std::string shown;
    for (const std::string& r : p.rows) shown += r;
    offer.targets.push_back({static_cast<int>(i) + 1, SjisToUtf8(shown), p.left + pitchX_ / 2,
                             p.top + charHeight_ / 2});
  }
  input::WaitingForPlayer waiting(e_, std::move(offer));
  // Set one interval back so that the first arrow key works at once. The arithmetic is unsigned
  // and survives wrapping: at tick 10 this becomes 4294967181, and 10 less that is again 125.
  uint32_t lastArrow = pf.Ticks() - kArrowRepeatMs;
  int chosen = -1;
  for (;;) {
    Event ev;
    bool got = input::PumpOne(e_, 5, &ev);
    const uint32_t now = pf.Ticks();
    const int count = static_cast<int>(placed_.size());
    // The count test also protects the remainder below from dividing by zero when there are no
    // items.
    if (in.foreground && now - lastArrow >= kArrowRepeatMs && count > 0) {
      int step = pf.IsKeyDown(kKeyUp) ? -1 : pf.IsKeyDown(kKeyDown) ? 1 : 0;
      if (step) {
        lastArrow = now;
        // With nothing lit, down starts before the first item and up after the last. For 3 items,
        // down from -1 gives (-1 + 1 + 3) % 3 = 0 and up from 3 gives (3 - 1 + 3) % 3 = 2. From a
        // lit item the ends wrap: down from 2 gives 0, up from 0 gives 2.
        int from = hovered_ >= 0 ? hovered_ : step > 0 ? -1 : count;
        MoveTo((from + step + count) % count);
      }
    }
    if (got && ev.type == EventType::MouseMove) Hover(ItemAt(ev.x, ev.y));
    // The flag is used up even when no item is lit. A click beside the items is thus dropped,
    // instead of waiting to take whichever item lights next.
    if (in.advance) {
      in.advance = false;
      if (hovered_ >= 0) {
        chosen = hovered_;
        break;
      }
    }
    if (!menu_ && got && ev.type == EventType::Wheel && ev.delta > 0) ViewBacklog(e_);
    // Escape counts as a right click. The inner loop waits for the key to come up, since a key
    // still held would trigger this branch again on the next round; it gives up if the game quits
    // or loses the foreground.
    if (in.rightClick || (in.foreground && pf.IsKeyDown(kKeyEscape))) {
      while (in.foreground && pf.IsKeyDown(kKeyEscape) && !e_.quitting) input::PumpOne(e_, 5);
      in.rightClick = false;
      if (menu_) {
        Sound(Voice(0, 1));
        break;
      }
      // The light goes out before the right-click action runs. If that action returns false, the
      // loop carries on and the same choice is still open.
      Hover(-1);
      if (RightClickAction(e_, e_.commandStart, 0)) break;
    }
    // Leaves chosen at -1, so the command that asked neither jumps nor stores a number.
    if (e_.quitting || e_.menuResetRequested || e_.systemResetRequested) break;
    WaitTick(e_);
  }
  // A menu left without an answer takes its items off the screen here. After an answer they stay,
  // and for choices in the text window SelectShown then clears the page.
  if (chosen >= 0) Sound(Voice(2, 3));
  else if (menu_) {
    Restore(0, 0, e_.screenWidth, e_.screenHeight);
    PresentScreen(e_);
  }
  t_.menuMetrics = menuMetrics;
  return chosen;
}

}  // namespace

// Runs one selection to its end and gives the index into items, or -1. The text position matters
// only outside menu mode, where the items are centred on the screen instead.
int Select(Engine& e, const std::vector<ChoiceItem>& items, int column, int row, bool menuMode) {
  Selection s(e, items, column, row, menuMode);
  return s.Run();
}

// ---------------------------------------------------------------------------
// Choices
// ---------------------------------------------------------------------------

// An item list "text, label, ...", at most kSelectItems of them.
static std::vector<ChoiceItem> ReadItems(Engine& e, const char* command) {
  // Reads at least one pair, then goes on as long as MoreItems finds another. Items with an empty
  // text are kept, so positions in the list match the order in the script.
  std::vector<ChoiceItem> items;
  do {
    ChoiceItem item;
    item.text = ReadStringExpr(e);
    ExpectComma(e);
    item.label = ReadLabel(e);
    // Tested before the item is added, so a list of exactly kSelectItems is accepted and the error
    // comes with the first one beyond it.
    if (static_cast<int>(items.size()) >= limits::kSelectItems)
      ErrorReport(e, "エラー", Format("%sの選択肢は%d個までです。", command, limits::kSelectItems));
    items.push_back(std::move(item));
  } while (MoreItems(e));
  return items;
}

// Runs the selection over the items whose text is not empty; the index of
// the item chosen in `items`, or -1.
static int SelectShown(Engine& e, const std::vector<ChoiceItem>& items, const char* command) {
  std::vector<ChoiceItem> shown;
  // Maps positions among the shown items back to the written list. For "Tea", "", "Milk" it holds
  // 0 and 2, so taking the second visible item returns 2.
  std::vector<int> index;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].text.empty()) continue;
    shown.push_back(items[i]);
    index.push_back(static_cast<int>(i));
  }
  if (shown.empty()) ErrorReport(e, "エラー", Format("%sの選択肢がすべて空です。", command));
  const TextWindow& w = e.text.window;
  int chosen = Select(e, shown, w.column, w.row, false);
  // Without an answer the page is left as it is; only a choice taken clears and commits it.
  if (chosen < 0) return -1;
  ClearTextPage(e);
  CommitPage(e);
  return index[static_cast<size_t>(chosen)];
}

static void CmdSelect(Engine& e) {
  std::vector<ChoiceItem> items = ReadItems(e, "select");
  int chosen = SelectShown(e, items, "select");
  if (chosen >= 0) GotoLabel(e, items[static_cast<size_t>(chosen)].label);
}

static void CmdSelgosub(Engine& e) {
  std::vector<ChoiceItem> items = ReadItems(e, "selgosub");
  int chosen = SelectShown(e, items, "selgosub");
  if (chosen < 0) return;
  // The cursor already stands behind the whole item list, so that is where return comes back to.
  // It has to be pushed before GotoLabel moves it to the subroutine.
  PushGosub(e, e.cursor, "gosub文のせいでスタックが溢れました。");
  GotoLabel(e, items[static_cast<size_t>(chosen)].label);
}

static void CmdSelnum(Engine& e) {
  int v = ReadNumVar(e, "selnumの第一引数は数値変数です。");
  std::vector<ChoiceItem> items;
  // The variable comes first and each text follows a separator, so the list may turn out empty;
  // SelectShown then reports it just as it does when all the texts are empty.
  while (MoreItems(e)) {
    ChoiceItem item;
    item.text = ReadStringExpr(e);
    if (static_cast<int>(items.size()) >= limits::kSelectItems)
      ErrorReport(e, "エラー", Format("selnumの選択肢は%d個までです。", limits::kSelectItems));
    items.push_back(std::move(item));
  }
  int chosen = SelectShown(e, items, "selnum");
  // The number counts from 0 over all the written texts, empty ones included. When nothing was
  // chosen the variable keeps its old value.
  if (chosen >= 0) StoreNumber(e, v, chosen);
}

// The custom item n, or the error of `command`.
static const ChoiceItem& CustomItem(Engine& e, int32_t n, const char* command) {
  // The result refers into the list kept by csel, so it is good only until another csel replaces
  // that list.
  const std::vector<ChoiceItem>& items = e.text.choice.custom;
  if (n < 0 || n >= static_cast<int32_t>(items.size()))
    ErrorReport(e, "エラー", Format("%sの番号%dのカスタム選択肢はありません。", command, n));
  return items[static_cast<size_t>(n)];
}

static void CmdCsel(Engine& e) {
  // Replaces the earlier list whole. Unlike select, csel does not filter out empty texts, so they
  // keep a number and are counted by getcselnum.
  e.text.choice.custom = ReadItems(e, "csel");
  e.text.savePointsOn = false;
  const TextWindow& w = e.text.window;
  e.gfx.window.shown = true;
  RecomposeArea(e, w.frameLeft, w.frameTop, w.frameRight + 2, w.frameBottom + 2);
  GotoLabel(e, "customsel");
}

static void CmdCselgoto(Engine& e) {
  const ChoiceItem& item = CustomItem(e, ReadNumberExpr(e), "cselgoto");
  // The number is checked before the page is cleared, and the label is copied so that the jump
  // does not depend on the list staying unchanged in between.
  std::string label = item.label;
  ClearTextPage(e);
  CommitPage(e);
  GotoLabel(e, label);
}

static void CmdGetcselnum(Engine& e) {
  int v = ReadNumVar(e, "getcselnumの第一引数は数字変数です。");
  StoreNumber(e, v, static_cast<int32_t>(e.text.choice.custom.size()));
}

static void CmdGetcselstr(Engine& e) {
  int v = ReadStrVar(e, "getcselstrの第一引数は文字変数です。");
  ExpectComma(e);
  int32_t n = ReadNumberExpr(e);
  const std::vector<ChoiceItem>& items = e.text.choice.custom;
  // A number outside the list gives an empty string here, where cselgoto and cselbtn report an
  // error. A script can therefore probe for an item without stopping.
  e.vars.str[v] = n >= 0 && n < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(n)].text : "";
}

static void CmdCselbtn(Engine& e) {
  const auto v = ReadNumberList<4>(e);
  // Length in bytes of CP932 text, where a full-width character takes two; hence the halving
  // below.
  const int32_t length = static_cast<int32_t>(CustomItem(e, v[0], "cselbtn").text.size());
  const TextWindow& w = e.text.window;
  Button b;
  b.number = v[1];
  b.x = v[2];
  b.y = v[3];
  // Multiplied before halving, so an odd byte still counts as half a cell: with pitch 24, 8 bytes
  // give 96 and 5 bytes give 60. In vertical writing the length runs down the height instead.
  b.width = w.vertical ? w.pitchX : length * w.pitchX / 2;
  b.height = w.vertical ? length * w.pitchY / 2 : w.pitchY;
  b.kind = ButtonKind::Custom;
  // The button keeps the item's number, not its text.
  b.item = v[0];
  AddButton(e, std::move(b), false);
}

static void CmdSelectcolor(Engine& e) {
  const char* message = "selectcolorのパラメータが違います。";
  ChoiceSettings& c = e.text.choice;
  c.normalColor = ReadColourLiteral(e, message);
  ExpectComma(e);
  c.hoverColor = ReadColourLiteral(e, message);
}

static void CmdSelectvoice(Engine& e) {
  // Stored in the order Run asks for them: 0 when the choices appear, 1 on hover, 2 when one is
  // taken. An empty name makes Sound play nothing.
  std::string* voices = e.text.choice.voices;
  for (int i = 0; i < 3; ++i) {
    if (i) ExpectComma(e);
    voices[i] = ReadStringExpr(e);
  }
}

// Run reads this flag in both modes, so the system menu's items also open unlit.
static void CmdModeZerin(Engine& e) { e.text.choice.pointerMessage = false; }

// The commands that take a list of items are marked kAcrossLines, which lets the list run over
// several script lines. Each name here has its entry in kChoiceDocs below; keep the two together
// when adding a command.
static const CommandRow kChoiceCommands[] = {
    // choices
    {"select", CmdSelect, PhaseGroup::Game, "select text:string, *label [, text:string, *label]...",
     "offers a choice and jumps to the chosen label", kAcrossLines},
    {"selgosub", CmdSelgosub, PhaseGroup::Game,
     "selgosub text:string, *label [, text:string, *label]...",
     "offers a choice and calls the chosen label", kAcrossLines},
    {"selnum", CmdSelnum, PhaseGroup::Game, "selnum %v, text:string [, text:string]...",
     "offers a choice and stores its number in %v", kAcrossLines},
    {"csel", CmdCsel, PhaseGroup::Game, "csel text:string, *label [, text:string, *label]...",
     "keeps a choice for the script to show in its own way", kAcrossLines},
    {"cselgoto", CmdCselgoto, PhaseGroup::Game, "cselgoto n",
     "jumps to the label of choice n of csel"},
    {"getcselnum", CmdGetcselnum, PhaseGroup::Game, "getcselnum %v",
     "sets %v to the number of csel choices"},
    {"getcselstr", CmdGetcselstr, PhaseGroup::Game, "getcselstr $v, n",
     "reads the text of csel choice n"},
    {"cselbtn", CmdCselbtn, PhaseGroup::Game, "cselbtn k, n, x, y",
     "makes button n of csel choice k at x, y"},
    {"selectcolor", CmdSelectcolor, PhaseGroup::Define, "selectcolor #normal, #hover",
     "sets the colours of choices"},
    {"selectvoice", CmdSelectvoice, PhaseGroup::Define,
     "selectvoice shown:sound, hover:sound, chosen:sound",
     "sets the sounds of choices"},
    {"mode_zerin", CmdModeZerin, PhaseGroup::Define, "mode_zerin",
     "does not light the item under the pointer when a choice opens"},
};

// The reference entries of the choices (see CommandDoc).
static const CommandDoc kChoiceDocs[] = {
    {"select",
     "text: a choice's text, shown as a line in the text window; an empty string leaves the "
     "choice out\n"
     "*label: where that choice goes on",
     "Shows the choices in the text window from where the text stands, lights the one under "
     "the pointer (or the arrow keys), and waits; a click on a choice clears the page and goes "
     "on at its label. A right click opens the system menu and the choice is offered again. At "
     "most 50 choices; the list may go on over several lines after a comma.",
     "`selectの選択肢は50個までです。`: more than 50 choices\n"
     "`selectの選択肢がすべて空です。`: every text is empty",
     "nothing", "select \"Go left\", *left,\n       \"Go right\", *right\n*left\n*right"},
    {"selgosub",
     "text: a choice's text; an empty string leaves the choice out\n"
     "*label: the subroutine that choice calls",
     "As `select`, but calls the chosen label as `gosub` does: its `return` comes back after "
     "the `selgosub`.",
     "`selgosubの選択肢は50個までです。`: more than 50 choices\n"
     "`selgosubの選択肢がすべて空です。`: every text is empty\n"
     "`gosub文のせいでスタックが溢れました。`: the call stack is full",
     "nothing",
     "selgosub \"Look\", *look, \"Wait\", *idle\ngoto *on\n*look\nreturn\n*idle\nreturn\n*on"},
    {"selnum",
     "%v: set to the number of the choice taken, counting from 0 in the order written (an "
     "empty text keeps its number)\n"
     "text: a choice's text; an empty string leaves the choice out",
     "As `select`, without labels: the script goes on at the next line.",
     "`selnumの第一引数は数値変数です。`: the first argument is not a numeric variable\n"
     "`selnumの選択肢は50個までです。`: more than 50 choices\n"
     "`selnumの選択肢がすべて空です。`: every text is empty",
     "the choice's number in %v", "selnum %0, \"Tea\", \"Coffee\"\nif %0 == 1 mov %1, 1"},
    {"csel",
     "text: a choice's text\n"
     "*label: where that choice goes on",
     "Keeps the choices for the script to offer in a way of its own, and jumps to the label "
     "`*customsel`, which the game must have: there `getcselnum`, `getcselstr` and `cselbtn` "
     "read the choices and make buttons of them, `btnwait` waits, and `cselgoto` takes the one "
     "chosen. Save points stop moving (as after `saveoff`) until `saveon`. At most 50 choices.",
     "`エラー` `cselの選択肢は50個までです。`: more than 50 choices\n"
     "`ラベルエラー` `ラベル*customselは存在しません`: the game has no `*customsel`",
     "nothing",
     "*define\ngame\n*start\ncsel \"Tea\", *tea, \"Coffee\", *coffee\n*tea\n*coffee\nend\n"
     "*customsel\ncselgoto 0"},
    {"cselgoto", "n: the choice's number, from 0 in the order `csel` gave them",
     "Clears the text page into the backlog and jumps to the label of choice n of the last "
     "`csel`.",
     "`エラー` `cselgotoの番号nのカスタム選択肢はありません。`: there is no choice n (the "
     "message gives the number)",
     "nothing",
     "*define\ngame\n*start\ncsel \"Tea\", *tea\n*tea\nend\n*customsel\ncselgoto 0"},
    {"getcselnum", "%v: set to how many choices the last `csel` kept",
     "Reads the number of the `csel` choices, 0 before the first `csel`.",
     "`getcselnumの第一引数は数字変数です。`: the argument is not a numeric variable",
     "the number in %v", "getcselnum %0"},
    {"getcselstr",
     "$v: set to the choice's text\n"
     "n: the choice's number, from 0",
     "Reads the text of a `csel` choice; a number with no choice gives the empty string.",
     "`getcselstrの第一引数は文字変数です。`: the first argument is not a string variable",
     "the text in $v", "getcselstr $0, 1"},
    {"cselbtn",
     "k: the `csel` choice's number, from 0\n"
     "n: the button's number, which `btnwait` gives back when it is clicked\n"
     "x: the left edge of the choice's text on the screen\n"
     "y: its top edge",
     "Makes a button of choice k's text, drawn in the text window's letters at x, y, in the "
     "`selectcolor` colours (the lit colour under the pointer). The button is as wide as the "
     "text (as tall, when writing down).",
     "`エラー` `cselbtnの番号kのカスタム選択肢はありません。`: there is no choice k (the "
     "message gives the number)",
     "nothing",
     "*define\ngame\n*start\ncsel \"Tea\", *tea, \"Coffee\", *coffee\n*tea\n*coffee\nend\n"
     "*customsel\ncselbtn 0, 1, 100, 200\ncselbtn 1, 2, 100, 240\nbtnwait %0\n"
     "if %0 > 0 cselgoto %0 - 1\ngoto *customsel"},
    {"selectcolor",
     "#normal: the colour of a choice's text (`#aaaaaa` at the start)\n"
     "#hover: its colour under the pointer (`#ffffff`)",
     "Sets the colours of the choices of `select`, `selgosub`, `selnum` and `cselbtn`.",
     "`selectcolorのパラメータが違います。`: an argument is not a colour", "nothing",
     "selectcolor #808080, #ffff00"},
    {"selectvoice",
     "shown: a sound played when the choices appear; `\"\"` for none\n"
     "hover: played when the pointer comes onto a choice\n"
     "chosen: played when a choice is taken",
     "Sets the sounds of choices, played on the system channel (10).", "none", "nothing",
     "selectvoice \"\", \"se.wav\", \"se.wav\""},
    {"mode_zerin", "",
     "Makes choices, buttons, the backlog and the system menu start with nothing lit, even "
     "when the pointer already stands on an item; an item lights when the pointer moves.",
     "none", "nothing", "mode_zerin"},
};

void RegisterChoiceCommands(CommandTable& table) {
  table.Register("Choices", kChoiceCommands, kChoiceDocs);
}

}  // namespace mrv::text
