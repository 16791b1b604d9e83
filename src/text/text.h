// Text and interaction: the text window, printing, glyphs and fonts, waiting
// for the player, choices and buttons, the backlog and the system menu.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "script/limits.h"
#include "script/sjis.h"
#include "graphics/graphics.h"
#include "graphics/surface.h"

namespace mrv {
struct Engine;
class CommandTable;
}  // namespace mrv

namespace mrv::gfx {
struct StringImageRequest;
}  // namespace mrv::gfx

namespace mrv::text {

// ---------------------------------------------------------------------------
// Input and waiting
// ---------------------------------------------------------------------------

// Traps: the label the statement loop jumps to on a click or a timer.
struct TrapState {
  enum Kind { Click, Timer } kind = Click;  // the kind the last trap command chose
  std::string clickLabel;       // empty: no click trap
  std::string timerLabel;       // empty: no timer trap
  uint32_t timerDue = 0;        // ms clock value the timer trap fires at
  int mode = 0;                 // 0 armed, 1 stopped, 2 stopped and fired
  bool catchLeft = true;        // a left click fires the click trap
  bool catchRight = false;      // a right click fires it
  bool catchSkip = false;       // skip mode fires it
};

// The face text is drawn in until the script names one (CP932).
inline std::string DefaultFontFace() { return Utf8ToSjis("ＭＳ ゴシック"); }

// One of the two wait cursors (0 click wait, 1 page wait).
struct WaitCursor {
  WaitCursor() = default;
  explicit WaitCursor(std::string startTag) : tag(std::move(startTag)) {}

