#include "platform/files.h"

#include <cstdio>
#include <sys/stat.h>

namespace mrv {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, size_t limit) {
  out->clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  if (st.st_size > 0) out->reserve(std::min<size_t>(static_cast<size_t>(st.st_size), limit));
  uint8_t chunk[65536];
  bool ok = true;
  while (out->size() < limit) {
    size_t want = std::min(sizeof chunk, limit - out->size());
    size_t got = std::fread(chunk, 1, want, f);
    out->insert(out->end(), chunk, chunk + got);
    if (got < want) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  return ok;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty() || (!name.empty() && name[0] == '/')) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace mrv
