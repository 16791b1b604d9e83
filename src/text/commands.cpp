// The text subsystem's commands: one table, by topic.
#include <algorithm>

#include "graphics/graphics.h"
#include "script/command.h"
#include "script/context.h"
#include "script/error.h"
#include "script/args.h"
#include "script/script.h"
#include "text/internal.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// Choices
// ---------------------------------------------------------------------------

// After an item: a comma continues the list, also across line ends, and so
// does a line that begins with a comma. False at the end of the list.
static bool MoreItems(Engine& e) {
  auto skipLines = [&e] {
    for (char c = e.Cur(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = e.Cur()) ++e.cursor;
  };
  SkipBlanks(e);
  if (e.Cur() == '\n' || e.Cur() == '\r') {
    int32_t lineEnd = e.cursor;
    skipLines();
    if (e.Cur() != ',') {
      e.cursor = lineEnd;
      return false;
    }
  }
  if (e.Cur() != ',') return false;
  ++e.cursor;
  skipLines();
  return true;
}

// An item list "text, label, ...", at most kSelectItems of them.
static std::vector<ChoiceItem> ReadItems(Engine& e, const char* command) {
  std::vector<ChoiceItem> items;
  do {
    ChoiceItem item;
    ReadStringExpr(e, &item.text);
    ExpectComma(e);
    ReadLabel(e, &item.label);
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
  std::vector<int> index;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].text.empty()) continue;
    shown.push_back(items[i]);
    index.push_back(static_cast<int>(i));
  }
  if (shown.empty()) ErrorReport(e, "エラー", Format("%sの選択肢がすべて空です。", command));
  const TextWindow& w = e.text.window;
  int chosen = Select(e, shown, w.column, w.row, false);
  if (chosen < 0) return -1;
  ClearTextPage(e);
  CommitPage(e);
  return index[static_cast<size_t>(chosen)];
}

// select text1, *label1, text2, *label2, ...
static void CmdSelect(Engine& e) {
  std::vector<ChoiceItem> items = ReadItems(e, "select");
  int chosen = SelectShown(e, items, "select");
  if (chosen >= 0) GotoLabel(e, items[static_cast<size_t>(chosen)].label);
}

// selgosub text1, *label1, text2, *label2, ...
static void CmdSelgosub(Engine& e) {
  std::vector<ChoiceItem> items = ReadItems(e, "selgosub");
  int chosen = SelectShown(e, items, "selgosub");
  if (chosen < 0) return;
  PushGosub(e, e.cursor, "gosub文のせいでスタックが溢れました。");
  GotoLabel(e, items[static_cast<size_t>(chosen)].label);
}

// selnum %v, text1, text2, ...
static void CmdSelnum(Engine& e) {
  int v = ReadNumVar(e, "selnumの第一引数は数値変数です。");
  std::vector<ChoiceItem> items;
  while (MoreItems(e)) {
    ChoiceItem item;
    ReadStringExpr(e, &item.text);
    if (static_cast<int>(items.size()) >= limits::kSelectItems)
      ErrorReport(e, "エラー", Format("selnumの選択肢は%d個までです。", limits::kSelectItems));
    items.push_back(std::move(item));
  }
  int chosen = SelectShown(e, items, "selnum");
  if (chosen >= 0) StoreNumber(e, v, chosen);
}

// The custom item n, or the error of `command`.
static const ChoiceItem& CustomItem(Engine& e, int32_t n, const char* command) {
  const std::vector<ChoiceItem>& items = e.text.choice.custom;
  if (n < 0 || n >= static_cast<int32_t>(items.size()))
    ErrorReport(e, "エラー", Format("%sの番号%dのカスタム選択肢はありません。", command, n));
  return items[static_cast<size_t>(n)];
}

// csel text1, *label1, text2, *label2, ...
static void CmdCsel(Engine& e) {
  e.text.choice.custom = ReadItems(e, "csel");
  e.text.savePointsOn = false;
  const TextWindow& w = e.text.window;
  e.gfx.window.shown = true;
  RecomposeArea(e, w.frameLeft, w.frameTop, w.frameRight + 2, w.frameBottom + 2);
  GotoLabel(e, "customsel");
}

