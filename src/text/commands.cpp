// The text subsystem's commands: one table, by topic.
#include <algorithm>

#include "graphics/graphics.h"
#include "script/command.h"
#include "script/context.h"
#include "script/error.h"
#include "script/reader.h"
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
  int v = ReadNumVarTarget(e, "selnumの第一引数は数値変数です。");
  std::vector<ChoiceItem> items;
  while (MoreItems(e)) {
    ChoiceItem item;
    ReadStringExpr(e, &item.text);
    if (static_cast<int>(items.size()) >= limits::kSelectItems)
      ErrorReport(e, "エラー", Format("selnumの選択肢は%d個までです。", limits::kSelectItems));
    items.push_back(std::move(item));
  }
  int chosen = SelectShown(e, items, "selnum");
  if (chosen >= 0) StoreNum(e, v, chosen);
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
  TextWindow& w = e.text.window;
  w.shown = 1;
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
  int v = ReadNumVarTarget(e, "getcselnumの第一引数は数字変数です。");
  StoreNum(e, v, static_cast<int32_t>(e.text.choice.custom.size()));
}

// getcselstr $v, n
static void CmdGetcselstr(Engine& e) {
  int v = ReadStrVarTarget(e, "getcselstrの第一引数は文字変数です。");
  ExpectComma(e);
  int32_t n = ReadNumberExpr(e);
  const std::vector<ChoiceItem>& items = e.text.choice.custom;
  e.vars.str[v] = n >= 0 && n < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(n)].text : "";
}

// selectcolor #normal, #hover
static void CmdSelectcolor(Engine& e) {
  const char* message = "selectcolorのパラメータが違います。";
  ChoiceSettings& c = e.text.choice;
  c.normalColor = ReadColourArg(e, message);
  ExpectComma(e);
  c.hoverColor = ReadColourArg(e, message);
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
    {"selectcolor", CmdSelectcolor, PhaseGroup::Define},
    {"selectvoice", CmdSelectvoice, PhaseGroup::Define},
    {"mode_zerin", CmdModeZerin, PhaseGroup::Define},
};

void RegisterCommands(CommandTable& table) { table.Register(kTextCommands); }

}  // namespace mrv::text
