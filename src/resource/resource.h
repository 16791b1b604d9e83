// Resources: archives, their decoders, and finding a named resource in the
// archives or the game folder.
//
// Names are script names (CP932, "\" or "/", any letter case). A loose file
// wins where the caller looks for one first; otherwise the MRA archives
// "arc.mra", "arc1.mra" ... "arc9.mra" are searched (through the index once
// it is built), then the plug-in archives registered with `arc`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "resource/codec.h"

namespace mrv {
struct Engine;
class CommandTable;
}  // namespace mrv

namespace mrv::res {

// Entry kinds of an MRA archive.
enum EntryKind : uint8_t { kStored = 0, kSpb = 1, kLzss = 2 };

// Where an MRA entry lies.
struct ArchiveEntry {
  std::string archivePath;      // the archive file on disk (UTF-8)
  uint8_t kind = kStored;
  uint32_t offset = 0;          // data base + offset; the mr2/mr3 prefix is not included
  uint32_t storedSize = 0;
  uint32_t decodedSize = 0;
};

// One name of the archive index.
struct IndexEntry {
  std::string name;             // normalised
  uint8_t archive = 0;          // 0 arc.mra, 1-9 arc1-9.mra, 10 the additional folder's arc.mra
  uint8_t kind = kStored;
  uint32_t offset = 0;          // data base + offset
  uint32_t storedSize = 0;
  uint32_t decodedSize = 0;
};

// The archive index: 256 buckets, each in insertion order; the first of
// equal names wins.
struct ArchiveIndex {
  std::vector<IndexEntry> buckets[256];
  static int Bucket(const std::string& normalisedName);
  void Add(IndexEntry entry);
  const IndexEntry* Find(const std::string& normalisedName) const;
  void Clear();
};

struct ResourceState {
  bool archiveMode = false;     // `mra`, `mr2`, `mr3`: archives are consulted; never cleared
  bool prefix1 = false;         // `mr2`: one byte before every archive's header
  bool prefix2 = false;         // `mr3`: two bytes (three with both)
  std::string archiveFolder;    // `mradir`, without a trailing "\"; empty: the game folder
  std::string additionalFolder; // `addmradir`; empty: none
  std::vector<std::string> pluginArchives;  // `arc`: "archive|library", ASCII lower case
  ArchiveIndex index;           // built once, then the only source of lookups
  bool indexBuilt = false;
  std::string indexedPaths[11]; // the disk path of each archive number the index holds
  LzssRing lzssRing;            // carries positions 239..255 between decodings
};

// The engine the functions exported for plug-ins work on (MRAGetFile and
// the others in engine/exports.cpp). Plug-ins call back into the program
// without any context, so this is the program's one deliberate global: set
// by BindPluginExports when a GameEngine is made, cleared when that engine
// goes; null otherwise, and every exported function then does nothing. Not
// thread-safe because of this pointer: plug-ins call back on the main
// thread, inside the command that called them.
extern Engine* gEngine;

void RegisterCommands(CommandTable& table);
void InitDefaults(Engine& e);
// Builds the archive index when archive mode is on.
void ResetGame(Engine& e);

// The file on disk for a script's file name (CP932; "\" or "/", any letter
// case), looked for beneath the game folder: its real path (absolute, no
// links). Empty when no such regular file or folder exists there, and when
// the name leads out of the game folder (an absolute name, a climb out with
// "..", a symbolic link to outside): the game folder is the boundary.
std::string ResolvePath(const Engine& e, const std::string& sjisName);
// The same beneath another folder (a UTF-8 disk path, such as the
// temporary folder).
std::string ResolveIn(const std::string& folder, const std::string& sjisName);
// The entry of a folder (UTF-8 disk path) named `name` (one UTF-8 part),
// as it is on disk: exact, else without regard to ASCII case; a link is not
// followed. Empty when there is none.
std::string FindEntry(const std::string& folder, const std::string& name);
// The name is refused because it leads out of the game folder (so that a
// command can say why it found nothing).
bool LeadsOutside(const Engine& e, const std::string& sjisName);
// The disk path of a library name: ResolvePath, and "x.so" for a missing
// "x.dll". The name converted as it is when neither exists.
std::string ResolveLibrary(const Engine& e, const std::string& sjisName);

// Appends bytes to the file `name` beneath `folder` (UTF-8), made when
// missing; never through a link that leads out of the folder, never to
// anything but a regular file. False when it cannot be written.
bool AppendToFile(const std::string& folder, const std::string& name, const std::string& bytes);
// Reads a named resource (CP932 name): the loose file, else an MRA entry,
// else a plug-in archive's entry. False when it is found nowhere.
bool ReadResource(Engine& e, const std::string& sjisName, std::vector<uint8_t>* out);

// ASCII letters in lower case; the second byte of a two-byte character is
// left alone (for names of files on disk).
std::string LowerSjis(const std::string& s);
// "/" becomes "\", A-Z become a-z; nothing else changes.
std::string NormaliseName(const std::string& name);
// Offset just past the last "\" or "/" that is a character of its own (the
// second byte of a two-byte character is not a separator).
size_t LastComponentStart(const std::string& name);
// The name without a final "\" (one that is not the second byte of a
// two-byte character).
std::string DropTrailingBackslash(const std::string& dir);
// Bytes before every MRA archive's header (mr2: 1, mr3: 2, both: 3).
int PrefixLength(const ResourceState& r);

// Looks a name up in the MRA archives (archive mode is the caller's test).
bool LocateInArchive(Engine& e, const std::string& name, ArchiveEntry* out);
// A loose file of that name exists, or archive mode is on and the MRA
// archives hold it.
bool ResourceExists(Engine& e, const std::string& name);
// Builds the index from the archives; nothing once it is built.
void BuildArchiveIndex(Engine& e);
// Writes a named entry of the MRA or plug-in archives into the temporary
// folder. True: *name holds the path of that file on disk (UTF-8); the
// caller deletes it when done. False leaves *name unchanged.
bool ExtractToTemp(Engine& e, std::string* name);
// The stored bytes of an entry (what the archive holds, undecoded).
bool ReadStoredBytes(Engine& e, const ArchiveEntry& entry, std::vector<uint8_t>* out);

// --- the script's own files ----------------------------------------------------
// CSV files, `readfile`, `filecreate`, `fileremove`, `getini`. Names are
// script names as above, beneath the game folder like every other.

// The disk path a script's file name is written to: the existing file's
// (any letter case), else the name's folder resolved and its last part
// converted. Empty when the folder does not exist.
std::string ResolveForWriting(const Engine& e, const std::string& sjisName);
// Creates the file empty (an existing one is emptied). False if it cannot be.
bool CreateEmptyFile(const Engine& e, const std::string& sjisName);
// Makes the folder when it is missing. False if it cannot be made.
bool CreateFolder(const Engine& e, const std::string& sjisName);
// Deletes a file on disk (UTF-8 path), such as an extracted copy.
void RemoveDiskFile(const std::string& path);
// Deletes the file (a link itself, not what it leads to). False when there
// is none or it cannot be deleted.
bool RemoveFile(const Engine& e, const std::string& sjisName);
// The value of `key` in [section] of the ini file (CP932 bytes compared as
// they are, ASCII letters without regard to case), at most 255 bytes;
// empty when the file, the section or the key is missing.
std::string ReadIniValue(const Engine& e, const std::string& sjisFile, const std::string& section,
                         const std::string& key);

// One file read or written a byte at a time, every byte combined by
// exclusive-or with `key` (0: plain). Closes itself when destroyed.
class ByteFile {
 public:
  ByteFile() = default;
  ~ByteFile() { Close(); }
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  // Opens a file on disk (UTF-8 path) for reading, or for writing (an
  // existing file is emptied). False if it cannot be opened, is not a
  // regular file, or (writing) is a link.
  bool OpenRead(const std::string& path, uint8_t key);
  bool OpenWrite(const std::string& path, uint8_t key);
  void Close();
  bool IsOpen() const { return f_ != nullptr; }
  // The next byte, or -1 at the end (AtEnd is then true).
  int Get();
  bool AtEnd() const { return atEnd_; }
  bool Write(const std::string& bytes);

