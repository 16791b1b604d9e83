/*
 * Turns a stream of presented pictures and mixed sound into one encoded file, with the caller and
 * the encoding split over two threads. The calling thread copies its data into items and pushes
 * them on a queue; a single worker pops them in order, converts them to the encoders' formats and
 * muxes the packets. Pictures are counted in video frames and sound in sample frames, so gaps and
 * repeats are settled before anything is queued. The container and encoders are opened only when
 * the first picture gives its size, and sound arriving earlier is held until then. The first
 * failure is kept as the error text, and the worker goes on emptying the queue so that the caller
 * does not block. Finish must come last: it queues the end, waits for the worker and joins it.
 */
#include "platform/video.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/medialibs.h"

namespace mrv {

namespace {

// What an extension asks for.
struct Profile {
  const char* extension;
  const char* format;  // the muxer
  const char* video;   // encoder names
  const char* audio;
};

constexpr Profile kProfiles[] = {
    {".mp4", "mp4", "libx264", "aac"},
    {".webm", "webm", "libvpx-vp9", "libopus"},
    {".mkv", "matroska", "ffv1", "flac"},
};

// The mixer's sound, as the headless platform mixes it.
constexpr int kSoundRate = 44100;
// Pictures waiting for the worker (about 1 MB each) before Advance waits.
constexpr size_t kQueuedPictures = 8;

// Compares the end of the path with ASCII capitals folded to small letters, so "Run.MP4" finds the
// first row. The path has to be longer than the extension: a bare ".mp4" gives null.
const Profile* ProfileOf(const std::string& path) {
  for (const Profile& p : kProfiles) {
    size_t n = std::strlen(p.extension);
    if (path.size() > n) {
      std::string tail = path.substr(path.size() - n);
      for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      if (tail == p.extension) return &p;
    }
  }
  return nullptr;
}

std::string AvError(int code) {
  char text[128] = "unknown error";
  Av().av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

bool VideoWriter::Check(const std::string& path, std::string* error) {
  const Profile* p = ProfileOf(path);
  if (!p) {
    *error = "the video " + path + " needs the extension .mp4, .webm or .mkv";
    return false;
  }
  const EncoderCalls* enc = Encoders();
  if (!enc) {
    *error = "cannot write the video " + path + ": FFmpeg's encoding libraries are missing";
    return false;
  }
  for (const char* name : {p->video, p->audio}) {
    if (!enc->avcodec_find_encoder_by_name(name)) {
      *error = "cannot write the video " + path + ": this FFmpeg has no " + name + " encoder";
      return false;
    }
  }
  // Taken before the open below, which creates the file: afterwards an old file and a new one
  // could not be told apart. The open has no O_TRUNC, so an existing file keeps its content, and
  // only a file made by this test is unlinked.
  bool existed = access(path.c_str(), F_OK) == 0;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot write the video " + path + ": " + std::strerror(errno);
    return false;
  }
  close(fd);
  if (!existed) unlink(path.c_str());
  return true;
}

// The worker and everything FFmpeg's.
struct VideoWriter::Encoder {
  // One piece of work, in the order the game made it.
  struct Item {
    enum Kind { Picture, Sound, End } kind;
    uint64_t count = 0;           // Picture: video frames it stands for; Sound: sound frames; End: ms
    int width = 0, height = 0;    // Picture
    std::vector<uint8_t> bytes;   // Picture: bottom-up BGR rows of width * 3; Sound: stereo s16
  };

  // ---- shared with the worker, under `lock` ----
  std::mutex lock;
  // Both sides wait on this one condition (the worker for an item, the caller for room or for the
  // end), hence notify_all wherever it is signalled.
  std::condition_variable changed;
  std::deque<Item> items;
  size_t pictures = 0;            // Picture items in `items`
  bool finished = false;          // the worker has ended
  std::string error;              // the first failure (the file is not whole)

