// Files on disk, whole: the one reader and the one writer of the program.
// Paths are UTF-8. The process's working folder is never changed and never
// relied on: a file of the game is named by joining the game folder to it
// (JoinPath), or through the resolver (res::ResolvePath).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mrv {

struct DateTime;

// Reads the file into *out (at most `limit` bytes: the rest is left unread).
// False when it cannot be opened or read, or names a folder.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, size_t limit = SIZE_MAX);
// Writes `size` bytes as the whole file, replacing what was there, so that a
// crash at any moment leaves the old file or the new one, whole. False on any
// failure (the old file is then unchanged).
bool WriteWholeFile(const std::string& path, const void* data, size_t size);
// The same, but a file that already holds exactly these bytes is left as it
// is (not written, its time unchanged): for the files rewritten at every end
// of a run, whose flush to the disk is the slowest part of a short run.
bool WriteWholeFileIfChanged(const std::string& path, const void* data, size_t size);
// Writes an output the user asked for (a dump, a picture, a frame) in place:
// made or emptied and written, so that it may also be a device or a pipe
// (/dev/stdout). False on any failure.
bool WriteOutputFile(const std::string& path, const void* data, size_t size);
// Why a file asked for as an output cannot be written, found out before
// anything is written: empty when it can. Nothing is left changed (a file
// made to try is removed again).
std::string OutputFileProblem(const std::string& path);
// The same for a folder of outputs, which is made when it is missing (its
// parent must exist).
std::string OutputFolderProblem(const std::string& folder);
// Is there a file (not a folder) of this name?
bool FileExists(const std::string& path);
// Removes a file; true when none is left.
bool RemoveFile(const std::string& path);
// The last modification of a file, in local time; false when there is none.
bool FileModified(const std::string& path, DateTime* out);
// Can files be made in this folder?
bool FolderWritable(const std::string& folder);
// Makes the folder and its parents; true when it exists afterwards.
bool MakeFolders(const std::string& folder);
// The user's data folder: $XDG_DATA_HOME, else ~/.local/share.
std::string UserDataFolder();
// `name` inside `folder`: as it is when it is absolute or the folder is empty.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace mrv
