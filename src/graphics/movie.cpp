// Movie playback: `avi`, `mpegplay` and `movie` decode the file with FFmpeg
// and draw its pictures into the window's picture at the movie's rectangle,
// on the engine's clock; the sound goes to the mixer's movie stream at the
// music volume. A synchronous movie keeps the engine in its wait loop; an
// asynchronous one advances on the 30 ms timer while the script runs; and
// the movie commands, their rows at the end.

#include "graphics/movie.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <filesystem>

#include "script/context.h"
#include "graphics/graphics.h"
#include "graphics/scene_internal.h"
#include "input/input.h"
#include "platform/medialibs.h"
#include "platform/platform.h"
#include "resource/resource.h"
#include "script/args.h"
#include "script/error.h"
#include "script/sjis.h"
#include "sound/sound.h"

namespace mrv::gfx {

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

namespace {

// TakeSound resamples to this rate and Advance counts milliseconds with it. MovieAudioWrite is
// passed no rate, so the mixer's movie stream has to agree with this number.
constexpr int kRate = 44100;

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = "";
  // For a code it does not know, av_strerror still writes a generic text, so its result needs no
  // check.
  Av().av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// On failure *codec ends up null, which lets Open give up this stream and go on with the other
// one. It expects *codec to be null on entry, as Close leaves it, because the early return does
// not touch it.
bool MovieDecoder::OpenCodec(int stream, AVCodecContext** codec) {
  const FfmpegCalls& av = *Ffmpeg();
  const AVCodec* decoder = av.avcodec_find_decoder(format_->streams[stream]->codecpar->codec_id);
  if (!decoder) return false;
  *codec = av.avcodec_alloc_context3(decoder);
  if (*codec && av.avcodec_parameters_to_context(*codec, format_->streams[stream]->codecpar) >= 0 &&
      av.avcodec_open2(*codec, decoder, nullptr) >= 0)
    return true;
  av.avcodec_free_context(codec);
  return false;
}

// Leaves the decoder either fully open or as Close leaves it: the failures after the file is
// touched go through Close, which also releases a half-built state. Decoding starts only with the
// first Step.
bool MovieDecoder::Open(const std::string& path, int width, int height, std::string* error,
                        bool* noLibraries) {
  // A decoder can be opened again while it still holds a movie; Rewind depends on this.
  Close();
  path_ = path;
  width_ = std::clamp(width, 1, limits::kMovieSide);
  height_ = std::clamp(height, 1, limits::kMovieSide);
  const FfmpegCalls* calls = Ffmpeg();
  // Written on success as well as failure, so the caller can tell missing libraries from a file
  // that cannot be played.
  if (noLibraries) *noLibraries = !calls;
  if (!calls) {
    *error = "the media libraries cannot be loaded";
    return false;
  }
  const FfmpegCalls& av = *calls;
  Av().av_log_set_level(AV_LOG_FATAL);
  // When the open fails, FFmpeg frees the context and sets format_ back to null, so the Close
  // below does not close it a second time.
  int r = av.avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
  if (r >= 0) r = av.avformat_find_stream_info(format_, nullptr);
  if (r < 0) {
    *error = ErrorText(r);
    Close();
    return false;
  }
  // A stream that is not there gives a negative number, and HasVideo and HasSound test just that
  // sign.
  video_ = av.av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  audio_ = av.av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  // A stream whose codec cannot be opened counts as missing. A movie with a known picture format
  // and an unknown sound format therefore plays silently instead of failing.
  if (video_ >= 0 && !OpenCodec(video_, &videoCodec_)) video_ = -1;
  if (audio_ >= 0 && !OpenCodec(audio_, &audioCodec_)) audio_ = -1;
  if (video_ < 0 && audio_ < 0) {
    *error = "no picture or sound that can be decoded";
    Close();
    return false;
  }
  packet_ = av.av_packet_alloc();
  frame_ = Av().av_frame_alloc();
  return true;
}

// Can be called repeatedly and on a decoder that was never opened. It keeps path_, width_ and
// height_, which Rewind needs afterwards.
void MovieDecoder::Close() {
  // Ffmpeg() gives null when the libraries are missing, and the destructor runs then too, so the
  // table is only dereferenced when something made with it exists.
  if (format_ || packet_ || videoCodec_ || audioCodec_) {
    const FfmpegCalls& av = *Ffmpeg();
    av.avcodec_free_context(&videoCodec_);
    av.avcodec_free_context(&audioCodec_);
    av.av_packet_free(&packet_);
    if (format_) av.avformat_close_input(&format_);
  }
  toPicture_.Free();
  toWindow_.Free();
  if (frame_) Av().av_frame_free(&frame_);
  if (converter_) Av().swr_free(&converter_);
  // No decoded frame matches -1, so the first sound frame after a reopen builds a new converter
  // even if its rate and channels are the same as before.
  converterFormat_ = -1;
  video_ = audio_ = -1;
  lastMs_ = 0;
  errors_ = 0;
  done_ = false;
  frames.clear();
  bytesAhead_ = 0;
  sound.clear();
}

// On failure Open has already closed the decoder; the reason is dropped and the caller only learns
// that it cannot go on. The file has to be on disk still, which is why a temporary copy is kept
// until StopMovie.
bool MovieDecoder::Rewind() {
  const std::string path = path_;
  std::string error;
  return Open(path, width_, height_, &error);
}

// One packet may yield no picture, one or several, so callers loop on the state of `frames` and
// `sound` and not on the number of steps. After it returns false, both may still hold data to be
// taken.
bool MovieDecoder::Step() {
  if (done_) return false;
  const FfmpegCalls& av = *Ffmpeg();
  if (av.av_read_frame(format_, packet_) < 0) {
    // The end (or a read error): what the decoders still hold comes out.
    if (videoCodec_ && av.avcodec_send_packet(videoCodec_, nullptr) >= 0) TakePictures();
    // A null packet puts a codec into draining mode: it hands out the frames it was holding back
    // and takes no more packets until the file is reopened.
    if (audioCodec_ && av.avcodec_send_packet(audioCodec_, nullptr) >= 0) TakeSound(true);
    done_ = true;
    return false;
  }
  // Packets of other streams, such as subtitles or a second language, match neither number and are
  // only released below.
  AVCodecContext* codec = packet_->stream_index == video_   ? videoCodec_
                          : packet_->stream_index == audio_ ? audioCodec_
                                                            : nullptr;
  if (codec) {
    // The count goes back to 0 whenever a picture or sound frame comes out, so scattered damage is
    // tolerated and only an unbroken run longer than the limit ends the movie.
    if (av.avcodec_send_packet(codec, packet_) < 0 && ++errors_ > limits::kMovieBadPackets)
      done_ = true;
    // The codec is emptied after each packet, since FFmpeg refuses new input while its output
    // waits to be fetched.
    if (codec == videoCodec_) TakePictures();
    else TakeSound(false);
  }
  // av_read_frame hands over a reference to the packet's data, which would leak if it were not
  // dropped before the next read.
  av.av_packet_unref(packet_);
  return !done_;
}

MovieFrame& MovieFrame::operator=(MovieFrame&& o) noexcept {
  // Without this test a self-assignment would free the picture and then keep the dangling pointer.
  if (this != &o) {
    if (picture_) Av().av_frame_free(&picture_);
    ms = o.ms;
    picture_ = o.picture_;
    o.picture_ = nullptr;
  }
  return *this;
}

MovieFrame::~MovieFrame() {
  if (picture_) Av().av_frame_free(&picture_);
}

// Moves the pictures the codec has ready into `frames`, each with its due time counted from the
// stream's first time stamp.
void MovieDecoder::TakePictures() {
  const FfmpegCalls& av = *Ffmpeg();
  const AVStream* stream = format_->streams[video_];
  while (av.avcodec_receive_frame(videoCodec_, frame_) == 0) {
    errors_ = 0;
    int64_t ts = frame_->best_effort_timestamp;
    // For a picture without a time stamp: 40 ms after the one before, that is 25 pictures a
    // second.
    int64_t ms = lastMs_ + 40;
    if (ts != AV_NOPTS_VALUE) {
      if (stream->start_time != AV_NOPTS_VALUE) ts -= stream->start_time;
      // With a time base of 1/90000, a start time of 90000 and a stamp of 93600, ts becomes 3600
      // and ms becomes 40.
      ms = Av().av_rescale_q(ts, stream->time_base, AVRational{1, 1000});
    }
    // Damaged stamps may be negative or huge; the clamp keeps them in a range the 32-bit clock
    // arithmetic can handle.
    lastMs_ = ms = std::clamp<int64_t>(ms, 0, INT32_MAX);
    AVFrame* picture = frame_->width > 0 && frame_->height > 0 ? Av().av_frame_alloc() : nullptr;
    if (picture) {
      // Moves the buffers without copying pixels and leaves frame_ blank for the next receive. The
      // size is added only after the move, when `picture` owns the buffers.
      Av().av_frame_move_ref(picture, frame_);
      bytesAhead_ += FrameBytes(*picture);
      frames.emplace_back(ms, picture);
    }
    // Does nothing after a move, but releases the buffers of a picture that was skipped for its
    // size or for lack of memory.
    Av().av_frame_unref(frame_);
  }
}

// Counts whole reference-counted buffers, padding included, because that is the memory a waiting
// picture holds. TakePictures adds this figure and TakeFrame subtracts it, so both must use the
// same function.
size_t MovieDecoder::FrameBytes(const AVFrame& f) {
  size_t bytes = 0;
  for (int i = 0; i < AV_NUM_DATA_POINTERS && f.buf[i]; ++i) bytes += f.buf[i]->size;
  return bytes;
}

// `frames` must not be empty. Taking pictures out any other way would leave bytesAhead_ too high,
// and Advance would stop decoding early.
MovieFrame MovieDecoder::TakeFrame() {
  MovieFrame f = std::move(frames.front());
  frames.pop_front();
  // The minimum keeps the unsigned count from wrapping round to a huge value.
  bytesAhead_ -= std::min(bytesAhead_, FrameBytes(*f.Picture()));
  return f;
}

// Returns null when FFmpeg cannot convert the format. That result is remembered like a good one,
// so a movie of such a format does not try to build a scaler for each picture. The context stays
// owned by the Scaler and is valid until the next change or Free.
SwsContext* MovieDecoder::Scaler::For(const AVFrame& f, int width, int height, int format) {
  if (f.width != fromW || f.height != fromH || f.format != fromFormat || width != toW ||
      height != toH || format != toFormat) {
    const FfmpegCalls& av = *Ffmpeg();
    av.sws_freeContext(context);
    context = av.sws_getContext(f.width, f.height, static_cast<AVPixelFormat>(f.format), width, height,
                                static_cast<AVPixelFormat>(format), SWS_BILINEAR, nullptr, nullptr,
                                nullptr);
    fromW = f.width;
    fromH = f.height;
    fromFormat = f.format;
    toW = width;
    toH = height;
    toFormat = format;
  }
  return context;
}

void MovieDecoder::Scaler::Free() {
  if (context) Ffmpeg()->sws_freeContext(context);
  *this = Scaler();
}

// Only emptiness and depth are checked here, so `to` must really have the size given to Open.
// PlayMovie ensures this by opening the decoder with the width and height of the surface it
// created.
bool MovieDecoder::Convert(const MovieFrame& frame, Surface* to) {
  const AVFrame* f = frame.Picture();
  if (!f || to->Empty() || to->BitCount() != 24) return false;
  SwsContext* scaler = toPicture_.For(*f, width_, height_, AV_PIX_FMT_BGR24);
  if (!scaler) return false;
  // The scaler's vector code writes whole groups of pixels, and converts a
  // row's last pixels only where its stride has room for the group: its
  // rows have a wide stride and room at the end, and are copied over.
  const int stride = FFALIGN(width_ * 3, 32);
  rows_.resize(static_cast<size_t>(stride) * height_ + 64);
  uint8_t* planes[4] = {rows_.data(), nullptr, nullptr, nullptr};
  int strides[4] = {stride, 0, 0, 0};
  Ffmpeg()->sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, strides);
  for (int y = 0; y < height_; ++y)
    std::copy_n(rows_.data() + static_cast<size_t>(y) * stride, 3 * width_, to->Row(y));
  return true;
}

bool MovieDecoder::ConvertForWindow(const MovieFrame& frame, const WindowRows& target) {
  const AVFrame* f = frame.Picture();
  int stride = 0;
  // The rows are asked for before the scaler is looked up: once the target has given them they
  // must be filled, hence the black picture below instead of a failure.
  uint8_t* rows = f ? target(f->width, f->height, &stride) : nullptr;
  if (!rows) return false;
  SwsContext* scaler = toWindow_.For(*f, f->width, f->height, AV_PIX_FMT_BGR0);
  if (!scaler) {
    // A format the scaler does not know shows black, as it would in the picture.
    std::fill_n(rows, static_cast<size_t>(stride) * f->height, uint8_t{0});
    return true;
  }
  uint8_t* planes[4] = {rows, nullptr, nullptr, nullptr};
  int strides[4] = {stride, 0, 0, 0};
  Ffmpeg()->sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, strides);
  return true;
}