  // ---- the worker's own ----
  std::string path;
  const Profile* profile = nullptr;
  AVFormatContext* out = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  // Its buffer is allocated once in Open and filled again for each Picture item.
  AVFrame* picture = nullptr;     // the converted picture, resent for repeats
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  int64_t videoPts = 0;           // video frames sent
  int64_t audioPts = 0;           // audio samples sent (at the encoder's rate)
  int audioFrameSize = 1024;
  int planeCount = 1;             // of the converted sound: 2 for a planar format
  size_t sampleBytes = 0;         // bytes of one frame in one plane
  std::vector<uint8_t> planes[2]; // converted sound not yet sent, per plane
  std::vector<Item> early;        // sound that came before the first picture
  bool opened = false;
  // Set by the worker, or by the constructor before the thread starts, so it is read without the
  // lock; `error` is what the caller gets to see.
  bool failed = false;
  std::thread worker;

  ~Encoder() { Close(); }

  // Later failures are usually consequences of the first, so they are dropped. Takes `lock`
  // itself: it must not be called with the lock held, as the mutex is not recursive.
  void Fail(const std::string& why) {
    if (failed) return;
    failed = true;
    std::lock_guard<std::mutex> held(lock);
    if (error.empty()) error = "cannot write the video " + path + ": " + why;
  }

  // Makes, sets up and starts one encoder and adds its stream to `out`, which must exist already.
  // The caller owns the returned context; on null, Fail has been called and the context is freed.
  // The width and height matter for a video encoder only.
  AVCodecContext* OpenCodec(const char* name, AVStream** stream, int width, int height) {
    const EncoderCalls& enc = *Encoders();
    const AVCodec* codec = enc.avcodec_find_encoder_by_name(name);
    AVCodecContext* c = codec ? Ffmpeg()->avcodec_alloc_context3(codec) : nullptr;
    if (!c) {
      Fail(std::string("no ") + name + " encoder");
      return nullptr;
    }
    if (codec->type == AVMEDIA_TYPE_VIDEO) {
      c->width = width;
      c->height = height;
      c->time_base = AVRational{1, kVideoFramesPerSecond};
      c->framerate = AVRational{kVideoFramesPerSecond, 1};
      // At most 60 frames, or two seconds, between key frames, which bounds how far a player has
      // to decode after a seek.
      c->gop_size = kVideoFramesPerSecond * 2;
      c->pix_fmt = AV_PIX_FMT_YUV420P;
      if (std::strcmp(name, "ffv1") == 0) {
        // RGB as it is: the lossless file's frames are the engine's pictures.
        c->pix_fmt = AV_PIX_FMT_BGR0;
        c->level = 3;
        c->slices = 4;
      } else if (std::strcmp(name, "libx264") == 0) {
        enc.av_opt_set(c->priv_data, "preset", "veryfast", 0);
        enc.av_opt_set(c->priv_data, "crf", "20", 0);
      } else {
        enc.av_opt_set(c->priv_data, "deadline", "realtime", 0);
        enc.av_opt_set_int(c->priv_data, "cpu-used", 8, 0);
        enc.av_opt_set_int(c->priv_data, "crf", 32, 0);
        enc.av_opt_set_int(c->priv_data, "row-mt", 1, 0);
        // With libvpx a bit rate of 0 makes crf a constant quality; a non-zero rate would act as a
        // ceiling on it.
        c->bit_rate = 0;
      }
    } else {
      c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
      c->sample_rate = kSoundRate;
      if (codec->supported_samplerates) {
        // The list ends with 0. The first rate is the fallback for an encoder that cannot take
        // 44100; the converter made in Open then resamples to it, and audioPts counts in that
        // rate.
        c->sample_rate = codec->supported_samplerates[0];
        for (const int* r = codec->supported_samplerates; *r; ++r)
          if (*r == kSoundRate) c->sample_rate = kSoundRate;
      }
      Av().av_channel_layout_default(&c->ch_layout, 2);
      c->time_base = AVRational{1, c->sample_rate};
      if (std::strcmp(name, "flac") != 0) c->bit_rate = 160000;
    }
    c->thread_count = 0;  // as many as the encoder likes
    // Must be set before avcodec_open2: such containers want the codec's headers once in the file
    // header, and the encoder decides at opening where it puts them.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = Ffmpeg()->avcodec_open2(c, codec, nullptr);
    if (r < 0) {
      Fail(std::string("the ") + name + " encoder does not start: " + AvError(r));
      Ffmpeg()->avcodec_free_context(&c);
      return nullptr;
    }
    *stream = enc.avformat_new_stream(out, nullptr);
    // Copied after the encoder was opened, because opening it fills in the extra data the
    // container's header needs.
    if (!*stream || enc.avcodec_parameters_from_context((*stream)->codecpar, c) < 0) {
      Fail("cannot add a stream");
      Ffmpeg()->avcodec_free_context(&c);
      return nullptr;
    }
    (*stream)->time_base = c->time_base;
    return c;
  }

