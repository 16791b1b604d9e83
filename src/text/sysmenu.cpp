// The system menu: what a right click does in a wait, the menu of `rmenu`
// and its actions, the save and load screens, and the yes/no question, all
// drawn in the menu window over the scene; and the commands of the menu,
// their rows at the end. The dialogs are in dialogs.cpp.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "graphics/graphics.h"
#include "input/input.h"
#include "persist/persist.h"
#include "platform/platform.h"
#include "script/context.h"
#include "script/error.h"
#include "script/sjis.h"
#include "sound/sound.h"
#include "text/draw.h"
#include "text/internal.h"
#include "script/args.h"

namespace mrv::text {

namespace {

// The arrow keys move the pointer at most this often while held.
constexpr uint32_t kArrowRepeatMs = 125;

// How a menu action ended.
enum class Outcome {
  Done,        // back to what was running
  AnsweredNo,  // its question was answered no: the menu again
  EndsWait,    // a load or a reset was chosen: the wait ends
};

// ---------------------------------------------------------------------------
// The menu session: the screen put aside and the backdrop of the menu window
// ---------------------------------------------------------------------------

void CopySurface(gfx::Surface& to, const gfx::Surface& from) {
  to.Reset();
  if (from.Empty()) return;
  to.Create(from.Width(), from.Height(), from.BitCount());
  to.Blit(0, 0, from.Width(), from.Height(), from, 0, 0);
}

// Multiplies every pixel of the screen by 0xRRGGBB, as the window's tint.
void Tint(Engine& e, int32_t colour) {
  if (colour == 0xFFFFFF) return;
  Pixels p = ScreenPixels(e);
  if (p.Empty()) return;
  const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  for (int y = 0; y < p.height; ++y) {
    uint8_t* px = p.At(0, y);
    for (int x = 0; x < p.width; ++x, px += 3) {
      px[0] = Mul(px[0], b);
      px[1] = Mul(px[1], g);
      px[2] = Mul(px[2], r);
    }
  }
}

// Set up while the menu or one of its actions runs: the screen as it was
// (with its text layer and the window's flags) to be put back, and the
// scene without the window, tinted in the menu colour, that the menu
// window draws on.
class MenuSession {
 public:
  explicit MenuSession(Engine& e) : e_(e) {
    e.text.systemMenu.inMenu = true;
    CopySurface(screen_, gfx::Screen(e));
    CopySurface(colours_, e.gfx.window.layer.colours);
    coverage_ = e.gfx.window.layer.coverage;
    shown_ = e.gfx.window.shown;
    visible_ = e.gfx.window.visible;
    e.gfx.window.visible = false;
  }
  ~MenuSession() {
    gfx::SetMenuBackdrop(e_, false);
    e_.text.systemMenu.backdropShown = false;
    e_.text.systemMenu.inMenu = false;
  }
  MenuSession(const MenuSession&) = delete;
  MenuSession& operator=(const MenuSession&) = delete;

  bool WindowWasVisible() const { return visible_; }

  // Puts the backdrop on the screen with an empty text layer.
  void Backdrop() {
    if (backdrop_.Empty()) {
      gfx::SetMenuBackdrop(e_, true);
      gfx::Compose(e_, nullptr);
      gfx::RunTransition(e_, 1, 0, "", nullptr);
      Tint(e_, e_.text.menuWindow.color);
      CopySurface(backdrop_, gfx::Screen(e_));
    } else {
      gfx::Screen(e_).Blit(0, 0, backdrop_.Width(), backdrop_.Height(), backdrop_, 0, 0);
    }
    ClearTextLayer(e_);
    e_.text.systemMenu.backdropShown = true;
    gfx::Present(e_);
  }

  // The text layer and the window's flags as they were; the scene composes
  // with the window again.
  void RestoreLayer() {
    gfx::WindowLayer& w = e_.gfx.window;
    w.layer.coverage = coverage_;
    CopySurface(e_.gfx.window.layer.colours, colours_);
    w.shown = shown_;
    w.visible = visible_;
    gfx::SetMenuBackdrop(e_, false);
    e_.text.systemMenu.backdropShown = false;
  }

