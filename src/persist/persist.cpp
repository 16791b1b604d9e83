/*
 * Turns saved state into bytes and back, and keeps the resulting files in the data folder or in
 * the save folder beneath it. The encoders and decoders work on byte vectors alone; the file
 * functions wrap them and get their disk paths through FilePath, which reads dataFolder and
 * saveDir from the engine's PersistState. A slot record passes through one templated walk that
 * either writes or reads, depending on the stream type given to it. InitDefaults has to run first,
 * since it settles the data folder and then takes the save folder from "envdata". AfterDefine
 * comes once the log flags and log file names are set, because it loads the logs by them.
 */
#include "persist/persist.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <regex>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "platform/files.h"
#include "resource/resource.h"
#include "script/context.h"
#include "script/limits.h"
#include "script/script.h"
#include "script/sjis.h"
#include "script/variables.h"

namespace mrv::persist {

namespace fs = std::filesystem;

// The byte every log entry is combined with (exclusive-or), both ways.
constexpr uint8_t kLogScramble = 0xA5;

// ---------------------------------------------------------------------------
// Byte readers and writers
// ---------------------------------------------------------------------------

namespace {

// Appends the lowest byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02
// 01, which is what Bytes::U32 puts together again.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  out.insert(out.end(), b, b + 4);
}

// The NUL is the only mark of the string's end, so a string with a NUL inside would be read back
// short and every later field would shift.
void PutString(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

// Reads what the files hold: a missing number is 0, a missing string ends
// where the bytes do.
struct Bytes {
  // Held by reference: the vector must outlive the reader and keep its size while it is read.
  const std::vector<uint8_t>& data;
  // Stays at or below data.size(), so the subtraction data.size() - pos in the readers cannot
  // wrap.
  size_t pos = 0;
  uint32_t U32() {
    // One to three leftover bytes are no number. Moving to the end makes every later read give 0
    // or an empty string instead of taking those bytes for text.
    if (data.size() - pos < 4) {
      pos = data.size();
      return 0;
    }
    uint32_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, data.data() + pos, 4);
    } else {
      for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[pos + i]) << (8 * i);
    }
    pos += 4;
    return v;
  }
  std::string String() {
    const uint8_t* from = data.data() + pos;
    const size_t left = data.size() - pos;
    // With nothing left the search is skipped, as an empty vector may have a null data pointer,
    // which memchr must not be given.
    const void* nul = left ? std::memchr(from, 0, left) : nullptr;
    const size_t n = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - from) : left;
    pos += n + (nul ? 1 : 0);  // and the NUL
    return std::string(reinterpret_cast<const char*>(from), n);
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Name logs
// ---------------------------------------------------------------------------