  // Opens the file and both encoders for pictures of this size.
  bool Open(int width, int height) {
    // Set before anything can fail, so that Open is tried once only.
    opened = true;
    const EncoderCalls& enc = *Encoders();
    if (enc.avformat_alloc_output_context2(&out, nullptr, profile->format, path.c_str()) < 0 || !out) {
      Fail("cannot make the container");
      return false;
    }
    // The 4:2:0 codecs need even sizes: the picture is scaled by a pixel.
    int w = width, h = height;
    if (std::strcmp(profile->video, "ffv1") != 0) {
      // Rounds up to the next even number: 641 becomes 642, 640 stays 640.
      w = (width + 1) & ~1;
      h = (height + 1) & ~1;
    }
    video = OpenCodec(profile->video, &videoStream, w, h);
    if (!video) return false;
    audio = OpenCodec(profile->audio, &audioStream, 0, 0);
    if (!audio) return false;
    // Encoders with a fixed frame size must get exactly that many samples per frame, except in the
    // last one; for the others 4096 is simply a handy portion.
    audioFrameSize = audio->frame_size > 0 && !(audio->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
                         ? audio->frame_size
                         : 4096;
    const bool planar = Encoders()->av_sample_fmt_is_planar(audio->sample_fmt) != 0;
    planeCount = planar ? 2 : 1;
    // Planar sound has one channel per plane, interleaved sound has both in one. Planar float
    // gives 4 * 1 = 4 bytes, interleaved s16 gives 2 * 2 = 4.
    sampleBytes = static_cast<size_t>(Av().av_get_bytes_per_sample(audio->sample_fmt)) * (planar ? 1 : 2);
    AVChannelLayout stereo;
    Av().av_channel_layout_default(&stereo, 2);
    int r = Av().swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt, audio->sample_rate,
                                     &stereo, AV_SAMPLE_FMT_S16, kSoundRate, 0, nullptr);
    if (r < 0 || Av().swr_init(resampler) < 0) {
      Fail("cannot convert the sound");
      return false;
    }
    scaler = Ffmpeg()->sws_getContext(width, height, AV_PIX_FMT_BGR24, w, h, video->pix_fmt,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
    picture = Av().av_frame_alloc();
    sound = Av().av_frame_alloc();
    packet = Ffmpeg()->av_packet_alloc();
    if (!scaler || !picture || !sound || !packet) {
      Fail("out of memory");
      return false;
    }
    picture->format = video->pix_fmt;
    picture->width = w;
    picture->height = h;
    if (enc.av_frame_get_buffer(picture, 0) < 0) {
      Fail("out of memory");
      return false;
    }
    // Opened for writing only after both encoders have started, so a failure up to here leaves an
    // existing file's content alone. The header must follow the creation of both streams, since it
    // describes them.
    r = enc.avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
      Fail(AvError(r));
      return false;
    }
    r = enc.avformat_write_header(out, nullptr);
    if (r < 0) {
      Fail(AvError(r));
      return false;
    }
    return true;
  }

