// Save slots as the engine sees them: the state of every subsystem taken at
// the start of each page into the page snapshot, written to a slot by a
// save, and put back by a load; and the save-slot commands, their rows at
// the end.

#include <atomic>
#include <memory>
#include <string>
#include <type_traits>

#include "script/limits.h"
#include "engine/engine.h"
#include "persist/persist.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "script/args.h"
#include "script/command.h"

namespace mrv {

namespace {

using persist::SlotRecord;

// A slot record made on its first use and kept for the thread's later calls:
// it is large (every variable and sprite), and most runs never need one.
struct KeptRecord {
  std::unique_ptr<SlotRecord> record;
  SlotRecord& Get() {
    if (!record) record = std::make_unique<SlotRecord>();
    return *record;
  }
};

// Copies one field between the running game and a slot record: into the
// record when saving, out of it when loading.
template <bool kSave>
struct Link {
  void operator()(int32_t& field, int32_t& state) const {
    if (kSave) field = state;
    else state = field;
  }
  void operator()(int32_t& field, bool& state) const {
    if (kSave) field = state ? 1 : 0;
    else state = field != 0;
  }
  template <class T>
  void operator()(int32_t& field, std::atomic<T>& state) const {
    if (kSave) field = static_cast<int32_t>(state.load());
    else state = static_cast<T>(field);
  }
  void operator()(std::string& field, std::string& state) const {
    if (kSave) field = state;
    else state = field;
  }
};

// The settings a slot holds as they are: one list for both directions.
// The pictures, the sound, the variables and the call stack, which a load
// puts back by doing something, are gathered and applied apart.
template <bool kSave>
void Settings(Engine& e, SlotRecord& r) {
  const Link<kSave> link;
  text::TextState& t = e.text;
  text::TextWindow& w = t.window;
  text::WaitSettings& wait = t.wait;
  gfx::GraphicsState& g = e.gfx;
  link(r.bold, w.bold);
  link(r.shadow, w.shadow);
  link(r.rightClickOn, t.rightClickEnabled);
  link(r.textRed, w.textRed);
  link(r.textBlue, w.textBlue);
  link(r.textGreen, w.textGreen);
  link(r.clickCursor, wait.cursors[0].tag);
  link(r.pageCursor, wait.cursors[1].tag);
  link(r.windowEffect, w.effect);
  link(r.windowEffectDuration, w.effectDuration);
  link(r.windowEffectMask, w.effectMask);
  int32_t* geometry[14] = {&w.left,     &w.top,       &w.columns,    &w.rows,     &w.charWidth,
                           &w.charHeight, &w.pitchX,  &w.pitchY,     &w.frameColor, &w.speed,
                           &w.frameLeft, &w.frameTop, &w.frameRight, &w.frameBottom};
  for (int i = 0; i < 14; ++i) link(r.geometry[i], *geometry[i]);
  link(r.framePicture, w.frameImage);
  link(r.cursorPlacement[0], wait.cursors[0].relative);
  link(r.cursorPlacement[1], wait.cursors[1].relative);
  link(r.cursorPlacement[2], wait.cursors[0].x);
  link(r.cursorPlacement[3], wait.cursors[1].x);
  link(r.cursorPlacement[4], wait.cursors[0].y);
  link(r.cursorPlacement[5], wait.cursors[1].y);
  link(r.monoOn, g.filters.monoEnabled);
  link(r.monoBlue, g.filters.monoBlue);
  link(r.monoGreen, g.filters.monoGreen);
  link(r.monoRed, g.filters.monoRed);
  link(r.negaMode, g.filters.negaMode);
  link(r.musicRestoredOnLoad, e.sound.musicRestoredOnLoad);
  link(r.eraseMode, w.eraseMode);
  link(r.textMode, w.textMode);
  for (int i = 0; i < limits::kBars; ++i) {
    gfx::BarSlot& b = g.scene.bars[i];
    persist::SavedBar& f = r.bars[i];
    link(f.value, b.value);
    link(f.x, b.x);
    link(f.y, b.y);
    link(f.width, b.width);
    link(f.height, b.height);
    link(f.maximum, b.maximum);
    link(f.colour, b.colour);
  }
  for (int i = 0; i < limits::kNumbers; ++i) {
    gfx::NumberSlot& n = g.scene.numbers[i];
    persist::SavedNumber& f = r.numberDisplays[i];
    link(f.value, n.value);
    link(f.x, n.x);
    link(f.y, n.y);
    link(f.width, n.cw);
    link(f.height, n.ch);
    link(f.colour, n.colour);
  }
  link(r.speedChoice, t.speedChoice);
  link(r.allHidden, g.scene.allHidden);
  link(r.backlogOn, t.backlog.logOn);
  link(r.effectSpeed, g.effects.speedMode);
  link(r.keepForStanding, w.keepForStanding);
  link(r.rubyOn, t.rubyOn);
  link(r.rubyWidth, t.rubyWidth);
  link(r.rubyHeight, t.rubyHeight);
  link(r.rubyFace, t.rubyFace);
}

// Everything a slot holds, from the running game.
void Gather(Engine& e, SlotRecord& r) {
  Settings<true>(e, r);
  r.version = 1;
  r.backlogPageLength = static_cast<int32_t>(e.text.backlog.currentPage.size());
  const gfx::GraphicsState& g = e.gfx;
  r.background = g.scene.bgTag;
  for (int i = 0; i < 3; ++i) {
    const gfx::StandingPicture& p = g.scene.standing[i];
    r.standing[i] = {p.name, p.x, p.y, 0, p.surface.cell, p.surface.alpha};
  }
  for (int i = 0; i < limits::kSprites; ++i) {
    const gfx::SpriteSlot& s = g.sprites[i];
    // A text sprite has no picture file to load it from again.
    const std::string& tag = s.name == "bklg" ? std::string() : s.name;
    r.sprites[i] = {tag, s.x, s.y, s.visible, s.surface.cell, s.surface.alpha};
  }
  const VariableStore& v = e.vars;
  r.numbers.assign(v.num, v.num + v.border);
  r.strings.assign(v.str, v.str + v.border);
  r.callStack.assign(e.stack.entries, e.stack.entries + e.stack.depth);
  const snd::SoundState& s = e.sound;
  r.midiName = s.midiName;
  r.waveName = s.waveName;
  r.cdTrack = s.cdTrack;
  r.midiLoops = s.midiLoops;
  r.waveLoops = s.waveLoop;
  r.cdLoops = s.cdLoops;
  r.musicLoops = s.musicLoops;
  r.musicName = s.musicRestoredOnLoad && !s.musicAsVoice ? s.musicName : std::string();
  r.buttonPicture = e.gfx.buttonPicture.name;
  r.arrayElements.clear();
  for (const ArrayEntry& a : v.arrays) r.arrayElements.insert(r.arrayElements.end(), a.elements.begin(), a.elements.end());
  r.introName = s.introName;
  r.loopName = s.loopName;
}

// The call stack of a slot, checked against the script: gosub frames and
// the start of for loops are offsets into it.
bool StackFits(const Engine& e, const std::vector<int32_t>& stack) {
  const int32_t length = e.script.length;
  for (int i = static_cast<int>(stack.size()) - 1; i >= 0;) {
    const int32_t top = stack[static_cast<size_t>(i)];
    if (top < 0) {  // a for frame: variable, end, step, -start
      if (i < 3 || top < -length) return false;
      i -= 4;
    } else {
      if (top > length) return false;
      --i;
    }
  }
  return true;
}

}  // namespace

// The backlog and the page start after a record, as a save writes them.
static void AppendTail(Engine& e, std::vector<uint8_t>& bytes) {
  persist::SlotTail tail;
  const text::Backlog& b = e.text.backlog;
  for (size_t i = 0; i < b.pages.size(); ++i)
    tail.backlog.emplace_back(b.pages[i], i < b.names.size() ? b.names[i] : std::string());
  persist::PagePosition(e.script, e.persist.snapshot.pageStart, &tail.line, &tail.colons);
  persist::AppendSlotTail(bytes, tail);
}

// Removes the copied background's picture a kept page has (if any).
static void DropPicture(const persist::RollbackPage& page) {
  if (!page.screenshot.empty()) RemoveFile(page.screenshot);
}

// The kept pages and their pictures, gone.
static void DropPages(std::deque<persist::RollbackPage>& pages) {
  for (const persist::RollbackPage& page : pages) DropPicture(page);
  pages.clear();
}

// Keeps the page start just taken for rollback, as a save made now would
// write it; the oldest goes beyond the limit.
static void KeepForRollback(Engine& e) {
  persist::PersistState& p = e.persist;
  persist::RollbackPage page;
  page.bytes = p.snapshot.bytes;
  AppendTail(e, page.bytes);
  if (p.snapshot.background == gfx::kCopiedBackground) {
    page.screenshot = e.tempFolder + "rollback" + std::to_string(++p.rollbackShots) + ".ss";
    e.gfx.BGSurface.SaveBmp(page.screenshot);
  }
  page.pageStart = p.snapshot.pageStart;
  // The same page start taken again (after a load the statement loop takes
  // it once more; a page read again at once) stays one page back.
  if (!p.rollback.empty() && p.rollback.back().pageStart == page.pageStart) {
    DropPicture(p.rollback.back());
    p.rollback.back() = std::move(page);
    return;
  }
  p.rollback.push_back(std::move(page));
  while (p.rollback.size() > static_cast<size_t>(limits::kRollbackPages)) {
    DropPicture(p.rollback.front());
    p.rollback.pop_front();
  }
}

void ForgetRollback(Engine& e) { DropPages(e.persist.rollback); }

// The state record into the snapshot, for the page start recorded.
static void TakeState(Engine& e) {
  persist::PageSnapshot& s = e.persist.snapshot;
  static thread_local KeptRecord kept;
  SlotRecord& record = kept.Get();
  Gather(e, record);
  s.bytes = persist::EncodeSlotRecord(record);
  s.background = record.background;
  s.tailAppended = false;
  s.taken = true;
  s.due = false;
  KeepForRollback(e);
}

void TakePageSnapshot(Engine& e) {
  e.persist.snapshot.pageStart = e.cursor;
  TakeState(e);
}

void MarkPageStart(Engine& e) {
  e.persist.snapshot.pageStart = e.cursor;
  e.persist.snapshot.due = true;
}

void FinishPageSnapshot(Engine& e) {
  if (e.persist.snapshot.due) TakeState(e);
}

bool SaveGame(Engine& e, int slot) {
  persist::PageSnapshot& s = e.persist.snapshot;
  FinishPageSnapshot(e);
  if (!s.taken) {
    e.ret.number = 1;
    return false;
  }
  if (!s.tailAppended) {
    AppendTail(e, s.bytes);
    s.tailAppended = true;
  }
  const bool written = WriteWholeFile(persist::SlotPath(e, slot), s.bytes.data(), s.bytes.size());
  if (!written) e.ret.number = 1;
  // A background copied from the screen has no file to load it from: the
  // slot keeps the picture beside it.
  const std::string shot = persist::SlotScreenshotPath(e, slot);
  if (s.background == gfx::kCopiedBackground) e.gfx.BGSurface.SaveBmp(shot);
  else RemoveFile(shot);
  return written;
}

bool SaveGameWithText(Engine& e, int slot, const std::string& text) {
  if (!SaveGame(e, slot)) return false;
  std::vector<uint8_t> bytes = e.persist.snapshot.bytes;
  const std::string tail = "\"" + text + "\"*";
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  if (WriteWholeFile(persist::SlotPath(e, slot), bytes.data(), bytes.size())) return true;
  e.ret.number = 1;
  return false;
}

// Puts the game back at the page start that `bytes` (a slot file's
// contents) hold; `screenshot` is the picture of a copied background. The
// bytes are checked whole before the game is touched: damaged ones leave
// the running game as it was.
static bool LoadState(Engine& e, const std::vector<uint8_t>& bytes, const std::string& screenshot) {
  static thread_local KeptRecord kept;
  SlotRecord& record = kept.Get();
  persist::SlotTail tail;
  int32_t pageStart = 0;
  if (!persist::DecodeSlot(bytes, e.vars.border, static_cast<size_t>(e.vars.arrayElements), &record,
                           &tail) ||
      !persist::FindPagePosition(e.script, tail.line, tail.colons, &pageStart) ||
      !StackFits(e, record.callStack)) {
    e.platform.MessageBox("エラー", "セーブデータが壊れています。", MessageButtons::Ok,
                          MessageIcon::None);
    return false;
  }

  snd::StopForLoad(e);
  text::ClearBacklog(e);
  Settings<false>(e, record);
  text::Backlog& b = e.text.backlog;
  for (auto& page : tail.backlog) {
    b.pages.push_back(std::move(page.first));
    b.names.push_back(std::move(page.second));
  }
  VariableStore& v = e.vars;
  for (int i = 0; i < v.border; ++i) {
    v.num[i] = record.numbers[static_cast<size_t>(i)];
    v.str[i] = std::move(record.strings[static_cast<size_t>(i)]);
  }
  size_t element = 0;
  for (ArrayEntry& a : v.arrays)
    for (int32_t& x : a.elements) x = record.arrayElements[element++];
  e.stack.depth = static_cast<int>(record.callStack.size());
  std::copy(record.callStack.begin(), record.callStack.end(), e.stack.entries);
  e.hooks.rclickFrame = -1;
  e.hooks.rclickWait = 0;
  e.cursor = pageStart;

  text::RestoreTextWindow(e);
  gfx::RestoreBackground(e, record.background, screenshot);
  for (int i = 0; i < 3; ++i) {
    const persist::SavedPicture& p = record.standing[i];
    gfx::RestoreStanding(e, i, p.tag, p.x, p.y, p.cell, p.alpha);
  }
  for (int i = 0; i < limits::kSprites; ++i) {
    const persist::SavedPicture& p = record.sprites[i];
    gfx::RestoreSprite(e, i, p.tag, p.x, p.y, p.visible != 0, p.cell, p.alpha);
  }
  gfx::Surface& buttons = e.gfx.buttonPicture;
  if (record.buttonPicture.empty()) buttons.Reset();
  else gfx::LoadImage(e, buttons, record.buttonPicture);

  snd::SoundState& s = e.sound;
  s.cdLoops = record.cdLoops != 0;
  s.midiLoops = record.midiLoops != 0;
  s.musicLoops = record.musicLoops != 0;
  if (record.cdTrack != -1) snd::PlayCdTrack(e, record.cdTrack, record.cdLoops != 0);
  if (!record.midiName.empty()) snd::PlayMidi(e, record.midiName, record.midiLoops != 0);
  if (!record.waveName.empty() && record.waveLoops) snd::PlayWave(e, record.waveName, true);
  if (!record.musicName.empty()) snd::PlayMusic(e, record.musicName, record.musicLoops != 0);
  if (!record.introName.empty()) snd::PlayLoopMusic(e, record.introName, record.loopName);
  s.musicRestoredOnLoad = record.musicRestoredOnLoad != 0;

  gfx::AddDirty(e, 0, 0, e.screenWidth, e.screenHeight);
  gfx::Compose(e, nullptr);
  gfx::RunTransition(e, 1, 0, "", nullptr);
  TakePageSnapshot(e);
  e.persist.savePointPending = true;
  if (e.hooks.load) CallLoadGosub(e, e.cursor);
  return true;
}

bool LoadGame(Engine& e, int slot) {
  const std::string path = persist::SlotPath(e, slot);
  std::vector<uint8_t> bytes;
  if (!FileExists(path)) return false;
  if (!ReadWholeFile(path, &bytes, limits::kFileBytes)) {
    e.platform.MessageBox("エラー", "セーブデータが壊れています。", MessageButtons::Ok,
                          MessageIcon::None);
    return false;
  }
  // The pages before a load belong to another course of the game.
  std::deque<persist::RollbackPage> before = std::move(e.persist.rollback);
  e.persist.rollback.clear();
  if (LoadState(e, bytes, persist::SlotScreenshotPath(e, slot))) {
    DropPages(before);
    return true;
  }
  e.persist.rollback = std::move(before);
  return false;
}

bool Rollback(Engine& e) {
  std::deque<persist::RollbackPage>& pages = e.persist.rollback;
  if (!e.text.savePointsOn || pages.size() < 2) return false;
  // The newest is the page on screen; the one before it is restored, and
  // taken again as the page on screen when the load takes its snapshot.
  persist::RollbackPage shown = std::move(pages.back());
  pages.pop_back();
  persist::RollbackPage previous = std::move(pages.back());
  pages.pop_back();
  if (LoadState(e, previous.bytes, previous.screenshot)) {
    DropPicture(shown);
    DropPicture(previous);
    return true;
  }
  pages.push_back(std::move(previous));
  pages.push_back(std::move(shown));
  return false;
}

// ---------------------------------------------------------------------------
// Save slots
// ---------------------------------------------------------------------------

static void CmdSavegame(Engine& e) { SaveGame(e, ReadNumberExpr(e)); }

static void CmdSavegame2(Engine& e) {
  const int32_t slot = ReadNumberExpr(e);
  SaveGameWithText(e, slot, ReadNextString(e));
}

static void CmdLoadgame(Engine& e) { LoadGame(e, ReadNumberExpr(e)); }

static void CmdSavefileexist(Engine& e) {
  const int n = ReadNumVar(e, "savefileexistの第一引数は数字変数です。", "エラー");
  StoreNumber(e, n, persist::SlotExists(e, ReadNextNumber(e)) ? 1 : 0);
}

static void CmdGetsavestr(Engine& e) {
  const int n = ReadStrVar(e, "getsavestrの第一引数は文字列変数です。");
  const int32_t slot = ReadNextNumber(e);
  e.ret.number = 0;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(persist::SlotPath(e, slot), &bytes, limits::kFileBytes)) {
    e.vars.str[n].clear();
    e.ret.number = 1;
    return;
  }
  e.vars.str[n] = persist::SlotSaveText(bytes);
}

