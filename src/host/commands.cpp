// The host window's commands: the debug window and the customised menu bar.

#include "host/host.h"
#include "script/args.h"
#include "script/context.h"
#include "script/error.h"
#include "script/sjis.h"

namespace mrv::host {

static void CmdCreatedebugwindow(Engine& e) { OpenDebugWindow(e); }

static void CmdResetmenu(Engine& e) {
  HostState& h = e.host;
  if (h.menuCustomised) ErrorReport(e, "エラー", "resetmenuは一度だけしか使えません。");
  ListFonts(e);
  h.menuCustomised = true;
  h.menuBar.clear();
  PublishMenu(e);
}

static void CmdInsertmenu(Engine& e) {
  HostState& h = e.host;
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
  ListFonts(e);
  // The target: the menu bar, or its first pop-up `depth` times over.
  std::vector<MenuEntry>* target = &h.menuBar;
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
  if (const int id = MenuNameId(keyword); id > 0) {
    entry.id = id;
    if (keyword == "textspeed") h.speedMenuReplaced = true;
  } else if (keyword == "font") {
    entry.popup = true;
    MenuEntry def;
    def.label = "デフォルト";
    def.id = kMenuDefaultFont;
    def.checked = true;
    entry.items.push_back(def);
    EnumerateFonts(e, &entry);
  } else if (keyword == "sub") {
    entry.popup = true;
  } else {
    ErrorReport(e, "エラー", "メニューカスタマイズ指定が間違っています。");
  }
  target->insert(target->begin(), std::move(entry));
  PublishMenu(e);
}

static void CmdKillmenu(Engine& e) {
  const int n = ReadNumberExpr(e);
  ListFonts(e);
  std::vector<MenuEntry>& bar = e.host.menuBar;
  if (n < 0 || static_cast<size_t>(n) >= bar.size()) return;
  bar.erase(bar.begin() + n);
  PublishMenu(e);
}

static void CmdDeletemenu(Engine& e) { e.host.menuDeleted = true; }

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

void RegisterCommands(CommandTable& table) {
  table.Register("The debug window and host menus", kHostCommands);
}

}  // namespace mrv::host
