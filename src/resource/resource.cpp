#include "resource/resource.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "script/command.h"
#include "script/context.h"
#include "script/error.h"
#include "script/args.h"

namespace mrv::res {

Engine* gEngine = nullptr;

// ---------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------

// mra
static void CmdMra(Engine& e) { e.res.archiveMode = true; }

// mr2
static void CmdMr2(Engine& e) {
  e.res.archiveMode = true;
  e.res.prefix1 = true;
}

// mr3
static void CmdMr3(Engine& e) {
  e.res.archiveMode = true;
  e.res.prefix2 = true;
}

// Directory arguments keep at most this many bytes.
static constexpr size_t kFolderMax = 255;

static std::string ReadFolder(Engine& e) {
  std::string s = ReadStringExpr(e);
  if (s.size() > kFolderMax) s.resize(kFolderMax);
  return s;
}

// mradir folder
static void CmdMradir(Engine& e) {
  e.res.archiveFolder = DropTrailingBackslash(ReadFolder(e));
}

// addmradir folder
static void CmdAddmradir(Engine& e) { e.res.additionalFolder = ReadFolder(e); }

// arc "archive|library"
static void CmdArc(Engine& e) {
  std::string s = ReadStringExpr(e);
  if (static_cast<int>(e.res.pluginArchives.size()) >= limits::kPluginNames)
    ErrorReport(e, "エラー", "SPI設定が多すぎます。");
  e.res.pluginArchives.push_back(LowerSjis(s));
}

static const CommandRow kResourceCommands[] = {
    {"mra", CmdMra, PhaseGroup::Define, "mra",
     "reads pictures and sounds from the archives arc.mra ... arc9.mra"},
    {"mr2", CmdMr2, PhaseGroup::Define, "mr2",
     "reads the archives, each with one extra byte before its header"},
    {"mr3", CmdMr3, PhaseGroup::Define, "mr3",
     "reads the archives, each with two extra bytes before its header"},
    {"mradir", CmdMradir, PhaseGroup::Define, "mradir folder",
     "looks for the archives in a folder"},
    {"addmradir", CmdAddmradir, PhaseGroup::Both, "addmradir folder",
     "looks in one more folder for files the archives lack"},
    {"arc", CmdArc, PhaseGroup::Define, "arc \"archive|library\"",
     "reads an archive through a plug-in"},
};

void RegisterCommands(CommandTable& table) { table.Register(kResourceCommands); }

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

void InitDefaults(Engine& e) {
  e.res.archiveFolder.clear();
  e.res.pluginArchives.clear();
}

void ResetGame(Engine& e) {
  if (e.res.archiveMode) BuildArchiveIndex(e);
}

// ---------------------------------------------------------------------------
// Reading a resource whole
// ---------------------------------------------------------------------------

bool ReadResource(Engine& e, const std::string& sjisName, std::vector<uint8_t>* out) {
  const std::string path = ResolvePath(e, sjisName);
  if (!path.empty()) return ReadWholeFile(path, out);
  ArchiveEntry entry;
  if (e.res.archiveMode && LocateInArchive(e, sjisName, &entry) && entry.kind != kSpb) {
    std::vector<uint8_t> stored;
    if (!ReadStoredBytes(e, entry, &stored)) return false;
    if (entry.kind == kLzss) {
      *out = LzssDecodeAll(e.res.lzssRing, stored.data(), stored.size(), entry.storedSize,
                           entry.decodedSize);
    } else {
      if (stored.size() > entry.decodedSize) stored.resize(entry.decodedSize);
      *out = std::move(stored);
    }
    return true;
  }
  std::string extracted = sjisName;
  if (!ExtractToTemp(e, &extracted)) return false;
  const bool ok = ReadWholeFile(extracted, out);
  std::error_code ec;
  std::filesystem::remove(extracted, ec);
  return ok;
}

bool AppendToFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace mrv::res

extern "C" int MRAGetFile(const char* name, char* archivePath, uint32_t* offset,
                          uint32_t* decodedSize) {
  using namespace mrv;
  if (!res::gEngine || !name) return 0;
  res::ArchiveEntry entry;
  if (!res::LocateInArchive(*res::gEngine, name, &entry)) return 0;
  if (entry.archivePath.size() >= 260) return 0;
  if (archivePath) std::memcpy(archivePath, entry.archivePath.c_str(), entry.archivePath.size() + 1);
  if (offset) *offset = entry.offset;
  if (decodedSize) *decodedSize = entry.decodedSize;
  return 1;
}
