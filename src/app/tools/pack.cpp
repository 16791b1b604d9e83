// miravel-pack: makes, lists and unpacks the engine's MRA archives.
//
//   miravel-pack create [-p N] [-m METHOD] [-C DIR] ARCHIVE PATH...
//   miravel-pack list [-p N] ARCHIVE
//   miravel-pack extract [-p N] ARCHIVE [OUTDIR]
//   miravel-pack web [-e ENGINE_DIR] GAME OUTDIR
//
// -p N: N bytes before the header (1 for `mr2`, 2 for `mr3`, 3 for both).
// -m auto|stored|lzss|spb: how entries are stored (default auto).
// -C DIR: entry names are the paths relative to DIR (default: the current
// folder); a folder among the PATHs adds every file below it.
// web: a static folder that plays GAME in a browser (the page, the engine of
// the web build in ENGINE_DIR, the game folder as one archive, an icon).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "script/limits.h"
#include "platform/files.h"
#include "script/sjis.h"
#include "graphics/image.h"
#include "resource/archive_table.h"
#include "resource/codec.h"
#include "resource/resource.h"
#include "app/tools/version.h"

namespace fs = std::filesystem;
using namespace mrv;
using namespace mrv::res;

namespace {

const char kUsage[] =
    "usage: miravel-pack create [-p N] [-m auto|stored|lzss|spb] [-C DIR] ARCHIVE PATH...\n"
    "       miravel-pack list [-p N] ARCHIVE\n"
    "       miravel-pack extract [-p N] ARCHIVE [OUTDIR]\n"
    "       miravel-pack web [-e ENGINE_DIR] GAME OUTDIR\n"
    "       miravel-pack --help | --version\n"
    "\n"
    "create  packs files and folders into an arc.mra archive\n"
    "list    lists an archive's entries: how each is stored, its sizes, its name\n"
    "extract unpacks an archive into OUTDIR (default: the current folder)\n"
    "web     writes a static folder that plays GAME in a browser\n"
    "\n"
    "  -p N        N bytes before the archive's header (0 to 3)\n"
    "  -m METHOD   how entries are stored (default auto)\n"
    "  -C DIR      entry names are paths relative to DIR (default: the current folder)\n"
    "  -e DIR      web: the folder of the web build (default: beside this program)\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

bool ReadFile(const fs::path& path, std::vector<uint8_t>* out) { return mrv::ReadWholeFile(path, out, limits::kFileBytes); }

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  return mrv::WriteWholeFile(path, bytes.data(), bytes.size());
}

const char* KindName(uint8_t kind) {
  return kind == kStored ? "stored" : kind == kSpb ? "spb" : kind == kLzss ? "lzss" : "unknown";
}

struct Options {
  int prefix = 0;
  PackMethod method = PackMethod::Auto;
  fs::path base = ".";
  fs::path engine;               // web: the web build's folder
  std::vector<std::string> args;
};

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "-p" || a == "-m" || a == "-C" || a == "-e") && i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "-p") {
        if (v != "0" && v != "1" && v != "2" && v != "3") return false;
        o->prefix = v[0] - '0';
      } else if (a == "-m") {
        if (v == "auto") o->method = PackMethod::Auto;
        else if (v == "stored") o->method = PackMethod::Stored;
        else if (v == "lzss") o->method = PackMethod::Lzss;
        else if (v == "spb") o->method = PackMethod::Spb;
        else return false;
      } else if (a == "-e") {
        o->engine = v;
      } else {
        o->base = v;
      }
    } else if (!a.empty() && a[0] == '-') {
      return false;
    } else {
      o->args.push_back(a);
    }
  }
  return true;
}

// The stored form of a path relative to the base: CP932, "\", lower case.
bool EntryName(const fs::path& relative, std::string* out) {
  const std::string utf8 = relative.generic_string();
  const std::string sjis = Utf8ToSjis(utf8);
  if (SjisToUtf8(sjis) != utf8) return false;
  *out = NormaliseName(sjis);
  return !out->empty() && out->size() <= static_cast<size_t>(kEntryNameMax);
}