  // Sends a frame (null: the end) and writes what the encoder gives back.
  void Send(AVCodecContext* c, AVStream* stream, AVFrame* frame) {
    const EncoderCalls& enc = *Encoders();
    int r = enc.avcodec_send_frame(c, frame);
    if (r < 0) {
      Fail("the encoder refused a frame: " + AvError(r));
      return;
    }
    while (enc.avcodec_receive_packet(c, packet) == 0) {
      // The encoder stamps packets in its own time base, but writing the header may have changed
      // the stream's, so the stamps are converted for each packet.
      enc.av_packet_rescale_ts(packet, c->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves the packet blank, so the same one serves the next
      // round. It also orders the two streams by time.
      r = enc.av_interleaved_write_frame(out, packet);
      if (r < 0) {
        Fail(AvError(r));
        return;
      }
    }
  }

  void Picture(const Item& item) {
    int stride = item.width * 3;
    // Bottom-up rows: start at the last one and step back.
    const uint8_t* top = item.bytes.data() + static_cast<size_t>(item.height - 1) * stride;
    const uint8_t* src[1] = {top};
    int srcStride[1] = {-stride};
    // The encoder may still hold references to the buffer of the frames sent before; this gives
    // the picture a buffer of its own if so, instead of overwriting theirs.
    if (Encoders()->av_frame_make_writable(picture) < 0) {
      Fail("out of memory");
      return;
    }
    Ffmpeg()->sws_scale(scaler, src, srcStride, 0, item.height, picture->data, picture->linesize);
    // A picture shown for several frame times is converted once and sent repeatedly with rising
    // stamps.
    for (uint64_t i = 0; i < item.count && !failed; ++i) {
      picture->pts = videoPts++;
      Send(video, videoStream, picture);
    }
  }

  // Sends every whole audio frame of the converted sound (and, at the end,
  // the rest).
  void SendSound(bool last) {
    for (;;) {
      size_t have = planes[0].size() / sampleBytes;
      // With a frame size of 1024 and 2500 samples waiting, two frames go out and 452 samples stay
      // for the next call; with `last` they go out as a short final frame.
      if (have == 0 || (have < static_cast<size_t>(audioFrameSize) && !last)) return;
      int n = static_cast<int>(std::min<size_t>(have, audioFrameSize));
      // Drops the previous sound frame's buffer, which the encoder may still be using through its
      // own reference; a new one is allocated below.
      Av().av_frame_unref(sound);
      sound->format = audio->sample_fmt;
      sound->sample_rate = audio->sample_rate;
      sound->nb_samples = n;
      Av().av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
      if (Encoders()->av_frame_get_buffer(sound, 0) < 0) {
        Fail("out of memory");
        return;
      }
      for (int p = 0; p < planeCount; ++p) {
        std::memcpy(sound->data[p], planes[p].data(), n * sampleBytes);
        planes[p].erase(planes[p].begin(), planes[p].begin() + static_cast<ptrdiff_t>(n * sampleBytes));
      }
      sound->pts = audioPts;
      audioPts += n;
      Send(audio, audioStream, sound);
      if (failed) return;
    }
  }

  // Converts stereo s16 sound at the mixer's rate (null: flushes the converter).
  void Convert(const int16_t* samples, int frames) {
    // An upper limit that includes what the converter has buffered from earlier calls. The planes
    // grow by it and are cut back to what was really made.
    int room = Av().swr_get_out_samples(resampler, frames);
    if (room <= 0) return;
    uint8_t* dst[2] = {};
    size_t before[2] = {};
    for (int p = 0; p < planeCount; ++p) {
      before[p] = planes[p].size();
      planes[p].resize(before[p] + room * sampleBytes);
      // Taken after the resize, which may move the plane's storage.
      dst[p] = planes[p].data() + before[p];
    }
    const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(samples)};
    int made = Av().swr_convert(resampler, dst, room, samples ? src : nullptr, samples ? frames : 0);
    for (int p = 0; p < planeCount; ++p) planes[p].resize(before[p] + std::max(made, 0) * sampleBytes);
  }