// Appends what the codec has ready to `sound` as interleaved stereo. With `flush` set, at the end
// of the file, it also fetches the samples the resampler still holds back.
void MovieDecoder::TakeSound(bool flush) {
  const FfmpegCalls& av = *Ffmpeg();
  auto convert = [&](const uint8_t** in, int count) {
    if (!converter_) return;
    // This is an upper bound. `sound` grows by that much, the converter writes straight into it,
    // and the second resize cuts it back to what was written, or to nothing if the conversion
    // failed.
    const int room = Av().swr_get_out_samples(converter_, count);
    if (room <= 0) return;
    const size_t at = sound.size();
    sound.resize(at + 2 * static_cast<size_t>(room));
    uint8_t* out = reinterpret_cast<uint8_t*>(sound.data() + at);
    const int got = Av().swr_convert(converter_, &out, room, in, count);
    sound.resize(at + 2 * static_cast<size_t>(std::max(got, 0)));
  };
  while (av.avcodec_receive_frame(audioCodec_, frame_) == 0) {
    errors_ = 0;
    const AVChannelLayout& layout = frame_->ch_layout;
    // A stream may change its format midway, so each frame is compared with the one the converter
    // was built for.
    if (frame_->sample_rate != converterRate_ || frame_->format != converterFormat_ ||
        layout.nb_channels != converterChannels_) {
      convert(nullptr, 0);  // the old converter's tail
      Av().swr_free(&converter_);
      AVChannelLayout in{};
      // The default layout for the channel count is used, so a frame that states no speaker order
      // still gets one.
      Av().av_channel_layout_default(&in, layout.nb_channels);
      AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
      if (frame_->sample_rate > 0 && layout.nb_channels > 0 &&
          Av().swr_alloc_set_opts2(&converter_, &out, AV_SAMPLE_FMT_S16, kRate, &in,
                              static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0,
                              nullptr) >= 0 &&
          Av().swr_init(converter_) < 0)
        Av().swr_free(&converter_);
      Av().av_channel_layout_uninit(&in);
      // Recorded even if no converter could be built, so that it is tried again only when the
      // format changes and not for each frame.
      converterRate_ = frame_->sample_rate;
      converterFormat_ = frame_->format;
      converterChannels_ = layout.nb_channels;
    }
    convert(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    Av().av_frame_unref(frame_);
  }
  if (flush) convert(nullptr, 0);
}

// ---------------------------------------------------------------------------
// Playing
// ---------------------------------------------------------------------------

namespace {

// Milliseconds of the movie played at the engine's clock.
int64_t Position(Engine& e, const MoviePlayback& p) {
  const uint32_t now = p.paused ? p.pausedAt : e.platform.Ticks();
  // The unsigned subtraction stays right when the 32-bit clock wraps: a start of 4294967000 and a
  // clock of 200 give 496 ms.
  return static_cast<uint32_t>(now - p.start);
}

// Does the movie cover the window's whole picture, so that the window can
// show its pictures alone?
bool CoversWindow(const Engine& e, const MoviePlayback& p) {
  return p.x == 0 && p.y == 0 && p.picture.Width() == e.screenWidth &&
         p.picture.Height() == e.screenHeight;
}

// Hands a picture that covers the window to the platform at its own size,
// converted straight into the platform's rows; false when the platform
// cannot have it.
bool PresentAlone(Engine& e, MovieDecoder& d, const MovieFrame& f) {
  const bool converted = d.ConvertForWindow(f, [&](int width, int height, int* stride) {
    return e.platform.BeginMoviePicture(width, height, stride);
  });
  if (converted) e.platform.ShowMoviePicture();
  return converted;
}

// Shows a decoded picture: straight in the window where the movie covers
// it alone (converted into the playback's picture only when the window's
// picture is next needed), else converted and drawn over the window's
// picture.
void ShowFrame(Engine& e, MoviePlayback& p, MovieFrame f) {
  // Set before anything is drawn, because OverlayMovie leaves the movie out until `shown` is true.
  p.shown = true;
  if (CoversWindow(e, p) && PresentAlone(e, p.decoder, f)) {
    p.unconverted = std::move(f);
    return;
  }
  // An older picture kept here would be converted over the new one by OverlayMovie.
  p.unconverted = MovieFrame();
  p.decoder.Convert(f, &p.picture);
  ShowWindowPicture(e);
}

// Moves the movie on to the engine's clock: decodes what is due, shows the
// newest picture that is due and hands the mixer what sound it takes. True
// once everything was shown and played.
bool Advance(Engine& e, MoviePlayback& p) {
  // A paused movie reports false, so a caller keeps waiting; one that has ended goes on reporting
  // true without decoding.
  if (p.paused || p.ended) return p.ended;
  MovieDecoder& d = p.decoder;
  const int64_t t = Position(e, p);
  // Counted in single samples, two to a frame, like sound.size(): a limit of 500 ms would give
  // 44100.
  const size_t soundAhead = 2 * static_cast<size_t>(kRate) * limits::kMovieSoundAheadMs / 1000;
  while (!d.Done() && static_cast<int>(d.frames.size()) < limits::kMovieFramesAhead &&
         d.BytesAhead() < limits::kMovieBytesAhead) {
    // Decodes until one picture lies in the future, since only then is it known which is the
    // newest one due. The limits in the loop's condition bound the memory when sound and pictures
    // lie far apart in the file.
    const bool wantPicture = d.HasVideo() && (d.frames.empty() || d.frames.back().ms <= t);
    const bool wantSound = d.HasSound() && d.sound.size() < soundAhead;
    if (!wantPicture && !wantSound) break;
    d.Step();
  }
  // The newest picture that is due; the late ones before it are dropped.
  while (d.frames.size() > 1 && d.frames[1].ms <= t) d.TakeFrame();
  if (!d.frames.empty() && d.frames.front().ms <= t) ShowFrame(e, p, d.TakeFrame());
  if (!d.sound.empty()) {
    // The mixer may take less than it is offered; the rest stays in front for the next call. It
    // counts in stereo frames, hence the halving here and the doubling in the erase.
    const int taken = snd::MovieAudioWrite(e, d.sound.data(), static_cast<int>(d.sound.size() / 2));
    d.sound.erase(d.sound.begin(), d.sound.begin() + 2 * static_cast<ptrdiff_t>(taken));
    p.soundFrames += taken;
  }
  // The mixer takes sound ahead of time, so the movie also has to last as long as the sound handed
  // over: 441000 frames keep it going until t reaches 10000 ms.
  return d.Done() && d.frames.empty() && d.sound.empty() && t >= p.soundFrames * 1000 / kRate;
}

// Milliseconds until the next picture is due, 1 to kMoviePauseMs.
uint32_t UntilNextPicture(Engine& e, const MoviePlayback& p) {
  const std::deque<MovieFrame>& frames = p.decoder.frames;
  // A picture due at 120 with the movie at 107 gives 13; one already late gives 1. A movie without
  // waiting pictures, such as one with sound only, uses the longest pause.
  const int64_t wait = frames.empty() ? limits::kMoviePauseMs : frames.front().ms - Position(e, p);
  return static_cast<uint32_t>(std::clamp<int64_t>(wait, 1, limits::kMoviePauseMs));
}

// Plays the movie again from its start.
bool Restart(Engine& e, MoviePlayback& p) {
  if (!p.decoder.Rewind()) return false;
  // Position and soundFrames have to go back to zero together, because the end test in Advance
  // compares them.
  p.start = e.platform.Ticks();
  p.soundFrames = 0;
  p.ended = false;
  return true;
}

// Where the file of a movie is: a loose file, or a copy taken out of the
// archives into the temporary folder. Empty when it is nowhere.
std::string FindMovie(Engine& e, const std::string& name, bool* temporary) {
  *temporary = false;
  // A loose file wins over one in the archives. When *temporary comes back true, the caller has to
  // delete the copy.
  std::string path = res::ResolvePath(e, name);
  if (!path.empty()) return path;
  std::string extracted = name;
  if (!res::ExtractToTemp(e, &extracted)) return "";
  *temporary = true;
  return extracted;
}

}  // namespace

void OverlayMovie(Engine& e) {
  MovieState& m = e.gfx.movie;
  if (!m.playback || !m.playback->shown) return;
  MoviePlayback& p = *m.playback;
  // Conversion happens at most once per picture; later calls blit the result kept in p.picture.
  if (p.unconverted) {
    p.decoder.Convert(p.unconverted, &p.picture);
    p.unconverted = MovieFrame();
  }
  e.gfx.effects.window.Blit(p.x, p.y, p.picture.Width(), p.picture.Height(), p.picture, 0, 0);
}

// Also used by PlayMovie to clean up after a failed open, when there is a temporary file but no
// playback yet.
void StopMovie(Engine& e) {
  MovieState& m = e.gfx.movie;
  const bool existed = m.playback != nullptr;
  if (existed) snd::MovieAudioEnd(e);
  // Destroying the playback closes the movie file, which has to come before the removal below:
  // Windows does not delete a file that is open this way.
  m.playback.reset();
  m.moviePlaying = m.paintSuppressed = false;
  if (!m.tempFile.empty()) {
    std::error_code ec;
    std::filesystem::remove(m.tempFile, ec);
    m.tempFile.clear();
  }
  // Comes after the reset, so OverlayMovie finds no playback and the movie is not drawn again.
  if (existed) Present(e);  // the window shows its own picture again
}

// Returns 0 only when the media libraries are missing. A file that is not found under noLoadError,
// or that cannot be decoded, still gives 1, the value mpegplay2 passes to the script.
int PlayMovie(Engine& e, const std::string& name, MovieKind kind, bool click) {
  MovieState& m = e.gfx.movie;
  StopMovie(e);  // an asynchronous one still there
  bool temporary = false;
  const std::string path = FindMovie(e, name, &temporary);
  if (path.empty()) {
    if (e.noLoadError) return 1;
    ErrorReport(e, "ロードエラー", Format("ファイル%sを開けません。", SjisToUtf8(name).c_str()));
  }
  // Noted before the file is opened, so that StopMovie removes the copy if opening fails.
  if (temporary) m.tempFile = path;
  auto p = std::make_unique<MoviePlayback>();
  const bool placed = kind == MovieKind::Movie;
  p->x = placed ? m.x : 0;
  p->y = placed ? m.y : 0;
  const int w = placed ? m.width : e.screenWidth, h = placed ? m.height : e.screenHeight;
  std::string error;
  bool noLibraries = false;
  const bool opened = p->picture.Create(std::clamp(w, 1, limits::kMovieSide),
                                        std::clamp(h, 1, limits::kMovieSide), 24) &&
                      p->decoder.Open(path, p->picture.Width(), p->picture.Height(), &error,
                                      &noLibraries);
  if (!opened) {
    StopMovie(e);
    if (kind == MovieKind::Avi) ErrorReport(e, "AVI Error 1", error);
    // Like a filter graph that cannot render the file: the wait ends at once.
    return noLibraries ? 0 : 1;
  }
  // The clock starts after the file is opened, so the time spent on that does not make the first
  // pictures late.
  p->start = e.platform.Ticks();
  m.playback = std::move(p);
  m.moviePlaying = kind != MovieKind::Avi;
  m.paintSuppressed = true;
  snd::MovieAudioBegin(e);
  // The playback stays in place and MovieTimerTick carries it on from here.
  if (kind == MovieKind::Movie && m.movieAsync) return 1;

  MoviePlayback& playing = *m.playback;
  // On the virtual clock the loop looks in every 7 ms. In a window every
  // wake-up costs the processor, so the loop sleeps until the next picture
  // is due (at most kMoviePauseMs, which keeps clicks and the sound timely)
  // and then takes every event that waits.
  const bool virtualClock = e.platform.IsHeadless();
  // Zero lets the first pass decode and show the first picture without a wait.
  uint32_t pause = 0;
  for (;;) {
    if (virtualClock) {
      input::PumpOne(e, 5);
    } else {
      e.platform.Sleep(pause);
      while (input::PumpOne(e, 0)) {
      }
    }
    const bool skipped = click && e.input.advance;
    // `avi` does not react to a reset from the menu while it plays; the other kinds leave the
    // loop.
    const bool reset = kind != MovieKind::Avi && e.menuResetRequested;
    if (skipped || reset) break;
    if (Advance(e, playing)) {
      // If the file cannot be reopened for the next round, a looping movie ends like any other.
      if (!(kind == MovieKind::Movie && m.movieLoop) || !Restart(e, playing)) break;
    }
    if (virtualClock) e.platform.Sleep(2);
    else pause = UntilNextPicture(e, playing);
  }
  StopMovie(e);
  return 1;
}

void MovieTimerTick(Engine& e) {
  MovieState& m = e.gfx.movie;
  if (!m.playback || !m.movieAsync) return;
  MoviePlayback& p = *m.playback;
  // The finished playback is kept, so its last picture stays over the window until StopMovie.
  if (Advance(e, p) && !(m.movieLoop && Restart(e, p))) p.ended = true;
}

void PauseMovie(Engine& e) {
  MovieState& m = e.gfx.movie;
  // A second pause must not move pausedAt, or the time between the two would count as played.
  if (!m.playback || m.playback->paused) return;
  m.playback->paused = true;
  m.playback->pausedAt = e.platform.Ticks();
}

void ResumeMovie(Engine& e) {
  MovieState& m = e.gfx.movie;
  if (!m.playback || !m.playback->paused) return;
  MoviePlayback& p = *m.playback;
  // Shifts the start by the length of the pause. With start 1000, pause at 5000 and resume at
  // 8000, start becomes 4000 and the position is 4000 ms, just as it was when paused.
  p.start += e.platform.Ticks() - p.pausedAt;
  p.paused = false;
}

// ---------------------------------------------------------------------------
// Movies
// ---------------------------------------------------------------------------

static void CmdAvi(Engine& e) {
  // Read in its own statement, because C++ does not fix the order in which a call's arguments are
  // evaluated and the name comes first in the script.
  std::string name = ReadStringExpr(e);
  PlayMovie(e, name, MovieKind::Avi, ReadNextNumber(e) != 0);
}

static void CmdMpegplay(Engine& e) {
  std::string name = ReadStringExpr(e);
  PlayMovie(e, name, MovieKind::Mpeg, ReadNextNumber(e) != 0);
  // The click that broke off the wait loop is still set here and would otherwise count for the
  // text that follows.
  e.input.advance = false;
}

static void CmdMpegplay2(Engine& e) {
  const int n = ReadNumVar(e, "mpegplay2の第一引数は数字変数です。");
  ExpectComma(e);
  std::string name = ReadStringExpr(e);
  // The variable is written only after the movie has ended, since PlayMovie returns its result
  // then.
  StoreNumber(e, n, PlayMovie(e, name, MovieKind::Mpeg, ReadNextNumber(e) != 0));
}

static void CmdMovie(Engine& e) {
  MovieState& m = e.gfx.movie;
  // A bare word starting with s is taken for `stop`; anything else is read as the file name
  // expression.
  if (const char c = PeekArgument(e); c == 's' || c == 'S') {
    if (ReadKeyword(e, {"stop"}) < 0) ErrorReport(e, "エラー", "movie命令への指定が間違っています。");
    if (m.playback) {
      StopMovie(e);
      m.movieAsync = false;
    }
  } else {
    std::string name = ReadStringExpr(e);
    // These live in MovieState and outlast the command, so they are reset before the words are
    // read; otherwise a plain `movie` would inherit the loop or rectangle of the one before.
    m.movieLoop = m.movieAsync = false;
    m.x = m.y = 0;
    m.width = e.screenWidth;
    m.height = e.screenHeight;
    bool click = false;
    while (CommaFollows(e)) {
      ExpectComma(e);
      switch (ReadKeyword(e, {"pos", "position", "click", "loop", "async"})) {
        case 0:
        case 1:
          // Four separate statements keep the numbers in script order: x, y, width, height.
          m.x = ReadNextNumber(e);
          m.y = ReadNextNumber(e);
          m.width = ReadNextNumber(e);
          m.height = ReadNextNumber(e);
          break;
        case 2: click = true; break;
        case 3: m.movieLoop = true; break;
        case 4: m.movieAsync = true; break;
        default: ErrorReport(e, "エラー", "movie命令に与えるパラメータが間違っています。");
      }
    }
    PlayMovie(e, name, MovieKind::Movie, click);
  }
  Present(e);
  e.input.advance = false;
}

static void CmdSwf(Engine&) {}

static const CommandRow kMovieCommands[] = {
    // movies
    {"avi", CmdAvi, PhaseGroup::Game, "avi file:movie, click", "plays a movie"},
    {"mpegplay", CmdMpegplay, PhaseGroup::Game, "mpegplay file:movie, click", "plays a movie"},
    {"mpegplay2", CmdMpegplay2, PhaseGroup::Game, "mpegplay2 %v, file:movie, click",
     "plays a movie and tells whether it could"},
    {"movie", CmdMovie, PhaseGroup::Game,
     "movie file:movie [, ({pos|position}, x, y, w, h | {click} | {loop} | {async})]... | {stop}",
     "plays a movie, in a rectangle or in the background"},
    {"swf", CmdSwf, PhaseGroup::Game, "swf", "accepted and ignored"},
};

// The reference entries of the movie commands (see CommandDoc).
static const CommandDoc kMovieDocs[] = {
    {"avi",
     "file: the movie, in the game folder or the archives (any format FFmpeg reads: MPEG, "
     "AVI, WMV, MP4 …)\n"
     "click: 1 lets a click end it early; 0 plays it to its end",
     "Plays the movie over the whole window, its sound at the music volume, and waits until it "
     "ends; then the window shows the game's picture again.",
     "`ロードエラー` `ファイル…を開けません。`: the file is not found (unless `noloaderror`)\n"
     "`AVI Error 1` and the decoder's reason: the file cannot be played",
     "nothing", "avi \"op.mpg\", 1"},
    {"mpegplay",
     "file: the movie, in the game folder or the archives\n"
     "click: 1 lets a click end it early; 0 plays it to its end",
     "Plays the movie over the whole window and waits until it ends, as `avi` does; a reset "
     "from the menu also ends it. A file that cannot be played ends at once, without an error. "
     "The click that ended it does not count for the text after it.",
     "`ロードエラー` `ファイル…を開けません。`: the file is not found (unless `noloaderror`)",
     "nothing", "mpegplay \"op.mpg\", 1"},
    {"mpegplay2",
     "%v: set to 1 when the engine could play movies, 0 when it lacks the movie libraries "
     "(FFmpeg)\n"
     "file: the movie, in the game folder or the archives\n"
     "click: 1 lets a click end it early; 0 plays it to its end",
     "As `mpegplay`, and tells the script whether movies can be played here, so that it can "
     "show pictures instead.",
     "`mpegplay2の第一引数は数字変数です。`: the first argument is not a numeric variable\n"
     "`ロードエラー` `ファイル…を開けません。`: the file is not found (unless `noloaderror`)",
     "1 or 0 in %v", "mpegplay2 %0, \"op.mpg\", 1\nif %0 == 0 bg \"bg.png\", 1"},
    {"movie",
     "file: the movie, in the game folder or the archives\n"
     "{pos|position}: followed by x, y, w, h: the movie plays in that rectangle, scaled to it "
     "(up to 4096 pixels a side); left out, over the whole window\n"
     "x: the rectangle's left edge\n"
     "y: its top edge\n"
     "w: its width\n"
     "h: its height",
     "Plays a movie with the words that follow it, in any order: `click` lets a click end it, "
     "`loop` starts it again at its end, `async` plays it in the background while the script "
     "goes on (until it ends or `movie stop`). Without `async` the script waits for its end. "
     "`movie stop` stops a movie playing in the background.",
     "`エラー` `movie命令に与えるパラメータが間違っています。`: a word after the file is none "
     "of these\n"
     "`エラー` `movie命令への指定が間違っています。`: a bare word other than `stop`\n"
     "`ロードエラー` `ファイル…を開けません。`: the file is not found (unless `noloaderror`)",
     "nothing",
     "movie \"op.mpg\", pos, 160, 120, 320, 240, loop, async\nclick\nmovie stop"},
    {"swf", "",
     "Does nothing: Flash movies are not played. The script goes on at once.", "none",
     "nothing", "swf"},
};

// Both tables list the same five commands in the same order; a new command belongs in each.
void RegisterMovieCommands(CommandTable& table) {
  table.Register("Movies", kMovieCommands, kMovieDocs);
}

}  // namespace mrv::gfx
