// The WAV scan, the mixer's queue and the decoders' failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "script/limits.h"
#include "sound/decode.h"
#include "sound/mixer.h"
#include "sound/harness.h"

namespace mrv::snd {

static Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(WaveScan, FindsTheTagsByScanningBytes) {
  std::string wav = test::Wav(test::Constant(10, 2, 5), 2, 44100);
  WaveFile w;
  ASSERT_TRUE(ScanWave(ToBytes(wav), &w));
  EXPECT_EQ(w.formatTag, 1);
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.rate, 44100u);
  EXPECT_EQ(w.bits, 16);
  EXPECT_EQ(w.dataOffset, 44u);
  EXPECT_EQ(w.dataSize, 40u);

  // Junk before the chunk does not matter; the chunk structure is not walked.
  ASSERT_TRUE(ScanWave(ToBytes("junk data" + wav.substr(12)), &w));
  EXPECT_EQ(w.dataSize, 40u);

  // A byte that breaks a partial match is not tried again as a first byte:
  // "ffmt " is not found.
  std::string doubled = wav;
  doubled.replace(12, 4, "ffmt");
  EXPECT_FALSE(ScanWave(ToBytes(doubled.substr(0, 12) + "f" + doubled.substr(12)), &w));

  // A lying data length is cut to the file.
  std::string lying = test::Wav(test::Constant(10, 2, 5), 2, 44100, 1000000);
  ASSERT_TRUE(ScanWave(ToBytes(lying), &w));
  EXPECT_EQ(w.dataSize, 40u);
}

TEST(WaveScan, LongFormatRecordsAreReadTo146Bytes) {
  std::string wav = test::Wav(test::Constant(10, 2, 5), 2, 44100);
  std::string extra(200, 'x');
  std::string longRecord = wav.substr(0, 16) + std::string("\xd8\x00\x00\x00", 4) +
                           wav.substr(20, 16) + extra + wav.substr(36);
  WaveFile w;
  ASSERT_TRUE(ScanWave(ToBytes(longRecord), &w));
  EXPECT_EQ(w.record.size(), 146u);
  EXPECT_EQ(w.dataSize, 40u) << "the scan for the data tag goes on after what was read";
}

TEST(Mixer, GainsAndAFullQueue) {
  EXPECT_EQ(AttenuationGain(0), 32768);
  EXPECT_EQ(AttenuationGain(40), 10362);   // -10 dB
  EXPECT_EQ(AttenuationGain(100), 0);
  EXPECT_EQ(AttenuationGain(-5), 32768) << "clamped";

  // More commands than the queue holds before the callback runs: they are
  // applied on the spot, in order.
  Mixer m;
  Pcm pcm;
  pcm.samples.assign(200, 100);
  for (int i = 0; i < 3000; ++i) {
    m.SetSound(i % 52, &pcm);
    m.Play(i % 52, true, 1);
  }
  m.Stop(0);
  int16_t out[2 * 10];
  m.Render(out, 10);
  EXPECT_EQ(out[0], 51 * 100) << "every voice but the stopped one";
  m.Collect();
}

// Sounds replaced faster than the callback runs (music changed in a loop
// that never waits): the replaced ones are let go once a few wait, and the
// callback never reads one that went.
TEST(Mixer, ReplacedSoundsDoNotWaitForTheCallback) {
  Mixer m;
  std::vector<std::weak_ptr<Pcm>> replaced;
  std::shared_ptr<Pcm> current;
  for (int i = 1; i <= 300; ++i) {
    auto pcm = std::make_shared<Pcm>();
    pcm->samples.assign(200, static_cast<int16_t>(i));
    m.SetSound(1, pcm.get());
    m.Play(1, true, 1);
    if (current) {
      replaced.push_back(current);
      m.Retire(std::move(current));
    }
    current = std::move(pcm);
  }
  const auto alive = std::count_if(replaced.begin(), replaced.end(),
                                   [](const std::weak_ptr<Pcm>& p) { return !p.expired(); });
  EXPECT_LE(alive, limits::kRetiredSounds);
  int16_t out[2 * 10];
  m.Render(out, 10);
  EXPECT_EQ(out[0], 300) << "the last sound plays";
  m.Collect();
  EXPECT_TRUE(std::all_of(replaced.begin(), replaced.end(),
                          [](const std::weak_ptr<Pcm>& p) { return p.expired(); }));
}

