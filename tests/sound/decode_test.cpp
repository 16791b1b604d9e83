// The WAV scan, the mixer's queue and the decoders' failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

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
