// The video of a headless run (--video): frames at their virtual times, the
// sound beside them, the three containers, and paths that cannot be written.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video.h"
#include "support/game.h"

namespace mrv::test {

namespace {

constexpr int kW = 64, kH = 48;

// A bottom-up BGR picture of one colour (0xRRGGBB), rows padded to 4 bytes.
struct Solid {
  int stride = (kW * 3 + 3) / 4 * 4;
  std::vector<uint8_t> bytes;
  explicit Solid(uint32_t rgb) : bytes(static_cast<size_t>(stride) * kH, 0) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint8_t* p = &bytes[static_cast<size_t>(y) * stride + x * 3];
        p[0] = rgb & 0xFF;
        p[1] = (rgb >> 8) & 0xFF;
        p[2] = (rgb >> 16) & 0xFF;
      }
  }
};

// What a file holds, decoded: its pictures as top-down RGB, its sound as
// 16-bit samples (FLAC only), codec names, duration.
struct Decoded {
  std::string videoCodec, audioCodec;
  double seconds = 0;
  std::vector<std::vector<uint8_t>> frames;
  std::vector<int16_t> sound;
};

Decoded Decode(const std::string& path) {
  Decoded d;
  AVFormatContext* in = nullptr;
  if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return d;
  avformat_find_stream_info(in, nullptr);
  d.seconds = in->duration / double(AV_TIME_BASE);
  AVCodecContext* dec[8] = {};
  for (unsigned i = 0; i < in->nb_streams && i < 8; ++i) {
    const AVCodec* c = avcodec_find_decoder(in->streams[i]->codecpar->codec_id);
    dec[i] = avcodec_alloc_context3(c);
    avcodec_parameters_to_context(dec[i], in->streams[i]->codecpar);
    avcodec_open2(dec[i], c, nullptr);
    (c->type == AVMEDIA_TYPE_VIDEO ? d.videoCodec : d.audioCodec) = c->name;
  }
  AVPacket* pkt = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  auto take = [&](AVCodecContext* c) {
    while (avcodec_receive_frame(c, f) == 0) {
      if (c->codec_type == AVMEDIA_TYPE_VIDEO) {
        std::vector<uint8_t> rgb(static_cast<size_t>(f->width) * f->height * 3);
        SwsContext* s = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                       f->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        uint8_t* dst[1] = {rgb.data()};
        int dstStride[1] = {f->width * 3};
        sws_scale(s, f->data, f->linesize, 0, f->height, dst, dstStride);
        sws_freeContext(s);
        d.frames.push_back(std::move(rgb));
      } else if (f->format == AV_SAMPLE_FMT_S16) {
        const int16_t* s = reinterpret_cast<const int16_t*>(f->data[0]);
        d.sound.insert(d.sound.end(), s, s + f->nb_samples * 2);
      }
    }
  };
  while (av_read_frame(in, pkt) >= 0) {
    if (pkt->stream_index < 8 && dec[pkt->stream_index]) {
      avcodec_send_packet(dec[pkt->stream_index], pkt);
      take(dec[pkt->stream_index]);
    }
    av_packet_unref(pkt);
  }
  for (AVCodecContext* c : dec)
    if (c) {
      avcodec_send_packet(c, nullptr);
      take(c);
    }
  for (AVCodecContext*& c : dec) avcodec_free_context(&c);
  av_frame_free(&f);
  av_packet_free(&pkt);
  avformat_close_input(&in);
  return d;
}

uint32_t ColourAt(const std::vector<uint8_t>& rgb, int x, int y) {
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * kW + x) * 3];
  return (p[0] << 16) | (p[1] << 8) | p[2];
}