// cselgoto n
static void CmdCselgoto(Engine& e) {
  const ChoiceItem& item = CustomItem(e, ReadNumberExpr(e), "cselgoto");
  std::string label = item.label;
  ClearTextPage(e);
  CommitPage(e);
  GotoLabel(e, label);
}

// getcselnum %v
static void CmdGetcselnum(Engine& e) {
  int v = ReadNumVar(e, "getcselnumの第一引数は数字変数です。");
  StoreNumber(e, v, static_cast<int32_t>(e.text.choice.custom.size()));
}

// getcselstr $v, n
static void CmdGetcselstr(Engine& e) {
  int v = ReadStrVar(e, "getcselstrの第一引数は文字変数です。");
  ExpectComma(e);
  int32_t n = ReadNumberExpr(e);
  const std::vector<ChoiceItem>& items = e.text.choice.custom;
  e.vars.str[v] = n >= 0 && n < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(n)].text : "";
}

// cselbtn k, n, x, y
static void CmdCselbtn(Engine& e) {
  const auto v = ReadNumberList<4>(e);
  const int32_t length = static_cast<int32_t>(CustomItem(e, v[0], "cselbtn").text.size());
  const TextWindow& w = e.text.window;
  Button b;
  b.number = v[1];
  b.x = v[2];
  b.y = v[3];
  b.width = w.vertical ? w.pitchX : length * w.pitchX / 2;
  b.height = w.vertical ? length * w.pitchY / 2 : w.pitchY;
  b.kind = ButtonKind::Custom;
  b.item = v[0];
  AddButton(e, std::move(b), false);
}

// selectcolor #normal, #hover
static void CmdSelectcolor(Engine& e) {
  const char* message = "selectcolorのパラメータが違います。";
  ChoiceSettings& c = e.text.choice;
  c.normalColor = ReadColourLiteral(e, message);
  ExpectComma(e);
  c.hoverColor = ReadColourLiteral(e, message);
}

// selectvoice shown, onto an item, chosen
static void CmdSelectvoice(Engine& e) {
  std::string* voices = e.text.choice.voices;
  for (int i = 0; i < 3; ++i) {
    if (i) ExpectComma(e);
    ReadStringExpr(e, &voices[i]);
  }
}

// mode_zerin
static void CmdModeZerin(Engine& e) { e.text.choice.pointerMessage = false; }

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------

// btndef file | clear
static void CmdBtndef(Engine& e) {
  SkipBlanks(e);
  int32_t start = e.cursor;
  std::string word;
  ReadToken(e, &word);
  ClearButtons(e);
  if (word == "clear") return;
  e.cursor = start;
  std::string file;
  ReadStringExpr(e, &file);
  gfx::Surface& pic = e.text.buttonPicture;
  if (file.empty()) pic.Reset();
  else gfx::LoadImage(e, pic, file);
}

// btn n, x, y, w, h, ox, oy
static void CmdBtn(Engine& e) {
  const auto v = ReadNumberList<7>(e);
  Button b;
  b.number = v[0];
  b.x = v[1];
  b.y = v[2];
  b.width = v[3];
  b.height = v[4];
  b.srcX = v[5];
  b.srcY = v[6];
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
    ReadStringExpr(e, &action);
    gfx::CheckSpriteActions(e, action);
  }
  if (sprite < 0 || sprite >= limits::kSprites) return;
  if (e.gfx.sprites[sprite].surface.cellCount < minCells) return;
  AddSpriteButton(e, sprite, number, kind, action, replace);
}
// spbtn sprite, n
static void CmdSpbtn(Engine& e) { SpriteButton(e, ButtonKind::Sprite, 1, false); }
// spbtn2 sprite, n
static void CmdSpbtn2(Engine& e) { SpriteButton(e, ButtonKind::Sprite, 1, true); }
// cellcheckspbtn sprite, n
static void CmdCellcheckspbtn(Engine& e) { SpriteButton(e, ButtonKind::Sprite, 2, false); }
// existspbtn sprite, n
static void CmdExistspbtn(Engine& e) { SpriteButton(e, ButtonKind::Sprite, 1, false); }
// exbtn sprite, n, action
static void CmdExbtn(Engine& e) { SpriteButton(e, ButtonKind::Extended, 1, false); }
// cellcheckexbtn sprite, n, action
static void CmdCellcheckexbtn(Engine& e) { SpriteButton(e, ButtonKind::Extended, 2, false); }