std::string NormaliseName(std::string name) {
  // Works on single bytes, so the second byte of a two-byte CP932 character is changed too when it
  // falls in "a" to "z". Lookups still match, because AddName and ContainsName both pass their
  // names through here.
  for (char& c : name) {
    if (c == '/') c = '\\';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

void AddName(NameLog& log, const std::string& name) {
  std::string key = NormaliseName(name);
  // A known name and a full log are both passed over in silence; the entries already there are
  // kept, and the newest name is the one dropped.
  if (log.index.count(key) || static_cast<int>(log.names.size()) >= limits::kNameLogEntries) return;
  // The index takes its copy first, because the next line moves the key away.
  log.index.insert(key);
  log.names.push_back(std::move(key));
}

bool ContainsName(const NameLog& log, const std::string& name) {
  return log.index.count(NormaliseName(name)) != 0;
}

std::vector<uint8_t> EncodeNameLog(const NameLog& log) {
  std::vector<uint8_t> out;
  // The format is the count in decimal, a line feed, then each name scrambled between plain double
  // quotes. A log holding just "A" becomes "1", a line feed, a quote, 0xE4 (0x41 xor 0xA5) and a
  // quote.
  const std::string count = std::to_string(log.names.size()) + "\n";
  out.insert(out.end(), count.begin(), count.end());
  for (const std::string& name : log.names) {
    out.push_back('"');
    for (char c : name) out.push_back(static_cast<uint8_t>(c) ^ kLogScramble);
    out.push_back('"');
  }
  return out;
}

// Reads tolerantly: blanks and a sign may stand before the count, and names the bytes do not
// supply become empty entries. They are taken as the file has them, without NormaliseName.
void DecodeNameLog(const std::vector<uint8_t>& bytes, NameLog& log) {
  size_t pos = 0;
  auto blank = [&](size_t p) { return p < bytes.size() && std::strchr(" \t\r\n\v\f", bytes[p]); };
  while (blank(pos)) ++pos;
  bool negative = pos < bytes.size() && bytes[pos] == '-';
  if (negative || (pos < bytes.size() && bytes[pos] == '+')) ++pos;
  int64_t count = 0;
  // Adding digits stops once the count has passed the limit, so a long run of digits cannot
  // overflow; the loop after it only steps over the rest.
  while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9' && count <= limits::kNameLogEntries)
    count = count * 10 + (bytes[pos++] - '0');
  while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9') ++pos;
  while (blank(pos)) ++pos;
  // Without a positive count the log keeps the names and index it had.
  if (negative || count < 1) return;
  if (count > limits::kNameLogEntries) count = limits::kNameLogEntries;
  // All entries are made at once, so the log has as many as the count says, even when the names
  // run out early. The empty ones count towards the limit in AddName.
  log.names.assign(static_cast<size_t>(count), std::string());
  for (std::string& name : log.names) {
    // The position does not move here, so once a quote is missing every remaining name stays empty
    // as well.
    if (pos >= bytes.size() || bytes[pos] != '"') continue;  // stays empty
    ++pos;
    while (pos < bytes.size() && bytes[pos] != '"') name.push_back(static_cast<char>(bytes[pos++] ^ kLogScramble));
    if (pos < bytes.size()) ++pos;
  }
  // Rebuilt from the names to keep the two in step. Repeated or empty names fall together in the
  // set, so it can be smaller than the list.
  log.index.clear();
  log.index.insert(log.names.begin(), log.names.end());
}

// ---------------------------------------------------------------------------
// Global variables and the environment
// ---------------------------------------------------------------------------

std::vector<uint8_t> EncodeGlobals(const VariableStore& vars) {
  std::vector<uint8_t> out;
  // The file does not say which number it starts at; the reader has to use the same border.
  // Written from border 200 and read with border 300, the pair of variable 200 would land in
  // variable 300.
  for (int v = vars.border; v < limits::kVariables; ++v) {
    PutU32(out, static_cast<uint32_t>(vars.num[v]));
    PutString(out, vars.str[v]);
  }
  return out;
}

// Overwrites every variable from the border up, also when the bytes are empty, which is how a
// missing file clears them all. The border must be final before this runs.
void DecodeGlobals(const std::vector<uint8_t>& bytes, VariableStore& vars) {
  Bytes in{bytes};
  for (int v = vars.border; v < limits::kVariables; ++v) {
    vars.num[v] = static_cast<int32_t>(in.U32());
    vars.str[v] = in.String();
  }
}

std::vector<uint8_t> EncodeEnvironment(const Environment& env) {
  // The fields carry no tag or length, so DecodeEnvironment must take them in exactly this order.
  // A new field can go only at the end: a shorter file then gives 0 or empty for it, while one put
  // in the middle would shift all that follow.
  std::vector<uint8_t> out;
  PutU32(out, env.fullScreen);
  PutU32(out, env.soundOn);
  PutU32(out, env.speedChoice);
  PutU32(out, env.pageAtATime);
  PutString(out, env.fontFace);
  PutU32(out, env.cdOn);
  PutString(out, env.cdDrive);
  PutU32(out, env.voiceAttenuation);
  PutU32(out, env.effectAttenuation);
  PutU32(out, env.musicAttenuation);
  PutU32(out, env.stopSkipAtUnread);
  PutU32(out, env.ducking);
  PutString(out, env.saveDir);
  PutU32(out, env.autoModeDelay);
  return out;
}

Environment DecodeEnvironment(const std::vector<uint8_t>& bytes) {
  Bytes in{bytes};
  Environment env;
  env.fullScreen = in.U32();
  env.soundOn = in.U32();
  env.speedChoice = in.U32();
  env.pageAtATime = in.U32();
  env.fontFace = in.String();
  env.cdOn = in.U32();
  env.cdDrive = in.String();
  env.voiceAttenuation = in.U32();
  env.effectAttenuation = in.U32();
  env.musicAttenuation = in.U32();
  env.stopSkipAtUnread = in.U32();
  env.ducking = in.U32();
  env.saveDir = in.String();
  env.autoModeDelay = in.U32();
  return env;
}

// ---------------------------------------------------------------------------
// Save slots
// ---------------------------------------------------------------------------

namespace {

// The two directions of the slot record: one walk over the fields writes
// them (Out) or reads them (In), so the order cannot differ between the two.
// The bytes go on after what `bytes` holds; the vector grows in steps (to
// what it has reserved first: a record is some ten thousand fields) and is
// cut to them at the end.
struct Out {
  // Writing starts behind what the vector already holds, which lets AppendSlotTail go on after a
  // finished record.
  explicit Out(std::vector<uint8_t>& to) : bytes(to), used(to.size()) {}
  // Until this runs the vector is longer than its content, with padding after `used`. Nobody may
  // read it while an Out on it lives.
  ~Out() { bytes.resize(used); }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  // Known at compile time, so the walks can leave out their reading branches altogether when they
  // write.
  static constexpr bool kReading = false;
  void Int(int32_t& v) {
    const uint32_t u = static_cast<uint32_t>(v);
    uint8_t* p = Room(4);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &u, 4);
    } else {
      for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
    }
  }
  void Str(std::string& s) {
    uint8_t* p = Room(s.size() + 1);
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = 0;
  }
  bool AtEnd() const { return false; }

 private:
  uint8_t* Room(size_t n) {
    // Taking the capacity into account makes the first call fill what was reserved without a new
    // allocation. Later growth at least doubles the size, so the many small fields do not each
    // cause a resize. The returned pointer holds only until the next call, which may move the
    // buffer.
    if (bytes.size() - used < n) bytes.resize(std::max({2 * bytes.size(), used + n + 4096, bytes.capacity()}));
    uint8_t* p = bytes.data() + used;
    used += n;
    return p;
  }
  std::vector<uint8_t>& bytes;
  size_t used;
};

// The reading side of the walk. It does not stop at a short file: fields go on as 0 or empty and
// `cut` remembers it, so the walk needs no check after each field and DecodeSlot judges once at
// the end.
struct In {
  Bytes bytes;
  bool cut = false;  // the bytes ended inside a field
  static constexpr bool kReading = true;
  void Int(int32_t& v) {
    // Must be worked out before U32 moves the position.
    cut = cut || bytes.data.size() - bytes.pos < 4;
    v = static_cast<int32_t>(bytes.U32());
  }
  void Str(std::string& s) {
    const size_t start = bytes.pos;
    s = bytes.String();
    // A whole string ends with its NUL, the byte just before the new position. The two bytes "AB"
    // with no NUL leave the position at 2 and "B" before it, so the field is cut. The start is
    // tested first, as with no bytes at all pos - 1 would wrap.
    cut = cut || start >= bytes.data.size() || bytes.data[bytes.pos - 1] != 0;
  }
  bool AtEnd() const { return bytes.pos >= bytes.data.size(); }
};

template <class IO>
void Ints(IO& io, int32_t* v, int n) {
  for (int i = 0; i < n; ++i) io.Int(v[i]);
}

// A list whose length the running script gives (the variables, the arrays).
template <class IO, class T>
void FixedList(IO& io, std::vector<T>& list, size_t count) {
  // Reading sizes the list by `count`; writing ignores `count` and puts out the list as it is. The
  // file holds no length here, so a wrong count shifts every field after the list.
  if constexpr (IO::kReading) list.assign(count, T());
  for (T& v : list) {
    if constexpr (std::is_same_v<T, std::string>) io.Str(v);
    else io.Int(v);
  }
}

// The state record, items 1 to 39.
// False when a read call stack is deeper than the engine's.
template <class IO>
bool WalkRecord(IO& io, SlotRecord& r, int border, size_t arrayElements) {
  // Comes first because it decides further down whether bars and number displays are present at
  // all.
  io.Int(r.version);
  io.Int(r.bold);
  io.Int(r.shadow);
  io.Int(r.backlogPageLength);
  io.Int(r.rightClickOn);
  io.Int(r.textRed);
  // Blue stands before green in the file; the mono colours below have an order of their own, too.
  // Sorting either would swap colours in existing saves.
  io.Int(r.textBlue);
  io.Int(r.textGreen);
  io.Str(r.clickCursor);
  io.Str(r.pageCursor);
  io.Int(r.windowEffect);
  io.Int(r.windowEffectDuration);
  io.Str(r.windowEffectMask);
  Ints(io, r.geometry, 14);
  io.Str(r.framePicture);
  Ints(io, r.cursorPlacement, 6);
  io.Str(r.background);
  // The standing pictures are stored by column, three tags, then three x and so on, while the
  // sprites below are stored one whole picture at a time.
  for (SavedPicture& p : r.standing) io.Str(p.tag);
  for (SavedPicture& p : r.standing) io.Int(p.x);
  for (SavedPicture& p : r.standing) io.Int(p.y);
  for (SavedPicture& p : r.standing) io.Int(p.cell);
  for (SavedPicture& p : r.standing) io.Int(p.alpha);
  for (SavedPicture& p : r.sprites) {
    io.Str(p.tag);
    io.Int(p.x);
    io.Int(p.y);
    io.Int(p.visible);
    io.Int(p.cell);
    io.Int(p.alpha);
  }
  // The numeric and the string variable of each number, in turn.
  if constexpr (IO::kReading) {
    // When reading, the border sets how many pairs follow. When writing, the length of `numbers`
    // does, and `strings` must be at least as long.
    r.numbers.assign(static_cast<size_t>(border), 0);
    r.strings.assign(static_cast<size_t>(border), std::string());
  }
  for (size_t v = 0; v < r.numbers.size(); ++v) {
    io.Int(r.numbers[v]);
    io.Str(r.strings[v]);
  }
  // A local serves both directions: it goes out as the stack's size, or is replaced by the number
  // in the file.
  int32_t depth = static_cast<int32_t>(r.callStack.size());
  io.Int(depth);
  if constexpr (IO::kReading) {
    // A deeper stack than the engine has is no stack of ours: the caller
    // rejects the file, so nothing is read for it.
    r.callStack.clear();
    // The check comes before the depth sizes anything; a negative depth cast to size_t would ask
    // for an enormous list.
    if (depth < 0 || depth > limits::kCallStack) return false;
  }
  FixedList(io, r.callStack, static_cast<size_t>(depth));
  io.Int(r.monoOn);
  io.Int(r.monoBlue);
  io.Int(r.monoGreen);
  io.Int(r.monoRed);
  io.Int(r.negaMode);
  io.Str(r.midiName);
  io.Str(r.waveName);
  io.Int(r.cdTrack);
  io.Int(r.midiLoops);
  io.Int(r.waveLoops);
  io.Int(r.cdLoops);
  io.Int(r.musicLoops);
  io.Int(r.musicRestoredOnLoad);
  io.Str(r.musicName);
  io.Int(r.eraseMode);
  io.Int(r.textMode);
  // With version 0 nothing is read here, and the bars and displays keep the defaults DecodeSlot
  // gave the record.
  if (r.version > 0) {
    for (SavedBar& b : r.bars) {
      io.Int(b.value);
      io.Int(b.x);
      io.Int(b.y);
      io.Int(b.width);
      io.Int(b.height);
      io.Int(b.maximum);
      io.Int(b.colour);
    }
    for (SavedNumber& n : r.numberDisplays) {
      io.Int(n.value);
      io.Int(n.x);
      io.Int(n.y);
      io.Int(n.width);
      io.Int(n.height);
      io.Int(n.colour);
    }
  }
  io.Int(r.speedChoice);
  io.Int(r.allHidden);
  io.Int(r.backlogOn);
  io.Str(r.buttonPicture);
  // Only the total number of elements is known, from the script. If the script now declares more
  // or fewer than at the save, the fields from here on are read from the wrong place.
  FixedList(io, r.arrayElements, arrayElements);
  io.Int(r.effectSpeed);
  io.Int(r.keepForStanding);
  io.Str(r.introName);
  io.Str(r.loopName);
  io.Int(r.rubyOn);
  io.Int(r.rubyWidth);
  io.Int(r.rubyHeight);
  io.Str(r.rubyFace);
  return true;
}

// Items 40 and 41.
template <class IO>
void WalkTail(IO& io, SlotTail& t) {
  int32_t count = static_cast<int32_t>(t.backlog.size());
  io.Int(count);
  if constexpr (IO::kReading) {
    // Pages are read while the bytes last: a count beyond them is no reason
    // to make millions of empty pages.
    t.backlog.clear();
    // A negative count becomes a huge unsigned one and, like any count that is too large, ends
    // with the bytes. Nothing is then left for the line and colons below, so `cut` is set and
    // DecodeSlot refuses the file.
    for (uint32_t i = 0; i < static_cast<uint32_t>(count) && !io.AtEnd(); ++i) {
      t.backlog.emplace_back();
      io.Str(t.backlog.back().first);
      io.Str(t.backlog.back().second);
    }
  } else {
    for (auto& page : t.backlog) {
      io.Str(page.first);
      io.Str(page.second);
    }
  }
  // Int takes a signed reference, so the unsigned counts travel through signed copies; the bit
  // pattern is unchanged on the way out and back.
  int32_t line = static_cast<int32_t>(t.line), colons = static_cast<int32_t>(t.colons);
  io.Int(line);
  io.Int(colons);
  t.line = static_cast<uint32_t>(line);
  t.colons = static_cast<uint32_t>(colons);
}

}  // namespace

