/*
 * Reads and writes the table at the head of an archive, with its numbers in big-endian order.
 * After an optional prefix come a two-byte count, a four-byte base and the entries, each a
 * zero-terminated name with its numbers; the data follows. ReadArchiveTable hands one entry at a
 * time to a callback, while WriteArchive measures everything first and then lays out the same
 * structure for both public writers. Offsets do not count the prefix.
 */
#include "resource/archive_table.h"

namespace mrv::res {

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

static bool ReadBe(ByteStream& in, int bytes, uint32_t* out) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    int c = in.Get();
    if (c < 0) return false;
    v = v << 8 | static_cast<uint32_t>(c);
  }
  *out = v;
  return true;
}

// True when the callback stops the walk as well as when all entries were read; false means that
// the input ended early or a name was too long. One entry object is reused, so the callback must
// copy what it keeps.
bool ReadArchiveTable(ByteStream& in, TableFormat format, int prefix,
                      const std::function<bool(const TableEntry&)>& visit) {
  for (int i = 0; i < prefix; ++i)
    if (in.Get() < 0) return false;
  uint32_t count, base;
  if (!ReadBe(in, 2, &count) || !ReadBe(in, 4, &base)) return false;
  TableEntry e;
  for (uint32_t n = 0; n < count; ++n) {
    e.name.clear();
    for (;;) {
      int c = in.Get();
      if (c < 0) return false;
      if (c == 0) break;
      if (static_cast<int>(e.name.size()) == kEntryNameMax) return false;
      e.name.push_back(static_cast<char>(c));
    }
    uint32_t kind = 0, offset, stored, decoded;
    if (format == TableFormat::Mra) {
      if (!ReadBe(in, 1, &kind) || !ReadBe(in, 4, &offset) || !ReadBe(in, 4, &stored) ||
          !ReadBe(in, 4, &decoded))
        return false;
    } else {
      // This format stores neither kind nor decoded size: the kind stays 0 and both sizes are
      // equal.
      if (!ReadBe(in, 4, &offset) || !ReadBe(in, 4, &stored)) return false;
      decoded = stored;
    }
    e.kind = static_cast<uint8_t>(kind);
    e.offset = base + offset;  // 32-bit, as the format counts
    e.storedSize = stored;
    e.decodedSize = decoded;
    if (!visit(e)) return true;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

static void PutBe(std::vector<uint8_t>* out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

static std::vector<uint8_t> WriteArchive(const std::vector<PackedEntry>& entries, int prefix,
                                         bool mra) {
  // An empty vector means refusal; a written archive has at least its six header bytes.
  if (entries.size() > 0xFFFF) return {};
  uint64_t tableSize = 6;
  uint64_t dataSize = 0;
  for (const PackedEntry& p : entries) {
    if (p.name.empty() || p.name.size() > static_cast<size_t>(kEntryNameMax) ||
        p.name.find('\0') != std::string::npos)
      return {};
    // The name and its terminator, then 13 bytes (1+4+4+4) or 8 (4+4). A lone MRA entry "a.txt"
    // adds 19, so its data starts at 25.
    tableSize += p.name.size() + 1 + (mra ? 13 : 8);
    dataSize += p.data.size();
  }
  if (tableSize + dataSize > 0xFFFFFFFFull) return {};
  std::vector<uint8_t> out(static_cast<size_t>(prefix), 0);
  out.reserve(static_cast<size_t>(prefix + tableSize + dataSize));
  PutBe(&out, static_cast<uint32_t>(entries.size()), 2);
  PutBe(&out, static_cast<uint32_t>(tableSize), 4);
  uint32_t offset = 0;
  for (const PackedEntry& p : entries) {
    out.insert(out.end(), p.name.begin(), p.name.end());
    out.push_back(0);
    if (mra) out.push_back(p.kind);
    PutBe(&out, offset, 4);
    PutBe(&out, static_cast<uint32_t>(p.data.size()), 4);
    if (mra) PutBe(&out, p.decodedSize, 4);
    offset += static_cast<uint32_t>(p.data.size());
  }
  // Must keep the order of the loop above, whose offsets add up the sizes of the entries before.
  for (const PackedEntry& p : entries) out.insert(out.end(), p.data.begin(), p.data.end());
  return out;
}

std::vector<uint8_t> WriteMraArchive(const std::vector<PackedEntry>& entries, int prefix) {
  return WriteArchive(entries, prefix, true);
}

std::vector<uint8_t> WritePlainArchive(const std::vector<PackedEntry>& entries) {
  return WriteArchive(entries, 0, false);
}

}  // namespace mrv::res
