// BuildArchiveIndex over an archive of 20000 entries, and one lookup after
// it, against a lookup by scanning the table (before the index exists).
#include <chrono>
#include <cstdio>
#include <filesystem>

#include <stdlib.h>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "resource/archive_table.h"
#include "resource/resource.h"
#include "timing.h"


// Writes an archive into a temporary folder, then takes three timings on one shared engine. Their
// order matters: the last build leaves the index that the lookups use, and the scans need the flag
// cleared first. The folder is removed at the end.
int main() {
  char folder[] = "/tmp/miravel-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  mrv::HeadlessPlatform platform;
  mrv::GameEngine e(platform);
  e.gameFolder = folder;
  e.res.archiveMode = true;
  std::vector<mrv::res::PackedEntry> entries;
  char name[64];
  for (int i = 0; i < 20000; ++i) {
    std::snprintf(name, sizeof name, "bg\\scene%02d\\picture%05d.bmp", i % 40, i);
    entries.push_back({name, mrv::res::kLzss, {1, 2, 3}, 3});
  }
  const auto bytes = mrv::res::WriteMraArchive(entries, 0);
  mrv::WriteWholeFile(e.gameFolder + "/arc.mra", bytes.data(), bytes.size());

  const double build = Micros(20, [&](int) {
    // Emptied each round, so no build starts from the previous one's entries.
    e.res.index.Clear();
    e.res.indexBuilt = false;
    mrv::res::BuildArchiveIndex(e);
  });
  mrv::res::ArchiveEntry entry;
  const double lookup = Micros(200000, [&](int i) {
    // Case and slashes differ from the stored names. 7919 shares no factor with 20000, so the
    // picks scatter over all entries: i = 3 gives 3757, in Scene37.
    std::snprintf(name, sizeof name, "BG/Scene%02d/Picture%05d.bmp", (i * 7919 % 20000) % 40, i * 7919 % 20000);
    mrv::res::LocateInArchive(e, name, &entry);
  });
  e.res.indexBuilt = false;
  const double scan = Micros(50, [&](int i) {
    // Steps of 397 spread 50 picks from entry 0 to 19453, averaging near and far positions.
    std::snprintf(name, sizeof name, "bg\\scene%02d\\picture%05d.bmp", (i * 397 % 20000) % 40, i * 397 % 20000);
    mrv::res::LocateInArchive(e, name, &entry);
  });
  std::printf("BuildArchiveIndex, 20000 entries: %.0f us\n", build);
  std::printf("lookup with the index: %.2f us; by scanning the table: %.0f us; ratio scan/index %.0f\n", lookup,
              scan, scan / lookup);
  std::filesystem::remove_all(folder);
  return 0;
}