std::vector<uint8_t> EncodeSlotRecord(const SlotRecord& r) {
  std::vector<uint8_t> out;
  // Only an estimate to spare reallocations: four bytes for each array element and call stack
  // entry, and six for each variable pair, which takes at least five (the number and a NUL).
  // Longer strings make Room grow the buffer.
  out.reserve(32768 + 4 * (r.arrayElements.size() + r.callStack.size()) + 6 * r.numbers.size());
  {
    // The inner block ends the Out before the return, so that its destructor has cut off the
    // padding when the vector is handed back.
    Out io(out);
    // The walk wants non-const references for the sake of reading; with Out it changes no field of
    // the record. The border and element count are 0 because writing goes by the sizes of the
    // lists.
    WalkRecord(io, const_cast<SlotRecord&>(r), 0, 0);
  }
  return out;
}

// `out` must hold exactly one finished record, since the tail follows directly with nothing to
// mark where it begins.
void AppendSlotTail(std::vector<uint8_t>& out, const SlotTail& t) {
  Out io(out);
  WalkTail(io, const_cast<SlotTail&>(t));
}

// On false the two outputs may be partly filled and are not to be applied. Bytes after the tail
// are not looked at, so a save text can follow it.
bool DecodeSlot(const std::vector<uint8_t>& bytes, int border, size_t arrayElements,
                SlotRecord* record, SlotTail* tail) {
  In io{Bytes{bytes}};
  *record = SlotRecord{};
  *tail = SlotTail{};
  if (!WalkRecord(io, *record, border, arrayElements)) return false;
  WalkTail(io, *tail);
  // A file cut before its page start has lost where it was saved.
  return !io.cut;
}