// exbtn_d action
static void CmdExbtnD(Engine& e) {
  std::string action;
  ReadStringExpr(e, &action);
  gfx::CheckSpriteActions(e, action);
  e.text.buttonTable.defaultAction = action;
}

// delbtn n
static void CmdDelbtn(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  for (Button& b : e.text.buttonTable.entries)
    if (b.number == n) {
      b.right += 999 - b.x;
      b.x = 999;
    }
}

// btncancel n
static void CmdBtncancel(Engine& e) {
  int32_t n = ReadNumberExpr(e);
  std::vector<Button>& table = e.text.buttonTable.entries;
  table.resize(table.size() - std::clamp<size_t>(static_cast<size_t>(std::max(n, 0)), 0, table.size()));
}

// btnarea n
static void CmdBtnarea(Engine& e) { e.text.buttonTable.areaLimit = ReadNumberExpr(e); }
// btndown n
static void CmdBtndown(Engine& e) { e.text.buttonTable.pressSelects = ReadNumberExpr(e); }
// maskbtn n
static void CmdMaskbtn(Engine& e) { e.text.buttonTable.maskButton = ReadNumberExpr(e); }
// transbtn
static void CmdTransbtn(Engine& e) { e.text.buttonTable.transparentHit = true; }
// btnnowindowerase
static void CmdBtnnowindowerase(Engine& e) { e.text.buttonOptions.keepWindow = true; }

// getmouseover min, max
static void CmdGetmouseover(Engine& e) {
  ButtonTable& bt = e.text.buttonTable;
  bt.hoverMin = ReadNumberExpr(e);
  ExpectComma(e);
  bt.hoverMax = ReadNumberExpr(e);
}

// btntime n  /  btntimer n  /  btntime2 n
static void ButtonTimeout(Engine& e, bool waitForVoice) {
  e.text.buttonTable.timeout = ReadNumberExpr(e);
  e.text.buttonTable.waitForVoice = waitForVoice;
}
static void CmdBtntime(Engine& e) { ButtonTimeout(e, false); }
static void CmdBtntime2(Engine& e) { ButtonTimeout(e, true); }

// The result variable of the button waits: "%" (or "$", which gets the
// number as text); anything else is the command's error.
struct ResultTarget {
  bool text = false;
  int n = 0;
};
static ResultTarget ReadResultTarget(Engine& e, const char* message) {
  SkipBlanks(e);
  ResultTarget r;
  r.text = e.Cur() == '$';
  r.n = r.text ? ReadStrVar(e, message) : ReadNumVar(e, message);
  return r;
}
static void StoreResult(Engine& e, const ResultTarget& r, int32_t value) {
  if (r.text) e.vars.str[r.n] = std::to_string(value);
  else StoreNumber(e, r.n, value);
}

// btnwait %v
static void CmdBtnwait(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "btnwaitの第一引数は数字変数です。");
  int32_t result = ButtonWait(e, false, false);
  if (result > 0) {
    e.text.buttonPicture.Reset();
    e.text.buttonTable.entries.clear();
  }
  StoreResult(e, r, result);
}

// btnwait2 %v
static void CmdBtnwait2(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "btnwaitの第一引数は数字変数です。");
  StoreResult(e, r, ButtonWait(e, false, false));
}

// textbtnwait %v
static void CmdTextbtnwait(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "textbtnwaitの第一引数は数字変数です。");
  StoreResult(e, r, ButtonWait(e, true, false));
}

// selectbtnwait %v
static void CmdSelectbtnwait(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "textbtnwaitの第一引数は数字変数です。");
  StoreResult(e, r, ButtonWait(e, true, true));
}