int Create(const Options& o) {
  if (o.args.size() < 2) return Usage();
  const fs::path archive = o.args[0];
  std::vector<fs::path> files;
  for (size_t i = 1; i < o.args.size(); ++i) {
    const fs::path p = o.base / o.args[i];
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      std::vector<fs::path> found;
      for (auto& it : fs::recursive_directory_iterator(p, ec))
        if (it.is_regular_file()) found.push_back(it.path());
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(p, ec)) {
      files.push_back(p);
    } else {
      std::fprintf(stderr, "miravel-pack: %s: no such file or folder\n", p.string().c_str());
      return 1;
    }
  }
  std::vector<PackedEntry> entries;
  std::set<std::string> names;
  for (const fs::path& f : files) {
    const fs::path rel = fs::relative(f, o.base);
    std::string name, error;
    if (rel.empty() || *rel.begin() == ".." || !EntryName(rel, &name)) {
      std::fprintf(stderr, "miravel-pack: %s: cannot be named inside the archive\n", f.string().c_str());
      return 1;
    }
    if (!names.insert(name).second) {
      std::fprintf(stderr, "miravel-pack: %s: a second file of the same name\n", f.string().c_str());
      return 1;
    }
    std::vector<uint8_t> bytes;
    PackedEntry entry;
    if (!ReadFile(f, &bytes) || !gfx::PackFile(name, bytes, o.method, &entry, &error)) {
      std::fprintf(stderr, "miravel-pack: %s: %s\n", f.string().c_str(),
                   error.empty() ? "cannot be read" : error.c_str());
      return 1;
    }
    entries.push_back(std::move(entry));
  }
  const std::vector<uint8_t> out = WriteMraArchive(entries, o.prefix);
  if (out.empty()) {
    std::fprintf(stderr, "miravel-pack: too many or too large entries for one archive\n");
    return 1;
  }
  if (!WriteFile(archive, out)) {
    std::fprintf(stderr, "miravel-pack: %s: cannot be written\n", archive.string().c_str());
    return 1;
  }
  return 0;
}

bool ReadTable(const std::vector<uint8_t>& bytes, int prefix, std::vector<TableEntry>* out) {
  ByteStream in(bytes.data(), bytes.size());
  return ReadArchiveTable(in, TableFormat::Mra, prefix, [&](const TableEntry& t) {
    out->push_back(t);
    return true;
  });
}

int List(const Options& o) {
  if (o.args.size() != 1) return Usage();
  std::vector<uint8_t> bytes;
  std::vector<TableEntry> table;
  if (!ReadFile(o.args[0], &bytes)) {
    std::fprintf(stderr, "miravel-pack: %s: cannot be read\n", o.args[0].c_str());
    return 1;
  }
  const bool whole = ReadTable(bytes, o.prefix, &table);
  for (const TableEntry& t : table)
    std::printf("%-6s %10u %10u  %s\n", KindName(t.kind), t.storedSize, t.decodedSize,
                SjisToUtf8(t.name).c_str());
  if (!whole) {
    std::fprintf(stderr, "miravel-pack: %s: the table ends early\n", o.args[0].c_str());
    return 1;
  }
  return 0;
}

// A stored name as a relative path below the output folder, or empty when
// it would lead outside it.
fs::path SafePath(const std::string& sjisName) {
  std::string name = SjisToUtf8(sjisName);
  for (char& c : name)
    if (c == '\\') c = '/';
  fs::path p(name);
  if (p.is_absolute() || name.empty()) return {};
  for (const auto& part : p)
    if (part == ".." || part == "." || part.empty()) return {};
  return p;
}