  // The screen as it was.
  void Restore() {
    RestoreLayer();
    gfx::Surface& d = gfx::Screen(e_);
    if (!screen_.Empty() && screen_.Width() == d.Width() && screen_.Height() == d.Height())
      d.Blit(0, 0, d.Width(), d.Height(), screen_, 0, 0);
    gfx::Present(e_);
  }

 private:
  Engine& e_;
  gfx::Surface screen_, colours_, backdrop_;
  ZeroedBlock coverage_;
  bool shown_ = false, visible_ = false;
};

// ---------------------------------------------------------------------------
// Choosing among texts of the menu window (the slot screens, the question)
// ---------------------------------------------------------------------------

// A text the menu window shows: a title or question, or a choice.
struct ScreenText {
  std::string text;        // CP932
  int x = 0, y = 0;        // pen
  bool choice = false;     // the pointer can light it
  bool disabled = false;   // a choice that cannot be taken (drawn in the disabled colour)
};

// The sounds of a choice screen, as MenuVoice indices.
struct ScreenVoices {
  int shown, chosen;
};

class Chooser {
 public:
  Chooser(Engine& e, std::vector<ScreenText> texts, ScreenVoices voices)
      : e_(e), m_(e.text.systemMenu), texts_(std::move(texts)), voices_(voices) {}

  // Draws the texts over the backdrop already on the screen and returns the
  // index (in the texts) of the choice taken, or -1 when the player
  // cancelled or the run has to stop.
  int Run();

 private:
  void Sound(int voice) {
    if (voice < 0) return;
    const std::string& name = m_.voices[voice];
    if (!name.empty()) snd::PlaySystemSound(e_, name, false);
  }
  bool Takes(int i) const { return texts_[i].choice && !texts_[i].disabled; }
  int Right(int i) const {
    const MenuWindowSettings& mw = e_.text.menuWindow;
    return texts_[i].x + std::max(1, Cells(texts_[i].text)) * mw.pitchX - 1;
  }
  void Draw(int i, bool lit) {
    const MenuWindowSettings& mw = e_.text.menuWindow;
    const ScreenText& s = texts_[static_cast<size_t>(i)];
    const int right = Right(i) + 1, bottom = s.y + mw.pitchY;
    const int l = std::max(s.x, 0), t = std::max(s.y, 0);
    const int r = std::min(right, e_.screenWidth - 1), b = std::min(bottom, e_.screenHeight - 1);
    if (l <= r && t <= b) {
      gfx::Screen(e_).Blit(l, t, r - l + 1, b - t + 1, under_, l, t);
      ClearLayerArea(e_, l, t, r, b);
    }
    const int32_t colour = s.disabled ? m_.disabledColor
                           : !s.choice || lit ? m_.hoverColor
                                              : m_.normalColor;
    DrawMenuText(e_, s.x, s.y, s.text, colour);
  }
  int At(int x, int y) const {
    const MenuWindowSettings& mw = e_.text.menuWindow;
    for (size_t i = 0; i < texts_.size(); ++i) {
      const ScreenText& s = texts_[i];
      if (Takes(static_cast<int>(i)) && x >= s.x && x <= Right(static_cast<int>(i)) && y >= s.y &&
          y < s.y + mw.pitchY)
        return static_cast<int>(i);
    }
    return -1;
  }
  void Light(int i) {
    if (i == lit_) return;
    if (i >= 0) Sound(kVoiceOntoItem);
    if (lit_ >= 0) Draw(lit_, false);
    if (i >= 0) Draw(i, true);
    lit_ = i;
    PresentScreen(e_);
  }
  // The arrow keys: the pointer to the next choice that can be taken.
  void Step(int step) {
    const int n = static_cast<int>(texts_.size());
    int i = lit_ >= 0 ? lit_ : step > 0 ? -1 : n;
    for (int k = 0; k < n; ++k) {
      i = (i + step + n) % n;
      if (!Takes(i)) continue;
      const MenuWindowSettings& mw = e_.text.menuWindow;
      const int x = texts_[i].x + mw.pitchX / 2, y = texts_[i].y + mw.charHeight / 2;
      e_.platform.WarpPointer(x, y);
      Light(i);
      return;
    }
  }