// tbtnwait %v
static void CmdTbtnwait(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "tbtnwaitの第一引数は数字変数です。");
  e.text.buttons.clear();
  e.text.lastHighlightedButton = -1;
  StoreResult(e, r, 0);
}

// getbtntimer %v
static void CmdGetbtntimer(Engine& e) {
  ResultTarget r = ReadResultTarget(e, "getbtntimerの第一引数は数字変数です。");
  StoreResult(e, r, e.text.buttonOptions.lastWaitTime);
}

// getenter, gettab, getfunction, getcursor, getzxc, getinsert, getpage,
// getpageup, getskipoff
static void CmdGetenter(Engine& e) { e.text.buttonTable.getEnter = true; }
static void CmdGettab(Engine& e) { e.text.buttonTable.getTab = true; }
static void CmdGetfunction(Engine& e) { e.text.buttonTable.getFunction = true; }
static void CmdGetcursor(Engine& e) { e.text.buttonTable.getCursor = true; }
static void CmdGetzxc(Engine& e) { e.text.buttonTable.getZxc = true; }
static void CmdGetinsert(Engine& e) { e.text.buttonTable.getInsert = true; }
static void CmdGetpage(Engine& e) { e.text.buttonTable.getPage = true; }
static void CmdGetpageup(Engine& e) { e.text.buttonTable.getPageUp = true; }
static void CmdGetskipoff(Engine& e) { e.text.buttonTable.getSkipOff = true; }
// usewheel
static void CmdUsewheel(Engine& e) { e.text.buttonOptions.useWheel = true; }
// useescspc
static void CmdUseescspc(Engine& e) { e.text.buttonOptions.useEscape = true; }
// spclclk
static void CmdSpclclk(Engine& e) { e.text.buttonOptions.spaceReturns = false; }

// escoutcursor x, y
static void CmdEscoutcursor(Engine& e) {
  ButtonOptions& o = e.text.buttonOptions;
  o.escapeX = ReadNumberExpr(e);
  ExpectComma(e);
  o.escapeY = ReadNumberExpr(e);
  o.escapeMoves = true;
}

// ---------------------------------------------------------------------------
// The backlog
// ---------------------------------------------------------------------------

// maxkaisoupage n
static void CmdMaxkaisoupage(Engine& e) { e.text.backlog.maxPages = ReadNumberExpr(e); }
// lookbackon
static void CmdLookbackon(Engine& e) { e.text.backlog.logOn = true; }
// lookbackoff
static void CmdLookbackoff(Engine& e) { e.text.backlog.logOn = false; }
// lookbackflush
static void CmdLookbackflush(Engine& e) { ClearBacklog(e); }
// rlookback
static void CmdRlookback(Engine& e) { e.rightClickMode = kRightClickBacklog; }

// lookbackbutton upOn, upOff, downOn, downOff
static void CmdLookbackbutton(Engine& e) {
  std::string* tags = e.text.backlog.buttonTags;
  for (int i = 0; i < 4; ++i) {
    if (i) ExpectComma(e);
    ReadStringExpr(e, &tags[i]);
  }
}

// lookbackcolor #rrggbb
static void CmdLookbackcolor(Engine& e) {
  e.text.backlog.textColor = ReadColourLiteral(e, "lookbackcolorのパラメータは#rrggbbの色指定です。");
}

// lookbackvoice s
static void CmdLookbackvoice(Engine& e) { ReadStringExpr(e, &e.text.backlog.voice); }

// lookbacksp up, down
static void CmdLookbacksp(Engine& e) {
  Backlog& b = e.text.backlog;
  b.upSprite = ReadNumberExpr(e);
  ExpectComma(e);
  b.downSprite = ReadNumberExpr(e);
}

// gettext $v
static void CmdGettext(Engine& e) {
  int v = ReadStrVar(e, "gettextの引数は文字変数です。");
  e.vars.str[v] = e.text.backlog.currentPage;
}