// The slot and the variables of savetime and savetime2; a missing slot
// sets only the first variable (to 0).
static void SaveTime(Engine& e, const char* const* messages, int count) {
  const int32_t slot = ReadNumberExpr(e);
  int targets[5];
  for (int i = 0; i < count; ++i) {
    ExpectComma(e);
    targets[i] = ReadNumVar(e, messages[i]);
  }
  DateTime t;
  if (!persist::SlotModified(e, slot, &t)) {
    StoreNumber(e, targets[0], 0);
    return;
  }
  const int32_t fields[5] = {t.year - 1900, t.month, t.day, t.hour, t.minute};
  for (int i = 0; i < count; ++i) StoreNumber(e, targets[i], fields[5 - count + i]);
}

static void CmdSavetime(Engine& e) {
  static const char* const kMessages[] = {
      "savedateの第二引数は数字変数です。", "savedateの第三引数は数字変数です。",
      "savedateの第四引数は数字変数です。", "savedateの第五引数は数字変数です。"};
  SaveTime(e, kMessages, 4);
}

static void CmdSavetime2(Engine& e) {
  static const char* const kMessages[] = {
      "savedate2の第二引数は数字変数です。", "savedate2の第三引数は数字変数です。",
      "savedate2の第四引数は数字変数です。", "savedate2の第五引数は数字変数です。",
      "savedate2の第六引数は数字変数です。"};
  SaveTime(e, kMessages, 5);
}

