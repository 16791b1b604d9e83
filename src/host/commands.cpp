// The host window's commands: the debug window and the customised menu bar.

#include "host/host.h"
#include "script/args.h"
#include "script/context.h"
#include "script/error.h"
#include "script/sjis.h"

namespace mrv::host {

// Script commands that open the debug window and edit the menu bar held in e.host.menuBar, with
// the table and reference texts that register them. The commands that edit the bar share one path:
// read the arguments, call ListFonts so that late font items are in place, change the entries,
// then PublishMenu to hand the result to the platform. insertmenu reports an error unless
// resetmenu has set menuCustomised; killmenu has no such condition.
static void CmdCreatedebugwindow(Engine& e) { OpenDebugWindow(e); }

static void CmdResetmenu(Engine& e) {
  HostState& h = e.host;
  if (h.menuCustomised) ErrorReport(e, "エラー", "resetmenuは一度だけしか使えません。");
  // Font items still pending go into the old bar before it is emptied; listed later, they would
  // meet the script's own bar instead.
  ListFonts(e);
  h.menuCustomised = true;
  h.menuBar.clear();
  PublishMenu(e);
}

static void CmdInsertmenu(Engine& e) {
  HostState& h = e.host;
  // Menu labels are kept in UTF-8, so the label is converted; the keyword is only compared with
  // ASCII words and stays as read.
  const std::string label = SjisToUtf8(ReadStringExpr(e));
  ExpectComma(e);
  std::string keyword = ReadStringExpr(e);
  int depth = 0;
  if (CommaFollows(e)) {
    ExpectComma(e);
    depth = ReadNumberExpr(e);
  }
  if (!h.menuCustomised)
    ErrorReport(e, "エラー", "resetmenuを使わないとメニューをカスタムできません。");
  // Must come before the walk below: it can add entries to the bar, which could leave `target`
  // pointing at moved storage.
  ListFonts(e);
  // The target: the menu bar, or its first pop-up `depth` times over.
  std::vector<MenuEntry>* target = &h.menuBar;
  // With depth 2 and a bar of [item, B[C[]]], the first turn selects B's items and the second C's.
  // A level without a pop-up ends the walk early, so depth 5 also lands in C. Zero or a negative
  // depth stays on the bar. Font menus count as pop-ups too.
  for (int i = 0; i < depth; ++i) {
    MenuEntry* first = nullptr;
    for (MenuEntry& m : *target)
      if (m.popup) {
        first = &m;
        break;
      }
    if (!first) break;
    target = &first->items;
  }
  AsciiLower(&keyword);
  MenuEntry entry;
  entry.label = label;
  // Unknown names give -1, so `font` and `sub` fall through to the branches below.
  if (const int id = MenuNameId(keyword); id > 0) {
    entry.id = id;
    if (keyword == "textspeed") h.speedMenuReplaced = true;
  } else if (keyword == "font") {
    entry.popup = true;
    MenuEntry def;
    def.label = "デフォルト";
    def.id = kMenuDefaultFont;
    def.checked = true;
    // The default item has to be there first, since EnumerateFonts puts the families in front of
    // it.
    entry.items.push_back(def);
    EnumerateFonts(e, &entry);
  } else if (keyword == "sub") {
    entry.popup = true;
  } else {
    ErrorReport(e, "エラー", "メニューカスタマイズ指定が間違っています。");
  }
  // Each insertion goes to the front: A and then B reads B, A.
  target->insert(target->begin(), std::move(entry));
  PublishMenu(e);
}

static void CmdKillmenu(Engine& e) {
  const int n = ReadNumberExpr(e);
  ListFonts(e);
  std::vector<MenuEntry>& bar = e.host.menuBar;
  // With three items only 0 to 2 pass; an empty bar accepts nothing. Later items move down after a
  // removal, so `killmenu 0` twice removes the first two.
  if (n < 0 || static_cast<size_t>(n) >= bar.size()) return;
  bar.erase(bar.begin() + n);
  PublishMenu(e);
}

// Sets only the flag and leaves the entries alone; RemoveMenuForGame takes the bar away when
// `game` runs.
static void CmdDeletemenu(Engine& e) { e.host.menuDeleted = true; }

// Every name here has its entry in kHostDocs below, in the same order.
static const CommandRow kHostCommands[] = {
    {"createdebugwindow", CmdCreatedebugwindow, PhaseGroup::Define, "createdebugwindow",
     "opens the debug window"},
    {"resetmenu", CmdResetmenu, PhaseGroup::Define, "resetmenu",
     "empties the menu bar for insertmenu (once)"},
    {"insertmenu", CmdInsertmenu, PhaseGroup::Define,
     "insertmenu label:string, item:string [, depth]",
     "puts an item, the font menu or a sub-menu at the top of the customised menu bar"},
    {"killmenu", CmdKillmenu, PhaseGroup::Define, "killmenu n", "removes item n of the menu bar"},
    {"deletemenu", CmdDeletemenu, PhaseGroup::Define, "deletemenu",
     "removes the menu bar for the rest of the run"},
};

// The reference entries of the host window's commands (see CommandDoc).
static const CommandDoc kHostDocs[] = {
    {"createdebugwindow", "",
     "Opens the debug window below the game's window: it shows the statement running (its "
     "file, line, command and source line) and each variable it reads with its value, and, "
     "with `debuglog`, "
     "writes the same to `debuglog.txt`. With its step box ticked the game stops after every "
     "command until the player answers ステップ実行中. Closing it lets the game run as before.",
     "none", "nothing", "createdebugwindow"},
    {"resetmenu", "",
     "Empties the menu bar, so that the script can build its own with `insertmenu` (items "
     "that `insertmenu` does not put back are gone for this game).",
     "`エラー` `resetmenuは一度だけしか使えません。`: the menu bar has been emptied already",
     "nothing", "resetmenu\ninsertmenu \"終了\", \"end\""},
    {"insertmenu",
     "label: the item's text in the menu bar\n"
     "item: what it does, any letter case: one of the menu bar's commands `reset`, `end`, "
     "`full`, `window`, `version`, `skip`, `auto`, `cddrive`, `dwavevolume`, `waveon`, "
     "`waveoff`, `cdon`, `cdoff`, `textslow`, `textmiddle`, `textfast`, `clickdef`, "
     "`clickpage`, `kidokuon`, `kidokuoff`, `textspeed` (the speed dialog), `autospeed`; or "
     "`font`, the font menu; or `sub`, an empty sub-menu for the items that follow\n"
     "depth: 0 (the default) puts the item on the bar itself; 1 into the first sub-menu on the "
     "bar, 2 into the first sub-menu inside that, and so on",
     "Puts the item first in its menu (so items are inserted in reverse order of how they "
     "read). Giving the speed dialog its own item (`textspeed`) makes the player's choice of "
     "speed the speed dialog's.",
     "`エラー` `resetmenuを使わないとメニューをカスタムできません。`: `resetmenu` has not "
     "come first\n"
     "`エラー` `メニューカスタマイズ指定が間違っています。`: item is none of these words",
     "nothing",
     "resetmenu\ninsertmenu \"終了\", \"end\", 1\ninsertmenu \"フルスクリーン\", \"full\", 1\n"
     "insertmenu \"画面\", \"sub\""},
    {"killmenu", "n: the item's place on the bar, from 0 at the left",
     "Removes an item (or a whole sub-menu) of the menu bar; a number with no item does "
     "nothing.",
     "none", "nothing", "killmenu 0"},
    {"deletemenu", "",
     "Removes the menu bar altogether, from `game` on, for the rest of the run.",
     "none", "nothing", "deletemenu"},
};

void RegisterCommands(CommandTable& table) {
  table.Register("The debug window and host menus", kHostCommands, kHostDocs);
}

}  // namespace mrv::host