// getlog $v, n  /  getlogtext $v, n
static void GetLog(Engine& e, const char* message, bool readable) {
  int v = ReadStrVar(e, message);
  ExpectComma(e);
  const std::string* page = GetPage(e, ReadNumberExpr(e));
  e.vars.str[v] = !page ? "" : readable ? WithoutRuby(*page) : *page;
}
static void CmdGetlog(Engine& e) { GetLog(e, "getlogの引数は文字変数です。", false); }
static void CmdGetlogtext(Engine& e) { GetLog(e, "getlogtextの引数は文字変数です。", true); }

// gettaglog $v, n
static void CmdGettaglog(Engine& e) {
  int v = ReadStrVar(e, "gettaglogの引数は文字変数です。");
  ExpectComma(e);
  int32_t n = ReadNumberExpr(e);
  const std::vector<std::string>& names = e.text.backlog.names;
  e.vars.str[v] = n >= 0 && n < static_cast<int32_t>(names.size())
                      ? names[names.size() - 1 - static_cast<size_t>(n)]
                      : "";
}

// checkpage %v, n
static void CmdCheckpage(Engine& e) {
  int v = ReadNumVar(e, "checkpageの第一引数は数字変数です。");
  ExpectComma(e);
  StoreNumber(e, v, GetPage(e, ReadNumberExpr(e)) ? 1 : 0);
}