std::string SlotSaveText(const std::vector<uint8_t>& bytes) {
  // A file ending in "Day 1" within double quotes and then "*" gives Day 1. An empty result stands
  // both for no save text and for an empty one.
  if (bytes.empty() || bytes.back() != '*') return "";
  const std::string text(bytes.begin(), bytes.end() - 1);
  const size_t close = text.rfind('"');
  // A quote at position 0 can have no partner before it, and close - 1 would wrap round to a
  // search of the whole text.
  if (close == std::string::npos || close == 0) return "";
  const size_t open = text.rfind('"', close - 1);
  if (open == std::string::npos) return "";
  return text.substr(open + 1, close - open - 1);
}

void PagePosition(const ScriptBuffer& script, int32_t offset, uint32_t* line, uint32_t* colons) {
  *line = *colons = 0;
  int32_t lineStart = 0;
  for (int32_t p = 0; p < offset && p < script.length; ++p)
    if (script.At(p) == '\n') {
      ++*line;
      // Colons are counted from here only, so those on earlier lines do not matter.
      lineStart = p + 1;
    }
  for (int32_t p = lineStart; p < offset && p < script.length; ++p)
    if (script.At(p) == ':') ++*colons;
}

// Undoes PagePosition by stepping over line feeds, then colons. Changes to earlier lines that keep
// their number leave the result on the same line. On false *offset is not written.
bool FindPagePosition(const ScriptBuffer& script, uint32_t line, uint32_t colons, int32_t* offset) {
  int32_t p = 0;
  for (uint32_t n = 0; n < line; ++n) {
    while (p < script.length && script.At(p) != '\n') ++p;
    if (p >= script.length) return false;
    ++p;
  }
  for (uint32_t n = 0; n < colons; ++n) {
    while (p < script.length && script.At(p) != ':' && script.At(p) != '\n') ++p;
    // The line has fewer colons than asked for; going on would count those of the next line.
    if (p >= script.length || script.At(p) == '\n') return false;
    ++p;
  }
  *offset = p;
  return true;
}

