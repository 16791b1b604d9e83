// Test support for movies: files made with FFmpeg's encoders, and the
// pictures a headless run wrote with --frames read back.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace mrv::test {

// What a movie made in a test holds.
struct MovieSpec {
  const char* container = "avi";
  const char* videoCodec = "rawvideo";  // nullptr: no pictures
  int width = 64, height = 48, fps = 10, frames = 10;
  // Only red changes by default: frame 0 is 0x100000 and frame 9 is 0xA00000. From frame 15 the
  // product passes 24 bits and red wraps to 0, so longer movies that need distinct pictures want
  // their own function.
  std::function<uint32_t(int)> colour = [](int i) { return 0x100000u * (i + 1); };  // 0xRRGGBB of frame i
  std::vector<int16_t> sound;           // 44100 Hz stereo, interleaved; empty: none
};

// Encodes the movie; returns the file's bytes.
inline std::string EncodeMovie(const MovieSpec& m) {
  AVFormatContext* fmt = nullptr;
  avformat_alloc_output_context2(&fmt, nullptr, m.container, nullptr);
  if (!fmt) throw std::runtime_error("no container");
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* vs = nullptr;
  AVStream* as = nullptr;
  if (m.videoCodec) {
    const AVCodec* codec = avcodec_find_encoder_by_name(m.videoCodec);
    if (!codec) throw std::runtime_error("no video encoder");
    vs = avformat_new_stream(fmt, nullptr);
    video = avcodec_alloc_context3(codec);
    video->width = m.width;
    video->height = m.height;
    video->time_base = {1, m.fps};
    video->framerate = {m.fps, 1};
    // Takes the first format the encoder lists. Raw video is pinned to BGR24 on the next line, so
    // its pictures keep the exact colours asked for.
    video->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_BGR24;
    if (std::string(m.videoCodec) == "rawvideo") video->pix_fmt = AV_PIX_FMT_BGR24;
    video->gop_size = 5;
    // Some containers keep the codec's setup data in their own header. The flag has to be set
    // before the encoder is opened, because the parameters copied to the stream afterwards carry
    // that data.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(video, codec, nullptr) < 0) throw std::runtime_error("cannot open video");
    avcodec_parameters_from_context(vs->codecpar, video);
    // This is only a request: writing the header may change the stream's time base, which is why
    // `drain` rescales every packet.
    vs->time_base = video->time_base;
  }
  if (!m.sound.empty()) {
    const AVCodec* codec = avcodec_find_encoder_by_name("pcm_s16le");
    as = avformat_new_stream(fmt, nullptr);
    audio = avcodec_alloc_context3(codec);
    av_channel_layout_default(&audio->ch_layout, 2);
    audio->sample_rate = 44100;
    audio->sample_fmt = AV_SAMPLE_FMT_S16;
    audio->time_base = {1, 44100};
    if (avcodec_open2(audio, codec, nullptr) < 0) throw std::runtime_error("cannot open audio");
    avcodec_parameters_from_context(as->codecpar, audio);
    as->time_base = audio->time_base;
  }
  // Written to a real file: the AVI muxer goes back to fill in its header.
  char path[] = "/tmp/miravel-movie-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) throw std::runtime_error("no temporary file");
  // `mkstemp` creates the file and opens it; only the name is needed, as FFmpeg opens the path
  // itself.
  close(fd);
  if (avio_open(&fmt->pb, path, AVIO_FLAG_WRITE) < 0) throw std::runtime_error("cannot write");
  if (avformat_write_header(fmt, nullptr) < 0) throw std::runtime_error("cannot write header");
  AVPacket* pkt = av_packet_alloc();
  // Moves every packet the encoder has ready into the file. The loop ends both when the encoder
  // wants more input and when it is fully flushed. The interleaved write takes over the packet's
  // data and leaves `pkt` blank for the next round.
  auto drain = [&](AVCodecContext* c, AVStream* s) {
    while (avcodec_receive_packet(c, pkt) == 0) {
      av_packet_rescale_ts(pkt, c->time_base, s->time_base);
      pkt->stream_index = s->index;
      av_interleaved_write_frame(fmt, pkt);
    }
  };
  AVFrame* frame = av_frame_alloc();
  const int soundFrames = static_cast<int>(m.sound.size() / 2);
  // Samples per channel that go with one picture: 4410 at 10 fps. The division rounds down, so 24
  // fps gives 1837, but sound timestamps count samples and stay exact.
  const int perPicture = 44100 / m.fps;
  // Each turn sends picture i and then its stretch of sound, which keeps the two streams close
  // together in the file. A stream that has run out is flushed and its context freed, which nulls
  // the pointer; the loop ends once both are null, so sound may outlast the pictures or the
  // reverse.
  for (int i = 0; video || audio; ++i) {
    if (video && i < m.frames) {
      // A solid BGR picture, converted to the encoder's format.
      std::vector<uint8_t> bgr(static_cast<size_t>(m.width) * m.height * 3);
      const uint32_t c = m.colour(i);
      for (size_t p = 0; p < bgr.size(); p += 3) {
        bgr[p] = static_cast<uint8_t>(c);
        bgr[p + 1] = static_cast<uint8_t>(c >> 8);
        bgr[p + 2] = static_cast<uint8_t>(c >> 16);
      }
      frame->format = video->pix_fmt;
      frame->width = m.width;
      frame->height = m.height;
      // The buffer is sized from the format and dimensions just set. `av_frame_unref` later clears
      // all of them, so the one frame can serve pictures and sound in turn.
      av_frame_get_buffer(frame, 0);
      SwsContext* sws = sws_getContext(m.width, m.height, AV_PIX_FMT_BGR24, m.width, m.height,
                                       video->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
      const uint8_t* src[1] = {bgr.data()};
      int srcStride[1] = {m.width * 3};
      sws_scale(sws, src, srcStride, 0, m.height, frame->data, frame->linesize);
      sws_freeContext(sws);
      frame->pts = i;
      avcodec_send_frame(video, frame);
      av_frame_unref(frame);
      drain(video, vs);
    } else if (video) {
      // A null frame tells the encoder that no more input follows, so `drain` also gets the
      // packets it was still holding back.
      avcodec_send_frame(video, nullptr);
      drain(video, vs);
      avcodec_free_context(&video);
    }
    if (audio && i * perPicture < soundFrames) {
      // The last stretch may be short: 10000 samples at 10 fps go out as 4410, 4410 and 1180.
      const int n = std::min(perPicture, soundFrames - i * perPicture);
      frame->format = AV_SAMPLE_FMT_S16;
      frame->nb_samples = n;
      frame->sample_rate = 44100;
      av_channel_layout_default(&frame->ch_layout, 2);
      av_frame_get_buffer(frame, 0);
      // Samples are interleaved in pairs, so both the offset and the length are doubled.
      std::copy_n(m.sound.data() + 2 * static_cast<size_t>(i) * perPicture, 2 * n,
                  reinterpret_cast<int16_t*>(frame->data[0]));
      frame->pts = static_cast<int64_t>(i) * perPicture;
      avcodec_send_frame(audio, frame);
      av_frame_unref(frame);
      drain(audio, as);
    } else if (audio) {
      avcodec_send_frame(audio, nullptr);
      drain(audio, as);
      avcodec_free_context(&audio);
    }
  }
  av_write_trailer(fmt);
  // Closing writes out what is still buffered, so it has to come before the file is read back.
  avio_closep(&fmt->pb);
  std::ifstream in(path, std::ios::binary);
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avformat_free_context(fmt);
  return out;
}

// A PNG file read back as top-down RGB rows; empty when it cannot be read.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    // Rows are packed without padding, three bytes a pixel; x and y must lie inside the picture.
    const uint8_t* p = &rgb[3 * (static_cast<size_t>(y) * width + x)];
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
};

inline Picture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Picture p;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  // The format is chosen between the two libpng calls: it makes libpng convert to RGB and also
  // determines `PNG_IMAGE_SIZE` below.
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return Picture{};
  // The size is filled in only after a full read, so a failed one gives a 0 x 0 picture.
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

// The --frames pictures of a run, in the order they were shown.
inline std::vector<std::string> FrameFiles(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& f : std::filesystem::directory_iterator(dir)) files.push_back(f.path().string());
  // Directory order is unspecified; sorting by name gives the shown order as long as the names
  // sort that way.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace mrv::test
