// The menu bar model: the resource menu bar, its check marks, the font menu
// and the name table of the customised menu.

#include <cstring>

#include "host/host.h"
#include "platform/platform.h"
#include "script/context.h"
#include "script/limits.h"
#include "script/sjis.h"

namespace mrv::host {

namespace {

MenuEntry Item(const char* label, int id, bool checked = false) {
  MenuEntry m;
  m.label = label;
  m.id = id;
  m.checked = checked;
  return m;
}

MenuEntry Popup(const char* label, std::vector<MenuEntry> items) {
  MenuEntry m;
  m.label = label;
  m.popup = true;
  m.items = std::move(items);
  return m;
}

// The menu bar of the resource, left to right.
std::vector<MenuEntry> ResourceMenuBar() {
  // The font pop-up starts with its default item alone; EnumerateFonts adds the faces later.
  // RemoveAutomodeItems relies on the volume item being third in its pop-up.
  return {
      Popup("画面", {Item("フルスクリーン", kMenuFull), Item("ウィンドウ", kMenuWindow, true)}),
      Popup("フォント", {Item("デフォルト", kMenuDefaultFont)}),
      Popup("表示形式", {Item("デフォルト", kMenuClickDef, true), Item("一ページごと", kMenuClickPage)}),
      Popup("文字速度", {Item("低速", kMenuTextSlow), Item("普通", kMenuTextMiddle, true),
                         Item("高速", kMenuTextFast)}),
      Popup("ボリューム", {Item("オン", kMenuWaveOn, true), Item("オフ", kMenuWaveOff),
                           Item("ボリューム", kMenuVolume)}),
      Item("選択肢まで進む", kMenuSkip),
      Item("オートモード", kMenuAuto),
      Popup("CD-DA", {Item("演奏ドライブ選択", kMenuCdDrive),
                      Popup("CD-DA再生", {Item("オン", kMenuCdOn, true), Item("オフ", kMenuCdOff)})}),
      Item("バージョン情報", kMenuVersion),
      Item("終了", kMenuEnd),
  };
}

struct NameId {
  const char* name;
  int id;
};

// MenuNameTable, in its order.
constexpr NameId kMenuNames[] = {
    {"RESET", kMenuReset},         {"END", kMenuEnd},
    {"FULL", kMenuFull},           {"WINDOW", kMenuWindow},
    {"VERSION", kMenuVersion},     {"SKIP", kMenuSkip},
    {"AUTO", kMenuAuto},           {"CDDRIVE", kMenuCdDrive},
    {"DWAVEVOLUME", kMenuVolume},  {"WAVEON", kMenuWaveOn},
    {"WAVEOFF", kMenuWaveOff},     {"CDON", kMenuCdOn},
    {"CDOFF", kMenuCdOff},         {"TEXTSLOW", kMenuTextSlow},
    {"TEXTMIDDLE", kMenuTextMiddle}, {"TEXTFAST", kMenuTextFast},
    {"CLICKDEF", kMenuClickDef},   {"CLICKPAGE", kMenuClickPage},
    {"KIDOKUON", kMenuKidokuOn},   {"KIDOKUOFF", kMenuKidokuOff},
    {"TEXTSPEED", kMenuTextSpeed}, {"AUTOSPEED", kMenuAutoSpeed},
};

// Calls f on every command item of `entries` and of their pop-ups.
template <class Entries, class F>
void ForEachItem(Entries& entries, const F& f) {
  // A pop-up itself is never handed to f, only the items below it, so its id cannot match a search
  // for a command number.
  for (auto& m : entries) {
    if (m.popup) ForEachItem(m.items, f);
    else f(m);
  }
}

}  // namespace

void InitDefaults(Engine& e) {
  // menuDeleted and the families are left alone: a deleted menu bar stays deleted in later passes,
  // and the installed fonts need not be asked for again.
  HostState& h = e.host;
  const HostState fresh;
  h.debugLogOn = fresh.debugLogOn;
  h.menuCustomised = fresh.menuCustomised;
  h.speedMenuReplaced = fresh.speedMenuReplaced;
  h.checkedFontItem = fresh.checkedFontItem;
  h.fontList.clear();
  h.fontsPending = false;
  h.menuBar = h.menuDeleted ? std::vector<MenuEntry>{} : ResourceMenuBar();
}

int MenuNameId(const std::string& name) {
  // The table is in capitals, so the name is raised to match: "end" finds "END". "font" and "sub"
  // are not in the table and give -1, which is how insertmenu gets to its own branches for them.
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  for (const NameId& n : kMenuNames)
    if (upper == n.name) return n.id;
  return -1;
}

void SetCheck(Engine& e, int id, bool on) {
  ForEachItem(e.host.menuBar, [&](MenuEntry& m) {
    if (m.id == id) m.checked = on;
  });
}

bool IsChecked(const Engine& e, int id) {
  bool checked = false;
  ForEachItem(e.host.menuBar, [&](const MenuEntry& m) {
    if (m.id == id && m.checked) checked = true;
  });
  return checked;
}

void EnumerateFonts(Engine& e, MenuEntry* popup) {
  HostState& h = e.host;
  h.fontList.assign(static_cast<size_t>(limits::kFontMenuFaces), std::string());
  // Without a default-font item the search stops at the end of the list, and the faces are
  // appended.
  size_t at = 0;  // in front of the default-font item
  while (at < popup->items.size() && popup->items[at].id != kMenuDefaultFont) ++at;
  int count = 0;
  for (const FontFamily& f : h.families) {
    if (count >= limits::kFontMenuFaces) break;
    if (f.taken) {
      std::string face = f.face.substr(0, static_cast<size_t>(limits::kFontFaceBytes));
      CutSjis(&face, static_cast<size_t>(limits::kFontFaceBytes));
      h.fontList[static_cast<size_t>(count)] = face;
      MenuEntry item;
      item.label = SjisToUtf8(face);
      item.id = count;
      popup->items.insert(popup->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
      ++at;
    }
    // Families that are not taken use up a number too, so an item's id is both its family's index
    // and its place in fontList. With three families of which the second is not taken, the items
    // get ids 0 and 2, and fontList[1] stays empty.
    ++count;
  }
  h.fontList.resize(static_cast<size_t>(count));
}

bool SpeedMenuReplaced(const Engine& e) { return e.host.speedMenuReplaced; }

void ListFonts(Engine& e) {
  HostState& h = e.host;
  if (!h.fontsPending && !h.families.empty()) return;
  // The flag is copied before the upcall, which has to clear it: PublishMenu calls ListFonts again
  // while fonts are pending in a window, and the two would otherwise call each other without end.
  const bool pending = h.fontsPending;
  e.upcalls.listFonts(e);
  if (pending) PublishMenu(e);
}

int FontItemOf(Engine& e, const std::string& face) {
  ListFonts(e);
  // Faces are compared byte for byte in CP932. Empty entries stand for families not taken and are
  // passed over, so an empty face gives -1.
  const std::vector<std::string>& fonts = e.host.fontList;
  for (size_t i = 0; i < fonts.size(); ++i)
    if (!fonts[i].empty() && fonts[i] == face) return static_cast<int>(i);
  return -1;
}

void PublishMenu(Engine& e) {
  if (e.host.menuDeleted) return;
  // Without a window nobody sees the bar, so the slow font listing stays pending until something
  // needs it.
  if (e.host.fontsPending && !e.platform.IsHeadless()) ListFonts(e);
  e.platform.SetMenuBar(e.host.menuBar);
}

void RemoveMenuForGame(Engine& e) {
  if (!e.host.menuDeleted) return;
  ListFonts(e);
  e.host.menuBar.clear();
  // The empty bar goes to the platform directly, since PublishMenu does nothing once the menu is
  // deleted.
  e.platform.SetMenuBar({});
}

void RemoveAutomodeItems(Engine& e) {
  std::vector<MenuEntry>& bar = e.host.menuBar;
  // At most ten entries of the bar are looked at, which is the length of the resource menu bar.
  // `seen` counts each entry looked at, while `i` moves on only past the ones that stay: when the
  // auto item at index 6 is erased, the CD-DA pop-up slides into index 6 and is looked at next.
  const size_t examined = std::min<size_t>(bar.size(), 10);
  for (size_t i = 0, seen = 0; i < bar.size() && seen < examined; ++seen) {
    MenuEntry& m = bar[i];
    if (!m.popup && m.id == kMenuAuto) {
      bar.erase(bar.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (m.popup && m.items.size() >= 3 && m.items[2].id == kMenuVolume)
      m.items.erase(m.items.begin() + 2);
    ++i;
  }
  PublishMenu(e);
}

}  // namespace mrv::host