  void Sound(const Item& item) {
    Convert(reinterpret_cast<const int16_t*>(item.bytes.data()), static_cast<int>(item.count));
    SendSound(false);
  }

  // The order matters: the converter's remainder goes to the audio encoder before that is flushed,
  // and both encoders are flushed before the trailer is written.
  void End() {
    Convert(nullptr, 0);
    SendSound(true);
    if (!failed) Send(video, videoStream, nullptr);
    if (!failed) Send(audio, audioStream, nullptr);
    if (!failed) {
      int r = Encoders()->av_write_trailer(out);
      if (r < 0) Fail(AvError(r));
    }
    // Done after a failure too. Closing writes out what is still buffered, so a full disk may show
    // only here.
    if (out && out->pb && Encoders()->avio_closep(&out->pb) < 0) Fail("the file could not be closed");
  }

  // May run twice, at the end of Work and again from the destructor: what has been freed is null
  // by then and is skipped. The file handle is closed separately because freeing the container
  // does not do it.
  void Close() {
    if (packet) Ffmpeg()->av_packet_free(&packet);
    if (picture) Av().av_frame_free(&picture);
    if (sound) Av().av_frame_free(&sound);
    if (video) Ffmpeg()->avcodec_free_context(&video);
    if (audio) Ffmpeg()->avcodec_free_context(&audio);
    if (scaler) Ffmpeg()->sws_freeContext(scaler);
    scaler = nullptr;
    if (resampler) Av().swr_free(&resampler);
    if (out) {
      if (out->pb) Encoders()->avio_closep(&out->pb);
      Encoders()->avformat_free_context(out);
      out = nullptr;
    }
  }

  // The worker's loop; it ends only with an End item. After a failure it still takes items off and
  // drops them, otherwise Push would wait for room and Finish for `finished` without end.
  void Work() {
    for (;;) {
      Item item;
      {
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return !items.empty(); });
        item = std::move(items.front());
        items.pop_front();
        // Counted down when the picture is taken, not when it is encoded, so one more picture than
        // the queue's limit can be alive. The encoding itself runs without the lock.
        if (item.kind == Item::Picture) --pictures;
        changed.notify_all();
      }
      if (!failed) {
        if (item.kind == Item::Picture) {
          // The held-back sound goes in first, in its order, before the picture that opened the
          // file.
          if (!opened && Open(item.width, item.height))
            for (const Item& s : early) Sound(s);
          early.clear();
          if (!failed) Picture(item);
        } else if (item.kind == Item::Sound) {
          if (!opened) early.push_back(std::move(item));
          else Sound(item);
        } else {
          if (opened) End();
          else Fail("no picture was presented");
        }
      }
      if (item.kind == Item::End) {
        Close();
        std::lock_guard<std::mutex> held(lock);
        finished = true;
        changed.notify_all();
        return;
      }
    }
  }

  // Only pictures wait for room; sound and End always go in at once. The wait slows the game down
  // to the encoder's pace instead of letting memory grow.
  void Push(Item item) {
    std::unique_lock<std::mutex> held(lock);
    if (item.kind == Item::Picture) {
      changed.wait(held, [&] { return pictures < kQueuedPictures; });
      ++pictures;
    }
    items.push_back(std::move(item));
    changed.notify_all();
  }
};

VideoWriter::VideoWriter(std::string path) : path_(std::move(path)) {
  // The encoders' notes on their settings are not the player's business.
  if (Encoders()) Av().av_log_set_level(AV_LOG_FATAL);
  encoder_ = std::make_unique<Encoder>();
  encoder_->path = path_;
  encoder_->profile = ProfileOf(path_);
  // The worker is started in this case as well, so Advance, Sound and Finish work the same way and
  // Finish reports the error.
  if (!encoder_->profile || !Encoders()) {
    encoder_->failed = true;
    encoder_->error = "cannot write the video " + path_;
  }
  // The thread keeps a bare pointer to the encoder, so it must be joined before encoder_ is freed;
  // the destructor sees to that.
  encoder_->worker = std::thread([e = encoder_.get()] { e->Work(); });
}

