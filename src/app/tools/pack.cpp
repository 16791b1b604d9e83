// miravel-pack: makes, lists and unpacks the engine's MRA archives.
//
//   miravel-pack create [-p N] [-m METHOD] [-C DIR] ARCHIVE PATH...
//   miravel-pack list [-p N] ARCHIVE
//   miravel-pack extract [-p N] ARCHIVE [OUTDIR]
//   miravel-pack web [-e ENGINE_DIR] GAME OUTDIR
//   miravel-pack dist [-s] GAME OUTDIR
//
// -p N: N bytes before the header (1 for `mr2`, 2 for `mr3`, 3 for both).
// -m auto|stored|lzss|spb: how entries are stored (default auto).
// -C DIR: entry names are the paths relative to DIR (default: the current
// folder); a folder among the PATHs adds every file below it.
// web: a static folder that plays GAME in a browser (the page, the engine of
// the web build in ENGINE_DIR, the game folder as one archive, an icon).
// dist: a folder (and OUTDIR.tar.gz) a player unpacks and runs: the game with
// its pictures archived (-s: its script scrambled), this engine, a launcher,
// a desktop entry and a README.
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
#include "platform/posix.h"
#include "script/sjis.h"
#include "graphics/image.h"
#include "resource/archive_table.h"
#include "resource/codec.h"
#include "resource/resource.h"
#include "app/tools/version.h"
#include "script/script.h"

namespace fs = std::filesystem;
using namespace mrv;
using namespace mrv::res;

namespace {

const char kUsage[] =
    "usage: miravel-pack create [-p N] [-m auto|stored|lzss|spb] [-C DIR] ARCHIVE PATH...\n"
    "       miravel-pack list [-p N] ARCHIVE\n"
    "       miravel-pack extract [-p N] ARCHIVE [OUTDIR]\n"
    "       miravel-pack web [-e ENGINE_DIR] GAME OUTDIR\n"
    "       miravel-pack dist [-s] GAME OUTDIR\n"
    "       miravel-pack --help | --version\n"
    "\n"
    "create  packs files and folders into an arc.mra archive\n"
    "list    lists an archive's entries: how each is stored, its sizes, its name\n"
    "extract unpacks an archive into OUTDIR (default: the current folder)\n"
    "web     writes a static folder that plays GAME in a browser\n"
    "dist    writes OUTDIR and OUTDIR.tar.gz for players: the game (its loose\n"
    "        pictures archived when the script reads archives), this engine,\n"
    "        a launcher (play), a desktop entry and a README\n"
    "\n"
    "  -p N        N bytes before the archive's header (0 to 3)\n"
    "  -m METHOD   how entries are stored (default auto)\n"
    "  -C DIR      entry names are paths relative to DIR (default: the current folder)\n"
    "  -e DIR      web: the folder of the web build (default: beside this program)\n"
    "  -s          dist: ship the script scrambled (mrscene.dat) in place of its text\n";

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
  bool scramble = false;         // dist: the script as mrscene.dat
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
    } else if (a == "-s") {
      o->scramble = true;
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
  // The round trip catches characters CP932 cannot hold: if converting back gives different text,
  // the stored name would no longer stand for this file.
  if (SjisToUtf8(sjis) != utf8) return false;
  *out = NormaliseName(sjis);
  return !out->empty() && out->size() <= static_cast<size_t>(kEntryNameMax);
}