// Whatever the buffer held, the frames with nothing to play come out zero:
// before any sound, after the last one ends, and in the block where it ends.
TEST(Mixer, SilenceIsWrittenOverTheBuffer) {
  Mixer m;
  int16_t out[2 * 300];
  auto allZeroFrom = [&](int frame) {
    for (int k = 2 * frame; k < 2 * 300; ++k)
      if (out[k]) return false;
    return true;
  };
  std::fill(std::begin(out), std::end(out), int16_t{0x5555});
  m.Render(out, 300);
  EXPECT_TRUE(allZeroFrom(0)) << "nothing playing";

  Pcm pcm;
  pcm.samples.assign(2 * 100, 700);  // 100 frames
  m.SetSound(3, &pcm);
  m.Play(3, false, 1);
  std::fill(std::begin(out), std::end(out), int16_t{0x5555});
  m.Render(out, 300);
  EXPECT_EQ(out[0], 700);
  EXPECT_EQ(out[2 * 99 + 1], 700);
  EXPECT_TRUE(allZeroFrom(100)) << "after the sound's end";

  std::fill(std::begin(out), std::end(out), int16_t{0x5555});
  m.Render(out, 300);
  EXPECT_TRUE(allZeroFrom(0)) << "once it has ended";
  m.Collect();
}

// An MP3 whose frames switch between mono and stereo and between 16 and
// 22.05 kHz: every frame is converted with a converter made for its format.
TEST(BadSoundFiles, FormatChangeMidStreamIsFollowed) {
  AudioReader reader;
  std::string error;
  auto mp3 = std::make_shared<const Bytes>(ToBytes(test::SoundFixture("format-change.mp3")));
  ASSERT_TRUE(reader.OpenMemory(mp3, &error)) << error;
  std::vector<int16_t> out(2 * 4096);
  int64_t frames = 0;
  for (int got; (got = reader.Read(out.data(), 4096)) > 0;) frames += got;
  EXPECT_GT(frames, 0);
  EXPECT_LT(frames, kRate) << "four short frames, not a second";
}

// Sound files whose format record says something impossible fail before
// anything is built for them, whichever path reads them.
TEST(BadSoundFiles, ImpossibleFormatsFailAtOnce) {
  AudioReader reader;
  std::string error;
  auto wav52 = std::make_shared<const Bytes>(ToBytes(test::SoundFixture("slow-52-bytes.wav")));
  EXPECT_FALSE(reader.OpenMemory(wav52, &error));
  EXPECT_EQ(error, "2 channels at 1096220672 Hz cannot be played");

  Pcm pcm;
  std::string wav = test::Wav(test::Constant(10, 2, 5), 2, 44100);
  for (auto [at, value] : {std::pair<size_t, uint32_t>{24, 1096220672u}, {24, 50u}, {22, 9u}, {22, 0u}}) {
    std::string bad = wav;
    for (int i = 0; i < (at == 22 ? 2 : 4); ++i) bad[at + i] = static_cast<char>(value >> (8 * i));
    EXPECT_FALSE(DecodeWave(ToBytes(bad), &pcm)) << "byte " << at << " = " << value;
  }
  EXPECT_TRUE(DecodeWave(ToBytes(wav), &pcm));
}

