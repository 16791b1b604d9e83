// A game for sound tests: run headless in-process with its mixed output
// written to a WAV file. The run has its own `wait` (time passes, events
// are pumped and a probe looks at the engine every 2 ms) and `reset` (the
// game reset, then the label *afterreset), so these tests stand on the sound
// code alone.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "input/input.h"
#include "script/args.h"
#include "script/script.h"
#include "script/sjis.h"
#include "platform/headless/headless.h"
#include "sound/device.h"
#include "support/audio.h"
#include "support/game.h"

namespace mrv::test {

// A sound file kept in tests/sound/fixtures: inputs that once broke the engine.
inline std::string SoundFixture(const std::string& name) {
  std::ifstream in(std::string(MIRAVEL_SOURCE_DIR) + "/tests/sound/fixtures/" + name,
                   std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


struct SoundGame {
  TempDir dir;
  HeadlessOptions options;
  std::vector<ScriptedEvent> events;
  std::unique_ptr<HeadlessPlatform> platform;
  std::unique_ptr<GameEngine> engine;
  RunResult result;
  std::function<void(Engine&)> probe;  // every 2 ms of `wait`
  std::vector<uint32_t> waits;         // virtual time at which each `wait` began

  // Writes 0.txt: the define block, then the game from *start, then `end`.
  void Script(const std::string& define, const std::string& game) const {
    dir.Write("0.txt", Utf8ToSjis("*define\n" + define + "\ngame\n*start\n" + game + "\nend\n"));
  }
  void Write(const std::string& name, const std::string& bytes) const { dir.Write(name, bytes); }
  void Events(const std::string& lines) {
    std::string error;
    if (!ParseEventScript(lines, &events, &error)) throw std::runtime_error(error);
  }

  RunResult& Run(int64_t maxMs = 60000) {
    options.maxMs = maxMs;
    options.audioOut = dir.path() + "/out.wav";
    platform = std::make_unique<HeadlessPlatform>(options);
    platform->AddEvents(events);
    AllowLibraries(*platform, dir.path());
    engine = std::make_unique<GameEngine>(*platform);
    Current() = this;
    engine->commands.Replace("wait", Wait);
    engine->commands.Replace("reset", Reset);
    result = RunEngine(*engine, dir.path());
    Current() = nullptr;
    return result;
  }

  Capture Audio() const { return Capture::Read(options.audioOut); }
  int32_t Num(int n) const { return engine->vars.num[n]; }
  const std::string& Error() const { return result.errorMessage; }

 private:
  static SoundGame*& Current() {
    static SoundGame* current = nullptr;
    return current;
  }
  // wait ms
  static void Wait(Engine& e) {
    uint32_t ms = static_cast<uint32_t>(ReadNumberExpr(e));
    uint32_t start = e.platform.Ticks();
    Current()->waits.push_back(start);
    while (e.platform.Ticks() - start < ms) {
      e.platform.Sleep(std::min<uint32_t>(2, ms - (e.platform.Ticks() - start)));
      input::PumpOne(e, 0);
      if (Current()->probe) Current()->probe(e);
    }
  }
  // reset
  static void Reset(Engine& e) {
    ResetGame(e);
    GotoLabel(e, "afterreset");
  }
};

// Where the game phase begins: 500 ms of the shown window, then 5 ms.
inline constexpr double kStartMs = 505;

}  // namespace mrv::test
