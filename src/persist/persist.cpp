#include "persist/persist.h"

#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "resource/resource.h"
#include "script/context.h"
#include "script/limits.h"
#include "script/sjis.h"
#include "script/variables.h"

namespace mrv::persist {

// The byte every log entry is combined with (exclusive-or), both ways.
constexpr uint8_t kLogScramble = 0xA5;

// ---------------------------------------------------------------------------
// Byte readers and writers
// ---------------------------------------------------------------------------

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutString(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

// Reads what the files hold: a missing number is 0, a missing string ends
// where the bytes do.
struct Bytes {
  const std::vector<uint8_t>& data;
  size_t pos = 0;
  uint32_t U32() {
    if (data.size() - pos < 4) {
      pos = data.size();
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data[pos + i]) << (8 * i);
    pos += 4;
    return v;
  }
  std::string String() {
    std::string s;
    while (pos < data.size() && data[pos] != 0) s.push_back(static_cast<char>(data[pos++]));
    if (pos < data.size()) ++pos;  // the NUL
    return s;
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Name logs
// ---------------------------------------------------------------------------

std::string NormaliseName(std::string name) {
  for (char& c : name) {
    if (c == '/') c = '\\';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

void AddName(NameLog& log, const std::string& name) {
  std::string key = NormaliseName(name);
  if (log.index.count(key) || static_cast<int>(log.names.size()) >= limits::kNameLogEntries) return;
  log.index.insert(key);
  log.names.push_back(std::move(key));
}

bool ContainsName(const NameLog& log, const std::string& name) {
  return log.index.count(NormaliseName(name)) != 0;
}

std::vector<uint8_t> EncodeNameLog(const NameLog& log) {
  std::vector<uint8_t> out;
  const std::string count = std::to_string(log.names.size()) + "\n";
  out.insert(out.end(), count.begin(), count.end());
  for (const std::string& name : log.names) {
    out.push_back('"');
    for (char c : name) out.push_back(static_cast<uint8_t>(c) ^ kLogScramble);
    out.push_back('"');
  }
  return out;
}

void DecodeNameLog(const std::vector<uint8_t>& bytes, NameLog& log) {
  size_t pos = 0;
  auto blank = [&](size_t p) { return p < bytes.size() && std::strchr(" \t\r\n\v\f", bytes[p]); };
  while (blank(pos)) ++pos;
  bool negative = pos < bytes.size() && bytes[pos] == '-';
  if (negative || (pos < bytes.size() && bytes[pos] == '+')) ++pos;
  int64_t count = 0;
  while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9' && count <= limits::kNameLogEntries)
    count = count * 10 + (bytes[pos++] - '0');
  while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9') ++pos;
  while (blank(pos)) ++pos;
  if (negative || count < 1) return;
  if (count > limits::kNameLogEntries) count = limits::kNameLogEntries;
  log.names.assign(static_cast<size_t>(count), std::string());
  for (std::string& name : log.names) {
    if (pos >= bytes.size() || bytes[pos] != '"') continue;  // stays empty
    ++pos;
    while (pos < bytes.size() && bytes[pos] != '"') name.push_back(static_cast<char>(bytes[pos++] ^ kLogScramble));
    if (pos < bytes.size()) ++pos;
  }
  log.index.clear();
  log.index.insert(log.names.begin(), log.names.end());
}

// ---------------------------------------------------------------------------
// Global variables and the environment
// ---------------------------------------------------------------------------

std::vector<uint8_t> EncodeGlobals(const VariableStore& vars) {
  std::vector<uint8_t> out;
  for (int v = vars.border; v < limits::kVariables; ++v) {
    PutU32(out, static_cast<uint32_t>(vars.num[v]));
    PutString(out, vars.str[v]);
  }
  return out;
}

void DecodeGlobals(const std::vector<uint8_t>& bytes, VariableStore& vars) {
  Bytes in{bytes};
  for (int v = vars.border; v < limits::kVariables; ++v) {
    vars.num[v] = static_cast<int32_t>(in.U32());
    vars.str[v] = in.String();
  }
}

std::vector<uint8_t> EncodeEnvironment(const Environment& env) {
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
// Files
// ---------------------------------------------------------------------------

void InitDefaults(Engine& e) {
  PersistState& p = e.persist;
  const std::string dataFolder = p.dataFolder;
  const bool told = p.toldDataFolder;
  p = PersistState{};
  p.toldDataFolder = told;
  p.dataFolder = dataFolder;
  if (p.dataFolder.empty()) {
    p.dataFolder = e.gameFolder;
    if (!e.gameFolder.empty() && !FolderWritable(e.gameFolder)) {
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

std::string FilePath(const Engine& e, const std::string& sjisName, bool inSaveDir) {
  std::string name = sjisName;
  if (inSaveDir && !e.persist.saveDir.empty()) name = e.persist.saveDir + "\\" + sjisName;
  std::string path = SjisToUtf8(name);
  for (char& c : path)
    if (c == '\\') c = '/';
  return JoinPath(e.persist.dataFolder, path);
}

bool SlotModified(const Engine& e, int slot, DateTime* out) {
  char name[32];
  std::snprintf(name, sizeof name, "save%d.dat", slot);
  return FileModified(FilePath(e, name, true), out);
}

static bool ReadFile(const Engine& e, const std::string& sjisName, bool inSaveDir,
                     std::vector<uint8_t>* out) {
  return ReadWholeFile(FilePath(e, sjisName, inSaveDir), out);
}

static void WriteFile(const Engine& e, const std::string& sjisName, bool inSaveDir,
                      const std::vector<uint8_t>& bytes) {
  WriteWholeFile(FilePath(e, sjisName, inSaveDir), bytes.data(), bytes.size());
}

void ReadEnvironmentSaveDir(Engine& e) {
  std::vector<uint8_t> bytes;
  if (ReadFile(e, "envdata", false, &bytes)) e.persist.saveDir = DecodeEnvironment(bytes).saveDir;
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

void LoadReadFlags(const Engine& e, std::vector<uint8_t>& flags) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(FilePath(e, "kidoku.dat", true), &bytes, flags.size())) return;
  std::copy(bytes.begin(), bytes.end(), flags.begin());
}

void WriteReadFlags(const Engine& e, const std::vector<uint8_t>& readFlags) {
  if (!readFlags.empty()) WriteFile(e, "kidoku.dat", true, readFlags);
}

void WriteAll(Engine& e, const std::vector<uint8_t>& readFlags, const Environment& env) {
  const PersistState& p = e.persist;
  WriteReadFlags(e, readFlags);
  if (e.globalOn) WriteFile(e, "gloval.sav", true, EncodeGlobals(e.vars));
  WriteFile(e, "envdata", false, EncodeEnvironment(env));
  if (p.fileLogOn) WriteFile(e, p.fileLog.fileName, false, EncodeNameLog(p.fileLog));
  if (p.labelLogOn) WriteFile(e, p.labelLog.fileName, false, EncodeNameLog(p.labelLog));
}

void SetSaveDir(Engine& e, const std::string& sjisDir) {
  PersistState& p = e.persist;
  p.fileLog.fileName = sjisDir + "\\Mrvlflog.dat";
  p.labelLog.fileName = sjisDir + "\\Mrvlllog.dat";
  p.fileLog.names.clear();
  p.fileLog.index.clear();
  p.labelLog.names.clear();
  p.labelLog.index.clear();
  // A trailing "\" goes from the directory (not from the two log names).
  p.saveDir = res::DropTrailingBackslash(sjisDir);
}

void AfterDefine(Engine& e) {
  PersistState& p = e.persist;
  std::vector<uint8_t> bytes;
  if (p.fileLogOn && ReadFile(e, p.fileLog.fileName, false, &bytes)) DecodeNameLog(bytes, p.fileLog);
  if (p.labelLogOn && ReadFile(e, p.labelLog.fileName, false, &bytes)) DecodeNameLog(bytes, p.labelLog);
}

// ---------------------------------------------------------------------------
// Run-time hooks
// ---------------------------------------------------------------------------

void ResetGame(Engine&) {}


void RecordSavePoint(Engine& e) { e.persist.savePointPending = false; }

void LogLabel(Engine& e, const std::string& lowerName) { AddName(e.persist.labelLog, lowerName); }

void LogFile(Engine& e, const std::string& name) {
  if (e.persist.fileLogOn) AddName(e.persist.fileLog, name);
}

bool InFileLog(const Engine& e, const std::string& name) { return ContainsName(e.persist.fileLog, name); }

bool InLabelLog(const Engine& e, const std::string& lowerName) {
  return ContainsName(e.persist.labelLog, lowerName);
}

void ErrorSave(Engine&) {}

}  // namespace mrv::persist