  std::string tag;              // image tag (CP932)
  gfx::Surface surface;         // its picture
  int x = 0, y = 0;             // position, added to the pen when relative
  bool relative = true;
};

// The waiting loops' settings.
struct WaitSettings {
  WaitCursor cursors[2] = {WaitCursor(":l/3,160,2;cursor0.bmp"), WaitCursor(":l/3,160,2;cursor1.bmp")};
  int32_t autoModeDelay = 1000; // ms after a line in auto mode; negative: per 2 bytes
  int32_t autoDialogMin = 0, autoDialogMax = 1000;  // auto-speed slider range
  bool autoClickOn = false;     // `autoclick`
  int32_t autoClickDelay = 0;   // ms after which click waits end by themselves
  bool autoModeOffered = false; // `automode` / `mode_ext`
  uint32_t timerBase = 0;       // the time of the last `resettimer`
  bool customPointer = false;   // `mousecursor` set a pointer image
  int lastLineBytes = 0;        // length of the last printed line (auto mode delay)
};

// What a wait ended with.
enum class WaitEnd {
  Advanced,      // the player (or skip, auto, auto-click) went on
  Interrupted,   // a reset, a load, an end or a right-click routine took over
};

// ---------------------------------------------------------------------------
// The text window
// ---------------------------------------------------------------------------

// The text window's settings. The ones the scene shows (frame, tint,
// picture tag, shadow and shade, `windowback`, `texthide`, `textmode`) are copied into
// the graphics state's window layer by UpdateWindowLayer whenever they
// change; whether it is shown and visible, its frame picture and the page's
// coverage live only there.
struct TextWindow {
  int32_t left = 21, top = 16;          // top-left character cell
  int32_t columns = 23;                 // characters per line (vertical: lines per page)
  int32_t rows = 16;                    // lines per page (vertical: characters per line)
  int32_t charWidth = 26, charHeight = 26;
  int32_t pitchX = 26, pitchY = 28;     // distances between cell origins
  int32_t speed = 20;                   // ms per character; 0 whole line; -1 player's choice
  int32_t bold = 1, shadow = 1;
  int32_t frameColor = 0x999999;        // tint 0xRRGGBB, -1: the frame is a picture
  std::string frameImage;               // image tag of the frame picture (CP932)
  int32_t frameLeft = 0, frameTop = 0, frameRight = 640, frameBottom = 480;  // inclusive
  int32_t effect = 1, effectDuration = 0;
  std::string effectMask;               // mask tag for effects 15 and 18
  int32_t column = 0, row = 0;          // next character cell
  int32_t textRed = 255, textGreen = 255, textBlue = 255;
  int32_t vertical = 0;                 // vertical writing on the current page
  int32_t verticalNext = 0;             // requested by `tateyoko`, taken at the next page
  int32_t textHidden = 0;               // `texthide`: frame only
  int32_t textMode = 1;                 // 0: the window is never drawn
  int32_t eraseMode = 1;                // `erasetextwindow`
  int32_t keepForStanding = 0;          // `erasetextwindow` 2
  int32_t windowBack = 0;               // composed below the front sprites
  int32_t indent = 0;                   // cells skipped after an automatic wrap
  bool shadeSet = false;                // `shadedistance` given
  int32_t shadeDx = 0, shadeDy = 0;
  std::vector<int32_t> chipSprites;     // `windowchip`, at most kWindowChips
  int32_t colorTable[256] = {};         // `setcolor`
  int32_t linkColor = 0xFFFF00, linkActiveColor = 0x88FFFF;
  std::string fontFace = DefaultFontFace();         // CP932 face names
  std::string defaultFontFace = DefaultFontFace();
};

struct MenuWindowSettings {
  int32_t charWidth = 26, charHeight = 26, pitchX = 26, pitchY = 28;
  int32_t bold = 1, shadow = 1;
  int32_t color = 0x999999;
};

// `spfont`: the face and metrics of text sprites.
// The `spfont` sprite font (graphics' record: text pictures are set in it).
using SpriteFont = gfx::SpriteFont;

// A text button of the page (`<` ... `>`).
struct TextButton {
  int32_t number = 0;
  int32_t x = 0, y = 0;                 // pen position of the first character
  int32_t lastX = 0;                    // x of the last pixel
  std::string text;                     // up to 255 bytes
  std::string extra;                    // `textexbtn`
};

// One item of a selection: what it shows and where it leads (CP932).
struct ChoiceItem {
  std::string text;
  std::string label;                    // without "*"
};

// Choices (`selectcolor`, `selectvoice`, `mode_zerin`, `csel`).
struct ChoiceSettings {
  int32_t normalColor = 0xAAAAAA;       // an item
  int32_t hoverColor = 0xFFFFFF;        // the item under the pointer
  std::string voices[3];                // shown, pointer onto an item, chosen (CP932)
  bool pointerMessage = true;           // waits light what lies under the pointer at their start
  std::vector<ChoiceItem> custom;       // the custom selection's items
};

// What a button of the button wait stands over.
enum class ButtonKind : uint8_t {
  Picture,   // lit: its rectangle of the button picture
  Sprite,    // lit: cell 1 of its sprite
  Extended,  // lit: its action string; unlit: the default action
  Custom,    // lit: its custom-selection item in the hover colour
};

// One button of the button wait.
struct Button {
  int32_t number = 0;                   // what the wait returns for it
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t right = 0, bottom = 0;        // x + width - 1, y + height - 1
  ButtonKind kind = ButtonKind::Picture;
  int32_t srcX = 0, srcY = 0;           // picture buttons: the lit picture in the button picture
  int32_t sprite = -1;                  // sprite and extended buttons
  int32_t item = -1;                    // custom-selection buttons
  std::string action;                   // extended buttons (CP932)
};

// The buttons and the settings `btndef` clears.
struct ButtonTable {
  std::vector<Button> entries;          // at most kButtons, in definition order
  std::string defaultAction;            // `exbtn_d`: applied when no extended button is lit
  int32_t timeout = -1;                 // ms, -1: none
  bool waitForVoice = false;            // `btntime2`: the timeout also waits for the voice
  int32_t hoverMin = 0, hoverMax = 0;   // `getmouseover`; 0, 0: off
  int32_t areaLimit = 0;                // `btnarea`; 0: off
  int32_t pressSelects = 0;             // `btndown`: holding the left button clicks
  int32_t maskButton = -1;              // `maskbtn`: buttons numbered up to it sleep
  bool transparentHit = false;          // `transbtn`: clear sprite pixels are not hit
  // The key options: which keys end the wait with their codes.
  bool getEnter = false, getTab = false, getFunction = false, getCursor = false;
  bool getZxc = false, getInsert = false, getPage = false, getPageUp = false;
  bool getSkipOff = false;              // a change of skip or auto mode ends the wait
};

// Button-wait settings that outlive `btndef`.
struct ButtonOptions {
  bool keepWindow = false;              // `btnnowindowerase`
  bool useWheel = false;                // `usewheel`
  bool useEscape = false;               // `useescspc`
  bool spaceReturns = true;             // Space gives -11 until `spclclk`
  bool escapeMoves = false;             // `escoutcursor` given
  int32_t escapeX = 0, escapeY = 0;     // where Escape over a button moves the pointer
  int32_t lastWaitTime = 0;             // ms the last button wait lasted (`getbtntimer`)
};

// What a system-menu item (or `systemcall`) does.
enum MenuAction : int32_t {
  kMenuLookback = 0,      // the backlog over the scene
  kMenuWindowErase = 1,   // hides the window until a click
  kMenuLoad = 2,          // the load screen
  kMenuSave = 3,          // the save screen
  kMenuReset = 4,         // back to the start, asked in the menu window
  kMenuSkip = 5,          // skip mode
  kMenuSaveDialog = 6,    // `systemcall savedlg`
  kMenuLoadDialog = 7,    // `systemcall loaddlg`
  kMenuLookback2 = 8,     // the backlog over the screen as it was
  kMenuResetDialog = 9,   // back to the start, asked in a message box
  kMenuEnd = 10,          // ends the program, asked in the menu window
  kMenuOpen = -1,         // `systemcall rmenu`: the menu itself
};

// One item of the right-click menu.
struct MenuItem {
  std::string name;                     // what it shows (CP932)
  int32_t action = kMenuLookback;       // a MenuAction
};

// The seven menu sounds of `menuselectvoice`, by index.
enum MenuVoice : int {
  kVoiceMenuOpened = 0, kVoiceCancelled = 1, kVoiceOntoItem = 2, kVoiceChosen = 3,
  kVoiceQuestion = 4,   // a yes/no question is shown
  kVoiceYes = 5, kVoiceNo = 6,
};

// The system menu and the save and load screens.
struct SystemMenuSettings {
  std::vector<MenuItem> items;          // `rmenu`, at most limits::kMenuItems
  int32_t hoverColor = 0xFFFFFF;        // `menuselectcolor`, in its argument order
  int32_t normalColor = 0xAAAAAA;
  int32_t disabledColor = 0x555599;     // what cannot be chosen (an empty slot to load)
  std::string voices[7];                // `menuselectvoice` (CP932), by MenuVoice
  std::string clickVoices[2];           // `clickvoice`: click wait, page wait
  // `savename` (CP932)
  std::string saveTitle = Utf8ToSjis("＜セーブ＞"), loadTitle = Utf8ToSjis("＜ロード＞");
  std::string slotName = Utf8ToSjis("しおり");
  bool customised = false;              // `resetmenu`: the script builds the menu
  bool inMenu = false;                  // the menu or one of its actions runs
  bool backdropShown = false;           // the tinted scene is on the screen: animation waits
};

// The page record of the backlog.
struct Backlog {
  std::string currentPage;              // at most kBacklogPageBytes
  bool committed = true;
  std::deque<std::string> pages;        // committed pages, oldest first
  int32_t maxPages = 16;                // `maxkaisoupage`
  std::vector<std::string> names;       // speaker tags of pretextgosub lines
  bool logOn = true;
  int32_t textColor = 0xFFFF40;         // `lookbackcolor`: the viewer's text
  std::string voice;                    // `lookbackvoice` (CP932): played at every page turn
  // `lookbackbutton`: up on, up off, down on, down off (CP932 image tags)
  std::string buttonTags[4] = {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp", "doffcur.bmp"};
  int32_t upSprite = -1, downSprite = -1;  // `lookbacksp`; -1: the pictures
  bool viewerOpen = false;              // the viewer shows a page: the text layer is not drawn
};

struct TextState {
  TextState() = default;
  TextState(const TextState&) = delete;
  TextState& operator=(const TextState&) = delete;

