// The ResourceReader: MRA lookups with and without the index, extraction
// into the temporary folder (MRA, plain and plug-in archives) and the
// decoding of archived pictures.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "script/context.h"
#include "script/error.h"
#include "script/sjis.h"
#include "resource/archive_table.h"
#include "resource/resource.h"
#include "platform/platform.h"

namespace mrv::res {

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

std::string NormaliseName(const std::string& name) {
  // Folds byte by byte with no regard for two-byte characters, unlike LowerSjis, so a second byte
  // in the A to Z range changes too. A match therefore needs both names folded by this same
  // function: "BG/Sky.PNG" gives "bg\sky.png".
  std::string out = name;
  for (char& c : out) {
    if (c == '/') c = '\\';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

std::string LowerSjis(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(out[i]);
    // The second byte of a pair can fall in the A to Z range, and changing it would make another
    // character, so the pair is stepped over whole.
    if (IsSjisLead(c) && i + 1 < out.size()) ++i;
    else if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
  }
  return out;
}

// The two flags add up, giving 0, 1, 2 or 3 bytes. The same length shifts both the table and the
// entries' data.
int PrefixLength(const ResourceState& r) { return (r.prefix1 ? 1 : 0) + (r.prefix2 ? 2 : 0); }

// Gives the index just past the last separator: 3 for "bg\sky.png", 0 without a separator, and the
// full size when the name ends in one. Callers rely on that last case to recognise a folder name.
size_t LastComponentStart(const std::string& name) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(name[i]);
    // The second byte of a pair may equal the backslash code, so it must not be tested as a
    // separator.
    if (IsSjisLead(c) && i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') start = i + 1;
  }
  return start;
}

std::string DropTrailingBackslash(const std::string& dir) {
  // A final backslash byte may be half of a character; only when the last component starts at the
  // very end is it a real separator. One is dropped at most.
  if (!dir.empty() && dir.back() == '\\' && LastComponentStart(dir) == dir.size())
    return dir.substr(0, dir.size() - 1);
  return dir;
}

// "arc.mra" / "arc%d.mra", inside `dir` when it is set.
static std::string ArchiveName(const std::string& dir, int n) {
  const std::string file = n == 0 ? std::string("arc.mra") : Format("arc%d.mra", n);
  const std::string d = DropTrailingBackslash(dir);
  return d.empty() ? file : d + "\\" + file;
}

// ---------------------------------------------------------------------------
// The index
// ---------------------------------------------------------------------------

int ArchiveIndex::Bucket(const std::string& name) {
  // Each byte, taken as signed, is weighted by its position, so the first byte adds nothing: "ab"
  // gives 97*0 + 98*1 = 98.
  int32_t sum = 0;
  for (size_t i = 0; i < name.size(); ++i)
    sum += static_cast<int32_t>(static_cast<int8_t>(name[i])) * static_cast<int32_t>(i);
  // Bytes from 0x80 up count as negative and % keeps the sign, so a sum of -3 is brought to bucket
  // 253 instead of a negative index.
  return ((sum % 256) + 256) % 256;
}

void ArchiveIndex::Add(IndexEntry entry) {
  // The bucket is chosen before push_back moves the entry, so the name is still intact when it is
  // hashed.
  buckets[Bucket(entry.name)].push_back(std::move(entry));
}

// The name must already be normalised. Of duplicates the one added first is returned, which gives
// earlier archives precedence. The pointer leads into a bucket's vector, so a later Add or Clear
// can invalidate it.
const IndexEntry* ArchiveIndex::Find(const std::string& name) const {
  for (const IndexEntry& e : buckets[Bucket(name)])
    if (e.name == name) return &e;
  return nullptr;
}

void ArchiveIndex::Clear() {
  // Empties the buckets only; indexBuilt belongs to the ResourceState and, while set, keeps
  // BuildArchiveIndex from filling them again.
  for (auto& b : buckets) b.clear();
}

// ---------------------------------------------------------------------------
// Archive files
// ---------------------------------------------------------------------------

namespace {

// An archive or output file, closed on scope exit.
struct File {
  std::FILE* f = nullptr;
  // An empty path, which ResolvePath gives for a file not found, counts as a failed open.
  File(const std::string& path, const char* mode) : f(path.empty() ? nullptr : std::fopen(path.c_str(), mode)) {}
  ~File() {
    if (f) std::fclose(f);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  explicit operator bool() const { return f != nullptr; }
  int64_t Size() {
    // Leaves the position at the end of the file, so a caller must seek before it reads.
    if (fseeko(f, 0, SEEK_END) != 0) return -1;
    int64_t n = ftello(f);
    return n;
  }
};

// Reads an archive's table, handing each entry on; false when the table ends
// early or the file cannot be opened.
bool ScanTable(const std::string& path, TableFormat format, int prefix,
               const std::function<bool(const TableEntry&)>& visit) {
  File file(path, "rb");
  if (!file) return false;
  ByteStream in(file.f);
  return ReadArchiveTable(in, format, prefix, visit);
}

// Up to `size` bytes from `offset` of a file; fewer when the file is shorter.
bool ReadAt(const std::string& path, int64_t offset, uint32_t size, std::vector<uint8_t>* out) {
  File file(path, "rb");
  if (!file) return false;
  const int64_t total = file.Size();
  out->clear();
  // Data starting at or past the end is a success with no bytes, not a failure.
  if (total < 0 || offset >= total) return true;
  // The size comes from the archive's table, so it is cut to what the file holds before memory is
  // taken: offset 900 and size 300 in a 1000-byte file give 100 bytes.
  const size_t n = static_cast<size_t>(std::min<int64_t>(size, total - offset));
  out->resize(n);
  if (fseeko(file.f, offset, SEEK_SET) != 0) return false;
  out->resize(std::fread(out->data(), 1, n, file.f));
  AddWork(kWorkFileOpen + out->size() * kWorkDataByte);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lookup and the index build
// ---------------------------------------------------------------------------

static void FillEntry(const Engine& e, const std::string& archiveName, const TableEntry& t,
                      ArchiveEntry* out) {
  std::string path = ResolvePath(e, archiveName);
  out->archivePath = path.empty() ? SjisToUtf8(archiveName) : path;
  out->kind = t.kind;
  out->offset = t.offset;
  out->storedSize = t.storedSize;
  out->decodedSize = t.decodedSize;
}

bool LocateInArchive(Engine& e, const std::string& name, ArchiveEntry* out) {
  const ResourceState& r = e.res;
  const std::string key = NormaliseName(name);
  if (r.indexBuilt) {
    // No file is touched: the index knows where each archive lies.
    const IndexEntry* ie = r.index.Find(key);
    if (!ie) return false;
    // Index entries carry only an archive number; BuildArchiveIndex stored the path under it.
    out->archivePath = r.indexedPaths[ie->archive];
    out->kind = ie->kind;
    out->offset = ie->offset;
    out->storedSize = ie->storedSize;
    out->decodedSize = ie->decodedSize;
    return true;
  }
  // The order is the precedence: the additional folder is reached only when the first folder's
  // archives lack the name.
  std::vector<std::string> folders = {r.archiveFolder};
  if (!r.additionalFolder.empty()) folders.push_back(r.additionalFolder);
  for (const std::string& folder : folders) {
    for (int n = 0; n <= 9; ++n) {
      const std::string archive = ArchiveName(folder, n);
      const std::string path = ResolvePath(e, archive);
      if (path.empty()) break;  // the sequence of this folder ends here
      bool found = false;
      TableEntry hit;
      bool whole = ScanTable(path, TableFormat::Mra, PrefixLength(r), [&](const TableEntry& t) {
        // Returning true asks for the next entry. The stored name is compared as it stands,
        // against the folded key.
        if (t.name != key) return true;
        hit = t;
        found = true;
        return false;
      });
      // Tested before `whole`, so a hit counts whatever the stopped scan returned.
      if (found) {
        FillEntry(e, archive, hit, out);
        return true;
      }
      // A table that ends early ends the whole search, later archives and the additional folder
      // included.
      if (!whole) return false;
    }
  }
  return false;
}

void BuildArchiveIndex(Engine& e) {
  ResourceState& r = e.res;
  if (r.indexBuilt) return;
  // Set before the scan, so a build that stops early is not tried again. From here LocateInArchive
  // answers from the index alone, and later changes to the folders or prefix flags do not alter
  // what it finds.
  r.indexBuilt = true;
  auto add = [&](const std::string& path, int number) {
    r.indexedPaths[number] = path;
    return ScanTable(path, TableFormat::Mra, PrefixLength(r), [&](const TableEntry& t) {
      r.index.Add({NormaliseName(t.name), static_cast<uint8_t>(number), t.kind, t.offset,
                   t.storedSize, t.decodedSize});
      return true;
    });
  };
  for (int n = 0; n <= 9; ++n) {
    const std::string path = ResolvePath(e, ArchiveName(r.archiveFolder, n));
    if (path.empty()) break;
    // As in the unindexed search, a broken table stops everything after it, while the entries read
    // before the break stay findable.
    if (!add(path, n)) return;
  }
  if (!r.additionalFolder.empty()) {
    const std::string path = ResolvePath(e, ArchiveName(r.additionalFolder, 0));
    // Slot 10 lies beyond the numbered archives 0 to 9, so no path is overwritten; being added
    // last, its entries yield to equal names before them.
    if (!path.empty()) add(path, 10);
  }
}

bool ResourceExists(Engine& e, const std::string& name) {
  // A loose file wins over an archived one. Plug-in archives are not asked here.
  if (!ResolvePath(e, name).empty()) return true;
  ArchiveEntry entry;
  return e.res.archiveMode && LocateInArchive(e, name, &entry);
}

bool ReadStoredBytes(Engine& e, const ArchiveEntry& entry, std::vector<uint8_t>* out) {
  // Table offsets do not count the prefix, so it is added here, in 64 bits: an offset near 4 GiB
  // would wrap in 32.
  return ReadAt(entry.archivePath, int64_t{entry.offset} + PrefixLength(e.res), entry.storedSize,
                out);
}

// ---------------------------------------------------------------------------
// Extraction
// ---------------------------------------------------------------------------

// The temporary file for a name's last component. Reports the name when
// that component cannot be a file name of its own.
static std::string TempPathFor(Engine& e, const std::string& shownName,
                               const std::string& component) {
  const std::string file = SjisToUtf8(component);
  // The test is made on the converted name, the one the disk sees. A separator or ".." would lead
  // out of the temporary folder, and a name ending in a separator leaves nothing to call the file.
  if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos)
    ErrorReport(e, "エラー", Format("%sが開けませんでした。", SjisToUtf8(shownName).c_str()));
  // Joined without a separator, so tempFolder has to end in one.
  return e.tempFolder + file;
}

// Writes an MRA entry to `target`; the archive's reading errors as the
// engine reports them.
static void ExtractMraEntry(Engine& e, const std::string& name, const ArchiveEntry& entry,
                            const std::string& target) {
  const std::string shown = SjisToUtf8(name);
  // Closed on return, which flushes the data before the caller hands the path on.
  File out(target, "wb");
  std::vector<uint8_t> stored;
  if (!out || !ReadStoredBytes(e, entry, &stored))
    ErrorReport(e, "エラー", Format("%sが開けませんでした。", shown.c_str()));
  if (entry.kind == kLzss) {
    // The ring is shared by the decodings and part of it carries over, so the decoder must work on
    // e.res.lzssRing and not on a fresh one.
    LzssDecoder dec(e.res.lzssRing, stored.data(), stored.size(), entry.storedSize);
    // Far above the 17 bytes Run needs, so a return of 0 can only mean the end of the stream.
    std::vector<uint8_t> chunk(1 << 16);
    while (size_t n = dec.Run(chunk.data(), chunk.size())) std::fwrite(chunk.data(), 1, n, out.f);
  } else if (entry.kind == kSpb) {
    ErrorReport(e, "エラー", Format("%sが開けませんでした。", shown.c_str()));
  } else if (entry.kind == kStored) {
    // Writes no more than was really read: 500 stored bytes with a decoded size of 480 give 480.
    std::fwrite(stored.data(), 1, std::min<size_t>(stored.size(), entry.decodedSize), out.f);
  }
}

// The plain archive of the "mrvlunarc.dll" entry: a hit is copied out.
static bool ExtractPlain(Engine& e, const std::string& archive, const std::string& name,
                         std::string* result) {
  const std::string path = ResolvePath(e, archive);
  if (path.empty()) return false;
  const std::string key = NormaliseName(name);
  TableEntry hit;
  bool found = false;
  // The result is ignored, since only `found` matters: a table that breaks off before the name is
  // a miss, and the next registration gets its turn.
  ScanTable(path, TableFormat::Plain, 0, [&](const TableEntry& t) {
    if (t.name != key) return true;
    hit = t;
    found = true;
    return false;
  });
  std::vector<uint8_t> bytes;
  if (!found || !ReadAt(path, hit.offset, hit.storedSize, &bytes)) return false;
  // Taken from the folded key, so the temporary file has a lower-case name whatever case the
  // script used.
  const std::string target = TempPathFor(e, name, key.substr(LastComponentStart(key)));
  File out(target, "wb");
  if (!out) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), out.f);
  *result = target;
  return true;
}

// An archive plug-in: GetFileInfo for the position, GetFile to write it.
static bool ExtractByPlugin(Engine& e, const std::string& archive, const std::string& library,
                            const std::string& name, std::string* result) {
  const std::string lib = ResolveLibrary(e, library);
  auto info = reinterpret_cast<SusieGetFileInfo>(e.plugins.GetProc(e, lib, "GetFileInfo"));
  if (!info) return false;
  std::string path = ResolvePath(e, archive);
  // An archive that does not resolve is still offered to the plug-in under its converted name.
  if (path.empty()) path = SjisToUtf8(archive);
  uint8_t record[kSusieFileInfoSize] = {};
  if (info(path.c_str(), 0, name.c_str(), kSusieNoCase, record) != 0) return false;
  uint32_t position;
  // The position is read from byte 8 of the record, by memcpy because a byte array need not be
  // aligned for a 32-bit read. Zero is treated as not found.
  std::memcpy(&position, record + 8, 4);
  if (!position) return false;
  auto get = reinterpret_cast<SusieGetFile>(e.plugins.GetProc(e, lib, "GetFile"));
  if (!get ||
      get(path.c_str(), static_cast<int32_t>(position), e.tempFolder.c_str(), 0, nullptr, 0) != 0)
    return false;
  // The plug-in chose the letter case of the file it wrote.
  const std::string component = name.substr(LastComponentStart(name));
  // Looks for the file really written, falling back to the requested name when none is found.
  const std::string written = ResolveIn(e.tempFolder, component);
  *result = written.empty() ? TempPathFor(e, name, component) : written;
  return true;
}

bool ExtractToTemp(Engine& e, std::string* name) {
  // Work is done on a copy, so *name changes only on success. Letter case is kept for the
  // plug-ins; the other lookups fold it themselves.
  std::string n = *name;
  for (char& c : n)
    if (c == '/') c = '\\';
  ArchiveEntry entry;
  if (e.res.archiveMode && LocateInArchive(e, n, &entry)) {
    const std::string target = TempPathFor(e, n, n.substr(LastComponentStart(n)));
    ExtractMraEntry(e, n, entry, target);
    *name = target;
    return true;
  }
  for (const std::string& item : e.res.pluginArchives) {
    const size_t bar = item.find('|');
    if (bar == std::string::npos) continue;  // not a usable registration
    // "data.arc|unarc.dll" splits at 8 into "data.arc" and "unarc.dll".
    const std::string archive = item.substr(0, bar), library = item.substr(bar + 1);
    std::string result;
    // Any folder before the library name is ignored. The plain comparison works because CmdArc
    // stored the item in lower case.
    const bool plain = library.substr(LastComponentStart(library)) == "mrvlunarc.dll";
    if (plain ? ExtractPlain(e, archive, n, &result) : ExtractByPlugin(e, archive, library, n, &result)) {
      *name = result;
      return true;
    }
  }
  return false;
}

}  // namespace mrv::res
