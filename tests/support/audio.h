// Test support for sound: signals, WAV and MIDI files made in code, files
// encoded with FFmpeg (OGG, MP3, FLAC, compressed WAV), and measurements of
// the headless mixer's WAV output. Header-only, so benchmarks can use it.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mrv::test {

// ---------------------------------------------------------------------------
// Signals (interleaved 16-bit samples)
// ---------------------------------------------------------------------------

inline std::vector<int16_t> Constant(int frames, int channels, int16_t value) {
  return std::vector<int16_t>(static_cast<size_t>(frames) * channels, value);
}

inline std::vector<int16_t> Tone(int frames, int channels, int rate, double hz, double amplitude) {
  std::vector<int16_t> s(static_cast<size_t>(frames) * channels);
  for (int f = 0; f < frames; ++f) {
    auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * f / rate)));
    for (int c = 0; c < channels; ++c) s[static_cast<size_t>(f) * channels + c] = v;
  }
  return s;
}

inline void Put(std::string* out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

// A 16-bit PCM WAV file. `dataLength` overrides the data chunk's length field.
inline std::string Wav(const std::vector<int16_t>& samples, int channels, int rate,
                       int64_t dataLength = -1) {
  uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  std::string w = "RIFF";
  Put(&w, 36 + bytes, 4);
  w += "WAVEfmt ";
  Put(&w, 16, 4);
  Put(&w, 1, 2);
  Put(&w, static_cast<uint32_t>(channels), 2);
  Put(&w, static_cast<uint32_t>(rate), 4);
  Put(&w, static_cast<uint32_t>(rate * channels * 2), 4);
  Put(&w, static_cast<uint32_t>(channels * 2), 2);
  Put(&w, 16, 2);
  w += "data";
  Put(&w, dataLength >= 0 ? static_cast<uint32_t>(dataLength) : bytes, 4);
  w.append(reinterpret_cast<const char*>(samples.data()), bytes);
  return w;
}

// A format-0 MIDI file: one channel playing `notes` notes of `ms` each on a piano.
inline std::string Midi(int notes, int ms) {
  std::string track;
  auto delta = [&](uint32_t ticks) {  // variable-length quantity
    char buf[5];
    int n = 0;
    buf[n++] = static_cast<char>(ticks & 0x7F);
    while (ticks >>= 7) buf[n++] = static_cast<char>(0x80 | (ticks & 0x7F));
    while (n--) track.push_back(buf[n]);
  };
  auto event = [&](uint32_t ticks, std::initializer_list<int> bytes) {
    delta(ticks);
    for (int b : bytes) track.push_back(static_cast<char>(b));
  };
  event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 500000 us per quarter: 1 tick = 1 ms at 500 ppq
  event(0, {0xC0, 0x00});
  for (int i = 0; i < notes; ++i) {
    event(0, {0x90, 60 + (i % 12), 110});
    event(static_cast<uint32_t>(ms), {0x80, 60 + (i % 12), 0});
  }
  event(0, {0xFF, 0x2F, 0x00});
  std::string m = "MThd";
  Put(&m, 0x06000000, 4);  // big-endian 6
  m += std::string("\x00\x00\x00\x01\x01\xF4", 6);  // format 0, 1 track, 500 ppq
  m += "MTrk";
  uint32_t len = static_cast<uint32_t>(track.size());
  for (int i = 3; i >= 0; --i) m.push_back(static_cast<char>(len >> (8 * i)));
  return m + track;
}

// ---------------------------------------------------------------------------
// Encoding with FFmpeg
// ---------------------------------------------------------------------------

// Encodes interleaved 16-bit samples with an FFmpeg encoder ("libvorbis",
// "libmp3lame", "flac", "adpcm_ms", "pcm_mulaw") into a container ("ogg",
// "mp3", "flac", "wav"); returns the file's bytes.
inline std::string Encode(const char* encoder, const char* container,
                          const std::vector<int16_t>& samples, int channels, int rate) {
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
  if (!codec) throw std::runtime_error(std::string("no encoder ") + encoder);
  AVFormatContext* fmt = nullptr;
  avformat_alloc_output_context2(&fmt, nullptr, container, nullptr);
  AVStream* st = avformat_new_stream(fmt, nullptr);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  av_channel_layout_default(&ctx->ch_layout, channels);
  ctx->sample_rate = rate;
  ctx->sample_fmt = codec->sample_fmts[0];
  ctx->bit_rate = 128000;
  if (std::string(encoder) == "libvorbis") {  // quality mode suits every rate and layout
    ctx->bit_rate = 0;
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = 6 * FF_QP2LAMBDA;
  }
  ctx->time_base = {1, rate};
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(ctx, codec, nullptr) < 0) throw std::runtime_error("cannot open encoder");
  avcodec_parameters_from_context(st->codecpar, ctx);
  st->time_base = ctx->time_base;
  avio_open_dyn_buf(&fmt->pb);
  if (avformat_write_header(fmt, nullptr) < 0) throw std::runtime_error("cannot write header");

  SwrContext* swr = nullptr;
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, channels);
  swr_alloc_set_opts2(&swr, &layout, ctx->sample_fmt, rate, &layout, AV_SAMPLE_FMT_S16, rate, 0,
                      nullptr);
  swr_init(swr);
  int frameSize = ctx->frame_size > 0 ? ctx->frame_size : 1024;
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(ctx, pkt) == 0) {
      av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
      pkt->stream_index = st->index;
      av_interleaved_write_frame(fmt, pkt);
    }
  };
  int total = static_cast<int>(samples.size() / channels);
  for (int at = 0; at < total; at += frameSize) {
    int n = std::min(frameSize, total - at);
    frame->nb_samples = n;
    frame->format = ctx->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    frame->sample_rate = rate;
    av_frame_get_buffer(frame, 0);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(samples.data() + static_cast<size_t>(at) * channels);
    swr_convert(swr, frame->data, n, &in, n);
    frame->pts = at;
    avcodec_send_frame(ctx, frame);
    av_frame_unref(frame);
    drain();
  }
  avcodec_send_frame(ctx, nullptr);
  drain();
  av_write_trailer(fmt);
  uint8_t* buf = nullptr;
  int size = avio_close_dyn_buf(fmt->pb, &buf);
  std::string out(reinterpret_cast<char*>(buf), static_cast<size_t>(size));
  av_free(buf);
  fmt->pb = nullptr;
  av_frame_free(&frame);
  av_packet_free(&pkt);
  swr_free(&swr);
  av_channel_layout_uninit(&layout);
  avcodec_free_context(&ctx);
  avformat_free_context(fmt);
  return out;
}