  TrapState trap;
  WaitSettings wait;
  TextWindow window;
  MenuWindowSettings menuWindow;
  ChoiceSettings choice;
  ButtonTable buttonTable;
  ButtonOptions buttonOptions;
  gfx::Surface backlogButtons[4];       // the viewer's scroll buttons, as `Backlog::buttonTags`
  SystemMenuSettings systemMenu;
  SpriteFont spriteFont;
  Backlog backlog;

  // --- printing (speed, automatic waits, line breaking) ----------------------------
  std::array<int32_t, 3> speedTable = {40, 10, 0};  // slow, normal, fast
  int32_t speedChoice = 1;              // the player's choice 0..2
  int32_t speedDialogMin = 0, speedDialogMax = 100;
  bool pageAtATime = false;             // menu: page at a time
  std::string clickChars;               // `clickstr` characters (CP932)
  // may not begin a line
  std::string kinsokuStart = Utf8ToSjis("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』");
  std::string kinsokuEnd = Utf8ToSjis("（［｛「『");  // may not end a line
  bool kinsokuOff = false;
  bool linePage = false;                // `linepage`: "\" after every line
  bool linePage2 = false;               // `linepage2`: "@" or "\" by row
  // The last rows in which automatic and line-end waits are page waits
  // (set by `linepage2` and `clickstr`).
  int32_t linePage2Lines = 0;
  bool skipPageOnClick = false;         // `clickskippage`
  bool skippingToPageEnd = false;

