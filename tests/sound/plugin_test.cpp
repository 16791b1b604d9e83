// The channel plug-in and sound conversion plug-ins, loaded from the game folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "resource/archive_table.h"
#include "sound/harness.h"

namespace mrv::test {

namespace fs = std::filesystem;

// Copies a plug-in into the game; the channel plug-in logs into the game's "mrogg.log".
static void CopyPlugin(const SoundGame& g, const char* built, const char* as) {
  // The copy must be made before Run, since the engine loads plug-ins from the game folder. The
  // second name is the one the engine looks for.
  fs::copy_file(fs::path(MIRAVEL_PLUGIN_DIR) / built, fs::path(g.dir.path()) / as);
  // The variable belongs to the whole process and outlives the test; overwriting it sends the log
  // to the current game's folder.
  setenv("MROGG_LOG", (g.dir.path() + "/mrogg.log").c_str(), 1);
}

TEST(SoundPlugins, ChannelPluginTakesTheFilesItOpens) {
  SoundGame g;
  CopyPlugin(g, "fake_mrogg.so", "mrogg.so");
  // The .plug files can be empty because the test plug-in accepts them without needing sound data.
  g.Write("s.plug", "");
  g.Write("m.plug", "");
  g.Write("own.wav", Wav(Constant(4410, 2, 9000), 2, 44100));
  // A fade-out of 0 makes the final bgmstop close channel 99 directly, without a run of Volume
  // lines in the log.
  g.Script("bgmfadeout 0",
           "voicevol 60\nsevol 20\ndwave 0,\"s.plug\"\ndwaveloop 2,\"s.plug\"\nchvol 2,0\n"
           "chvol 2,50\nsevol 100\ndwave 3,\"own.wav\"\nbgmvol 40\nbgm \"m.plug\"\nwait 50\n"
           "dwavestop 2\nbgmstop");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  std::string log = g.dir.Read("mrogg.log");
  std::string dir = g.dir.path() + "/";
  // Volumes are -25 times the attenuation, so volume 60 gives -1000 and 20 gives -2000. Volume 0
  // is the exception and is sent as -10000. The last number of a Play line is 1 for looped sounds,
  // and music uses channel 99.
  std::string expected =
      "Initialize 44100 2 16\n"
      "Open 0 " + dir + "s.plug 0 0 -> 1\nVolume 0 -1000\nPlay 0 0\n"   // the voice attenuation 40
      "Open 2 " + dir + "s.plug 0 0 -> 1\nVolume 2 -2000\nPlay 2 1\n"   // the effect attenuation 80
      "Volume 2 -10000\nVolume 2 -1250\n"                   // chvol
      "Volume 2 0\n"                                        // sevol reaches what it holds
      "Open 3 " + dir + "own.wav 0 0 -> 0\n"                // not its own: the mixer plays it
      "Open 99 " + dir + "m.plug 0 0 -> 1\nVolume 99 -1500\nPlay 99 1\n"
      "Close 2\nClose 99\n";
  // Only the start of the log is compared, because shutting down adds further lines.
  EXPECT_EQ(log.substr(0, expected.size()), expected) << log;
  EXPECT_NE(log.find("Finalize\n"), std::string::npos) << "finalised at the end";
  Capture c = g.Audio();
  EXPECT_EQ(c.Left(Capture::FrameAt(kStartMs + 20)), 9000) << "the mixer plays what the plug-in refused";
}

// The entry is not compressed, so its recorded size equals the length of its data.
static res::PackedEntry Stored(const std::string& name, const std::string& data) {
  return {name, res::kStored, std::vector<uint8_t>(data.begin(), data.end()),
          static_cast<uint32_t>(data.size())};
}

static std::string Bytes(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST(SoundPlugins, ArchivedSoundsPlayAndTheChannelPluginIsOfferedTheEntry) {
  std::string se = Wav(Constant(4410, 2, 6000), 2, 44100);
  std::string music = Wav(Constant(44100, 2, 2000), 2, 44100);
  // The entry names use backslashes for folders, as the script does when it asks for the music.
  auto arc = res::WriteMraArchive({Stored("se.wav", se), Stored("bgm\\m.wav", music),
                                   Stored("intro.wav", se), Stored("x.plug", "plug")}, 0);
  SoundGame ours;
  ours.Write("arc.mra", Bytes(arc));
  ours.Script("mra", "dwave 1,\"se.wav\"\nbgm \"bgm\\m.wav\"\nloopbgm \"intro.wav\",\"se.wav\"\nwait 50");
  ASSERT_EQ(ours.Run().kind, RunResult::End) << ours.Error();
  // The effect, the music and the intro sound together at 20 ms: 6000 + 2000 + 6000 = 14000, below
  // the 16-bit limit. Losing any one of them would change the sum.
  EXPECT_EQ(ours.Audio().Left(Capture::FrameAt(kStartMs + 20)), 14000) << "all three from the archive";

  SoundGame theirs;
  CopyPlugin(theirs, "fake_mrogg.so", "mrogg.so");
  theirs.Write("arc.mra", Bytes(arc));
  theirs.Script("mra", "dwave 2,\"x.plug\"\nwait 10");
  ASSERT_EQ(theirs.Run().kind, RunResult::End) << theirs.Error();
  res::ArchiveEntry entry;
  // The engine outlives Run inside the SoundGame, so the entry's offset can be looked up
  // afterwards instead of being fixed in the test.
  ASSERT_TRUE(res::LocateInArchive(*theirs.engine, "x.plug", &entry));
  std::string log = theirs.dir.Read("mrogg.log");
  // The plug-in gets the archive's path with the entry's offset and its length, 4 for the bytes
  // "plug", rather than an extracted file.
  EXPECT_NE(log.find("Open 2 " + theirs.dir.path() + "/arc.mra " + std::to_string(entry.offset) + " 4 -> 1\nVolume 2 0\nPlay 2 0"),
            std::string::npos)
      << log;
}

TEST(SoundPlugins, SoundConversionPluginExpandsOtherFormats) {
  SoundGame g;
  // The script asks for RawPlug.dll, so this also covers matching the name without regard to case
  // and with the platform's extension.
  CopyPlugin(g, "raw_expand.so", "rawplug.so");
  auto samples = Constant(4410, 2, 7000);
  // Headerless samples, two bytes each: 4410 frames last 100 ms, which leaves silence at 150 ms
  // before the second sound starts at 200 ms.
  g.Write("a.raw", std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
  g.Write("voice/b.raw", std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
  g.Script("soundpressplgin \"RawPlug.dll|RAW\"", "dwave 1,\"a.raw\"\nwait 200\nwave \"voice\\b.raw\"\nwait 200");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.Error();
  Capture c = g.Audio();
  EXPECT_EQ(c.Left(Capture::FrameAt(kStartMs + 50)), 7000);
  EXPECT_EQ(c.Left(Capture::FrameAt(kStartMs + 150)), 0);
  EXPECT_EQ(c.Left(Capture::FrameAt(kStartMs + 250)), 7000) << "the wave player converts too";
  // The temporary file used for conversion must not stay behind after the run.
  EXPECT_FALSE(fs::exists(g.engine->tempFolder + "Mrvltmp.wav"));
}

TEST(SoundPlugins, FiftyConversionPluginsAtMost) {
  std::string define;
  // Registers extensions e0 to e50, one more than the limit, so the last line raises the error
  // while the define block is still running.
  for (int i = 0; i < 51; ++i) define += "soundpressplgin \"x.dll|e" + std::to_string(i) + "\"\n";
  SoundGame g;
  g.Script(define, "");
  g.Run();
  EXPECT_EQ(g.result.kind, RunResult::Error);
  // A result of 0 from rfind with start 0 means the message begins with this text; whatever
  // follows it is not checked.
  EXPECT_EQ(g.Error().rfind("Sound press plug-in設定が多すぎます。", 0), 0u) << g.Error();
}

}  // namespace mrv::test
