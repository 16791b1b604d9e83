// Archive tables from outside: the MRA and plain table readers and the index.
#include <cstddef>
#include <cstdint>

#include "resource/archive_table.h"
#include "resource/resource.h"

// Reads a table from the bytes after the first and traps if an entry just added to the index
// cannot be found by its normalised name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // A first byte of 6, for instance, gives prefix 2 and the plain format.
  const int prefix = data[0] & 3;
  const auto format = data[0] & 4 ? mrv::res::TableFormat::Plain : mrv::res::TableFormat::Mra;
  mrv::res::ByteStream in(data + 1, size - 1);
  mrv::res::ArchiveIndex index;
  mrv::res::ReadArchiveTable(in, format, prefix, [&](const mrv::res::TableEntry& t) {
    mrv::res::IndexEntry e;
    e.name = mrv::res::NormaliseName(t.name);
    e.offset = t.offset;
    index.Add(e);
    if (!index.Find(e.name)) __builtin_trap();
    return true;
  });
  return 0;
}