static std::string SlotName(int slot, const char* extension) {
  return "save" + std::to_string(slot) + extension;
}

std::string SlotPath(const Engine& e, int slot) { return FilePath(e, SlotName(slot, ".dat"), true); }

std::string SlotScreenshotPath(const Engine& e, int slot) {
  return FilePath(e, SlotName(slot, ".ss"), true);
}

bool SlotExists(const Engine& e, int slot) { return FileExists(SlotPath(e, slot)); }

bool SlotModified(const Engine& e, int slot, DateTime* out) {
  return FileModified(SlotPath(e, slot), out);
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

void InitDefaults(Engine& e) {
  PersistState& p = e.persist;
  // The folder and the two "told" flags outlive the reset, so a repeated call neither chooses
  // again nor repeats its messages. The save folder does not: it is taken from "envdata" anew at
  // the end.
  const std::string dataFolder = p.dataFolder;
  const bool told = p.toldDataFolder, toldSaveDir = p.toldSaveDir;
  p = PersistState{};
  p.toldDataFolder = told;
  p.toldSaveDir = toldSaveDir;
  p.dataFolder = dataFolder;
  if (p.dataFolder.empty()) {
    p.dataFolder = e.gameFolder;
    if (!e.gameFolder.empty() && !FolderWritable(e.gameFolder)) {
      // The last part of the path names the folder: "/games/demo/" loses its slash and gives
      // "demo". If there is no slash, npos + 1 is 0 and the whole name is used.
      std::string name = e.gameFolder;
      while (name.size() > 1 && name.back() == '/') name.pop_back();
      name = name.substr(name.rfind('/') + 1);
      p.dataFolder = JoinPath(UserDataFolder(), "miravel/" + name);
      MakeFolders(p.dataFolder);
      if (!p.toldDataFolder)
        std::fprintf(stderr, "miravel: the game folder cannot be written; saves go to %s\n",
                     p.dataFolder.c_str());
      p.toldDataFolder = true;
    }
  }
  ReadEnvironmentSaveDir(e);
}

// The order matters: the name is joined in CP932, converted, and only then are the backslashes
// turned. In CP932 the byte of "\" can also be the second half of a character, which an earlier
// replacement would break.
std::string FilePath(const Engine& e, const std::string& sjisName, bool inSaveDir) {
  std::string name = sjisName;
  if (inSaveDir && !e.persist.saveDir.empty()) name = e.persist.saveDir + "\\" + sjisName;
  std::string path = SjisToUtf8(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  return JoinPath(e.persist.dataFolder, path);
}

static bool ReadFile(const Engine& e, const std::string& sjisName, bool inSaveDir,
                     std::vector<uint8_t>* out) {
  return ReadWholeFile(FilePath(e, sjisName, inSaveDir), out, limits::kFileBytes);
}

static void WriteFile(const Engine& e, const std::string& sjisName, bool inSaveDir,
                      const std::vector<uint8_t>& bytes) {
  // The outcome is not passed on, so callers go on with the next file when one fails.
  WriteWholeFileIfChanged(FilePath(e, sjisName, inSaveDir), bytes.data(), bytes.size());
}

bool SaveDirInside(const Engine& e, const std::string& sjisDir) {
  std::string path = SjisToUtf8(sjisDir);
  for (char& c : path)
    if (c == '\\') c = '/';
  // An empty name means the data folder itself.
  if (path.empty()) return true;
  if (path[0] == '/') return false;
  // A climb out is refused by its parts, also where they do not exist yet.
  int depth = 0;
  // Depth counts the folders below the start. "a/../b" runs 1, 0, 1 and passes; "a/../../b"
  // reaches -1 at the second ".." and is refused, although it goes down again afterwards. Empty
  // parts from doubled or trailing slashes do not count.
  for (size_t start = 0; start <= path.size();) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(start, slash - start);
    start = slash + 1;
    if (part == "..") --depth;
    else if (!part.empty() && part != ".") ++depth;
    if (depth < 0) return false;
  }
  // A link that leads out is refused by the open; a folder still missing is
  // fine (the files are not written until it exists).
  const int fd = OpenBeneath(e.persist.dataFolder, path, O_PATH);
  if (fd >= 0) close(fd);
  // errno is looked at only when the open failed, so the close above cannot have changed it.
  return fd >= 0 || errno == ENOENT;
}

// The folder is taken over only after the check, so a refusal leaves saveDir as it was; `namedBy`
// serves the message alone.
bool UseSaveDir(Engine& e, const std::string& sjisDir, const char* namedBy) {
  PersistState& p = e.persist;
  if (SaveDirInside(e, sjisDir)) {
    p.saveDir = sjisDir;
    return true;
  }
  if (!p.toldSaveDir)
    std::fprintf(stderr,
                 "miravel: the save folder \"%s\" that %s names lies outside the game folder; "
                 "saves go to %s\n",
                 SjisToUtf8(sjisDir).c_str(), namedBy,
                 p.saveDir.empty() ? p.dataFolder.c_str() : SjisToUtf8(p.saveDir).c_str());
  p.toldSaveDir = true;
  return false;
}

void ReadEnvironmentSaveDir(Engine& e) {
  std::vector<uint8_t> bytes;
  // "envdata" is looked for in the data folder, not in the save folder, because it is the file
  // that names the save folder.
  if (ReadFile(e, "envdata", false, &bytes)) UseSaveDir(e, DecodeEnvironment(bytes).saveDir, "envdata");
}

bool ReadEnvironment(const Engine& e, Environment* out) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(e, "envdata", false, &bytes)) return false;
  *out = DecodeEnvironment(bytes);
  return true;
}

