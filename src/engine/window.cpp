// The main window as the engine sees it: the menu bar's commands with their
// check marks, full screen, the close and reset questions, the version box,
// the settings dialogs, the edit field of `textfield` and the menu bar's
// set-up in the initialisation pass; and the window's commands, their rows
// at the end.

#include <filesystem>

#include "engine/engine.h"
#include "glyph/glyph.h"
#include "platform/platform.h"
#include "script/args.h"
#include "script/command.h"
#include "script/error.h"
#include "script/limits.h"
#include "script/sjis.h"

namespace mrv {

using namespace host;

namespace {

// Moves the check mark of a group of exclusive items onto `on`.
void CheckOnly(Engine& e, int on, std::initializer_list<int> off) {
  // The old marks go off before the new one goes on, so `off` may contain `on` itself: the text
  // speed items pass all three ids, the chosen one included, and the chosen one still ends up
  // checked.
  for (int id : off) SetCheck(e, id, false);
  SetCheck(e, on, true);
}

// The check marks are set before the test for a change, so a call that asks for the current mode
// still puts them right; SyncCustomMenu depends on that. A real switch happens between PauseMovie
// and ResumeMovie, so a playing movie carries on in the new mode.
void SetFullScreen(Engine& e, bool on) {
  CheckOnly(e, on ? kMenuFull : kMenuWindow, {on ? kMenuWindow : kMenuFull});
  if (e.fullScreen == on) return;
  gfx::PauseMovie(e);
  e.fullScreen = on;
  e.platform.SetFullScreen(on);
  gfx::ResumeMovie(e);
}

// checkedFontItem is the id that carries the mark now, -1 for none. The old mark is cleared first,
// so choosing the same font again leaves it checked.
void MoveFontCheck(Engine& e, int id) {
  if (e.host.checkedFontItem != -1) SetCheck(e, e.host.checkedFontItem, false);
  SetCheck(e, id, true);
  e.host.checkedFontItem = id;
}

// The number a numbers-only dialog was answered with, or false.
bool AskNumber(Engine& e, int32_t* out) {
  std::string answer;
  // Cancelling returns false and leaves *out as the caller set it.
  if (!e.platform.InputDialog("数値入力", "", &answer)) return false;
  char* end = nullptr;
  // strtol takes the leading number and ignores what follows: "12abc" gives 12, while "abc" or an
  // empty answer leaves `end` at the start and counts as no number.
  const long v = std::strtol(answer.c_str(), &end, 10);
  if (end == answer.c_str()) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// Outside debug mode this shows the two version lines, converted from Shift-JIS. In debug mode the
// same menu item sets a numeric variable instead.
void VersionBox(Engine& e) {
  if (!e.debugMode) {
    e.platform.MessageBox("バージョン情報", SjisToUtf8(e.versionText[0] + "\n" + e.versionText[1]),
                          MessageButtons::Ok, MessageIcon::Information);
    return;
  }
  // With "trace.872": a variable number, then its value.
  int32_t n = 0, v = 0;
  // Both questions are asked before either answer is looked at, so cancelling the first still
  // brings up the second. Nothing is stored unless both gave a number and the first is a valid
  // variable index, from 0 to kVariables - 1.
  const bool haveN = AskNumber(e, &n);
  const bool haveV = AskNumber(e, &v);
  if (haveN && haveV && n >= 0 && n < limits::kVariables) StoreNumber(e, n, v);
}

void VolumeDialog(Engine& e) {
  snd::SoundState& s = e.sound;
  DialogSpec d;
  d.caption = "ボリュームの設定";
  // `take` reads these sliders back by position, so their order here must stay voice, effects,
  // music.
  d.sliders = {{"ボイス", 0, 100, s.voiceAttenuation, true, true},
               {"効果音", 0, 100, s.effectAttenuation, true, true},
               {"ＢＧＭ", 0, 100, s.musicAttenuation.load(), true, !s.noMusicSlider}};
  auto take = [&e](const DialogSpec& now) {
    snd::SoundState& st = e.sound;
    st.voiceAttenuation = now.sliders[0].value;
    st.effectAttenuation = now.sliders[1].value;
    st.musicAttenuation = now.sliders[2].value;
  };
  // The callback copies the sliders into the sound state and applies them while the dialog is
  // still open, so the player hears a change as it is made.
  e.platform.RunDialog(&d, [&](const DialogSpec& now) {
    take(now);
    snd::ApplyVolumes(e, false);
  });
  // The dialog's result is not looked at: whatever the sliders hold when it closes becomes the
  // setting, and ApplyVolumes runs once more, this time with true.
  take(d);
  snd::ApplyVolumes(e, true);
}

// A horizontal slider dialog of the text or auto-mode speed.
void SpeedDialog(Engine& e, const char* caption, const char* text, int32_t lo, int32_t hi,
                 int32_t* value) {
  *value = std::clamp(*value, std::min(lo, hi), std::max(lo, hi));
  // The bounds are sorted for the clamp because std::clamp needs the lower one first, while `lo`
  // may be the larger. With lo 100 and hi 0, a value of 150 becomes 100. The slider itself gets
  // them unsorted, so its direction is kept.
  DialogSpec d;
  d.caption = caption;
  d.text = text;
  d.leftLabel = "速い";
  d.rightLabel = "遅い";
  d.sliders = {{"", lo, hi, *value, false, true}};
  // The empty callback means that moving the slider changes nothing yet; the value is copied back
  // once, after the dialog has closed.
  e.platform.RunDialog(&d, [](const DialogSpec&) {});
  *value = d.sliders[0].value;
}

void TextSpeedDialog(Engine& e) {
  text::TextState& t = e.text;
  SpeedDialog(e, "文字表示設定", "表示速度", t.speedDialogMin, t.speedDialogMax, &t.window.speed);
  // Entry 0 of the speed table follows the dialog, so the table and the window's current speed
  // agree afterwards.
  t.speedTable[0] = t.window.speed;
}

void AutoSpeedDialog(Engine& e) {
  text::TextState& t = e.text;
  SpeedDialog(e, "オートモード速度設定", "オートモード速度", t.wait.autoDialogMin, t.wait.autoDialogMax,
              &t.wait.autoModeDelay);
}

// The CD "drives": the default device and the game's track folder.
void CdDriveDialog(Engine& e) {
  snd::SoundState& s = e.sound;
  DialogSpec d;
  d.caption = "ＣＤドライブ選択";
  d.choices = {"デフォルト"};
  // With an error code passed in, is_directory reports a missing or unreadable folder as false
  // instead of throwing, and the dialog then offers the default alone.
  std::error_code ec;
  if (std::filesystem::is_directory(JoinPath(e.gameFolder, "cd"), ec)) d.choices.push_back("cd/");
  // The search starts at 1 because the default is stored as an empty string, not under its label.
  // A stored drive that is not in the list matches nothing and leaves d.choice at its initial
  // value.
  for (size_t i = 1; i < d.choices.size(); ++i)
    if (Utf8ToSjis(d.choices[i]) == s.cdDrive) d.choice = static_cast<int>(i);
  // Cancelling leaves here, before the drive or the playing track is touched.
  if (!e.platform.RunDialog(&d, [](const DialogSpec&) {})) return;
  const bool deflt = d.choice <= 0 || static_cast<size_t>(d.choice) >= d.choices.size();
  s.cdDrive = deflt ? std::string() : Utf8ToSjis(d.choices[static_cast<size_t>(d.choice)]);
  // The track and its loop flag are copied first, since cdTrack is about to be zeroed and the
  // restart needs both. Playback stops on the old choice and the same track begins again from the
  // new one; with no positive track there is only the stop.
  const int track = s.cdTrack;
  const bool loop = s.cdLoops;
  if (track > 0) s.cdTrack = 0;
  snd::StopCd(e);
  if (track > 0) snd::PlayCdTrack(e, track, loop);
}

// A yes only raises a flag; nothing is reset here and control returns to the caller as usual,
// unlike RequestClose, which leaves by an exception.
void ResetQuestion(Engine& e) {
  if (e.platform.MessageBox("リセット確認", "リセットしますか？", MessageButtons::YesNo,
                            MessageIcon::Question) == MessageResult::Yes)
    e.menuResetRequested = true;
}

}  // namespace

// Returns only when the player declines. On yes it throws RunEnd, so callers must not count on
// code after the call: RunMenuCommand does not reach PublishMenu, and RunEditField has to catch
// the exception to take its field down.
void RequestClose(Engine& e) {
  if (e.platform.MessageBox("終了確認", "終了しますか？", MessageButtons::YesNo,
                            MessageIcon::Question) != MessageResult::Yes)
    return;
  e.quitting = true;
  // Auto mode, skipping and automatic clicks are switched off before the throw, so whoever catches
  // RunEnd finds none of them still running.
  e.input.autoMode = e.input.skipMode = false;
  e.text.wait.autoClickOn = false;
  e.text.wait.autoClickDelay = 0;
  throw RunEnd{RunEnd::Close};
}

// Menu clicks, the menu_ script commands and SyncCustomMenu share this one path. Cases that end in
// `break` go on to publish the menu with its new check marks; those that `return` changed nothing
// and skip that.
void RunMenuCommand(Engine& e, int id) {
  text::TextState& t = e.text;
  snd::SoundState& s = e.sound;
  switch (id) {
    case kMenuEnd: RequestClose(e); break;
    case kMenuFull: SetFullScreen(e, true); break;
    case kMenuWindow: SetFullScreen(e, false); break;
    case kMenuToggleFull:
      // A caption that begins with these four characters turns the toggle off. kMenuFull and
      // kMenuWindow do not make this test and still switch.
      if (e.caption.rfind("QXT9", 0) == 0) return;
      SetFullScreen(e, !e.fullScreen);
      break;
    case kMenuDefaultFont:
      t.window.defaultFontFace = t.fallbackFontFace;
      MoveFontCheck(e, kMenuDefaultFont);
      break;
    case kMenuVersion: VersionBox(e); break;
    case kMenuSkip: case kMenuAuto: text::MenuCommand(e, id); break;
    case kMenuClickPage:
      // While automatic clicking is on, the request is dropped and the marks stay where they are.
      // kMenuClickDef has no such condition, so going back is possible at any time.
      if (t.wait.autoClickOn) return;
      text::MenuCommand(e, id);
      CheckOnly(e, kMenuClickPage, {kMenuClickDef});
      break;
    case kMenuClickDef:
      text::MenuCommand(e, id);
      CheckOnly(e, kMenuClickDef, {kMenuClickPage});
      break;
    case kMenuTextSlow: case kMenuTextMiddle: case kMenuTextFast:
      text::MenuCommand(e, id);
      CheckOnly(e, id, {kMenuTextSlow, kMenuTextMiddle, kMenuTextFast});
      break;
    case kMenuWaveOn: case kMenuWaveOff:
      s.soundOn = id == kMenuWaveOn;
      CheckOnly(e, id, {id == kMenuWaveOn ? kMenuWaveOff : kMenuWaveOn});
      break;
    case kMenuCdOn: case kMenuCdOff:
      snd::EnableCd(e, id == kMenuCdOn);
      CheckOnly(e, id, {id == kMenuCdOn ? kMenuCdOff : kMenuCdOn});
      break;
    case kMenuKidokuOn: case kMenuKidokuOff:
      text::MenuCommand(e, id);
      CheckOnly(e, id, {id == kMenuKidokuOn ? kMenuKidokuOff : kMenuKidokuOn});
      break;
    case kMenuCdDrive: CdDriveDialog(e); break;
    case kMenuVolume: VolumeDialog(e); break;
    case kMenuReset: ResetQuestion(e); break;
    case kMenuTextSpeed: TextSpeedDialog(e); break;
    case kMenuAutoSpeed: AutoSpeedDialog(e); break;
    default: {
      // A font item: its id is its index in the font list.
      ListFonts(e);
      // ListFonts runs before the list is read, because an id means nothing until the list is
      // filled.
      const std::vector<std::string>& fonts = e.host.fontList;
      // Every id without a case of its own ends up here, so it is checked before use as an index:
      // negative ones first, as the cast to size_t would turn them into huge values, then those
      // past the end and entries with no name.
      if (id < 0 || static_cast<size_t>(id) >= fonts.size() || fonts[static_cast<size_t>(id)].empty())
        return;
      t.window.defaultFontFace = fonts[static_cast<size_t>(id)];
      MoveFontCheck(e, id);
      break;
    }
  }
  PublishMenu(e);
}

// For script commands: the fifty PumpOne calls let window events that follow the command be
// handled before the script goes on. The count is fixed, so this does not wait for the queue to
// run empty. A confirmed kMenuEnd throws before the loop.
void RunMenuCommandAndPump(Engine& e, int id) {
  RunMenuCommand(e, id);
  for (int i = 0; i < 50; ++i) input::PumpOne(e, 2);
}

// The pop-up of the menu bar that takes the font items: the first with the
// default-font item.
static MenuEntry* FontPopup(Engine& e) {
  for (MenuEntry& m : e.host.menuBar) {
    bool hasDefault = false;
    // Only direct items count; a nested pop-up is passed over even if its id happens to equal the
    // default font's.
    for (const MenuEntry& i : m.items) hasDefault |= !i.popup && i.id == kMenuDefaultFont;
    if (m.popup && hasDefault) return &m;
  }
  // A menu without a default-font item has nowhere to put fonts; both callers test for null.
  return nullptr;
}

// An empty list stands for "not asked yet", so the installed families are read once and kept. The
// flag stored with each face is true only for scalable fixed-pitch fonts whose name does not start
// with '@', the mark Windows gives to vertical-writing variants.
static void ListFamilies(Engine& e) {
  HostState& h = e.host;
  if (!h.families.empty()) return;
  for (const glyph::FontFamilyInfo& f : glyph::InstalledFontFamilies())
    h.families.push_back({Utf8ToSjis(f.face), f.scalable && f.fixedPitch && f.face[0] != '@'});
}

// The families are read even when no menu is waiting for them. fontsPending is cleared before the
// items are added, so one InitMenuBar leads to at most one filling of the pop-up.
void ListFontMenu(Engine& e) {
  ListFamilies(e);
  HostState& h = e.host;
  if (!h.fontsPending) return;
  h.fontsPending = false;
  // Nothing has changed the bar's pop-ups since InitMenuBar: every change
  // lists the fonts first.
  if (MenuEntry* popup = FontPopup(e)) EnumerateFonts(e, popup);
}

void InitMenuBar(Engine& e) {
  HostState& h = e.host;
  SetCheck(e, kMenuDefaultFont, true);
  if (FontPopup(e)) {
    // The first time, the fonts are only marked as due, so setting up the bar does not wait for
    // the system's font list; a later ListFontMenu call adds them.
    h.fontsPending = true;
    // Once known, the families are put in at once.
    if (!h.families.empty()) ListFontMenu(e);
  }
  PublishMenu(e);
}

// Brings a script-defined menu in line with the current settings by running, for each setting, the
// command of the item that is already in force. The settings stay as they are, and the check marks
// move as a side effect.
void SyncCustomMenu(Engine& e) {
  if (!e.host.menuCustomised) return;
  ListFonts(e);
  PublishMenu(e);
  const text::TextState& t = e.text;
  const snd::SoundState& s = e.sound;
  // The whole list is worked out before the first command runs, so no command can alter which ids
  // follow. The last entry needs the slow, middle and fast ids to be consecutive and in that
  // order: a speedChoice of 2 must land on kMenuTextFast.
  for (int id : std::initializer_list<int>{e.fullScreen ? kMenuFull : kMenuWindow, s.soundOn ? kMenuWaveOn : kMenuWaveOff,
                 t.kidokuOn ? kMenuKidokuOn : kMenuKidokuOff, s.cdOn ? kMenuCdOn : kMenuCdOff,
                 t.pageAtATime ? kMenuClickPage : kMenuClickDef, kMenuTextSlow + t.speedChoice})
    RunMenuCommand(e, id);
  // `face` refers to the live setting, which the font command overwrites, so the item has to be
  // found before that command runs.
  const std::string& face = t.window.defaultFontFace;
  int item = kMenuDefaultFont;
  if (face != t.fallbackFontFace) {
    const std::vector<std::string>& fonts = e.host.fontList;
    for (size_t i = 0; i < fonts.size(); ++i)
      if (!fonts[i].empty() && fonts[i] == face) item = static_cast<int>(i);
  }
  // A face that is not in the list leaves `item` at the default, and running it then replaces the
  // setting with the fallback face.
  RunMenuCommand(e, item);
}

// ---------------------------------------------------------------------------
// The edit field of `textfield`
// ---------------------------------------------------------------------------

namespace {

// Every character is a two-byte one.
bool AllFullWidth(const std::string& sjis) {
  // Steps in pairs, so each test falls on the first byte of a character. A single-byte letter
  // fails the lead-byte test, and a lead byte with nothing after it fails the size test. An empty
  // string passes.
  for (size_t i = 0; i < sjis.size(); i += 2)
    if (!IsSjisLead(static_cast<uint8_t>(sjis[i])) || i + 1 >= sjis.size()) return false;
  return true;
}

// Removes bytes from the end up to and including the first that is not a UTF-8 continuation byte
// (binary 10xxxxxx). For "aあ", whose あ is E3 81 82, it drops 82, 81 and E3 and leaves "a". Empty
// text stays empty.
void DropLastCharacter(std::string* utf8) {
  while (!utf8->empty()) {
    const auto c = static_cast<uint8_t>(utf8->back());
    utf8->pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

}  // namespace

// Runs its own event loop until the input ends. The text is UTF-8 while it is edited and Shift-JIS
// on the way in and out, so the length limit and the full-width test convert it first.
std::string RunEditField(Engine& e, const EditField& shape, const std::string& sjis,
                         bool fullWidth, bool* tab) {
  EditField field = shape;
  field.text = SjisToUtf8(sjis);
  Platform& p = e.platform;
  p.ShowEditField(&field);
  *tab = false;
  for (;;) {
    Event ev;
    p.Sleep(5);
    // With no event waiting, the loop keeps the picture's animations moving; the Sleep before each
    // poll stops it from using a whole processor core.
    if (!p.PumpOne(&ev)) {
      gfx::AnimationTick(e);
      continue;
    }
    bool done = false;
    switch (ev.type) {
      case EventType::Text: {
        std::string grown = field.text + ev.text;
        // The limit counts Shift-JIS bytes, not UTF-8 ones: あ counts as 2, not 3. Input arriving
        // in one piece is taken whole or refused whole, so no character is cut in two.
        if (Utf8ToSjis(grown).size() <= static_cast<size_t>(limits::kEditFieldBytes)) field.text = grown;
        break;
      }
      case EventType::KeyDown:
        if (ev.key == kKeyBackspace) DropLastCharacter(&field.text);
        else if (ev.key == kKeyReturn || ev.key == kKeyTab) done = true, *tab = ev.key == kKeyTab;
        else if (ev.key == kKeyEscape) {
          // The test comes before the clearing; the other way round, the first Escape would
          // already end the input.
          if (field.text.empty()) done = true;
          field.text.clear();
        }
        break;
      case EventType::Timer: case EventType::Close: case EventType::Quit: case EventType::Menu:
      case EventType::FocusLost: case EventType::FocusGained:
        // The engine's own handler may throw, as RequestClose does on a yes. The field is hidden
        // before the exception travels on, or it would stay on the window.
        try {
          input::HandleEvent(e, ev);
        } catch (...) {
          p.ShowEditField(nullptr);
          throw;
        }
        break;
      default:
        break;
    }
    // Tested only when the player finishes, so half-width text may stand in the field meanwhile. A
    // refusal keeps the text for correction, and an empty answer is accepted.
    if (done && fullWidth && !AllFullWidth(Utf8ToSjis(field.text))) {
      p.MessageBox("文字列入力", "全て全角文字で入力してください。", MessageButtons::Ok,
                   MessageIcon::None);
      done = false;
    }
    if (done) break;
    p.ShowEditField(&field);
  }
  p.ShowEditField(nullptr);
  std::string out = Utf8ToSjis(field.text);
  // Typing is held to the limit above, but the starting text was never measured, so an unedited
  // long one is cut here.
  CutSjis(&out, static_cast<size_t>(limits::kEditFieldBytes));
  return out;
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------

static void CmdCaption(Engine& e) {
  // The Shift-JIS form is kept as well as shown: kMenuToggleFull looks at how it begins.
  e.caption = ReadStringExpr(e);
  e.platform.SetCaption(SjisToUtf8(e.caption));
}

static void CmdMenuEnd(Engine& e) { RunMenuCommandAndPump(e, host::kMenuEnd); }
static void CmdMenuFull(Engine& e) { RunMenuCommandAndPump(e, host::kMenuFull); }
static void CmdMenuWindow(Engine& e) { RunMenuCommandAndPump(e, host::kMenuWindow); }
static void CmdMenuClickPage(Engine& e) { RunMenuCommandAndPump(e, host::kMenuClickPage); }
static void CmdMenuClickDef(Engine& e) { RunMenuCommandAndPump(e, host::kMenuClickDef); }
static void CmdMenuCdOn(Engine& e) { RunMenuCommandAndPump(e, host::kMenuCdOn); }
static void CmdMenuCdOff(Engine& e) { RunMenuCommandAndPump(e, host::kMenuCdOff); }
static void CmdMenuAutomode(Engine& e) { RunMenuCommandAndPump(e, host::kMenuAuto); }
static void CmdMenuDwavvol(Engine& e) { RunMenuCommandAndPump(e, host::kMenuVolume); }

static void CmdTextfield(Engine& e) {
  const int v = ReadStrVar(e, "textfield命令の第一引数は文字列変数です");
  EditField field;
  field.x = ReadNextNumber(e);
  field.y = ReadNextNumber(e);
  // The script gives two corners, the field wants a size: x1 200 and x2 440 make a width of 240.
  // The left and top edges must therefore be read first.
  field.width = ReadNextNumber(e) - field.x;
  field.height = ReadNextNumber(e) - field.y;
  field.fontHeight = ReadNextNumber(e);
  // The value is dropped, but it must still be read, or the next read would take it for fullWidth.
  ReadNextNumber(e);  // the character width: the field's face has its own
  const bool fullWidth = ReadNextNumber(e) != 0;
  bool tab = false;
  // The variable supplies the starting text and receives the result. If the field is left by an
  // exception, the assignment does not happen and the old text remains.
  e.vars.str[v] = RunEditField(e, field, e.vars.str[v], fullWidth, &tab);
  e.ret.number = tab ? 1 : 0;
}

static void CmdGetwindowsize(Engine& e) {
  const int w = ReadNumVar(e, "getwindowsizeの第一引数は数字変数です。");
  // The width is stored before the second argument is read, so an error there leaves the first
  // variable already set.
  StoreNumber(e, w, e.screenWidth);
  ExpectComma(e);
  const int h = ReadNumVar(e, "getwindowsizeの第二引数は数字変数です。");
  StoreNumber(e, h, e.screenHeight);
}

static void CmdIsfull(Engine& e) {
  const int n = ReadNumVar(e, "isfullの引数は数字変数です。");
  StoreNumber(e, n, e.fullScreen ? 1 : 0);
}

static void CmdMinimizewindow(Engine& e) {
  // With the flag cleared, `isfull` gives 0 and a later `menu_full` gets past the early return in
  // SetFullScreen.
  e.fullScreen = false;
  e.platform.MinimizeWindow();
}


static void CmdCtrlalt(Engine& e) { e.input.skipKeyNeedsAlt = true; }

// Each row ties a script name to its handler and to the phase it may run in: `ctrlalt` belongs to
// the define phase, `caption` to both, the rest to the game. Every name here also has its entry in
// kWindowDocs.
static const CommandRow kWindowCommands[] = {
    {"caption", CmdCaption, PhaseGroup::Both, "caption text:string", "sets the window's title"},
    {"getwindowsize", CmdGetwindowsize, PhaseGroup::Game, "getwindowsize %w, %h",
     "reads the size of the window"},
    {"menu_end", CmdMenuEnd, PhaseGroup::Game, "menu_end",
     "as the menu bar's 終了: asks, and ends the game on yes"},
    {"menu_full", CmdMenuFull, PhaseGroup::Game, "menu_full", "switches to full screen"},
    {"menu_window", CmdMenuWindow, PhaseGroup::Game, "menu_window", "switches to a window"},
    {"menu_click_page", CmdMenuClickPage, PhaseGroup::Game, "menu_click_page",
     "shows the text a page at a time"},
    {"menu_click_def", CmdMenuClickDef, PhaseGroup::Game, "menu_click_def",
     "shows the text as the script waits"},
    {"menu_cd_on", CmdMenuCdOn, PhaseGroup::Game, "menu_cd_on", "turns CD audio on"},
    {"menu_cd_off", CmdMenuCdOff, PhaseGroup::Game, "menu_cd_off", "turns CD audio off"},
    {"menu_automode", CmdMenuAutomode, PhaseGroup::Game, "menu_automode", "turns auto mode on"},
    {"menu_dwavvol", CmdMenuDwavvol, PhaseGroup::Game, "menu_dwavvol", "opens the volume dialog"},
    {"textfield", CmdTextfield, PhaseGroup::Game,
     "textfield $v, x1, y1, x2, y2, fontH, fontW, fullWidth",
     "lets the player type a line into $v in an edit field over the picture"},
    {"isfull", CmdIsfull, PhaseGroup::Game, "isfull %n", "sets %n to 1 in full-screen mode"},
    {"minimizewindow", CmdMinimizewindow, PhaseGroup::Game, "minimizewindow",
     "minimises the window"},
    {"ctrlalt", CmdCtrlalt, PhaseGroup::Define, "ctrlalt",
     "makes Ctrl and Alt held together the skip key"},
};

// The reference entries of the game window commands (see CommandDoc).
static const CommandDoc kWindowDocs[] = {
    {"caption", "text: the title",
     "Sets the title of the game's window at once.",
     "none", "nothing", "caption \"The Long Summer\""},
    {"getwindowsize",
     "%w: set to the width of the game's picture in pixels\n"
     "%h: set to its height",
     "Reads the size the game plays at (640 by 480 unless the script's first line sets "
     "another, such as `;mode800`), not the size the window has on the desktop.",
     "`getwindowsizeの第一引数は数字変数です。`: %w is not a numeric variable\n"
     "`getwindowsizeの第二引数は数字変数です。`: %h is not a numeric variable",
     "the width in %w and the height in %h", "getwindowsize %0, %1"},
    {"menu_end", "",
     "Does what 終了 in the menu bar does: asks 終了しますか？ and ends the game when the player "
     "answers yes; on no the script goes on.",
     "none", "nothing", "menu_end"},
    {"menu_full", "",
     "Switches to full screen at once, as 画面 → フルスクリーン does; a playing movie goes on.",
     "none", "nothing", "menu_full\nclick\nmenu_window"},
    {"menu_window", "",
     "Switches from full screen back to a window at once, as 画面 → ウィンドウ does.", "none",
     "nothing", "menu_window"},
    {"menu_click_page", "",
     "Lets the text run on over its click waits (`@`) and stop only where a page ends (`\\`), "
     "as the menu bar's 表示形式 item for pages does. Kept in `envdata`. Not while `autoclick` "
     "is on.",
     "none", "nothing", "menu_click_page"},
    {"menu_click_def", "",
     "Makes the text stop at every click wait again, the starting setting, after "
     "`menu_click_page`. Kept in `envdata`.",
     "none", "nothing", "menu_click_def"},
    {"menu_cd_on", "",
     "Turns CD audio on, as the menu bar's CD-DA item does; a track that was playing when it "
     "was turned off starts again.",
     "none", "nothing", "menu_cd_on"},
    {"menu_cd_off", "",
     "Turns CD audio off and stops the track playing; the track is remembered for "
     "`menu_cd_on`.",
     "none", "nothing", "menu_cd_off"},
    {"menu_automode", "",
     "Turns auto mode on, as オートモード in the menu bar does: the text reads on by itself "
     "after each line, until the player clicks.",
     "none", "nothing", "menu_automode"},
    {"menu_dwavvol", "",
     "Opens the volume dialog of the menu bar (voice, sound effects, music) and waits until the "
     "player closes it; the sliders take effect as they move.",
     "none", "nothing", "menu_dwavvol"},
    {"textfield",
     "$v: the text; what it holds is shown in the field first, and it is set to what the "
     "player typed\n"
     "x1: the field's left edge on the game's picture\n"
     "y1: its top edge\n"
     "x2: its right edge\n"
     "y2: its bottom edge\n"
     "fontH: the letters' height in pixels\n"
     "fontW: read but not used: the field's face sets the width\n"
     "fullWidth: 1 accepts only full-width characters, 0 any",
     "Shows an edit field over the picture and waits while the player types (through the "
     "desktop's input method). Enter or Tab ends it; Escape empties the field, and a second "
     "Escape ends it empty. At most 255 bytes are kept. With fullWidth 1, an answer holding a "
     "half-width character is refused with 全て全角文字で入力してください。 and typing goes on.",
     "`textfield命令の第一引数は文字列変数です`: the first argument is not a string variable",
     "the text in $v; `getret` gives 1 when Tab ended it, 0 otherwise",
     "mov $0, \"Aoi\"\ntextfield $0, 200, 220, 440, 250, 24, 12, 0\ngetret %0"},
    {"isfull", "%n: set to 1 in full screen, 0 in a window",
     "Tells whether the game is in full screen.",
     "`isfullの引数は数字変数です。`: the argument is not a numeric variable", "1 or 0 in %n",
     "isfull %0\nif %0 == 1 menu_window"},
    {"minimizewindow", "",
     "Leaves full screen and minimises the window to the desktop's task bar; the script goes "
     "on.",
     "none", "nothing", "minimizewindow"},
    {"ctrlalt", "",
     "Makes skipping while a key is held need Ctrl and Alt together, instead of Ctrl alone, so "
     "that a player's shortcut with Ctrl does not skip text.",
     "none", "nothing", "ctrlalt"},
};

// Both tables are static, so they outlive any CommandTable they are registered with.
void RegisterWindowCommands(CommandTable& table) {
  table.Register("The game window and its menu", kWindowCommands, kWindowDocs);
}

}  // namespace mrv