int Extract(const Options& o) {
  if (o.args.empty() || o.args.size() > 2) return Usage();
  const fs::path outDir = o.args.size() == 2 ? fs::path(o.args[1]) : fs::path(".");
  std::vector<uint8_t> bytes;
  std::vector<TableEntry> table;
  if (!ReadFile(o.args[0], &bytes)) {
    std::fprintf(stderr, "miravel-pack: %s: cannot be read\n", o.args[0].c_str());
    return 1;
  }
  int status = ReadTable(bytes, o.prefix, &table) ? 0 : 1;
  if (status) std::fprintf(stderr, "miravel-pack: %s: the table ends early\n", o.args[0].c_str());
  std::error_code ec;
  fs::create_directories(outDir, ec);  // the folder given is the user's own: made as it is named
  LzssRing ring;
  for (const TableEntry& t : table) {
    const fs::path rel = SafePath(t.name);
    if (rel.empty()) {
      std::fprintf(stderr, "miravel-pack: skipping %s: not a safe name\n", SjisToUtf8(t.name).c_str());
      status = 1;
      continue;
    }
    const uint64_t at = uint64_t(t.offset) + uint64_t(o.prefix);
    std::vector<uint8_t> stored;
    if (at < bytes.size())
      stored.assign(bytes.begin() + static_cast<ptrdiff_t>(at),
                    bytes.begin() + static_cast<ptrdiff_t>(std::min<uint64_t>(bytes.size(), at + t.storedSize)));
    std::vector<uint8_t> data;
    if (t.kind == kLzss) {
      data = LzssDecodeAll(ring, stored.data(), stored.size(), t.storedSize, t.decodedSize);
    } else if (t.kind == kSpb) {
      gfx::Surface picture;
      if (!gfx::SpbDecode(stored.data(), stored.size(), picture)) {
        std::fprintf(stderr, "miravel-pack: %s: not an SPB picture\n", SjisToUtf8(t.name).c_str());
        status = 1;
        continue;
      }
      gfx::BmpFileHeader header;
      data = picture.BmpFileBytes(&header);
    } else {
      stored.resize(std::min<size_t>(stored.size(), t.decodedSize));
      data = std::move(stored);
    }
    // Beneath the output folder, following no link: a link already there
    // (say out/sub leading elsewhere) is refused, never written through.
    if (!WriteWholeFileBeneath(outDir.string(), rel.generic_string(), data.data(), data.size())) {
      std::fprintf(stderr, "miravel-pack: %s: cannot be written (a link in the way, or no room)\n",
                   (outDir / rel).string().c_str());
      status = 1;
    }
  }
  return status;
}

// --- web: a game published as a static folder --------------------------------

// The files of the web build the page needs, all in its folder.
const char* const kWebEngineFiles[] = {"index.html", "page.js", "miravel.js", "miravel.wasm",
                                       "fonts.conf", "ipag.ttf", "ipag-license.txt", "icon.png"};

// The web build's folder: -e, else $MIRAVEL_WEB_ENGINE, else build-web beside
// the folder of this program (a checkout's build/ and build-web/).
fs::path WebEngineFolder(const Options& o, const char* argv0) {
  if (!o.engine.empty()) return o.engine;
  if (const char* env = std::getenv("MIRAVEL_WEB_ENGINE"); env && *env) return env;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0);
  return self.parent_path().parent_path() / "build-web";
}

// One ustar header field: text, or an octal number of width - 1 digits.
void TarText(std::vector<uint8_t>& h, size_t at, size_t width, const std::string& text) {
  std::memcpy(&h[at], text.data(), std::min(text.size(), width));
}
void TarNumber(std::vector<uint8_t>& h, size_t at, size_t width, uint64_t value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
  TarText(h, at, width - 1, buf);
}

// Appends a file (or, with no data, a folder: name ending in "/") to a ustar
// archive. False when the name does not fit the header.
bool TarEntry(std::vector<uint8_t>* out, const std::string& name, const std::vector<uint8_t>* data) {
  std::vector<uint8_t> h(512, 0);
  std::string prefix, rest = name;
  if (rest.size() > 100) {
    // The name splits at a "/" into a prefix of up to 155 bytes and 100 more.
    size_t cut = rest.rfind('/', std::min<size_t>(rest.size() - 1, 155));
    while (cut != std::string::npos && rest.size() - cut - 1 > 100) cut = std::string::npos;
    if (cut == std::string::npos || cut == 0) return false;
    prefix = rest.substr(0, cut);
    rest = rest.substr(cut + 1);
  }
  const uint64_t size = data ? data->size() : 0;
  TarText(h, 0, 100, rest);
  TarNumber(h, 100, 8, data ? 0644 : 0755);
  TarNumber(h, 108, 8, 0);
  TarNumber(h, 116, 8, 0);
  TarNumber(h, 124, 12, size);
  TarNumber(h, 136, 12, 0);
  h[156] = data ? '0' : '5';
  TarText(h, 257, 8, std::string("ustar\0" "00", 8));
  TarText(h, 345, 155, prefix);
  std::memset(&h[148], ' ', 8);
  unsigned sum = 0;
  for (uint8_t b : h) sum += b;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06o", sum);
  std::memcpy(&h[148], buf, 7);
  out->insert(out->end(), h.begin(), h.end());
  if (data) {
    out->insert(out->end(), data->begin(), data->end());
    out->resize(out->size() + (512 - size % 512) % 512, 0);
  }
  return true;
}

