// The backlog: every byte printed on the page, the pages committed at each
// page end, and the viewer that shows earlier pages in the text window; and the backlog commands,
// their rows at the end.

#include <algorithm>

#include "graphics/graphics.h"
#include "input/input.h"
#include "platform/platform.h"
#include "script/context.h"
#include "script/sjis.h"
#include "sound/sound.h"
#include "text/draw.h"
#include "text/text.h"
#include "text/internal.h"
#include "script/args.h"
#include "script/error.h"

namespace mrv::text {

// Adds one printed byte to the page being written. Clearing the committed flag here is what lets
// the next CommitPage store the page, so a page end with nothing printed since the last one adds
// no empty page. While logging is off, neither the page nor the flag changes.
void LogByte(Engine& e, char byte) {
  Backlog& b = e.text.backlog;
  if (!b.logOn) return;
  // At the size limit further bytes are dropped and the page keeps its beginning. The flag below
  // is cleared even then, because the page still has text to commit.
  if (b.currentPage.size() < static_cast<size_t>(limits::kBacklogPageBytes))
    b.currentPage.push_back(byte);
  b.committed = false;
}

// Moves the page being written to the back of the deque, so the newest page is last and the oldest
// first. A second call before another byte is logged does nothing.
void CommitPage(Engine& e) {
  Backlog& b = e.text.backlog;
  if (!b.logOn || b.committed) return;
  b.committed = true;
  // With maxPages 2 and pages A and B kept, committing C makes three and the loop below drops A.
  // The size is compared as a signed number, so a limit of 0 or less empties the deque, and the
  // empty test ends the loop.
  b.pages.push_back(std::move(b.currentPage));
  // A moved-from string has an unspecified value, so it has to be cleared before LogByte appends
  // the next page to it.
  b.currentPage.clear();
  while (static_cast<int32_t>(b.pages.size()) > b.maxPages && !b.pages.empty()) b.pages.pop_front();
}

// Removes the recorded text only: the page limit, colour, buttons and sound set by the script
// stay.
void ClearBacklog(Engine& e) {
  Backlog& b = e.text.backlog;
  b.pages.clear();
  b.names.clear();
  b.currentPage.clear();
  // The flag's starting value is read from a fresh Backlog, so it is defined in one place, the
  // struct.
  b.committed = Backlog{}.committed;
}

// Keeps the speaker names in the order they came, newest at the back, which CmdGettaglog relies on
// when it counts backwards. At the limit the oldest name makes room for the new one.
void AddBacklogName(Engine& e, const std::string& name) {
  std::vector<std::string>& names = e.text.backlog.names;
  if (names.size() >= static_cast<size_t>(limits::kBacklogNames)) names.erase(names.begin());
  names.push_back(name);
}

// Finds a page by its distance from the present: 0 is the page still being written and 1 the last
// one committed. The pointer leads into the backlog itself, so use or copy it before anything
// logs, commits or clears a page.
const std::string* GetPage(const Engine& e, int32_t n) {
  const Backlog& b = e.text.backlog;
  if (n == 0) return &b.currentPage;
  // With three pages kept, n = 1 gives index 2, n = 3 gives index 0, and n = 4 or a negative n
  // gives null.
  if (n < 0 || n > static_cast<int32_t>(b.pages.size())) return nullptr;
  return &b.pages[b.pages.size() - static_cast<size_t>(n)];
}

// Strips ruby in one pass with two flags: inRuby after an opening mark, inReading after the slash
// that follows it. For example "(漢字/かんじ)を" becomes "漢字を". A slash outside ruby and a closing
// bracket outside a reading are ordinary text and are copied.
std::string WithoutRuby(const std::string& page) {
  std::string out;
  bool inRuby = false, inReading = false;
  for (size_t q = 0; q < page.size();) {
    char c = page[q];
    // The cells as they were printed: a single-byte character took the byte
    // after it, so a "(" there is no ruby mark.
    const bool mark = c == '\n' || c == '(' || c == '/' || c == ')';
    // Marks advance by one byte and anything else by a whole cell, so the second byte of a cell is
    // not tested as a mark. The length passed is what remains of the page.
    size_t n = mark ? 1 : CellBytes(page.c_str() + q, page.size() - q);
    if (n == 1 && c == '(' && !inRuby) {
      inRuby = true;
    } else if (n == 1 && c == '/' && inRuby) {
      inReading = true;
    } else if (n == 1 && c == ')' && inReading) {
      // The closing mark resets both flags, so a later slash or bracket in the page starts afresh.
      inRuby = inReading = false;
    } else if (!inReading) {
      // Reached for base text, plain text and line feeds. While a reading runs its cells are
      // skipped, but q still moves on below.
      out.append(page, q, n);
    }
    q += n;
  }
  return out;
}

// Loads the pictures in the order of the tags: up lit, up unlit, down lit, down unlit.
// CmdLookbackbutton stores only tags, so new ones show once this has run. BacklogViewer computes
// its indices from the same order.
void LoadBacklogButtons(Engine& e) {
  // A picture that cannot be loaded becomes the 2 x 2 placeholder.
  for (int i = 0; i < 4; ++i)
    gfx::LoadImageOrPlaceholder(e, e.text.backlogButtons[i], e.text.backlog.buttonTags[i]);
}

// ---------------------------------------------------------------------------
// The viewer
// ---------------------------------------------------------------------------

namespace {

// A held page key repeats after this long, then at this rate.
constexpr uint32_t kRepeatDelayMs = 400;
constexpr uint32_t kRepeatMs = 80;

// The values also serve as indices into the sprite pairs, and doubled into the four pictures, so
// kUp must stay 0 and kDown 1. Test for kNoButton before indexing with a button.
enum ScrollButton { kNoButton = -1, kUp = 0, kDown = 1 };

// Runs one viewing of the backlog in its own event loop. Run saves the state of the window and the
// button sprites, each page turn or hover change redraws through Show, and Leave puts the saved
// state back. It refers to the live engine state and copies no pages.
class BacklogViewer {
 public:
  explicit BacklogViewer(Engine& e) : e_(e), t_(e.text), b_(e.text.backlog), w_(e.text.window) {}

