#include "resource/resource.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/engine.h"
#include "engine/sjis.h"

namespace mrv::res {

void RegisterCommands(CommandTable&) {}

void InitDefaults(Engine& e) { e.res.archiveFolder.clear(); }

void ResetGame(Engine&) {}

std::string ResolvePath(const std::string& sjisName) {
  std::string name = SjisToUtf8(sjisName);
  for (auto& c : name)
    if (c == '\\') c = '/';
  std::error_code ec;
  return std::filesystem::exists(name, ec) ? name : std::string();
}

bool ReadResource(Engine&, const std::string& sjisName, std::vector<uint8_t>* out) {
  std::string path = ResolvePath(sjisName);
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace mrv::res