  // --- text buttons -------------------------------------------------------------
  std::vector<TextButton> buttons;      // of the page, at most kTextButtons
  int32_t textButtonStart = 1;          // `textbtnstart`
  int32_t nextTextButton = 1;
  int32_t lastHighlightedButton = -1;   // index in `buttons` the button wait lit last

  // --- ruby ---------------------------------------------------------------------
  bool rubyOn = false;
  int32_t rubyWidth = -1, rubyHeight = -1;  // -1: half the character size
  std::string rubyFace;                 // empty: the text face

  // --- the text-gosub handshake -------------------------------------------------------
  bool pendingTextWait = false;
  bool pendingWaitIsPage = false;       // the wait handed over was "\"
  bool waitAtLineEnd = false;           // the "@" was the last byte of its line
  int32_t lineStart = -1;               // script offset of the text line being printed, -1: none
  bool rightClickEnabled = true;        // `rmode`
  bool savePointsOn = true;             // `saveon` / `saveoff`

  // --- fonts ------------------------------------------------------------------------
  std::string fallbackFontFace = DefaultFontFace();  // `defaultfont`
  int32_t drawType = 0;                 // `mojitype`: 0 smoothed, 1 plain, 2 outlined
  bool menuMetrics = false;             // menu text uses the menu window's metrics

