/*
 * Sets resource defaults, reads named resources whole, appends bytes to files and answers archive
 * lookups from plug-ins. ReadResource tries a loose file, then an archive entry it can decode in
 * memory, then a temporary extraction, and stops at the first source that has the name. Archive
 * settings and the index live in e.res; the exported lookup takes its engine from gEngine and
 * answers 0 while that is null.
 */
#include "resource/resource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "script/limits.h"
#include "script/context.h"

namespace mrv::res {

Engine* gEngine = nullptr;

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
  if (!path.empty()) return ReadWholeFile(path, out, limits::kFileBytes);
  ArchiveEntry entry;
  // A kSpb entry is not decoded here: it goes on to ExtractToTemp, like a name the MRA archives do
  // not hold.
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
  const bool ok = ReadWholeFile(extracted, out, limits::kFileBytes);
  std::error_code ec;
  std::filesystem::remove(extracted, ec);
  return ok;
}

bool AppendToFile(const std::string& folder, const std::string& name, const std::string& bytes) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a reader, since the file type is
  // known only after fstat.
  const int fd = OpenBeneath(folder, name, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && WriteAll(fd, bytes.data(), bytes.size());
  // close comes first so that the descriptor is released even when the write failed.
  return close(fd) == 0 && ok;
}

}  // namespace mrv::res

extern "C" int MRAGetFile(const char* name, char* archivePath, uint32_t* offset,
                          uint32_t* decodedSize) {
  using namespace mrv;
  if (!res::gEngine || !name) return 0;
  res::ArchiveEntry entry;
  if (!res::LocateInArchive(*res::gEngine, name, &entry)) return 0;
  // The terminating zero must fit as well, so the longest path accepted is 259 bytes.
  if (entry.archivePath.size() >= 260) return 0;
  if (archivePath) std::memcpy(archivePath, entry.archivePath.c_str(), entry.archivePath.size() + 1);
  if (offset) *offset = entry.offset;
  if (decodedSize) *decodedSize = entry.decodedSize;
  return 1;
}
