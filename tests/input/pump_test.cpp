// The pump reaches the layers above through the engine's event hooks: a
// click the waits will see stops a `v` voice; one that only ends skip mode
// does not.

#include <gtest/gtest.h>

#include "sound/harness.h"

namespace mrv::test {
namespace {

// The left sample at a virtual time.
int16_t At(const Capture& c, double ms) { return c.Left(Capture::FrameAt(ms)); }

TEST(Pump, LeftClickStopsTheVoiceUnlessItEndsSkipMode) {
  struct Case {
    const char* name;
    const char* events;
    int16_t after;  // the voice 50 ms after the click
  } cases[] = {
      {"a click stops the voice", "605 lclick 1 1", 0},
      {"a click in skip mode only ends skip mode", "550 menu 40006\n605 lclick 1 1", 5000},
      {"a right click leaves it", "605 rclick 1 1", 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundGame g;
    g.Write("voice/001.wav", Wav(Constant(44100, 2, 5000), 2, 44100));
    g.Script("", "v001\nwait 300");
    g.Events(c.events);
    ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
    Capture a = g.Audio();
    EXPECT_EQ(At(a, kStartMs + 50), 5000);
    EXPECT_EQ(At(a, kStartMs + 150), c.after);
  }
}

}  // namespace
}  // namespace mrv::test