  // --- read-text (kidoku) marking -------------------------------------------------------
  // Skipping stops at unread text (`kidokumode`, menu items 40025 / 40026).
  bool kidokuOn = true;
  std::vector<uint8_t> readFlags;       // one bit per script byte, after `kidokuskip`
};

// ---------------------------------------------------------------------------
// Engine hooks
// ---------------------------------------------------------------------------

void RegisterCommands(CommandTable& table);
// Initialisation-pass defaults before the script is read.
void InitDefaults(Engine& e);
// Defaults that depend on the picture size.
void InitAfterScript(Engine& e);
// Start-of-game state.
void ResetGame(Engine& e);
// The `game` command's text step: the default font becomes the current one.
void BeginGame(Engine& e);
// Loads what the define phase configured (the backlog cursor images ...).
void AfterDefine(Engine& e);

// ---------------------------------------------------------------------------
// Printing and the window
// ---------------------------------------------------------------------------

// The text printer: prints one assembled line (CP932, NUL-free).
void PrintLine(Engine& e, const std::string& line);
// Ends the current line (an explicit break, recorded in the backlog).
void NewLine(Engine& e);
// Shows the window (with its transition) when it is not on screen.
void ShowTextWindow(Engine& e);
// Hides the window unless `erasetextwindow` 0 keeps it. Scene commands call
// this before they change the picture.
void HideTextWindow(Engine& e);
// HideTextWindow for a scene command (Upcalls::hideTextWindow): `erasetextwindow`
// 2 keeps the window for the standing-picture commands (`standingCommand`).
void HideForScene(Engine& e, bool standingCommand);
// The text settings text pictures are set in now (Upcalls::textLook).
gfx::TextLook Look(const Engine& e);
// Starts an empty page.
void ClearTextPage(Engine& e);
// Draws text button `index` of the page again in colour 0xRRGGBB.
void RedrawTextButton(Engine& e, int index, int32_t colour);

// A saved game's text settings are in place: loads the wait cursors and the
// frame picture they name, empties the page and hides the window.
void RestoreTextWindow(Engine& e);

// ---------------------------------------------------------------------------
// Menu text
// ---------------------------------------------------------------------------

// Draws a line of characters (CP932) at (x, y) into the screen and the text
// layer, in the text window's metrics or the menu window's, with the drawing
// type of `mojitype`. The caller shows the picture.
void DrawMenuText(Engine& e, int x, int y, const std::string& text, int32_t colour);

// ---------------------------------------------------------------------------
// Backlog entry points
// ---------------------------------------------------------------------------

void LogByte(Engine& e, char byte);
void CommitPage(Engine& e);
void ClearBacklog(Engine& e);
// Adds a speaker tag (CP932) to the backlog's name list.
void AddBacklogName(Engine& e, const std::string& name);

// ---------------------------------------------------------------------------
// Waiting for the player
// ---------------------------------------------------------------------------

// The wait behind "@" (cursor 0), "\" (cursor 1) and `click` (cursor -1).
// (penX, penY) is the pen the relative cursor positions add to.
WaitEnd ClickWait(Engine& e, int cursor, int penX, int penY);
// Waits `ms`; a clickable wait also ends on a click, the skip key or skip
// mode, and every wait on Enter. True when the player ended it early.
bool TimedWait(Engine& e, int32_t ms, bool clickable);
// The per-pass duties of every waiting loop (cell animations, layer timers).
void WaitTick(Engine& e);
// The click trap's conditions besides a pending button-up: skip mode under
// `trap2`, a pending left click, a pending right click when caught.
bool TrapConditionHolds(Engine& e);
// The traps, tested by the statement loop before every statement.
void CheckTraps(Engine& e);
// ---------------------------------------------------------------------------
// The system menu
// ---------------------------------------------------------------------------

// Runs a menu action (or, with kMenuOpen, the menu) as `systemcall` does.
// True when it ended what was running: a load or a reset (which the caller
// carries out) was chosen.
bool SystemCall(Engine& e, int32_t action);
// The line of save slot `slot` on the save and load screens (CP932): the
// slot name, the number in full-width digits, then the time the slot's file
// was written or a row of dashes.
std::string SlotLine(Engine& e, int slot);

// Menu command 40006: skip mode on, unless the statement is unread and
// skipping stops at unread text.
void RequestSkipMode(Engine& e);
// The menu items that change the text settings (the engine's menu
// commands hand them here).
void MenuCommand(Engine& e, int id);

}  // namespace mrv::text