  bool Run();

 private:
  // One sprite is enough to switch to sprite buttons; the pictures are then not drawn, even for
  // the direction whose sprite is -1.
  bool UseSprites() const { return b_.upSprite >= 0 || b_.downSprite >= 0; }
  // With three pages, the newest (page_ 2) offers only the up button, page 1 both, and page 0 only
  // the down button.
  bool Shows(int button) const {
    return button == kUp ? page_ > 0 : page_ + 1 < static_cast<int>(b_.pages.size());
  }
  gfx::Rect ButtonRect(int button) const;
  int ButtonAt(int x, int y) const;
  void Show();
  void DrawPage(gfx::Surface& target);
  void Hover(int x, int y);
  void Older();
  bool Newer();
  void Leave();

  Engine& e_;
  TextState& t_;
  Backlog& b_;
  TextWindow& w_;
  int page_ = 0;                  // in b_.pages
  int over_ = kNoButton;          // the button under the pointer
  // The window flags as Run found them, for Leave to restore.
  bool wasShown_ = false, wasVisible_ = false;
  // The visibility the script had given each button sprite, indexed by kUp and kDown. Show
  // overwrites it on the sprites, so Leave needs this copy.
  int32_t spriteVisible_[2] = {0, 0};
};

// Gives a button's rectangle with right and bottom inclusive, for both drawing and hit testing. A
// sprite that is out of range or not loaded yields 0, 0, -1, -1, which contains no point.
gfx::Rect BacklogViewer::ButtonRect(int button) const {
  if (UseSprites()) {
    int32_t n = button == kUp ? b_.upSprite : b_.downSprite;
    if (n < 0 || n >= limits::kSprites) return gfx::Rect{0, 0, -1, -1};
    const gfx::SpriteSlot& s = gfx::Sprite(e_, n);
    if (s.name.empty()) return gfx::Rect{0, 0, -1, -1};
    // The width is that of one cell, not of the sprite's whole picture, since the lit and unlit
    // looks are separate cells.
    return gfx::Rect{s.x, s.y, s.x + s.surface.CellWidth() - 1, s.y + s.surface.Height() - 1};
  }
  // The unlit picture (index 1 or 3) is measured in both states, so the rectangle stays the same
  // while the look changes and the hover cannot flicker at its edge.
  const gfx::Surface& pic = t_.backlogButtons[button == kUp ? 1 : 3];
  int cw = pic.CellWidth(), h = pic.Height();
  // With frameRight 600 and a picture 20 wide, x is 580 and the last column 599. The up button
  // starts at the frame's top and the down button ends just above frameBottom.
  int x = w_.frameRight - cw;
  int y = button == kUp ? w_.frameTop : w_.frameBottom - h;
  return gfx::Rect{x, y, x + cw - 1, y + h - 1};
}

// Only a button that is shown can be hit, so a click where the up button would be on the oldest
// page counts as no button.
int BacklogViewer::ButtonAt(int x, int y) const {
  for (int button : {kUp, kDown}) {
    gfx::Rect r = ButtonRect(button);
    if (Shows(button) && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return button;
  }
  return kNoButton;
}

// The page's characters at the window's cells, in the backlog colour.
void BacklogViewer::DrawPage(gfx::Surface& target) {
  const gfx::TextSpriteLayout l = Look(e_).window;
  // The size takes one character beyond columns times pitch, so a last glyph wider than its pitch
  // still fits. Negative sizes become 0 and draw nothing.
  const int w = std::max(0, w_.columns * w_.pitchX + w_.charWidth);
  const int h = std::max(0, w_.rows * w_.pitchY + w_.charHeight);
  // The buffer needs one byte per pixel, so an area larger than four screens is not drawn at all.
  // The product is taken in 64 bits because two large window measures could overflow an int.
  if (w == 0 || h == 0 || int64_t{w} * h > int64_t{e_.screenWidth} * e_.screenHeight * 4) return;
  std::vector<uint8_t> coverage(static_cast<size_t>(w) * h);
  gfx::TextSpriteCoverage(b_.pages[static_cast<size_t>(page_)], l, coverage.data(), w, h);
  // A window with no shadow gets none; one with a shade offset set uses shadeDx and shadeDy;
  // otherwise the shadow falls to the right.
  Shadow shadow = !w_.shadow ? Shadow::None : w_.shadeSet ? Shadow::Offset : Shadow::Right;
  // The text starts at the window's text origin but is clipped to its frame, whose left and top
  // are raised to 0 when the frame begins off the screen.
  BlendCell(PixelsOf(target), w_.left, w_.top, coverage.data(), w, h, b_.textColor, shadow,
            w_.shadeDx, w_.shadeDy, std::max(w_.frameLeft, 0), std::max(w_.frameTop, 0),
            w_.frameRight, w_.frameBottom);
}

// Composes the window without its text, the page and the scroll buttons,
// and shows them.
void BacklogViewer::Show() {
  // Sprite buttons are part of the scene, so their visibility and cell must be set before Compose.
  // Picture buttons are drawn over the composed scene further down.
  if (UseSprites()) {
    int32_t sprites[2] = {b_.upSprite, b_.downSprite};
    for (int button : {kUp, kDown}) {
      int32_t n = sprites[button];
      if (n < 0 || n >= limits::kSprites || gfx::Sprite(e_, n).name.empty()) continue;
      gfx::ShowSprite(e_, n, Shows(button) ? 1 : 0);
      gfx::SetSpriteCell(e_, n, over_ == button ? 1 : 0);
    }
  }
  // The whole frame is marked, since the previous page's text may lie anywhere in it. The
  // resulting area is then shared by the composing, the picture buttons and the transition.
  gfx::AddDirty(e_, w_.frameLeft, w_.frameTop, w_.frameRight + 1, w_.frameBottom + 1);
  const gfx::Rect area = gfx::DirtyArea(e_);
  gfx::Compose(e_, &area);
  gfx::Surface& scene = gfx::ComposedScene(e_);
  DrawPage(scene);
  if (!UseSprites()) {
    for (int button : {kUp, kDown}) {
      if (!Shows(button)) continue;
      // The up button uses picture 0 lit and 1 unlit, the down button 2 and 3.
      gfx::Surface& pic = t_.backlogButtons[button * 2 + (over_ == button ? 0 : 1)];
      gfx::Rect r = ButtonRect(button);
      pic.Draw(scene, &area, r.left, r.top);
    }
  }
  gfx::RunTransition(e_, 1, 0, "", &area);
}

// Redraws only when the pointer passes onto or off a button, so ordinary moves cost no composing.
void BacklogViewer::Hover(int x, int y) {
  int over = ButtonAt(x, y);
  if (over == over_) return;
  over_ = over;
  Show();
}

// On the oldest page this does nothing and the viewer stays open, unlike Newer on the newest page.
void BacklogViewer::Older() {
  if (page_ == 0) return;
  --page_;
  if (!b_.voice.empty()) snd::PlaySystemSound(e_, b_.voice, false);
  Show();
}

// Returns false, with nothing changed or played, when there is no newer page; Run takes that as
// the wish to leave.
bool BacklogViewer::Newer() {
  if (page_ + 1 >= static_cast<int>(b_.pages.size())) return false;
  ++page_;
  if (!b_.voice.empty()) snd::PlaySystemSound(e_, b_.voice, false);
  Show();
  return true;
}

// Back to the window's own page; the click or key that left is used up.
void BacklogViewer::Leave() {
  Platform& pf = e_.platform;
  while (e_.input.foreground && pf.IsKeyDown(kKeyEscape) && !e_.quitting) input::PumpOne(e_, 5);
  // Cleared only after the wait above, so Run still refuses to open a second viewer while that
  // loop pumps events.
  b_.viewerOpen = false;
  int32_t sprites[2] = {b_.upSprite, b_.downSprite};
  for (int button : {kUp, kDown}) {
    int32_t n = sprites[button];
    if (!UseSprites() || n < 0 || n >= limits::kSprites || gfx::Sprite(e_, n).name.empty()) continue;
    // The visibility goes back to the saved value, but the cell goes to 0, the unlit look,
    // whatever it was before.
    gfx::ShowSprite(e_, n, spriteVisible_[button]);
    gfx::SetSpriteCell(e_, n, 0);
  }
  // The layer is rebuilt from this flag, so it has to be restored before UpdateWindowLayer and the
  // redraw. The visible flag is set after the redraw, so the value from before the viewer is the
  // one that stands.
  e_.gfx.window.shown = wasShown_;
  UpdateWindowLayer(e_);
  gfx::AddDirty(e_, w_.frameLeft, w_.frameTop, w_.frameRight + 1, w_.frameBottom + 1);
  gfx::ShowDirty(e_, 1, 0, "");
  e_.gfx.window.visible = wasVisible_;
  e_.input.advance = e_.input.rightClick = false;
}

// Returns false when there is nothing to show or a viewer is already open, and true after a
// viewing. The first page shown is the newest one committed, not the one still being written.
bool BacklogViewer::Run() {
  if (b_.pages.empty() || b_.viewerOpen) return false;
  input::InputState& in = e_.input;
  Platform& pf = e_.platform;
  page_ = static_cast<int>(b_.pages.size()) - 1;
  wasShown_ = e_.gfx.window.shown;
  wasVisible_ = e_.gfx.window.visible;
  int32_t sprites[2] = {b_.upSprite, b_.downSprite};
  for (int button : {kUp, kDown}) {
    int32_t n = sprites[button];
    // Invalid sprite numbers are skipped and keep 0 in the saved pair; Leave skips the same
    // numbers.
    if (n >= 0 && n < limits::kSprites) spriteVisible_[button] = gfx::Sprite(e_, n).visible;
  }
  b_.viewerOpen = true;
  e_.gfx.window.shown = true;
  UpdateWindowLayer(e_);
  // Drops the input that opened the viewer, which could otherwise close it or turn a page at once.
  input::DiscardClicksAndKeys(e_, true);
  in.advance = in.rightClick = false;
  int x = 0, y = 0;
  if (t_.choice.pointerMessage) pf.PointerPos(&x, &y);
  over_ = t_.choice.pointerMessage ? ButtonAt(x, y) : kNoButton;
  Show();

  input::WaitingForPlayer waiting(e_, {});
  // The viewer does its own key repeat and ignores the system's repeat events. A key pressed at
  // tick 1000 turns at once, then at 1400, 1480, 1560 and so on while held.
  int held = kKeyNone;           // the page key held down
  uint32_t repeatAt = 0;
  // One page back (true) or forward; false when it leaves.
  auto turn = [&](bool back) {
    if (back) {
      Older();
      return true;
    }
    return Newer();
  };
  // Each way out breaks to the single Leave below, so quitting or a reset also restores the window
  // and the sprites.
  for (;;) {
    Event ev;
    const bool got = input::PumpOne(e_, 5, &ev);
    if (e_.quitting || e_.menuResetRequested || e_.systemResetRequested) break;
    const uint32_t now = pf.Ticks();
    if (got && ev.type == EventType::MouseMove) Hover(ev.x, ev.y);
    if (got && ev.type == EventType::Wheel && ev.delta != 0 && !turn(ev.delta > 0)) break;
    if (got && ev.type == EventType::KeyDown && !ev.repeat && in.foreground) {
      if (ev.key == kKeyEscape) break;
      bool back = ev.key == kKeyPageUp || ev.key == kKeyUp;
      if (back || ev.key == kKeyPageDown || ev.key == kKeyDown) {
        if (!turn(back)) break;
        held = ev.key;
        repeatAt = now + kRepeatDelayMs;
      }
    }
    // The repeat ends when the key goes up or the window loses the foreground. The due time is
    // tested by signed difference, which survives the tick counter's wrap: now 5 against repeatAt
    // 0xFFFFFFF0 gives 21, so it is due.
    if (held != kKeyNone) {
      if (!in.foreground || !pf.IsKeyDown(held)) {
        held = kKeyNone;
      } else if (static_cast<int32_t>(now - repeatAt) >= 0) {
        repeatAt = now + kRepeatMs;
        if (!turn(held == kKeyPageUp || held == kKeyUp)) break;
      }
    }
    if (in.rightClick) break;
    if (in.advance) {
      in.advance = false;
      int bx, by;
      pf.PointerPos(&bx, &by);
      // A click is matched to a button only when this pass delivered a mouse release. An advance
      // from anything else finds no button and leaves the viewer, as a click beside the buttons
      // does.
      int button = got && ev.type == EventType::MouseUp ? ButtonAt(bx, by) : kNoButton;
      if (button == kNoButton || !turn(button == kUp)) break;
    }
  }
  Leave();
  return true;
}

}  // namespace

// The viewer lives only for this call. A false result tells the caller that nothing was opened.
bool ViewBacklog(Engine& e) {
  BacklogViewer viewer(e);
  return viewer.Run();
}

// ---------------------------------------------------------------------------
// The backlog
// ---------------------------------------------------------------------------

static void CmdMaxkaisoupage(Engine& e) { e.text.backlog.maxPages = ReadNumberExpr(e); }
static void CmdLookbackon(Engine& e) { e.text.backlog.logOn = true; }
// Stops both LogByte and CommitPage, so what the current page had gathered stays in place and can
// still be read with gettext.
static void CmdLookbackoff(Engine& e) { e.text.backlog.logOn = false; }
static void CmdLookbackflush(Engine& e) { ClearBacklog(e); }
static void CmdRlookback(Engine& e) { e.rightClickMode = kRightClickBacklog; }

// Fills the four tags in the order LoadBacklogButtons and BacklogViewer::Show index them: lit
// before unlit, up before down.
static void CmdLookbackbutton(Engine& e) {
  std::string* tags = e.text.backlog.buttonTags;
  for (int i = 0; i < 4; ++i) {
    if (i) ExpectComma(e);
    tags[i] = ReadStringExpr(e);
  }
}

static void CmdLookbackcolor(Engine& e) {
  e.text.backlog.textColor = ReadColourLiteral(e, "lookbackcolorのパラメータは#rrggbbの色指定です。");
}

static void CmdLookbackvoice(Engine& e) { e.text.backlog.voice = ReadStringExpr(e); }

// Only the numbers are stored. Whether they name loaded sprites is tested each time the viewer
// uses them, so the sprites may be loaded after this command.
static void CmdLookbacksp(Engine& e) {
  Backlog& b = e.text.backlog;
  b.upSprite = ReadNumberExpr(e);
  ExpectComma(e);
  b.downSprite = ReadNumberExpr(e);
}

static void CmdGettext(Engine& e) {
  int v = ReadStrVar(e, "gettextの引数は文字変数です。");
  e.vars.str[v] = e.text.backlog.currentPage;
}

// A page of the backlog into $v, n pages back: as kept, or `readable`
// without the ruby (getlog, getlogtext).
static void GetLog(Engine& e, const char* message, bool readable) {
  // The arguments are read in script order: the variable first, then n.
  int v = ReadStrVar(e, message);
  ExpectComma(e);
  const std::string* page = GetPage(e, ReadNumberExpr(e));
  // The text is copied into the variable, so later changes to the backlog do not reach it. A
  // missing page empties the variable instead of leaving its old value.
  e.vars.str[v] = !page ? "" : readable ? WithoutRuby(*page) : *page;
}
static void CmdGetlog(Engine& e) { GetLog(e, "getlogの引数は文字変数です。", false); }
static void CmdGetlogtext(Engine& e) { GetLog(e, "getlogtextの引数は文字変数です。", true); }

static void CmdGettaglog(Engine& e) {
  int v = ReadStrVar(e, "gettaglogの引数は文字変数です。");
  ExpectComma(e);
  int32_t n = ReadNumberExpr(e);
  const std::vector<std::string>& names = e.text.backlog.names;
  // The newest name is last: with three names, n = 0 reads index 2 and n = 2 index 0, while n = 3
  // or a negative n gives the empty string.
  e.vars.str[v] = n >= 0 && n < static_cast<int32_t>(names.size())
                      ? names[names.size() - 1 - static_cast<size_t>(n)]
                      : "";
}

static void CmdCheckpage(Engine& e) {
  int v = ReadNumVar(e, "checkpageの第一引数は数字変数です。");
  ExpectComma(e);
  // GetPage's null result is the test, so this agrees with getlog on which pages exist, page 0
  // included.
  StoreNumber(e, v, GetPage(e, ReadNumberExpr(e)) ? 1 : 0);
}

// Each row gives the name, the handler, the phase in which the command is allowed, its usage and a
// summary. The longer reference text is in kBacklogDocs under the same name.
static const CommandRow kBacklogCommands[] = {
    // the backlog
    {"maxkaisoupage", CmdMaxkaisoupage, PhaseGroup::Define, "maxkaisoupage n",
     "keeps the last n pages in the backlog"},
    {"lookbackon", CmdLookbackon, PhaseGroup::Game, "lookbackon",
     "records the text in the backlog again"},
    {"lookbackoff", CmdLookbackoff, PhaseGroup::Game, "lookbackoff",
     "stops recording the text in the backlog"},
    {"lookbackflush", CmdLookbackflush, PhaseGroup::Game, "lookbackflush", "empties the backlog"},
    {"rlookback", CmdRlookback, PhaseGroup::Define, "rlookback",
     "opens the backlog on a right click"},
    {"lookbackbutton", CmdLookbackbutton, PhaseGroup::Define,
     "lookbackbutton upOn:picture, upOff:picture, downOn:picture, downOff:picture",
     "sets the backlog's scroll button pictures"},
    {"lookbackcolor", CmdLookbackcolor, PhaseGroup::Define, "lookbackcolor #colour",
     "sets the colour of text in the backlog"},
    {"lookbackvoice", CmdLookbackvoice, PhaseGroup::Define, "lookbackvoice file:sound",
     "sets the sound played when the backlog opens"},
    {"lookbacksp", CmdLookbacksp, PhaseGroup::Define, "lookbacksp up, down",
     "uses two sprites as the backlog's scroll buttons"},
    {"gettext", CmdGettext, PhaseGroup::Game, "gettext $v", "reads the text of the current page"},
    {"getlog", CmdGetlog, PhaseGroup::Game, "getlog $v, n", "reads the backlog page n back"},
    {"getlogtext", CmdGetlogtext, PhaseGroup::Game, "getlogtext $v, n",
     "reads the text of the backlog page n back"},
    {"gettaglog", CmdGettaglog, PhaseGroup::Game, "gettaglog $v, n",
     "reads the speaker name n lines back"},
    {"checkpage", CmdCheckpage, PhaseGroup::Game, "checkpage %v, n",
     "sets %v to 1 when backlog page n exists"},
};

// The reference entries of the backlog commands (see CommandDoc).
static const CommandDoc kBacklogDocs[] = {
    {"maxkaisoupage", "n: how many pages the backlog keeps (16 at the start)",
     "Sets the backlog's size: when a page is added beyond n, the oldest is dropped.", "none",
     "nothing", "maxkaisoupage 50"},
    {"lookbackon", "",
     "Records the text in the backlog again after `lookbackoff` (recording is on at the start).",
     "none", "nothing", "lookbackoff\n秘密の話。\\\nlookbackon"},
    {"lookbackoff", "",
     "Stops recording: the text printed from now on is not kept, and pages that end add "
     "nothing to the backlog. The player can still read the pages kept before.",
     "none", "nothing", "lookbackoff"},
    {"lookbackflush", "",
     "Empties the backlog at once: its pages, the page being written and the speaker names.",
     "none", "nothing", "lookbackflush"},
    {"rlookback", "",
     "Makes a right click open the backlog instead of the system menu.", "none", "nothing",
     "rlookback"},
    {"lookbackbutton",
     "upOn: the picture of the button for older pages under the pointer (`uoncur.bmp` at the "
     "start)\n"
     "upOff: that button otherwise (`uoffcur.bmp`)\n"
     "downOn: the button for newer pages under the pointer (`doncur.bmp`)\n"
     "downOff: that button otherwise (`doffcur.bmp`)",
     "Sets the pictures of the backlog's two scroll buttons, drawn in the top right and the "
     "bottom right corners of the text window's frame while an older or a newer page is "
     "there. A picture that cannot be loaded is drawn as a small placeholder.",
     "none", "nothing",
     "lookbackbutton \"button.png\", \"button.png\", \"button.png\", \"button.png\""},
    {"lookbackcolor", "#colour: the colour of the text in the backlog (`#ffff40` at the start)",
     "Sets the colour the backlog shows its pages in, so that they stand apart from the page "
     "being read.",
     "`lookbackcolorのパラメータは#rrggbbの色指定です。`: the argument is not a colour",
     "nothing", "lookbackcolor #c0c0ff"},
    {"lookbackvoice", "file: a sound; `\"\"` for none (the start)",
     "Sets the sound the backlog plays, on the system channel, each time it turns a page.",
     "none", "nothing", "lookbackvoice \"se.wav\""},
    {"lookbacksp",
     "up: the sprite that is the button for older pages; -1 for none\n"
     "down: the sprite for newer pages; -1 for none",
     "Makes two sprites of the scene the backlog's scroll buttons, in place of the "
     "`lookbackbutton` pictures: the sprite shows cell 1 under the pointer and cell 0 "
     "otherwise. Load them with `lsp` first.",
     "none", "nothing", "lookbacksp 10, 11"},
    {"gettext", "$v: set to the text of the page being written",
     "Reads what has been printed since the page began, as the backlog keeps it: the "
     "characters, a line feed for each line the script broke, ruby as `(base/reading)`.",
     "`gettextの引数は文字変数です。`: the argument is not a string variable",
     "the text in $v", "gettext $0"},
    {"getlog",
     "$v: set to the page's text\n"
     "n: how many pages back: 0 the page being written, 1 the last page kept, 2 the one before",
     "Reads a page of the backlog as kept, ruby marks and all; a page that is not there gives "
     "the empty string.",
     "`getlogの引数は文字変数です。`: the first argument is not a string variable",
     "the text in $v", "getlog $0, 1"},
    {"getlogtext",
     "$v: set to the page's text\n"
     "n: how many pages back, as for `getlog`",
     "Reads a page of the backlog as a player reads it: ruby marks and readings are left out, "
     "the base kept.",
     "`getlogtextの引数は文字変数です。`: the first argument is not a string variable",
     "the text in $v", "getlogtext $0, 1"},
    {"gettaglog",
     "$v: set to the name\n"
     "n: how many text lines back: 0 the last",
     "While `pretextgosub` is on, every text line keeps its speaker: the `[name]` it begins "
     "with, or the empty string for a line without one. This reads the one n lines back; a "
     "line that is not kept gives the empty string.",
     "`gettaglogの引数は文字変数です。`: the first argument is not a string variable",
     "the name in $v", "gettaglog $0, 0"},
    {"checkpage",
     "%v: set to 1 when the page is there, else 0\n"
     "n: how many pages back, as for `getlog` (0 is always there)",
     "Tells whether the backlog holds a page n back, before reading it.",
     "`checkpageの第一引数は数字変数です。`: the first argument is not a numeric variable",
     "1 or 0 in %v", "checkpage %0, 3\nif %0 == 1 getlog $0, 3"},
};

void RegisterBacklogCommands(CommandTable& table) {
  table.Register("The backlog", kBacklogCommands, kBacklogDocs);
}

}  // namespace mrv::text