static const CommandRow kTextCommands[] = {
    // waiting for the player
    {"click", CmdClick, PhaseGroup::Game},
    {"lrclick", CmdLrclick, PhaseGroup::Game},
    {"wait", CmdWait, PhaseGroup::Game},
    {"delay", CmdDelay, PhaseGroup::Game},
    {"spwait", CmdSpwait, PhaseGroup::Game},
    {"resettimer", CmdResettimer, PhaseGroup::Game},
    {"waittimer", CmdWaittimer, PhaseGroup::Game},
    {"gettimer", CmdGettimer, PhaseGroup::Game},
    {"autoclick", CmdAutoclick, PhaseGroup::Game},
    {"automode", CmdAutomode, PhaseGroup::Define},
    {"mode_ext", CmdAutomode, PhaseGroup::Define},
    {"mousecursor", CmdMousecursor, PhaseGroup::Both},
    {"automode_time", CmdAutomodeTime, PhaseGroup::Both},
    {"automode_time2", CmdAutomodeTime2, PhaseGroup::Both},
    {"skipoff", CmdSkipoff, PhaseGroup::Game},
    {"isskip", CmdIsskip, PhaseGroup::Game},
    {"isdown", CmdIsdown, PhaseGroup::Game},
    {"setcursor", CmdSetcursor, PhaseGroup::Game},
    {"abssetcursor", CmdAbssetcursor, PhaseGroup::Game},
    {"getcursorpos", CmdGetcursorpos, PhaseGroup::Game},
    {"getmousepos", CmdGetmousepos, PhaseGroup::Game},
    {"clickpos", CmdClickpos, PhaseGroup::Game},
    {"clickclear", CmdClickclear, PhaseGroup::Game},
    {"movemousecursor", CmdMovemousecursor, PhaseGroup::Game},
    {"lr_trap_value", CmdLrTrapValue, PhaseGroup::Game},
    {"trap", CmdTrap, PhaseGroup::Game},
    {"lr_trap", CmdLrTrap, PhaseGroup::Game},
    {"r_trap", CmdRTrap, PhaseGroup::Game},
    {"trap2", CmdTrap2, PhaseGroup::Game},
    {"lr_trap2", CmdLrTrap2, PhaseGroup::Game},
    {"timertrap", CmdTimertrap, PhaseGroup::Game},
    // the text window
    {"setwindow", CmdSetwindow, PhaseGroup::Game},
    {"setwindow2", CmdSetwindow2, PhaseGroup::Game},
    {"setwindow3", CmdSetwindow3, PhaseGroup::Game},
    {"windoweffect", CmdWindoweffect, PhaseGroup::Both},
    {"windowchip", CmdWindowchip, PhaseGroup::Define},
    {"windowback", CmdWindowback, PhaseGroup::Define},
    {"noteraseman", CmdNoteraseman, PhaseGroup::Define},
    {"texton", CmdTexton, PhaseGroup::Game},
    {"textoff", CmdTextoff, PhaseGroup::Game},
    {"texthide", CmdTexthide, PhaseGroup::Game},
    {"textshow", CmdTextshow, PhaseGroup::Game},
    {"textmode", CmdTextmode, PhaseGroup::Game},
    {"erasetextwindow", CmdErasetextwindow, PhaseGroup::Game},
    {"tateyoko", CmdTateyoko, PhaseGroup::Game},
    {"locate", CmdLocate, PhaseGroup::Game},
    {"indent", CmdIndent, PhaseGroup::Game},
    {"shadedistance", CmdShadedistance, PhaseGroup::Both},
    {"setcolor", CmdSetcolor, PhaseGroup::Both},
    {"linkcolor", CmdLinkcolor, PhaseGroup::Both},
    {"menusetwindow", CmdMenusetwindow, PhaseGroup::Define},
    // printing
    {"puttext", CmdPuttext, PhaseGroup::Game},
    {"br", CmdBr, PhaseGroup::Game},
    {"textclear", CmdTextclear, PhaseGroup::Game},
    {"textcommit", CmdTextcommit, PhaseGroup::Game},
    {"textspeed", CmdTextspeed, PhaseGroup::Game},
    {"textspeeddefault", CmdTextspeeddefault, PhaseGroup::Game},
    {"defaultspeed", CmdDefaultspeed, PhaseGroup::Define},
    {"settextspeed", CmdSettextspeed, PhaseGroup::Define},
    {"clickstr", CmdClickstr, PhaseGroup::Define},
    {"clickskippage", CmdClickskippage, PhaseGroup::Define},
    {"linepage", CmdLinepage, PhaseGroup::Define},
    {"linepage2", CmdLinepage2, PhaseGroup::Define},
    {"kinsoku", CmdKinsoku, PhaseGroup::Game},
    {"setkinsoku", CmdSetkinsoku, PhaseGroup::Define},
    {"addkinsoku", CmdAddkinsoku, PhaseGroup::Define},
    {"getnextline", CmdGetnextline, PhaseGroup::Game},
    {"ispage", CmdIspage, PhaseGroup::Game},
    {"texec", CmdTexec, PhaseGroup::Both},
    {"textbtnstart", CmdTextbtnstart, PhaseGroup::Both},
    {"textexbtn", CmdTextexbtn, PhaseGroup::Game},
    {"gettextbtnstr", CmdGettextbtnstr, PhaseGroup::Game},
    {"erasetextbtn", CmdErasetextbtn, PhaseGroup::Game},
    {"rubyon", CmdRubyon, PhaseGroup::Both},
    {"rubyoff", CmdRubyoff, PhaseGroup::Both},
    {"kidokuskip", CmdKidokuskip, PhaseGroup::Define},
    {"kidokumode", CmdKidokumode, PhaseGroup::Both},
    // fonts
    {"setfont", CmdSetfont, PhaseGroup::Game},
    {"font", CmdSetfont, PhaseGroup::Game},
    {"defaultfont", CmdDefaultfont, PhaseGroup::Define},
    {"spfont", CmdSpfont, PhaseGroup::Both},
    {"mojitype", CmdMojitype, PhaseGroup::Both},
    {"font2bmp", CmdFont2bmp, PhaseGroup::Both},
    // choices
    {"select", CmdSelect, PhaseGroup::Game},
    {"selgosub", CmdSelgosub, PhaseGroup::Game},
    {"selnum", CmdSelnum, PhaseGroup::Game},
    {"csel", CmdCsel, PhaseGroup::Game},
    {"cselgoto", CmdCselgoto, PhaseGroup::Game},
    {"getcselnum", CmdGetcselnum, PhaseGroup::Game},
    {"getcselstr", CmdGetcselstr, PhaseGroup::Game},
    {"cselbtn", CmdCselbtn, PhaseGroup::Game},
    {"selectcolor", CmdSelectcolor, PhaseGroup::Define},
    {"selectvoice", CmdSelectvoice, PhaseGroup::Define},
    {"mode_zerin", CmdModeZerin, PhaseGroup::Define},
    // buttons
    {"btndef", CmdBtndef, PhaseGroup::Game},
    {"btn", CmdBtn, PhaseGroup::Game},
    {"spbtn", CmdSpbtn, PhaseGroup::Game},
    {"spbtn2", CmdSpbtn2, PhaseGroup::Game},
    {"cellcheckspbtn", CmdCellcheckspbtn, PhaseGroup::Game},
    {"existspbtn", CmdExistspbtn, PhaseGroup::Game},
    {"exbtn", CmdExbtn, PhaseGroup::Game},
    {"cellcheckexbtn", CmdCellcheckexbtn, PhaseGroup::Game},
    {"exbtn_d", CmdExbtnD, PhaseGroup::Game},
    {"delbtn", CmdDelbtn, PhaseGroup::Game},
    {"btncancel", CmdBtncancel, PhaseGroup::Game},
    {"btnarea", CmdBtnarea, PhaseGroup::Game},
    {"btndown", CmdBtndown, PhaseGroup::Game},
    {"maskbtn", CmdMaskbtn, PhaseGroup::Game},
    {"transbtn", CmdTransbtn, PhaseGroup::Both},
    {"btnnowindowerase", CmdBtnnowindowerase, PhaseGroup::Define},
    {"getmouseover", CmdGetmouseover, PhaseGroup::Game},
    {"btntime", CmdBtntime, PhaseGroup::Game},
    {"btntimer", CmdBtntime, PhaseGroup::Game},
    {"btntime2", CmdBtntime2, PhaseGroup::Game},
    {"btnwait", CmdBtnwait, PhaseGroup::Game},
    {"btnwait2", CmdBtnwait2, PhaseGroup::Game},
    {"textbtnwait", CmdTextbtnwait, PhaseGroup::Game},
    {"selectbtnwait", CmdSelectbtnwait, PhaseGroup::Game},
    {"tbtnwait", CmdTbtnwait, PhaseGroup::Game},
    {"getbtntimer", CmdGetbtntimer, PhaseGroup::Game},
    {"getenter", CmdGetenter, PhaseGroup::Game},
    {"gettab", CmdGettab, PhaseGroup::Game},
    {"getfunction", CmdGetfunction, PhaseGroup::Game},
    {"getcursor", CmdGetcursor, PhaseGroup::Game},
    {"getzxc", CmdGetzxc, PhaseGroup::Game},
    {"getinsert", CmdGetinsert, PhaseGroup::Game},
    {"getpage", CmdGetpage, PhaseGroup::Game},
    {"getpageup", CmdGetpageup, PhaseGroup::Game},
    {"getskipoff", CmdGetskipoff, PhaseGroup::Game},
    {"usewheel", CmdUsewheel, PhaseGroup::Define},
    {"useescspc", CmdUseescspc, PhaseGroup::Define},
    {"spclclk", CmdSpclclk, PhaseGroup::Game},
    {"escoutcursor", CmdEscoutcursor, PhaseGroup::Game},
    // the backlog
    {"maxkaisoupage", CmdMaxkaisoupage, PhaseGroup::Define},
    {"lookbackon", CmdLookbackon, PhaseGroup::Game},
    {"lookbackoff", CmdLookbackoff, PhaseGroup::Game},
    {"lookbackflush", CmdLookbackflush, PhaseGroup::Game},
    {"rlookback", CmdRlookback, PhaseGroup::Define},
    {"lookbackbutton", CmdLookbackbutton, PhaseGroup::Define},
    {"lookbackcolor", CmdLookbackcolor, PhaseGroup::Define},
    {"lookbackvoice", CmdLookbackvoice, PhaseGroup::Define},
    {"lookbacksp", CmdLookbacksp, PhaseGroup::Define},
    {"gettext", CmdGettext, PhaseGroup::Game},
    {"getlog", CmdGetlog, PhaseGroup::Game},
    {"getlogtext", CmdGetlogtext, PhaseGroup::Game},
    {"gettaglog", CmdGettaglog, PhaseGroup::Game},
    {"checkpage", CmdCheckpage, PhaseGroup::Game},
};

void RegisterCommands(CommandTable& table) { table.Register(kTextCommands); }

}  // namespace mrv::text