// Writes a run: red shown until 100 ms, green until 250 ms, blue until the
// end at 400 ms; a tone from 50 ms to the end.
std::vector<int16_t> WriteRun(const std::string& path) {
  Solid red(0xFF0000), green(0x00FF00), blue(0x0000FF);
  std::vector<int16_t> tone;
  for (int i = 0; i < 44100 * 35 / 100; ++i) {
    int16_t v = static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / 44100));
    tone.push_back(v);
    tone.push_back(static_cast<int16_t>(-v));
  }
  VideoWriter video(path);
  video.Advance(0, nullptr, kW, kH, 0);
  video.Advance(100, red.bytes.data(), kW, kH, red.stride);
  // The sound in pieces, as the mixer gives it, starting at 50 ms.
  for (size_t at = 0; at < tone.size() / 2; at += 1000) {
    int n = static_cast<int>(std::min<size_t>(1000, tone.size() / 2 - at));
    video.Sound(44100 * 50 / 1000 + at, tone.data() + at * 2, n);
  }
  video.Advance(250, green.bytes.data(), kW, kH, green.stride);
  video.Advance(400, blue.bytes.data(), kW, kH, blue.stride);
  std::string error;
  EXPECT_TRUE(video.Finish(400, &error)) << error;
  return tone;
}

}  // namespace

TEST(Video, TheLosslessFileHoldsEachPictureAtItsTimeAndTheSoundExactly) {
  TempDir dir;
  const std::string path = dir.path() + "/run.mkv";
  std::vector<int16_t> tone = WriteRun(path);
  Decoded d = Decode(path);
  EXPECT_EQ(d.videoCodec, "ffv1");
  EXPECT_EQ(d.audioCodec, "flac");
  // Frames at 0, 33.3, 66.7 ... 366.7 ms: 12 of them, the duration within one.
  ASSERT_EQ(d.frames.size(), 12u);
  EXPECT_NEAR(d.seconds, 0.4, 1.0 / kVideoFramesPerSecond);
  // Red on frames 0-2, green from 100 ms (frame 3), blue from 250 ms (frame 8,
  // 266.7 ms).
  const uint32_t want[12] = {0xFF0000, 0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x00FF00,
                             0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF};
  for (size_t i = 0; i < 12; ++i) {
    for (int y : {0, kH / 2, kH - 1})
      for (int x : {0, kW - 1}) EXPECT_EQ(ColourAt(d.frames[i], x, y), want[i]) << "frame " << i;
  }
  // The sound: silence to 50 ms, then the tone, to 400 ms in all.
  const size_t start = 44100 * 50 / 1000 * 2;
  ASSERT_GE(d.sound.size(), start + tone.size());
  EXPECT_EQ(d.sound.size(), 44100 * 400 / 1000 * 2u);
  for (size_t i = 0; i < start; ++i) ASSERT_EQ(d.sound[i], 0) << i;
  for (size_t i = 0; i < tone.size(); ++i) ASSERT_EQ(d.sound[start + i], tone[i]) << i;
}

TEST(Video, TheOtherContainersHoldBothStreamsForTheRunsTime) {
  struct Case {
    const char* name;
    const char* video;
    const char* audio;
  } cases[] = {{"run.mp4", "h264", "aac"}, {"run.webm", "vp9", "opus"}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.path() + "/" + c.name;
    WriteRun(path);
    Decoded d = Decode(path);
    EXPECT_EQ(d.videoCodec.substr(0, 4), std::string(c.video).substr(0, 4)) << c.name;
    EXPECT_EQ(d.audioCodec.substr(0, 4), std::string(c.audio).substr(0, 4)) << c.name;
    EXPECT_NEAR(d.seconds, 0.4, 1.0 / kVideoFramesPerSecond + 0.03) << c.name;
    ASSERT_EQ(d.frames.size(), 12u) << c.name;
    // Within the codec's loss: the middle of frame 5 is green.
    uint32_t mid = ColourAt(d.frames[5], kW / 2, kH / 2);
    EXPECT_LT(mid >> 16, 40u) << c.name;
    EXPECT_GT((mid >> 8) & 0xFF, 200u) << c.name;
  }
}

TEST(Video, APathThatCannotBeWrittenIsRefusedBeforeTheRun) {
  TempDir dir;
  struct Case {
    std::string path;
    const char* says;
  } cases[] = {
      {dir.path() + "/run.avi", ".mp4, .webm or .mkv"},
      {dir.path() + "/run", ".mp4, .webm or .mkv"},
      {dir.path() + "/no/such/folder/run.mp4", "/no/such/folder/run.mp4"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(VideoWriter::Check(c.path, &error)) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::string error;
  EXPECT_TRUE(VideoWriter::Check(dir.path() + "/ok.MKV", &error)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/ok.MKV"));
}

}  // namespace mrv::test