void LoadGlobals(Engine& e) {
  // The variables below the border were cleared just before (ClearLocals).
  std::vector<uint8_t> bytes;
  ReadFile(e, "gloval.sav", true, &bytes);  // a missing file reads as nothing: all 0
  DecodeGlobals(bytes, e.vars);
}

void DecodeReadFlags(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& flags) {
  // Copies the shorter of the two lengths: 10 bytes for 8 flags copy 8, and 5 bytes leave the last
  // 3 flags as they were, which is why the caller zeroes them first.
  std::copy_n(bytes.begin(), std::min(bytes.size(), flags.size()), flags.begin());
}

void LoadReadFlags(const Engine& e, std::vector<uint8_t>& flags) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(FilePath(e, "kidoku.dat", true), &bytes, limits::kFileBytes)) DecodeReadFlags(bytes, flags);
}

void WriteReadFlags(const Engine& e, const std::vector<uint8_t>& readFlags) {
  // With no flags the file on disk is left alone instead of being replaced by an empty one.
  if (!readFlags.empty()) WriteFile(e, "kidoku.dat", true, readFlags);
}

void WriteAll(Engine& e, const std::vector<uint8_t>& readFlags, const Environment& env) {
  const PersistState& p = e.persist;
  WriteReadFlags(e, readFlags);
  if (e.globalOn) WriteFile(e, "gloval.sav", true, EncodeGlobals(e.vars));
  WriteFile(e, "envdata", false, EncodeEnvironment(env));
  // The log names already carry the save folder once SetSaveDir has run; passing true here would
  // put it in front twice.
  if (p.fileLogOn) WriteFile(e, p.fileLog.fileName, false, EncodeNameLog(p.fileLog));
  if (p.labelLogOn) WriteFile(e, p.labelLog.fileName, false, EncodeNameLog(p.labelLog));
}