TEST(BadSoundFiles, EmptyOggIsNoSound) {
  Pcm pcm;
  EXPECT_FALSE(DecodeOgg(Bytes(), &pcm));
  OggDecoder ogg;
  uint16_t channels;
  uint32_t rate, bytes;
  EXPECT_FALSE(ogg.OggOpen(Bytes(), &channels, &rate, &bytes));
}

// Big-endian 32-bit value as four bytes.
static std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// What the synthesizer is given: a 6-byte header, the tracks alone, each
// within the file; anything whose lengths cannot hold is refused.
TEST(MidiSynth, TheSongIsRewrittenWithLengthsThatHold) {
  const std::string smf = test::Midi(2, 100);  // header 14 bytes, then one MTrk
  const std::string header = smf.substr(0, 14), track = smf.substr(14);
  const std::string trackBody = track.substr(8);
  auto withHeader = [&](uint32_t length, const std::string& extra, const std::string& rest) {
    return "MThd" + Be32(length) + header.substr(8) + extra + rest;
  };
  auto rmid = [](const std::string& chunks) {
    std::string body = "RMID" + chunks;
    uint32_t n = static_cast<uint32_t>(body.size());
    return "RIFF" + std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + body;
  };
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  struct Case {
    const char* what;
    std::string file;
    std::string song;  // empty: refused
  } cases[] = {
      {"a standard file", smf, smf},
      {"a longer header", withHeader(8, "xy", track), smf},
      {"an unknown chunk between", header + "XFIH" + Be32(3) + "abc" + track, smf},
      {"a track cut short", smf.substr(0, smf.size() - 5),
       header + "MTrk" + Be32(static_cast<uint32_t>(trackBody.size() - 5)) +
           trackBody.substr(0, trackBody.size() - 5)},
      {"more tracks declared than held", header.substr(0, 10) + std::string("\0\x26", 2) +
                                             header.substr(12) + track, smf},
      {"in RIFF RMID", rmid("data" + le32(static_cast<uint32_t>(smf.size())) + smf), smf},
      {"in RIFF RMID after another chunk", rmid("LIST" + le32(3) + "abc" + std::string(1, '\0') +
                                                "data" + le32(static_cast<uint32_t>(smf.size())) + smf),
       smf},
      {"a header length beyond the file", test::SoundFixture("midi-header-length-beyond-file.mid"), ""},
      {"a header length below 6", withHeader(4, "", track), ""},
      {"an unknown chunk whose length points back", header + "XFIH" + Be32(0xFFFFFFFC) + track, ""},
      {"format 3", header.substr(0, 8) + std::string("\0\3", 2) + header.substr(10) + track, ""},
      {"a division of 0", header.substr(0, 12) + std::string(2, '\0') + track, ""},
      {"no track", header, ""},
      {"an RMID chunk length that wraps", test::SoundFixture("midi-rmid-length-wraps.mid"), ""},
      {"an RMID chunk length that wraps, found by fuzzing",
       test::SoundFixture("midi-rmid-length-wraps-2.mid"), ""},
      {"another", test::SoundFixture("midi-rmid-length-wraps-3.mid"), ""},
  };
  for (const Case& c : cases) {
    Bytes song;
    const bool accepted = StandardMidi(ToBytes(c.file), &song);
    EXPECT_EQ(accepted, !c.song.empty()) << c.what;
    if (accepted && !c.song.empty()) {
      EXPECT_EQ(std::string(song.begin(), song.end()), c.song) << c.what;
    }
  }
}

TEST(MidiSynth, MissingSoundfontFailsCleanly) {
  MidiSynth midi;
  std::string error;
  EXPECT_FALSE(midi.Open("/nonexistent/none.sf2", 1.0, &error));
  EXPECT_NE(error.find("none.sf2"), std::string::npos);
  EXPECT_FALSE(midi.Start(ToBytes(test::Midi(2, 100)), false));
  int16_t out[8];
  EXPECT_EQ(midi.Read(out, 4), 0);
}

}  // namespace mrv::snd