  Engine& e_;
  const SystemMenuSettings& m_;
  std::vector<ScreenText> texts_;
  ScreenVoices voices_;
  gfx::Surface under_;  // the backdrop the texts are drawn on
  int lit_ = -1;
};

int Chooser::Run() {
  input::InputState& in = e_.input;
  Platform& pf = e_.platform;
  TextState& t = e_.text;
  const bool menuMetrics = t.menuMetrics;
  t.menuMetrics = true;
  CopySurface(under_, gfx::Screen(e_));
  Sound(voices_.shown);
  for (size_t i = 0; i < texts_.size(); ++i) Draw(static_cast<int>(i), false);
  PresentScreen(e_);
  input::DiscardClicksAndKeys(e_, true);
  in.advance = in.rightClick = false;
  if (t.choice.pointerMessage) {
    int x, y;
    pf.PointerPos(&x, &y);
    Light(At(x, y));
  }
  PlayerWait offer{PlayerWait::Kind::Choice, {}, {}};
  for (size_t i = 0; i < texts_.size(); ++i) {
    if (!Takes(static_cast<int>(i))) continue;
    const ScreenText& st = texts_[i];
    offer.targets.push_back({static_cast<int>(offer.targets.size()) + 1, SjisToUtf8(st.text),
                             (st.x + Right(static_cast<int>(i))) / 2, st.y + t.menuWindow.pitchY / 2});
  }
  input::WaitingForPlayer waiting(e_, std::move(offer));
  uint32_t lastArrow = pf.Ticks() - kArrowRepeatMs;
  int chosen = -1;
  for (;;) {
    Event ev;
    const bool got = input::PumpOne(e_, 5, &ev);
    const uint32_t now = pf.Ticks();
    if (in.foreground && now - lastArrow >= kArrowRepeatMs) {
      const int step = pf.IsKeyDown(kKeyUp) || pf.IsKeyDown(kKeyLeft)      ? -1
                       : pf.IsKeyDown(kKeyDown) || pf.IsKeyDown(kKeyRight) ? 1
                                                                           : 0;
      if (step) {
        lastArrow = now;
        Step(step);
      }
    }
    if (got && ev.type == EventType::MouseMove) Light(At(ev.x, ev.y));
    if (in.advance) {
      in.advance = false;
      if (lit_ >= 0) {
        chosen = lit_;
        break;
      }
    }
    if (in.rightClick || (in.foreground && pf.IsKeyDown(kKeyEscape))) {
      while (in.foreground && pf.IsKeyDown(kKeyEscape) && !e_.quitting) input::PumpOne(e_, 5);
      in.rightClick = false;
      Sound(kVoiceCancelled);
      break;
    }
    if (e_.quitting || e_.menuResetRequested || e_.systemResetRequested) break;
    WaitTick(e_);
  }
  if (chosen >= 0) Sound(voices_.chosen);
  t.menuMetrics = menuMetrics;
  return chosen;
}

// ---------------------------------------------------------------------------
// The yes/no question and the slot screens
// ---------------------------------------------------------------------------

// Asks `question` (CP932) in the menu window; true for yes. Cancelling is no.
bool ConfirmYesNo(Engine& e, MenuSession& session, const std::string& question) {
  session.Backdrop();
  const MenuWindowSettings& mw = e.text.menuWindow;
  const int pitchX = std::max(1, mw.pitchX), pitchY = std::max(1, mw.pitchY);
  const std::vector<std::string> rows =
      WrapRows(question, std::max(1, e.screenWidth / pitchX - 2));
  const int lines = static_cast<int>(rows.size()) + 2;
  int y = (e.screenHeight - lines * pitchY) / 2;
  std::vector<ScreenText> texts;
  for (const std::string& r : rows) {
    texts.push_back({r, (e.screenWidth - Cells(r) * pitchX) / 2, y, false, false});
    y += pitchY;
  }
  y += pitchY;
  const int yes = static_cast<int>(texts.size());
  texts.push_back({Utf8ToSjis("はい　"), e.screenWidth / 2 - 4 * pitchX, y, true, false});
  texts.push_back({Utf8ToSjis("いいえ"), e.screenWidth / 2 + pitchX, y, true, false});
  // The answer's own sound follows the choice.
  Chooser c(e, std::move(texts), {kVoiceQuestion, -1});
  const int chosen = c.Run();
  const std::string& voice = e.text.systemMenu.voices[chosen == yes ? kVoiceYes : kVoiceNo];
  if (chosen >= 0 && !voice.empty()) snd::PlaySystemSound(e, voice, false);
  return chosen == yes;
}

// The slots the screens list: `savenumber`, at most the screen's limit.
int SlotCount(const Engine& e) { return std::clamp(e.saveNumber, 0, limits::kSaveSlotsShown); }

// The save or load screen: the slot chosen (1 ...), or -1.
int SaveLoadScreen(Engine& e, MenuSession& session, bool save) {
  session.Backdrop();
  const SystemMenuSettings& m = e.text.systemMenu;
  const MenuWindowSettings& mw = e.text.menuWindow;
  const int count = SlotCount(e);
  const int pitchX = std::max(1, mw.pitchX);
  // The title, a blank row and the slots; rows close up when they do not fit.
  const int rows = count + 2;
  const int step = std::max(1, std::min(mw.pitchY, e.screenHeight / rows));
  int y = (e.screenHeight - rows * step) / 2;
  const std::string& title = save ? m.saveTitle : m.loadTitle;
  std::vector<ScreenText> texts;
  texts.push_back({title, (e.screenWidth - Cells(title) * pitchX) / 2, y, false, false});
  y += 2 * step;
  std::vector<std::string> lines;
  int widest = 0;
  for (int slot = 1; slot <= count; ++slot) {
    lines.push_back(SlotLine(e, slot));
    widest = std::max(widest, Cells(lines.back()));
  }
  const int x = (e.screenWidth - widest * pitchX) / 2;
  for (int slot = 1; slot <= count; ++slot) {
    DateTime written;
    const bool empty = !persist::SlotModified(e, slot, &written);
    texts.push_back({lines[static_cast<size_t>(slot - 1)], x, y, true, !save && empty});
    y += step;
  }
  Chooser c(e, std::move(texts), {kVoiceMenuOpened, kVoiceChosen});
  const int chosen = c.Run();
  return chosen > 0 ? chosen : -1;
}

// ---------------------------------------------------------------------------
// The actions
// ---------------------------------------------------------------------------

// Composes the whole screen and shows it with the window's transition.
void ShowWithWindowEffect(Engine& e) {
  const TextWindow& w = e.text.window;
  gfx::Compose(e, nullptr);
  gfx::RunTransition(e, w.effect, w.effectDuration, w.effectMask, nullptr);
}

// Composes the whole screen and shows it at once.
void Recompose(Engine& e) {
  e.text.systemMenu.backdropShown = false;
  gfx::Compose(e, nullptr);
  gfx::RunTransition(e, 1, 0, "", nullptr);
}

// Hides the window (and its `windowchip` sprites; with `mode_tovi` also
// sprites 0-9) until a click, a right click, Space or Escape.
void WindowErase(Engine& e, MenuSession& session) {
  if (!session.WindowWasVisible()) return;
  const std::vector<int32_t> hidden = gfx::HideSprites(e, e.text.window.chipSprites);
  // The backdrop flag leaves the window out (and sprites 0-9 with mode_tovi);
  // the scene itself is shown, so its sprites animate.
  e.text.systemMenu.backdropShown = false;
  gfx::SetMenuBackdrop(e, true);
  ShowWithWindowEffect(e);
  input::InputState& in = e.input;
  Platform& pf = e.platform;
  input::DiscardClicksAndKeys(e, true);
  in.advance = in.rightClick = false;
  input::WaitingForPlayer waiting(e, {});
  for (;;) {
    input::PumpOne(e, 5);
    if (in.advance || in.rightClick) break;
    if (in.foreground && pf.IsKeyDown(kKeyEscape)) {
      while (in.foreground && pf.IsKeyDown(kKeyEscape) && !e.quitting) input::PumpOne(e, 5);
      break;
    }
    if (e.quitting || e.menuResetRequested) break;
    WaitTick(e);
  }
  in.advance = in.rightClick = false;
  gfx::RestoreSprites(e, hidden);
  session.RestoreLayer();
  ShowWithWindowEffect(e);
}

// Asks for a slot, then whether to save into it (or load it) with `question`
// ("%s" the slot line), and does it.
Outcome SaveOrLoad(Engine& e, MenuSession& session, bool save) {
  const int slot = SaveLoadScreen(e, session, save);
  if (slot < 0) return Outcome::Done;
  const char* question = save ? "%sにセーブします。よろしいですか？" : "%sをロードします。よろしいですか？";
  if (!ConfirmYesNo(e, session, Format(Utf8ToSjis(question).c_str(), SlotLine(e, slot).c_str())))
    return Outcome::AnsweredNo;
  if (save) {
    session.Restore();
    // The player is told when the slot could not be written: nothing else would.
    if (!e.upcalls.saveGame(e, slot))
      e.platform.MessageBox("セーブ", "セーブできませんでした。", MessageButtons::Ok,
                            MessageIcon::Error);
    return Outcome::Done;
  }
  session.RestoreLayer();
  return e.upcalls.loadGame(e, slot) ? Outcome::EndsWait : Outcome::Done;
}

Outcome RunAction(Engine& e, MenuSession& session, int32_t action) {
  switch (action) {
    case kMenuLookback:
      session.RestoreLayer();
      Recompose(e);
      ViewBacklog(e);
      return Outcome::Done;
    case kMenuLookback2:
      session.Restore();
      if (!ViewBacklog(e)) Recompose(e);
      return Outcome::Done;
    case kMenuWindowErase:
      WindowErase(e, session);
      return Outcome::Done;
    case kMenuSave:
    case kMenuSaveDialog:
      return SaveOrLoad(e, session, true);
    case kMenuLoad:
    case kMenuLoadDialog:
      return SaveOrLoad(e, session, false);
    case kMenuReset:
      if (!ConfirmYesNo(e, session, Utf8ToSjis("リセットします。よろしいですか？")))
        return Outcome::AnsweredNo;
      e.systemResetRequested = true;
      return Outcome::EndsWait;
    case kMenuResetDialog:
      if (e.platform.MessageBox("タイトルに戻る", "タイトルに戻ります。よろしいですか？",
                                MessageButtons::YesNo, MessageIcon::Question) != MessageResult::Yes)
        return Outcome::AnsweredNo;
      e.systemResetRequested = true;
      return Outcome::EndsWait;
    case kMenuEnd:
      if (!ConfirmYesNo(e, session, Utf8ToSjis("終了します。よろしいですか？")))
        return Outcome::AnsweredNo;
      snd::StopAll(e);
      throw RunEnd{RunEnd::End};
    case kMenuSkip:
      e.upcalls.menuCommand(e, 40006);
      return Outcome::Done;
    default:
      return Outcome::Done;
  }
}

// The menu of `rmenu`, shown again after a question answered no.
Outcome RunMenu(Engine& e, MenuSession& session) {
  std::vector<ChoiceItem> items;
  for (const MenuItem& m : e.text.systemMenu.items) items.push_back({m.name, ""});
  for (;;) {
    session.Backdrop();
    const int chosen = Select(e, items, 0, 0, true);
    if (chosen < 0) return Outcome::Done;
    const Outcome o = RunAction(e, session, e.text.systemMenu.items[static_cast<size_t>(chosen)].action);
    if (o != Outcome::AnsweredNo) return o;
  }
}

// The menu (kMenuOpen) or one action, with the screen put back afterwards
// unless a load has replaced it.
bool RunSystemMenu(Engine& e, int32_t action) {
  MenuSession session(e);
  const Outcome o = action == kMenuOpen ? RunMenu(e, session) : RunAction(e, session, action);
  const bool loaded = o == Outcome::EndsWait && !e.systemResetRequested;
  if (!loaded) session.Restore();
  return o == Outcome::EndsWait;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

std::string SlotLine(Engine& e, int slot) {
  // Digits become full-width and blanks full-width blanks, so that every
  // line has the same width.
  auto wide = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
      if (c >= '0' && c <= '9') out += std::string("\xEF\xBC") + static_cast<char>(0x90 + (c - '0'));
      else if (c == ' ') out += "　";
      else out += c;
    }
    return out;
  };
  std::string line = SlotCount(e) > 9 && slot < 10 ? "　" : "";
  line += wide(std::to_string(slot)) + "　";
  DateTime t;
  if (persist::SlotModified(e, slot, &t))
    line += wide(Format("%2d", t.month)) + "月" + wide(Format("%2d", t.day)) + "日" +
            wide(Format("%2d", t.hour)) + "時" + wide(Format("%02d", t.minute)) + "分";
  else
    line += "－－－－－－－－－－－－";
  return e.text.systemMenu.slotName + Utf8ToSjis(line);
}

bool RightClickAction(Engine& e, int32_t returnPosition, char interruptedWait) {
  TextState& t = e.text;
  if (e.rightClickMode == kRightClickOff || !t.rightClickEnabled || t.systemMenu.inMenu) return false;
  switch (e.rightClickMode) {
    case kRightClickGosub:
      if (!e.hooks.rclick) return false;
      CallRightClickGosub(e, returnPosition, interruptedWait);
      return true;
    case kRightClickBacklog:
      t.systemMenu.inMenu = true;
      ViewBacklog(e);
      t.systemMenu.inMenu = false;
      return false;
    case kRightClickMenu:
      return RunSystemMenu(e, kMenuOpen);
    default:
      return false;
  }
}

bool SystemCall(Engine& e, int32_t action) { return RunSystemMenu(e, action); }

// ---------------------------------------------------------------------------
// The commands of the menu
// ---------------------------------------------------------------------------

// What ActionOf gives besides the menu actions.
constexpr int32_t kNoAction = -100;       // not a keyword of the command
constexpr int32_t kAutoModeAction = -101; // `systemcall automode`

// The action of a keyword of `rmenu` (menu) or `systemcall` (call).
static int32_t ActionOf(const std::string& word, bool call) {
  struct Keyword {
    const char* word;
    int32_t action;
    bool menu, call;  // a keyword of rmenu, of systemcall
  };
  static const Keyword kKeywords[] = {
      {"lookback", kMenuLookback, true, true},    {"lookback2", kMenuLookback2, true, false},
      {"windowerase", kMenuWindowErase, true, true}, {"reset", kMenuReset, true, true},
      {"resetdlg", kMenuResetDialog, true, true}, {"skip", kMenuSkip, true, true},
      {"load", kMenuLoad, true, true},            {"save", kMenuSave, true, true},
      {"end", kMenuEnd, true, false},             {"rmenu", kMenuOpen, false, true},
      {"loaddlg", kMenuLoadDialog, false, true},  {"savedlg", kMenuSaveDialog, false, true},
  };
  for (const Keyword& k : kKeywords)
    if (word == k.word && (call ? k.call : k.menu)) return k.action;
  return call && word == "automode" ? kAutoModeAction : kNoAction;
}

static void CmdRmenu(Engine& e) {
  const char* message = "rmenu命令へのパラメータが間違っています。";
  std::vector<MenuItem> items;
  do {
    MenuItem item;
    item.name = ReadStringExpr(e);
    ExpectComma(e);
    item.action = ActionOf(ReadToken(e), false);
    if (item.action == kNoAction) ErrorReport(e, "構文エラー", message);
    if (static_cast<int>(items.size()) >= limits::kMenuItems)
      ErrorReport(e, "エラー", Format("rmenuの項目は%d個までです。", limits::kMenuItems));
    items.push_back(std::move(item));
  } while (MoreItems(e));
  e.text.systemMenu.items = std::move(items);
  e.rightClickMode = kRightClickMenu;
}

static void CmdRoff(Engine& e) { e.rightClickMode = kRightClickOff; }

static void CmdRmode(Engine& e) { e.text.rightClickEnabled = ReadNumberExpr(e) != 0; }

static void CmdSystemcall(Engine& e) {
  const int32_t action = ActionOf(ReadToken(e), true);
  if (action == kNoAction) ErrorReport(e, "構文エラー", "systemcall命令へのパラメータが間違っています。");
  if (action == kAutoModeAction) {
    e.upcalls.menuCommand(e, 40019);
    return;
  }
  // The dialogs' text argument: the slot screens have their own titles.
  if ((action == kMenuSaveDialog || action == kMenuLoadDialog) && CommaFollows(e)) {
    ++e.cursor;
    ReadStringExpr(e);
  }
  SystemCall(e, action);
  if (e.systemResetRequested) e.upcalls.resetGame(e);
}

static void CmdSaveon(Engine& e) { e.text.savePointsOn = true; }

static void CmdSaveoff(Engine& e) { e.text.savePointsOn = false; }

static void CmdSavename(Engine& e) {
  SystemMenuSettings& m = e.text.systemMenu;
  m.saveTitle = ReadStringExpr(e);
  ExpectComma(e);
  m.loadTitle = ReadStringExpr(e);
  ExpectComma(e);
  m.slotName = ReadStringExpr(e);
}

static void CmdClickvoice(Engine& e) {
  std::string* v = e.text.systemMenu.clickVoices;
  v[0] = ReadStringExpr(e);
  ExpectComma(e);
  v[1] = ReadStringExpr(e);
}

static void CmdMenuselectcolor(Engine& e) {
  const char* message = "menuselectcolorのパラメータが違います。";
  SystemMenuSettings& m = e.text.systemMenu;
  m.hoverColor = ReadColourLiteral(e, message);
  ExpectComma(e);
  m.normalColor = ReadColourLiteral(e, message);
  ExpectComma(e);
  m.disabledColor = ReadColourLiteral(e, message);
}

static void CmdMenuselectvoice(Engine& e) {
  std::string* v = e.text.systemMenu.voices;
  for (int i = 0; i < 7; ++i) {
    if (i) ExpectComma(e);
    v[i] = ReadStringExpr(e);
  }
}

static const CommandRow kMenuCommands[] = {
    // the system menu
    {"rmenu", CmdRmenu, PhaseGroup::Define,
     "rmenu name:string, {lookback|lookback2|windowerase|reset|resetdlg|skip|load|save|end} [, "
     "name:string, {lookback|lookback2|windowerase|reset|resetdlg|skip|load|save|end}]...",
     "defines the right-click menu and opens it on a right click", kAcrossLines},
    {"roff", CmdRoff, PhaseGroup::Define, "roff", "a right click does nothing"},
    {"rmode", CmdRmode, PhaseGroup::Game, "rmode n", "0 turns the right click off, 1 on"},
    {"systemcall", CmdSystemcall, PhaseGroup::Game,
     "systemcall {lookback|windowerase|reset|resetdlg|skip|load|save|rmenu|loaddlg|savedlg|automode}"
     " [, text:string]",
     "runs a system-menu action (or opens the menu)"},
    {"saveon", CmdSaveon, PhaseGroup::Game, "saveon", "page starts become save points again"},
    {"saveoff", CmdSaveoff, PhaseGroup::Game, "saveoff", "page starts are no save points"},
    {"savename", CmdSavename, PhaseGroup::Define,
     "savename saveTitle:string, loadTitle:string, slotName:string",
     "sets the titles of the save and load screens and the slots' name"},
    {"clickvoice", CmdClickvoice, PhaseGroup::Define, "clickvoice clickWait:sound, pageWait:sound",
     "sets the sounds played when a click or page wait ends"},
    {"menuselectcolor", CmdMenuselectcolor, PhaseGroup::Define,
     "menuselectcolor #hover, #normal, #disabled", "sets the colours of the system menu"},
    {"menuselectvoice", CmdMenuselectvoice, PhaseGroup::Define,
     "menuselectvoice opened:sound, cancelled:sound, onto:sound, chosen:sound, question:sound, "
     "yes:sound, no:sound",
     "sets the sounds of the system menu"},
};

// The reference entries of the system menu commands (see CommandDoc).
static const CommandDoc kMenuDocs[] = {
    {"rmenu",
     "name: an item's text, as the menu shows it\n"
     "{lookback|lookback2|windowerase|reset|resetdlg|skip|load|save|end}: what the item does: "
     "`lookback` and `lookback2` show the backlog, `windowerase` hides the text window until a "
     "click, `reset` asks in the menu's own yes/no screen and starts the game again from "
     "`*start`, `resetdlg` asks the same in a dialog box, `skip` turns skip mode on, `load` and "
     "`save` open the load and save screens, `end` asks and ends the game",
     "Defines the system menu a right click opens at a click wait, a page wait or a choice (not "
     "during `btnwait`, which gives -1). The list may go on over several lines after a comma.",
     "`rmenu命令へのパラメータが間違っています。`: an action word is not one of the list\n"
     "`rmenuの項目は…個までです。`: too many items",
     "nothing",
     "rmenu \"Save\", save, \"Load\", load,\n      \"Backlog\", lookback, \"Quit\", end"},
    {"systemcall",
     "{lookback|windowerase|reset|resetdlg|skip|load|save|rmenu|loaddlg|savedlg|automode}: the "
     "action: the words of `rmenu` (without `lookback2` and `end`), `rmenu` to open the menu "
     "itself, `loaddlg` and `savedlg` for the load and save screens, `automode` to start "
     "automatic reading\n"
     "text: accepted after `loaddlg` and `savedlg` and not used (the screens have the titles "
     "`savename` gives)",
     "Runs one system-menu action from the script, as if the player had chosen it; the script "
     "goes on after it (after a load, at the loaded page).",
     "`systemcall命令へのパラメータが間違っています。`: the word is not one of the list",
     "nothing", "systemcall load\nsystemcall lookback"},
    {"roff", "",
     "Makes a right click do nothing, as before any `rmenu`, `rlookback` or `rgosub`; the "
     "last of these four in the define block decides.",
     "none", "nothing", "roff"},
    {"rmode",
     "n: 0 turns the right click off; any other number turns it on again (the start)",
     "Turns the right click's action (the menu, the backlog or the routine the define block "
     "chose) off and on while the game plays, say during a scene that must not be left. A "
     "saved game keeps the setting.",
     "none", "nothing", "rmode 0\nclick\nrmode 1"},
    {"saveon", "",
     "Lets save points move on again after `saveoff`: each page start (and each choice) "
     "becomes the point a save records and the backspace key goes back to.",
     "none", "nothing", "saveoff\nmov %0, 1\nsaveon"},
    {"saveoff", "",
     "Holds the save point where it is: a game saved meanwhile records the last point before "
     "`saveoff`, so that a load starts there again, and going back a page with the backspace "
     "key is not possible. For scenes the script builds itself, such as a menu of its own.",
     "none", "nothing", "saveoff"},
    {"savename",
     "saveTitle: the save screen's title (`＜セーブ＞` at the start)\n"
     "loadTitle: the load screen's title (`＜ロード＞`)\n"
     "slotName: the word before each slot's number (`しおり`)",
     "Sets the words of the system menu's save and load screens, where a slot reads as the "
     "slot name, its number and when it was written.",
     "none", "nothing", "savename \"Save\", \"Load\", \"Slot \""},
    {"clickvoice",
     "clickWait: a sound played when a click wait (`@`) ends; `\"\"` for none (the start)\n"
     "pageWait: played when a page wait (`\\`) ends",
     "Sets the sounds of going on at a wait, played on the system channel.", "none", "nothing",
     "clickvoice \"se.wav\", \"se.wav\""},
    {"menuselectcolor",
     "#hover: the colour of the menu item under the pointer (`#ffffff` at the start)\n"
     "#normal: an item's colour otherwise (`#aaaaaa`)\n"
     "#disabled: an item that cannot be chosen, such as an empty slot to load (`#555599`)",
     "Sets the colours of the system menu and its save and load screens.",
     "`menuselectcolorのパラメータが違います。`: an argument is not a colour", "nothing",
     "menuselectcolor #ffff00, #c0c0c0, #606060"},
    {"menuselectvoice",
     "opened: a sound played when the menu opens; `\"\"` for none (each one at the start)\n"
     "cancelled: when it is left with a right click or Escape\n"
     "onto: when the pointer comes onto an item\n"
     "chosen: when an item is chosen\n"
     "question: when a yes-or-no question appears\n"
     "yes: when it is answered yes\n"
     "no: when it is answered no",
     "Sets the sounds of the system menu, played on the system channel.", "none", "nothing",
     "menuselectvoice \"se.wav\", \"\", \"\", \"se.wav\", \"\", \"\", \"\""},
};

void RegisterMenuCommands(CommandTable& table) {
  table.Register("The system menu", kMenuCommands, kMenuDocs);
}

}  // namespace mrv::text
