// The archive file formats: the MRA table (entry count, data base, then per
// entry name, kind, offset, stored and decoded size, all big-endian) and the
// plain archive table (no kind, one size, no prefix), with their reader and
// an MRA writer for the archive tool.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace mrv::res {

// Buffered byte input from a file or a memory block.
class ByteStream {
 public:
  explicit ByteStream(std::FILE* file) : file_(file) {}
  ByteStream(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  // The next byte, or -1 at the end.
  int Get() {
    if (file_) return getc_unlocked(file_);
    return p_ < end_ ? *p_++ : -1;
  }

 private:
  std::FILE* file_ = nullptr;
  const uint8_t* p_ = nullptr;
  const uint8_t* end_ = nullptr;
};

enum class TableFormat { Mra, Plain };

struct TableEntry {
  std::string name;             // as stored (CP932, normalised in a proper archive)
  uint8_t kind = 0;             // MRA only
  uint32_t offset = 0;          // data base + offset
  uint32_t storedSize = 0;
  uint32_t decodedSize = 0;     // MRA only; the size for a plain archive
};

// The longest entry name, in bytes before its terminating 0.
inline constexpr int kEntryNameMax = 255;

// Reads a table from the stream's position (after skipping `prefix` bytes),
// handing each entry to `visit`, which returns false to stop. False when the
// table ends early (end of data inside the header or an entry, or a name
// longer than kEntryNameMax).
bool ReadArchiveTable(ByteStream& in, TableFormat format, int prefix,
                      const std::function<bool(const TableEntry&)>& visit);

// One file for the MRA writer.
struct PackedEntry {
  std::string name;             // normalised CP932 name
  uint8_t kind = 0;
  std::vector<uint8_t> data;    // the stored bytes
  uint32_t decodedSize = 0;
};

// How the archive tool stores a file (gfx::PackFile).
enum class PackMethod { Auto, Stored, Lzss, Spb };

// An MRA archive holding the entries in order, after `prefix` zero bytes.
// Empty when the entries do not fit the format (65535 entries, 4 GiB).
std::vector<uint8_t> WriteMraArchive(const std::vector<PackedEntry>& entries, int prefix);
// A plain archive (read by the engine for the "mrvlunarc.dll" plug-in entry).
std::vector<uint8_t> WritePlainArchive(const std::vector<PackedEntry>& entries);

}  // namespace mrv::res