// Stops at the first bad file. Everything is packed in memory before the archive is opened for
// writing, so an earlier failure leaves an existing archive as it was.
int Create(const Options& o) {
  if (o.args.size() < 2) return Usage();
  const fs::path archive = o.args[0];
  std::vector<fs::path> files;
  for (size_t i = 1; i < o.args.size(); ++i) {
    // Only the inputs are taken relative to base; the archive path is used as given. An absolute
    // argument replaces base here, and must still lie below it to get a name.
    const fs::path p = o.base / o.args[i];
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      std::vector<fs::path> found;
      for (auto& it : fs::recursive_directory_iterator(p, ec))
        if (it.is_regular_file()) found.push_back(it.path());
      // Directory iteration has no fixed order, so sorting makes the same tree give the same entry
      // order. PATHs themselves keep their command-line order.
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
    // A relative path that starts with ".." lies outside base. The empty test must come first,
    // because an empty path has no first part to look at.
    if (rel.empty() || *rel.begin() == ".." || !EntryName(rel, &name)) {
      std::fprintf(stderr, "miravel-pack: %s: cannot be named inside the archive\n", f.string().c_str());
      return 1;
    }
    // Names are compared in their stored form, so files differing only in letter case clash. So
    // does one file reached twice, as with "art" and "art/x.bmp" both given.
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

// Entries are appended as they are read, so when this returns false, out still holds those before
// the break; List and Extract both go on to use them.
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
  // Convert before replacing backslashes: the second byte of a CP932 character can be 0x5C, the
  // code of "\", while in UTF-8 that byte is only ever a real backslash.
  std::string name = SjisToUtf8(sjisName);
  for (char& c : name)
    if (c == '\\') c = '/';
  fs::path p(name);
  if (p.is_absolute() || name.empty()) return {};
  // A trailing slash gives an empty last part, so "art/" is refused as well as "art/../x".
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

// The General MIDI soundfont and its licence, beside the engine: published
// only with a game that has MIDI files.
const char* const kWebSoundFontFiles[] = {"TimGM6mb.sf2", "TimGM6mb-license.txt"};

// True when `name` (CP932 or UTF-8) is a MIDI file's.
bool IsMidiName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* ext : {".mid", ".midi", ".rmi"})
    if (name.size() > std::strlen(ext) && name.compare(name.size() - std::strlen(ext), std::string::npos, ext) == 0)
      return true;
  return false;
}

// True when the game plays MIDI: a MIDI file in its folder or in one of its
// archives (whose table is tried after each prefix the script may set).
bool HasMidi(const fs::path& game, const std::vector<fs::path>& paths) {
  for (const fs::path& p : paths) {
    const std::string name = p.filename().string();
    if (IsMidiName(name)) return true;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".mra") || p.parent_path() != game) continue;
    std::vector<uint8_t> bytes;
    if (!ReadFile(p, &bytes)) continue;
    for (int prefix = 0; prefix <= 3; ++prefix) {
      std::vector<TableEntry> table;
      if (!ReadTable(bytes, prefix, &table)) continue;
      for (const TableEntry& t : table)
        if (IsMidiName(t.name)) return true;
      break;
    }
  }
  return false;
}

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

// What lies below the game folder and `keep(entry, depth)` takes, in name
// order so that what is made of it is the same each time. Links are left out,
// each said on standard error: what they point at may lie outside the game.
// False, said, when the folder cannot be read.
template <class Keep>
bool GameTree(const fs::path& game, std::vector<fs::path>* out, Keep keep) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(game, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_symlink(ec)) {
      std::fprintf(stderr, "miravel-pack: %s: a link, left out\n", it->path().string().c_str());
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (keep(*it, it.depth())) out->push_back(it->path());
  }
  if (ec) {
    std::fprintf(stderr, "miravel-pack: %s: %s\n", game.string().c_str(), ec.message().c_str());
    return false;
  }
  std::sort(out->begin(), out->end());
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
  // The game folder: its folders and files.
  std::vector<fs::path> paths;
  if (!GameTree(game, &paths, [](const fs::directory_entry& entry, int) {
        std::error_code e;
        return entry.is_directory(e) || entry.is_regular_file(e);
      }))
    return 1;
  const bool midi = HasMidi(game, paths);
  if (midi)
    for (const char* f : kWebSoundFontFiles)
      if (!fs::is_regular_file(engine / f, ec)) {
        std::fprintf(stderr, "miravel-pack: the game plays MIDI, but %s has no %s (scripts/build-web puts it there)\n",
                     engine.string().c_str(), f);
        return 1;
      }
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
  std::vector<const char*> files(std::begin(kWebEngineFiles), std::end(kWebEngineFiles));
  if (midi) files.insert(files.end(), std::begin(kWebSoundFontFiles), std::end(kWebSoundFontFiles));
  for (const char* f : files) {
    fs::copy_file(engine / f, out / f, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "miravel-pack: %s: %s\n", (out / f).string().c_str(), ec.message().c_str());
      return 1;
    }
  }
  // A soundfont left from an earlier publishing of a game with MIDI goes.
  if (!midi)
    for (const char* f : kWebSoundFontFiles) fs::remove(out / f, ec);
  const std::string id = WebId(game.filename().string());
  const std::string json = "{\"id\": \"" + id + "\", \"title\": \"" + id +
                           "\", \"archive\": \"game.tar\", \"bytes\": " + std::to_string(archive.size()) +
                           (midi ? ", \"soundfont\": \"" + std::string(kWebSoundFontFiles[0]) + "\"" : "") + "}\n";
  if (!WriteFile(out / "game.tar", archive) ||
      !WriteFile(out / "game.json", std::vector<uint8_t>(json.begin(), json.end()))) {
    std::fprintf(stderr, "miravel-pack: %s: cannot be written\n", out.string().c_str());
    return 1;
  }
  std::printf("%s: %zu file%s, %zu KB; serve the folder with any static web server\n", out.string().c_str(),
              paths.size(), paths.size() == 1 ? "" : "s", archive.size() / 1024);
  return 0;
}