void SetSaveDir(Engine& e, const std::string& sjisDir) {
  PersistState& p = e.persist;
  // A refused folder ends the call before anything changes, so the logs keep their names and
  // entries.
  if (!UseSaveDir(e, res::DropTrailingBackslash(sjisDir), "the script")) return;
  p.fileLog.fileName = sjisDir + "\\Mrvlflog.dat";
  p.labelLog.fileName = sjisDir + "\\Mrvlllog.dat";
  // What was gathered so far belongs to the former files; kept, it would be written into the new
  // ones by WriteAll.
  p.fileLog.names.clear();
  p.fileLog.index.clear();
  p.labelLog.names.clear();
  p.labelLog.index.clear();
  // A trailing "\" goes from the directory (not from the two log names).
  p.saveDir = res::DropTrailingBackslash(sjisDir);
}

// A file a whole-file write left behind when its process was killed: the
// name of one of the engine's files, then "." and six letters or digits.
static bool IsLeftover(const std::string& name) {
  // Built once, on first use. The whole name has to match, so "save12.dat.Ab3dE9" is a leftover
  // while "save12.dat" itself is not.
  static const std::regex kLeftover(
      "(save[0-9]+\\.(dat|ss)|gloval\\.sav|kidoku\\.dat|envdata|[Mm]rvl[fl]log\\.dat)\\.[A-Za-z0-9]{6}");
  return std::regex_match(name, kLeftover);
}

