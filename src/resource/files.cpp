// The script's own files: paths to write to, creating and deleting, ini
// values, and the byte-at-a-time file of the CSV commands.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "script/limits.h"
#include "script/sjis.h"
#include "platform/ini.h"
#include "platform/platform.h"
#include "resource/resource.h"

namespace mrv::res {

namespace fs = std::filesystem;

// An existing file is looked for first, so writing "SAVE.DAT" reuses a "save.dat" on disk instead
// of making a second file beside it.
std::string ResolveForWriting(const Engine& e, const std::string& sjisName) {
  if (sjisName.empty()) return {};
  std::string existing = ResolvePath(e, sjisName);
  if (!existing.empty()) return existing;
  const size_t leaf = LastComponentStart(sjisName);
  if (leaf == sjisName.size()) return {};  // names a folder
  // The separator before the leaf is left out: "data\a.txt" has its leaf at 5 and gives "data". A
  // leaf at 1 follows a lone leading separator, which must stay as the root.
  const std::string folder = leaf == 0 ? "." : leaf == 1 ? "/" : sjisName.substr(0, leaf - 1);
  std::string dir = ResolvePath(e, folder);
  std::error_code ec;
  if (dir.empty() || !fs::is_directory(dir, ec)) return {};
  if (dir.back() != '/') dir += '/';
  // Only the leaf needs converting, as dir is already a disk path.
  return dir + SjisToUtf8(sjisName.substr(leaf));
}

bool CreateEmptyFile(const Engine& e, const std::string& sjisName) {
  const std::string path = ResolveForWriting(e, sjisName);
  return !path.empty() && WriteWholeFile(path, "", 0);
}

bool CreateFolder(const Engine& e, const std::string& sjisName) {
  std::error_code ec;
  const std::string existing = ResolvePath(e, sjisName);
  // An existing folder counts as success, a file of that name as failure.
  if (!existing.empty()) return fs::is_directory(existing, ec);
  const std::string path = ResolveForWriting(e, sjisName);
  // Makes one level only: when the parent is missing, the path is empty.
  return !path.empty() && fs::create_directory(path, ec);
}

void RemoveDiskFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

bool RemoveFile(const Engine& e, const std::string& sjisName) {
  // The folder resolved, the last part found in it as it is: a link is
  // removed itself (what it leads to may lie outside).
  const size_t leaf = LastComponentStart(sjisName);
  if (leaf == sjisName.size()) return false;
  const std::string folder = ResolvePath(e, leaf == 0 ? "." : sjisName.substr(0, leaf));
  const std::string entry = folder.empty() ? "" : FindEntry(folder, SjisToUtf8(sjisName.substr(leaf)));
  if (entry.empty()) return false;
  const std::string path = JoinPath(folder, entry);
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && unlink(path.c_str()) == 0;
}

std::string ReadIniValue(const Engine& e, const std::string& sjisFile, const std::string& section,
                         const std::string& key) {
  // Longest value handed back, as the lookup's 256-byte buffer holds it.
  constexpr size_t kIniValueMax = 255;
  std::vector<uint8_t> bytes;
  const std::string path = ResolvePath(e, sjisFile);
  if (path.empty() || !ReadWholeFile(path, &bytes, limits::kFileBytes)) return {};
  std::string value;
  if (!IniLookup(std::string(bytes.begin(), bytes.end()), section, key, &value)) return {};
  CutSjis(&value, kIniValueMax);
  return value;
}

// ---------------------------------------------------------------------------
// ByteFile
// ---------------------------------------------------------------------------

// A regular file opened with open(2) `flags` as a stream; null otherwise.
static std::FILE* OpenRegular(const std::string& path, int flags, const char* mode) {
  if (path.empty()) return nullptr;
  AddWork(kWorkFileOpen);
  // Non-blocking, so that a FIFO cannot hold the open; it is refused below.
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat st;
  std::FILE* f = nullptr;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
    f = fdopen(fd, mode);
  if (!f) close(fd);
  return f;
}

bool ByteFile::OpenRead(const std::string& path, uint8_t key) {
  Close();
  f_ = OpenRegular(path, O_RDONLY, "rb");
  key_ = key;
  return f_ != nullptr;
}

bool ByteFile::OpenWrite(const std::string& path, uint8_t key) {
  Close();
  // Never through a link: the path is a real one, so a link at its end is
  // one the resolver refused.
  f_ = OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, "wb");
  key_ = key;
  return f_ != nullptr;
}

void ByteFile::Close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
  atEnd_ = false;
}

int ByteFile::Get() {
  // A file that is not open reads as one at its end, so a loop waiting for AtEnd stops.
  const int c = f_ ? std::fgetc(f_) : EOF;
  if (c == EOF) {
    atEnd_ = true;
    return -1;
  }
  // The result is 0 to 255 and cannot be mistaken for -1. With key 0x84, 0x41 becomes 0xC5, and
  // the same step turns it back.
  return (c ^ key_) & 0xFF;
}

bool ByteFile::Write(const std::string& bytes) {
  if (!f_) return false;
  AddWork(bytes.size() * kWorkDataByte);
  for (char c : bytes)
    if (std::fputc((static_cast<uint8_t>(c) ^ key_) & 0xFF, f_) == EOF) return false;
  return true;
}

}  // namespace mrv::res