// --- dist: a game for players, engine and all ---------------------------------

// What a run of the game writes into its folder: the player's, not the game's.
bool PlayersFile(const std::string& name) {
  return name == "envdata" || name == "gloval.sav" || name == "kidoku.dat" ||
         (name.rfind("save", 0) == 0 && name.size() > 8 && name.compare(name.size() - 4, 4, ".dat") == 0);
}

bool IsPicture(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".bmp" || ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

// What dist reads from the script's statements: whether it reads archives
// (mra, mr2, mr3: the header's prefix they imply) and its caption.
struct ScriptFacts {
  bool archives = false;
  int prefix = 0;
  std::string caption;  // UTF-8; empty when the script sets none
};

ScriptFacts ReadScriptFacts(const std::string& sjis) {
  ScriptFacts f;
  size_t at = 0;
  while (at < sjis.size()) {
    size_t end = sjis.find('\n', at);
    if (end == std::string::npos) end = sjis.size();
    const std::string line = sjis.substr(at, end - at);
    at = end + 1;
    // Statements split at ":" outside quotes; ";" outside quotes ends the line.
    std::vector<std::string> statements(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (IsSjisLead(c) && i + 1 < line.size()) {
        statements.back() += line.substr(i++, 2);
        continue;
      }
      if (c == '"') quoted = !quoted;
      if (!quoted && c == ';') break;
      if (!quoted && c == ':') statements.emplace_back();
      else statements.back() += static_cast<char>(c);
    }
    for (const std::string& st : statements) {
      const size_t from = st.find_first_not_of(" \t");
      if (from == std::string::npos) continue;
      size_t to = from;
      while (to < st.size() && std::isalnum(static_cast<unsigned char>(st[to]))) ++to;
      std::string word = st.substr(from, to - from);
      for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (word == "mra" || word == "mr2" || word == "mr3") {
        f.archives = true;
        f.prefix |= word == "mr2" ? 1 : word == "mr3" ? 2 : 0;
      } else if (word == "caption" && f.caption.empty()) {
        const size_t q = st.find('"', to), r = q == std::string::npos ? q : st.find('"', q + 1);
        if (r != std::string::npos) f.caption = SjisToUtf8(st.substr(q + 1, r - q - 1));
      }
    }
  }
  return f;
}

// A value for a desktop entry's line: no line breaks, no control characters.
std::string DesktopValue(const std::string& text) {
  std::string out;
  for (unsigned char c : text) out += c < 0x20 ? ' ' : static_cast<char>(c);
  return out;
}

bool WriteText(const fs::path& path, const std::string& text, fs::perms perms = fs::perms::none) {
  if (!WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()))) return false;
  std::error_code ec;
  if (perms != fs::perms::none) fs::permissions(path, perms, ec);
  return !ec;
}