// A name safe as a folder name and an IndexedDB key: letters, digits, ".-_".
std::string WebId(const std::string& folder) {
  std::string id;
  for (unsigned char c : folder) id += std::isalnum(c) || c == '-' || c == '_' || c == '.' ? static_cast<char>(c) : '_';
  while (!id.empty() && id[0] == '.') id.erase(0, 1);
  return id.empty() ? "game" : id;
}

int Web(const Options& o, const char* argv0) {
  if (o.args.size() != 2) return Usage();
  const fs::path game = fs::absolute(o.args[0]).lexically_normal(), out = o.args[1];
  std::error_code ec;
  if (!fs::is_directory(game, ec)) {
    std::fprintf(stderr, "miravel-pack: %s is not a folder\n", game.string().c_str());
    return 1;
  }
  const fs::path engine = WebEngineFolder(o, argv0);
  for (const char* f : kWebEngineFiles) {
    if (!fs::is_regular_file(engine / f, ec)) {
      std::fprintf(stderr,
                   "miravel-pack: %s has no %s: build the web engine first (scripts/build-web), "
                   "or name its folder with -e\n",
                   engine.string().c_str(), f);
      return 1;
    }
  }
  // The game folder, in name order so that the archive is the same each time.
  // Links are left out: what they point at may lie outside the game.
  std::vector<fs::path> paths;
  for (auto it = fs::recursive_directory_iterator(game, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_symlink(ec)) {
      std::fprintf(stderr, "miravel-pack: %s: a link, left out\n", it->path().string().c_str());
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory(ec) || it->is_regular_file(ec)) paths.push_back(it->path());
  }
  if (ec) {
    std::fprintf(stderr, "miravel-pack: %s: %s\n", game.string().c_str(), ec.message().c_str());
    return 1;
  }
  std::sort(paths.begin(), paths.end());
  std::vector<uint8_t> archive;
  for (const fs::path& p : paths) {
    const std::string rel = p.lexically_relative(game).generic_string();
    std::vector<uint8_t> bytes;
    const bool folder = fs::is_directory(p, ec);
    if (!folder && !ReadFile(p, &bytes)) {
      std::fprintf(stderr, "miravel-pack: %s: cannot be read\n", p.string().c_str());
      return 1;
    }
    if (!TarEntry(&archive, folder ? rel + "/" : rel, folder ? nullptr : &bytes)) {
      std::fprintf(stderr, "miravel-pack: %s: the name is too long for the archive\n", rel.c_str());
      return 1;
    }
  }
  archive.resize(archive.size() + 1024, 0);

  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "miravel-pack: %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 1;
  }
  for (const char* f : kWebEngineFiles) {
    fs::copy_file(engine / f, out / f, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "miravel-pack: %s: %s\n", (out / f).string().c_str(), ec.message().c_str());
      return 1;
    }
  }
  const std::string id = WebId(game.filename().string());
  const std::string json = "{\"id\": \"" + id + "\", \"title\": \"" + id +
                           "\", \"archive\": \"game.tar\", \"bytes\": " + std::to_string(archive.size()) + "}\n";
  if (!WriteFile(out / "game.tar", archive) ||
      !WriteFile(out / "game.json", std::vector<uint8_t>(json.begin(), json.end()))) {
    std::fprintf(stderr, "miravel-pack: %s: cannot be written\n", out.string().c_str());
    return 1;
  }
  std::printf("%s: %zu file%s, %zu KB; serve the folder with any static web server\n", out.string().c_str(),
              paths.size(), paths.size() == 1 ? "" : "s", archive.size() / 1024);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    tools::PrintVersion("miravel-pack");
    return 0;
  }
  if (argc < 2) return Usage();
  Options o;
  if (!ParseOptions(argc, argv, &o)) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "create") return Create(o);
  if (cmd == "list") return List(o);
  if (cmd == "extract") return Extract(o);
  if (cmd == "web") return Web(o, argv[0]);
  return Usage();
}
