// The page snapshot taken at every page start, a save of it (written
// through the flushed temporary file), the reading of a slot file back, and
// a whole load of the slot against reading its file, for a scene of 300
// string sprites and an array of 10000 elements.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "script/limits.h"
#include "engine/engine.h"
#include "persist/persist.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "timing.h"


int main() {
  char folder[] = "/tmp/miravel-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  // CP932: a one-character string sprite for each of 300 slots, then a page.
  const std::string script =
      "*define\ndim ?0[9999]\ngame\n*start\n"
      "for %1=0 to 299\nlsp %1,\":s/20,20,0;#ffffff\x8e\x9a\",%1,%1\nnext\n"
      "\x95\xc5\nend\n";
  mrv::WriteWholeFile(std::string(folder) + "/0.txt", script.data(), script.size());
  mrv::HeadlessPlatform platform;
  mrv::GameEngine e(platform);
  if (mrv::RunEngine(e, folder).kind != mrv::RunResult::End) return 1;

  const double snapshot = Micros(2000, [&](int) { mrv::TakePageSnapshot(e); });
  const size_t size = e.persist.snapshot.bytes.size();
  const double save = Micros(200, [&](int i) {
    mrv::TakePageSnapshot(e);
    mrv::SaveGame(e, 1 + i % 10);
  });
  std::vector<uint8_t> bytes;
  mrv::ReadWholeFile(mrv::persist::SlotPath(e, 1), &bytes, mrv::limits::kFileBytes);
  mrv::persist::SlotRecord record;
  mrv::persist::SlotTail tail;
  const double read = Micros(2000, [&](int) {
    mrv::persist::DecodeSlot(bytes, e.vars.border, static_cast<size_t>(e.vars.arrayElements), &record,
                             &tail);
  });
  // A whole load of the slot against reading its file, the physical limit.
  const std::string path = mrv::persist::SlotPath(e, 1);
  const Paired load = PairedRounds(
      15, 20, [&](int) { mrv::LoadGame(e, 1); },
      [&](int) { mrv::ReadWholeFile(path, &bytes, mrv::limits::kFileBytes); });
  std::printf("page snapshot (%zu bytes): %.1f us\n", size, snapshot);
  std::printf("snapshot and save to a slot file: %.0f us\n", save);
  std::printf("slot file read back (%zu bytes): %.1f us\n", bytes.size(), read);
  std::printf("load a slot (LoadGame): %.0f us, reading its file %.1f us: %.1fx (%.1f .. %.1f), "
              "median of 15 interleaved rounds\n",
              load.a, load.b, load.ratio, load.low, load.high);
  std::filesystem::remove_all(folder);
  return 0;
}