// The launcher: plays the game in the folder beside it, wherever that is
// unpacked; with --add-to-menu puts its desktop entry in the player's menu.
std::string Launcher(const std::string& id) {
  return R"X(#!/bin/sh
# Plays the game in the folder beside this script:   ./play
# Options go to the engine (./play --help lists them), e.g. a test run:
#   ./play --headless --events events.txt
# ./play --add-to-menu puts the game in the desktop's menu of games;
# ./play --remove-from-menu takes it out again.
set -e
here=$(dirname "$(readlink -f "$0")")
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
entry="$apps/miravel-)X" + id + R"X(.desktop"
case "$1" in
  --add-to-menu)
    mkdir -p "$apps"
    # The folder's paths, escaped as desktop entries want them: in the
    # quoted Exec argument \\ before " ` $ \ and %% for %; \\ for \ in Icon.
    exec_path=$(printf '%s' "$here/play" | sed -e 's/[\\"`$]/\\\\&/g' -e 's/%/%%/g')
    icon_path=$(printf '%s' "$here/icon.png" | sed -e 's/\\/\\\\/g')
    while IFS= read -r line; do
      case "$line" in
        Exec=*) printf 'Exec="%s"\n' "$exec_path" ;;
        Icon=*) printf 'Icon=%s\n' "$icon_path" ;;
        *) printf '%s\n' "$line" ;;
      esac
    done < "$here/)X" + id + R"X(.desktop" > "$entry"
    echo "added to the menu: $entry"
    exit 0 ;;
  --remove-from-menu)
    rm -f "$entry"
    exit 0 ;;
esac
exec "$here/engine/miravel" "$@" "$here/)X" + id + R"X("
)X";
}

std::string Row(const std::string& name, const std::string& what) {
  return "    " + name + std::string(name.size() < 18 ? 18 - name.size() : 1, ' ') + what + "\n";
}

std::string PlayersReadme(const std::string& title, const std::string& id, bool archived) {
  return title + R"X(

This folder holds a visual novel and the engine that plays it (Miravel).

Playing
-------
    ./play                  in this folder, or double-click "play" in the file manager
    ./play --add-to-menu    puts the game in the desktop's menu of games

Click, Enter or Space reads on; hold Ctrl to skip; a right click or Escape
opens the game's menu (save, load ...); the mouse wheel reads back;
Backspace goes back a page; Alt+Enter or F11 switches full screen.

Saved games
-----------
Saves and settings are written into the game's folder, )X" + id + R"X(/. When it
cannot be written (say, another user unpacked this folder, or it lies on a
read-only disk), they go to ~/.local/share/miravel/)X" + id + R"X( instead.

What it needs
-------------
A Debian 12 (or newer) desktop with these packages:
    sudo apt install )X" MIRAVEL_RUNTIME_PACKAGES R"X(

Contents
--------
)X" + Row("play", "the launcher") + Row(id + ".desktop", "the desktop entry (./play --add-to-menu installs it)") +
         Row("icon.png", "the game's icon") + Row("engine/", "the engine: miravel and its window module") +
         Row(id + "/", archived ? "the game (its pictures in archives)" : "the game");
}

// The engine beside this program (a build folder) or installed
// (bin/../lib/<multiarch>/miravel, bin/../share/icons).
bool FindEngine(fs::path* program, fs::path* module, fs::path* icon) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec).parent_path();
  *program = self / "miravel";
  *module = self / "miravel-sdl.so";
  if (!fs::is_regular_file(*module, ec)) *module = (self / MIRAVEL_MODULE_DIR / "miravel-sdl.so").lexically_normal();
  *icon = self / "miravel.png";
  if (!fs::is_regular_file(*icon, ec))
    *icon = (self / ".." / "share/icons/hicolor/256x256/apps/miravel.png").lexically_normal();
  for (const fs::path* p : {program, module, icon}) {
    if (!fs::is_regular_file(*p, ec)) {
      std::fprintf(stderr, "miravel-pack: %s is missing: dist needs the engine beside it\n", p->string().c_str());
      return false;
    }
  }
  return true;
}

