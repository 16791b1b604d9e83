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

// Reads the file into *out. False when it cannot be opened or read, is not a
// regular file (a folder, a FIFO, a device: those are never opened for
// reading, so a FIFO cannot block), or holds more than `limit` bytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, size_t limit);
// The same, appending the file's bytes to *out (left as it was on failure):
// a script's files are read straight into the script's buffer.
bool AppendWholeFile(const std::string& path, std::string* out, size_t limit);
// Writes all `size` bytes to the open file `fd`, again after an
// interruption; false when a write fails.
bool WriteAll(int fd, const void* data, size_t size);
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
// Does the file begin with these bytes?
bool FileStartsWith(const std::string& path, const std::string& bytes);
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
// The program file `name` (no "/") along $PATH: the first executable regular
// file in an absolute folder of it; empty when there is none.
std::string FindOnPath(const std::string& name);
// `name` inside `folder`: as it is when it is absolute or the folder is empty.
std::string JoinPath(const std::string& folder, const std::string& name);

// --- files beneath a folder -----------------------------------------------------
// A game folder comes from strangers: what it names must not lead out of it.
// `relative` is a path with "/" between its parts; the open fails (errno
// EXDEV or ELOOP) when it is absolute, climbs out of `root` with "..", or
// passes a symbolic link that leads out (an absolute link, or one climbing
// out). Links that stay inside are followed, unless `links` is None: then
// no link is followed at all.

enum class Links { Inside, None };

// open(2) of `relative` beneath `root` with `flags` (O_CLOEXEC is added) and
// `mode`; the descriptor, or -1 with errno set. Uses openat2 with
// RESOLVE_BENEATH where the kernel has it, else OpenBeneathByWalk.
int OpenBeneath(const std::string& root, const std::string& relative, int flags,
                unsigned mode = 0644, Links links = Links::Inside);
// The same by a walk of one part at a time (openat without following, each
// link read and its target walked in turn): the fallback of OpenBeneath,
// public for its tests.
int OpenBeneathByWalk(const std::string& root, const std::string& relative, int flags,
                      unsigned mode = 0644, Links links = Links::Inside);
// The real path (absolute, without links) of `relative` beneath `root`, when
// it exists there; empty otherwise.
std::string RealPathBeneath(const std::string& root, const std::string& relative);
// WriteWholeFile for `relative` beneath `root`, following no link and making
// the missing folders on the way: a link already in the way is refused, and
// one at the file's own name is replaced, never written through.
bool WriteWholeFileBeneath(const std::string& root, const std::string& relative, const void* data,
                           size_t size);

}  // namespace mrv