// Removes the leftovers of the folder: called while this run holds the
// game's instance lock, so no other run is writing there.
static void RemoveLeftoversIn(const std::string& folder) {
  // With an error code a missing or unreadable folder just ends the loop instead of throwing. A
  // failed removal does not end it, because the increment sets the code afresh before it is
  // tested. Subfolders are not entered.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // is_regular_file follows links, so links need their own test to be left in place.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    if (IsLeftover(it->path().filename().string())) fs::remove(it->path(), ec);
  }
}

void RemoveLeftovers(const Engine& e) {
  const PersistState& p = e.persist;
  RemoveLeftoversIn(p.dataFolder);
  // Without a save folder this would be the data folder a second time.
  if (!p.saveDir.empty()) {
    const std::string saves = FilePath(e, ".", true);
    RemoveLeftoversIn(saves);
  }
}

// Needs the log flags, the log file names and the save folder in their final state. A log whose
// file cannot be read stays as it is.
void AfterDefine(Engine& e) {
  PersistState& p = e.persist;
  RemoveLeftovers(e);
  std::vector<uint8_t> bytes;
  if (p.fileLogOn && ReadFile(e, p.fileLog.fileName, false, &bytes)) DecodeNameLog(bytes, p.fileLog);
  if (p.labelLogOn && ReadFile(e, p.labelLog.fileName, false, &bytes)) DecodeNameLog(bytes, p.labelLog);
}

// ---------------------------------------------------------------------------
// Run-time hooks
// ---------------------------------------------------------------------------

void ResetGame(Engine& e) { e.persist.snapshot = PageSnapshot{}; }


// Unlike LogFile this does not ask whether the log is on: the names gather in memory either way,
// and WriteAll writes them only when labelLogOn is set.
void LogLabel(Engine& e, const std::string& lowerName) { AddName(e.persist.labelLog, lowerName); }

void LogFile(Engine& e, const std::string& name) {
  if (e.persist.fileLogOn) AddName(e.persist.fileLog, name);
}

// Looks at the log in memory only, so pictures from earlier runs are found only after AfterDefine
// has loaded the file.
bool InFileLog(const Engine& e, const std::string& name) { return ContainsName(e.persist.fileLog, name); }

bool InLabelLog(const Engine& e, const std::string& lowerName) {
  return ContainsName(e.persist.labelLog, lowerName);
}

}  // namespace mrv::persist