 private:
  std::FILE* f_ = nullptr;
  uint8_t key_ = 0;
  bool atEnd_ = false;  // a read met the end of the file
};

// --- plug-in libraries (the Susie convention, C linkage) ---------------------------
// Integers keep the convention's 32 bits. Blocks a plug-in returns are
// allocated with malloc and freed by the engine with free.

// Archive plug-ins: GetFileInfo(archive, 0, name, 0x80, info) fills the
// 428-byte record (the engine reads the u32 at byte 8, the entry's
// position); GetFile(archive, position, folder, 0, null, 0) writes the
// entry into `folder` (ending in "/") under its own file name, UTF-8.
using SusieGetFileInfo = int32_t (*)(const char* archive, int32_t length, const char* name,
                                     uint32_t flag, void* info);
using SusieGetFile = int32_t (*)(const char* archive, int32_t position, const char* folder,
                                 uint32_t flag, void* progress, int32_t userData);
inline constexpr int kSusieFileInfoSize = 428;

// Picture plug-ins: GetPicture(source, length, flag, &info, &pixels, null, 0)
// with flag 0 (source is a file name, length 0) or 1 (source holds `length`
// bytes); 0 on success, with `info` a 40-byte BMP information header and
// its palette, and `pixels` the rows in BMP order.
using SusieGetPicture = int32_t (*)(const char* source, int32_t length, uint32_t flag,
                                    void** info, void** pixels, void* progress, int32_t userData);
inline constexpr uint32_t kSusieNoCase = 0x80;

}  // namespace mrv::res

// Exported for plug-ins: finds `name` in the MRA archives. Fills the archive
// path (a buffer of at least 260 bytes), the offset (without the mr2/mr3
// prefix) and the decoded size; 1 on success, 0 otherwise.
extern "C" int MRAGetFile(const char* name, char* archivePath, uint32_t* offset,
                          uint32_t* decodedSize);
