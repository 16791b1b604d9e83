// miravel-scramble: writes the scrambled script file of a game from its
// plain-text script files, and turns a scrambled file back into text.
//
//   miravel-scramble pack GAME_DIR [mrscene.dat|mrscene.zat]
//   miravel-scramble unpack GAME_DIR [mrscene.dat|mrscene.zat] OUT.txt
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "script/limits.h"
#include "platform/files.h"
#include "script/script.h"
#include "app/tools/version.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: miravel-scramble pack GAME_DIR [mrscene.dat|mrscene.zat]\n"
    "       miravel-scramble unpack GAME_DIR [mrscene.dat|mrscene.zat] OUT.txt\n"
    "       miravel-scramble --help | --version\n"
    "pack joins the game's script files 0.txt .. 99.txt (or 00.txt .. 09.txt) in\n"
    "number order, one line feed after each, as the engine reads them, and writes\n"
    "the scrambled file into GAME_DIR (default mrscene.dat). unpack writes the\n"
    "plain text of a scrambled file to OUT.txt.\n";

// Reads through a byte vector and copies into out only after the read succeeds, so on failure out
// keeps what it held.
bool ReadFile(const fs::path& p, std::string* out) {
  std::vector<uint8_t> bytes;
  if (!mrv::ReadWholeFile(p, &bytes, mrv::limits::kFileBytes)) return false;
  out->assign(bytes.begin(), bytes.end());
  return true;
}

bool WriteFile(const fs::path& p, const std::string& bytes) {
  return mrv::WriteWholeFile(p, bytes.data(), bytes.size());
}

// Chooses the key by exact file name, so a path or another letter case is refused. The result is
// an exit status, 0 or 2, which main returns as it stands when non-zero; key is set only on 0.
int KeyFor(const std::string& name, uint8_t* key) {
  if (name == "mrscene.dat") { *key = mrv::kScrambleKeyDat; return 0; }
  if (name == "mrscene.zat") { *key = mrv::kScrambleKeyZat; return 0; }
  std::fprintf(stderr, "miravel-scramble: the file must be mrscene.dat or mrscene.zat, not %s\n",
               name.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    mrv::tools::PrintVersion("miravel-scramble");
    return 0;
  }
  // From here on argv[1] and argv[2] exist; the folder check and both verbs rely on that.
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string verb = argv[1];
  fs::path dir = argv[2];
  if (!fs::is_directory(dir)) {
    std::fprintf(stderr, "miravel-scramble: %s is not a folder\n", argv[2]);
    return 2;
  }
  if (verb == "pack" && argc <= 4) {
    std::string name = argc == 4 ? argv[3] : "mrscene.dat";
    uint8_t key;
    if (int rc = KeyFor(name, &key)) return rc;
    int files;
    std::string text, error;
    if (!mrv::JoinScriptFiles(dir.string(), &files, &text, &error)) {
      std::fprintf(stderr, "miravel-scramble: %s\n", error.c_str());
      return 1;
    }
    // This must come before the pop_back below, which is undefined on an empty string.
    if (files == 0) {
      std::fprintf(stderr, "miravel-scramble: no script files (0.txt ...) in %s\n", argv[2]);
      return 1;
    }
    // The engine appends its own line feed after the file: drop ours.
    text.pop_back();
    // XOR with one key byte keeps the length and undoes itself, which is why unpack runs the same
    // loop. With a key of 1, for example, 0x41 becomes 0x40 and then 0x41 again.
    for (auto& c : text) c = static_cast<char>(static_cast<uint8_t>(c) ^ key);
    if (!WriteFile(dir / name, text)) {
      std::fprintf(stderr, "miravel-scramble: cannot write %s\n", (dir / name).c_str());
      return 1;
    }
    // The size is taken after the last line feed was dropped: 22 joined bytes are reported as 21.
    std::printf("%s: %d script file%s, %zu bytes\n", (dir / name).c_str(), files, files == 1 ? "" : "s",
                text.size());
    return 0;
  }
  if (verb == "unpack" && argc == 5) {
    std::string name = argv[3];
    uint8_t key;
    if (int rc = KeyFor(name, &key)) return rc;
    std::string data;
    if (!ReadFile(dir / name, &data)) {
      std::fprintf(stderr, "miravel-scramble: cannot read %s\n", (dir / name).c_str());
      return 1;
    }
    // The result is one joined text: the borders between the numbered files are not restored, nor
    // is the final line feed that pack dropped.
    for (auto& c : data) c = static_cast<char>(static_cast<uint8_t>(c) ^ key);
    // Unlike pack's output, this path is not joined to GAME_DIR, so a relative one starts at the
    // current directory.
    if (!WriteFile(argv[4], data)) {
      std::fprintf(stderr, "miravel-scramble: cannot write %s\n", argv[4]);
      return 1;
    }
    return 0;
  }
  // An unknown verb or a wrong argument count for a known one ends up here.
  std::fputs(kUsage, stderr);
  return 2;
}