VideoWriter::~VideoWriter() {
  if (encoder_->worker.joinable()) {
    std::string ignored;
    // Without a Finish by the caller the video ends where its pictures do: 45 frames give 1500 ms.
    // The error has nobody to go to.
    Finish(nextFrame_ * 1000 / kVideoFramesPerSecond, &ignored);
  }
}

void VideoWriter::Advance(uint64_t ms, const uint8_t* shown, int width, int height, int stride) {
  // Frame n stands for the time n / kVideoFramesPerSecond s; it is due once
  // the clock has passed that time.
  uint64_t due = (ms * kVideoFramesPerSecond + 999) / 1000;
  // An empty size leaves nextFrame_ as it is, so the next real picture stands for those frames
  // too.
  if (due <= nextFrame_ || width <= 0 || height <= 0) return;
  Encoder::Item item;
  item.kind = Encoder::Item::Picture;
  item.count = due - nextFrame_;
  item.width = width;
  item.height = height;
  const size_t row = static_cast<size_t>(width) * 3;
  // Zero bytes are black, which is the picture for a null `shown`. The copy drops the padding
  // between rows and lets the caller reuse its buffer at once.
  item.bytes.assign(row * height, 0);
  if (shown)
    for (int y = 0; y < height; ++y) std::memcpy(item.bytes.data() + y * row, shown + static_cast<size_t>(y) * stride, row);
  nextFrame_ = due;
  encoder_->Push(std::move(item));
}

void VideoWriter::Sound(uint64_t at, const int16_t* samples, int frames) {
  if (frames <= 0) return;
  Encoder::Item item;
  item.kind = Encoder::Item::Sound;
  // With 1000 frames handed over, a call at 1500 with 200 frames queues 500 of silence and the 200
  // together, and soundAt_ becomes 1700. Four bytes make one stereo frame. Sound that starts
  // before soundAt_ is not cut: it follows what is there.
  if (at > soundAt_) {  // silence up to `at`
    item.count = at - soundAt_;
    item.bytes.assign(item.count * 4, 0);
  }
  item.bytes.insert(item.bytes.end(), reinterpret_cast<const uint8_t*>(samples),
                    reinterpret_cast<const uint8_t*>(samples) + static_cast<size_t>(frames) * 4);
  item.count += frames;
  soundAt_ = std::max(soundAt_, at) + frames;
  encoder_->Push(std::move(item));
}

bool VideoWriter::Finish(uint64_t ms, std::string* error) {
  // A second call finds the worker joined and repeats the first result.
  if (!encoder_->worker.joinable()) {
    *error = encoder_->error;
    return encoder_->error.empty();
  }
  // The sound runs to the end too.
  uint64_t end = ms * kSoundRate / 1000;
  // A run of 2000 ms needs 88200 sound frames; what is missing is filled with silence. Sound that
  // already runs longer is left alone.
  if (end > soundAt_) {
    std::vector<int16_t> silence(static_cast<size_t>(end - soundAt_) * 2, 0);
    Sound(soundAt_, silence.data(), static_cast<int>(end - soundAt_));
  }
  Encoder::Item item;
  item.kind = Encoder::Item::End;
  item.count = ms;
  encoder_->Push(std::move(item));
  {
    std::unique_lock<std::mutex> held(encoder_->lock);
    encoder_->changed.wait(held, [&] { return encoder_->finished; });
  }
  encoder_->worker.join();
  *error = encoder_->error;
  // Read without the lock: after the join no other thread touches it.
  return encoder_->error.empty();
}

}  // namespace mrv