int Dist(const Options& o) {
  if (o.args.size() != 2) return Usage();
  const fs::path game = fs::absolute(o.args[0]).lexically_normal();
  const fs::path out = fs::absolute(o.args[1]).lexically_normal();
  std::error_code ec;
  if (!fs::is_directory(game, ec) || !FolderHasScript(game.string())) {
    std::fprintf(stderr, "miravel-pack: %s is not a game folder (no script in it)\n", game.string().c_str());
    return 1;
  }
  if (out.filename().empty() || (fs::exists(out, ec) && !(fs::is_directory(out, ec) && fs::is_empty(out, ec)))) {
    std::fprintf(stderr, "miravel-pack: %s already exists and is not an empty folder\n", out.string().c_str());
    return 1;
  }
  const fs::path tarball = out.string() + ".tar.gz";
  if (fs::exists(tarball, ec)) {
    std::fprintf(stderr, "miravel-pack: %s already exists\n", tarball.string().c_str());
    return 1;
  }
  if (out == game || (out.string().rfind(game.string() + "/", 0) == 0)) {
    std::fprintf(stderr, "miravel-pack: %s lies inside the game folder\n", out.string().c_str());
    return 1;
  }
  fs::path program, module, icon;
  if (!FindEngine(&program, &module, &icon)) return 1;

  int scriptFiles = 0;
  std::string script, error;
  if (!JoinScriptFiles(game.string(), &scriptFiles, &script, &error)) {
    std::fprintf(stderr, "miravel-pack: %s\n", error.c_str());
    return 1;
  }
  if (o.scramble && scriptFiles == 0) {
    std::fprintf(stderr, "miravel-pack: -s needs the script as text (0.txt ...); %s has none\n",
                 game.string().c_str());
    return 1;
  }
  const ScriptFacts facts = ReadScriptFacts(script);
  std::string id = WebId(game.filename().string());
  if (id == "engine" || id == "play" || id == "icon.png" || id == "README") id += "-game";  // beside them
  const std::string title = facts.caption.empty() ? game.filename().string() : facts.caption;

  // The game's files: links left out (they may lead outside it), and so is
  // what a run wrote. Loose pictures go into a new archive when the script
  // reads archives, unless an archive already holds the name.
  std::vector<fs::path> files;
  if (!GameTree(game, &files, [](const fs::directory_entry& entry, int depth) {
        std::error_code e;
        return entry.is_regular_file(e) && !(depth == 0 && PlayersFile(entry.path().filename().string()));
      }))
    return 1;
  std::set<std::string> archived;  // the names the game's archives hold
  int freeArchive = -1;
  for (int n = 0; n < 10; ++n) {
    const fs::path a = game / (n == 0 ? std::string("arc.mra") : "arc" + std::to_string(n) + ".mra");
    std::vector<uint8_t> bytes;
    std::vector<TableEntry> table;
    if (!fs::is_regular_file(a, ec)) {
      if (freeArchive < 0) freeArchive = n;
      continue;
    }
    if (ReadFile(a, &bytes) && ReadTable(bytes, facts.prefix, &table))
      for (const TableEntry& t : table) archived.insert(t.name);
  }

  const fs::path gameOut = out / id;
  std::vector<PackedEntry> entries;
  for (const fs::path& f : files) {
    const fs::path rel = f.lexically_relative(game);
    const bool top = rel.parent_path().empty();
    if (o.scramble && top) {
      bool isScript = false;
      for (int n = 0; n < 100 && !isScript; ++n)
        isScript = rel == ScriptFileName(n, false) || (n < 10 && rel == ScriptFileName(n, true));
      if (isScript || rel == "mrscene.dat" || rel == "mrscene.zat") continue;
    }
    std::string name;
    if (facts.archives && freeArchive >= 0 && !top && IsPicture(f) && EntryName(rel, &name) &&
        !archived.count(name)) {
      std::vector<uint8_t> bytes;
      PackedEntry entry;
      if (!ReadFile(f, &bytes) || !gfx::PackFile(name, bytes, PackMethod::Auto, &entry, &error)) {
        std::fprintf(stderr, "miravel-pack: %s: %s\n", f.string().c_str(), error.empty() ? "cannot be read" : error.c_str());
        return 1;
      }
      entries.push_back(std::move(entry));
      archived.insert(name);
      continue;
    }
    fs::create_directories((gameOut / rel).parent_path(), ec);
    fs::copy_file(f, gameOut / rel, fs::copy_options::none, ec);
    if (ec) {
      std::fprintf(stderr, "miravel-pack: %s: %s\n", (gameOut / rel).string().c_str(), ec.message().c_str());
      return 1;
    }
  }
  fs::create_directories(gameOut, ec);
  if (!entries.empty()) {
    const std::vector<uint8_t> bytes = WriteMraArchive(entries, facts.prefix);
    const fs::path a = gameOut / (freeArchive == 0 ? std::string("arc.mra") : "arc" + std::to_string(freeArchive) + ".mra");
    if (bytes.empty() || !WriteFile(a, bytes)) {
      std::fprintf(stderr, "miravel-pack: %s: cannot be written\n", a.string().c_str());
      return 1;
    }
  }
  if (o.scramble) {
    script.pop_back();  // the engine adds its own line feed after the file
    for (char& c : script) c = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleKeyDat);
    if (!WriteText(gameOut / "mrscene.dat", script)) {
      std::fprintf(stderr, "miravel-pack: %s: cannot be written\n", (gameOut / "mrscene.dat").string().c_str());
      return 1;
    }
  }

  // The engine, the launcher, the desktop entry, the icon and the README.
  const fs::perms exec = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
  const fs::path gameIcon = game / "icon.png";
  fs::create_directories(out / "engine", ec);
  for (const auto& [from, to] : {std::pair{program, out / "engine/miravel"},
                                 std::pair{module, out / "engine/miravel-sdl.so"},
                                 std::pair{fs::is_regular_file(gameIcon, ec) ? gameIcon : icon, out / "icon.png"}}) {
    fs::copy_file(from, to, fs::copy_options::none, ec);
    if (ec) {
      std::fprintf(stderr, "miravel-pack: %s: %s\n", to.string().c_str(), ec.message().c_str());
      return 1;
    }
  }
  fs::permissions(out / "engine/miravel", exec, ec);
  // A program from a build folder carries its debugging information: players
  // need none of it (an installed one is stripped already).
  for (const char* f : {"engine/miravel", "engine/miravel-sdl.so"})
    if (!RunProgramToEnd({"strip", "--strip-unneeded", (out / f).string()}))
      std::fprintf(stderr, "miravel-pack: %s left as it is: strip failed\n", (out / f).string().c_str());
  const std::string folder = out.filename().string();
  const std::string desktop = "[Desktop Entry]\nType=Application\nName=" + DesktopValue(title) +
                              "\nComment=A visual novel, played by Miravel\n"
                              "Exec=sh -c \"exec \\\\\"\\\\$(dirname \\\\\"\\\\$0\\\\\")/play\\\\\"\" %k\n"
                              "Icon=miravel-" + id + "\nTerminal=false\nCategories=Game;AdventureGame;\n";
  if (!WriteText(out / "play", Launcher(id), exec) || !WriteText(out / (id + ".desktop"), desktop, exec) ||
      !WriteText(out / "README", PlayersReadme(title, id, !entries.empty()))) {
    std::fprintf(stderr, "miravel-pack: %s: cannot be written\n", out.string().c_str());
    return 1;
  }
  if (!RunProgramToEnd({"tar", "-C", out.parent_path().string(), "--owner=0", "--group=0", "--numeric-owner",
                   "--sort=name", "-czf", tarball.string(), folder})) {
    std::fprintf(stderr, "miravel-pack: cannot write %s (with tar)\n", tarball.string().c_str());
    return 1;
  }
  std::printf("%s: \"%s\", %zu game file%s%s; also as %s\n", out.string().c_str(), title.c_str(), files.size(),
              files.size() == 1 ? "" : "s", o.scramble ? ", the script scrambled" : "",
              tarball.filename().string().c_str());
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
  if (cmd == "dist") return Dist(o);
  return Usage();
}