// ---------------------------------------------------------------------------
// Measuring the mixer's output
// ---------------------------------------------------------------------------

// The --audio-out WAV of a headless run (44100 Hz stereo; frame 0 is virtual time 0).
struct Capture {
  std::vector<int16_t> s;

  static Capture Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string bytes = ss.str();
    Capture c;
    if (bytes.size() > 44)
      c.s.assign(reinterpret_cast<const int16_t*>(bytes.data() + 44),
                 reinterpret_cast<const int16_t*>(bytes.data() + 44 + (bytes.size() - 44) / 4 * 4));
    return c;
  }
  int64_t Frames() const { return static_cast<int64_t>(s.size() / 2); }
  static int64_t FrameAt(double ms) { return static_cast<int64_t>(ms * 44100 / 1000); }
  int16_t Left(int64_t frame) const { return s[static_cast<size_t>(2 * frame)]; }
  int16_t Right(int64_t frame) const { return s[static_cast<size_t>(2 * frame + 1)]; }
  // Root mean square of the left side over [fromMs, toMs).
  double Rms(double fromMs, double toMs) const {
    int64_t a = std::max<int64_t>(0, FrameAt(fromMs)), b = std::min(Frames(), FrameAt(toMs));
    double sum = 0;
    for (int64_t f = a; f < b; ++f) sum += double(Left(f)) * Left(f);
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
  }
  // Level in dB of the window against a reference RMS.
  double Db(double fromMs, double toMs, double reference) const {
    return 20 * std::log10(std::max(Rms(fromMs, toMs), 1e-9) / reference);
  }
  // First frame at or after `from` whose left sample's magnitude exceeds `level`; -1 if none.
  int64_t FirstAbove(int64_t from, int level) const {
    for (int64_t f = std::max<int64_t>(0, from); f < Frames(); ++f)
      if (std::abs(Left(f)) > level) return f;
    return -1;
  }
  // Last frame whose magnitude exceeds `level`; -1 if none.
  int64_t LastAbove(int level) const {
    for (int64_t f = Frames() - 1; f >= 0; --f)
      if (std::abs(Left(f)) > level) return f;
    return -1;
  }
};

}  // namespace mrv::test