static const CommandRow kSaveCommands[] = {
    {"getsavestr", CmdGetsavestr, PhaseGroup::Both, "getsavestr $n, slot",
     "reads the text savegame2 stored with a save slot"},
    {"savetime", CmdSavetime, PhaseGroup::Both, "savetime slot, %month, %day, %hour, %minute",
     "reads when a save slot was written (%month 0: no such slot)"},
    {"savetime2", CmdSavetime2, PhaseGroup::Both,
     "savetime2 slot, %year, %month, %day, %hour, %minute",
     "reads when a save slot was written, the year since 1900 first (%year 0: no such slot)"},
    {"loadgame", CmdLoadgame, PhaseGroup::Game, "loadgame slot",
     "goes back to the page a save slot holds"},
    {"savefileexist", CmdSavefileexist, PhaseGroup::Game, "savefileexist %n, slot",
     "sets %n to 1 when the save slot exists, else 0"},
    {"savegame", CmdSavegame, PhaseGroup::Game, "savegame slot",
     "saves the game as it was at the start of the current page"},
    {"savegame2", CmdSavegame2, PhaseGroup::Game, "savegame2 slot, text:string",
     "saves the game and stores a text with it (getsavestr reads it)"},
};

// The reference entries of the save commands (see CommandDoc).
static const CommandDoc kSaveDocs[] = {
    {"savetime",
     "slot: the save slot asked about (the file saveN.dat in the save folder)\n"
     "%month: set to the month, 1 to 12\n"
     "%day: set to the day of the month, 1 to 31\n"
     "%hour: set to the hour, 0 to 23\n"
     "%minute: set to the minute, 0 to 59",
     "Reads when the slot's file was last written, in local time, for a save screen of the "
     "script's own.",
     "`savedateの第二引数は数字変数です。` (and `第三`, `第四`, `第五` for the later ones): "
     "that argument is not a numeric variable",
     "the four variables; when the slot holds no saved game only %month is set, to 0, and the "
     "others keep their values",
     "savetime 1, %1, %2, %3, %4\nif %1 == 0 mov $0, \"empty\""},
    {"savetime2",
     "slot: the save slot asked about\n"
     "%year: set to the year less 1900 (127 for 2027)\n"
     "%month: set to the month, 1 to 12\n"
     "%day: set to the day of the month, 1 to 31\n"
     "%hour: set to the hour, 0 to 23\n"
     "%minute: set to the minute, 0 to 59",
     "The same as `savetime`, with the year first.",
     "`savedate2の第二引数は数字変数です。` (and `第三` to `第六` for the later ones): that "
     "argument is not a numeric variable",
     "the five variables; when the slot holds no saved game only %year is set, to 0",
     "savetime2 1, %0, %1, %2, %3, %4\nadd %0, 1900"},
    {"savegame", "slot: the slot's number: slot n is the file saven.dat in the save folder (the save "
     "screens offer slots 1 to `savenumber`)",
     "Saves the game as it stood at the start of the page on screen (a load begins that page "
     "again): variables other than the global ones, the scene, the music, the text window and "
     "the backlog. The save folder is the game folder, the one `savedir` names, or the user's "
     "data folder when the game folder cannot be written.",
     "none", "`getret` gives 1 when the slot could not be written (otherwise it is not changed)",
     "savegame 1"},
    {"savegame2",
     "slot: the slot's number, as for `savegame`\n"
     "text: a text kept with the save, for a save screen the script draws itself",
     "As `savegame`, and stores the text with the slot; `getsavestr` reads it back.",
     "none", "`getret` gives 1 when the slot could not be written", "savegame2 3, \"Chapter 2\""},
    {"loadgame", "slot: the slot's number",
     "Puts the game back at the page the slot holds, at once: the script goes on there. A slot "
     "that does not exist changes nothing and the script goes on at the next line; a damaged "
     "one says so in a message box and changes nothing.",
     "none", "nothing", "savefileexist %0, 1\nif %0 == 1 loadgame 1"},
    {"savefileexist",
     "%n: set to the answer\n"
     "slot: the slot's number",
     "Asks whether a save slot has been written.",
     "`savefileexistの第一引数は数字変数です。`: the first argument is not a numeric variable",
     "1 in %n when the slot exists, else 0", "savefileexist %0, 2"},
    {"getsavestr",
     "$n: set to the text\n"
     "slot: the slot's number",
     "Reads the text `savegame2` kept with a slot.",
     "`getsavestrの第一引数は文字列変数です。`: the first argument is not a string variable",
     "the text in $n (empty when the slot has none); `getret` gives 0, or 1 when the slot "
     "cannot be read",
     "getsavestr $0, 3"},
};

void RegisterSaveCommands(CommandTable& table) {
  table.Register("Saved games", kSaveCommands, kSaveDocs);
}

}  // namespace mrv
