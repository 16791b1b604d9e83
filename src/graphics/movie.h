// Movies: a file decoded with FFmpeg, its pictures scaled into the window's
// picture and its sound handed to the mixer. Part of the graphics face
// (graphics/graphics.h includes it); the fuzz target uses MovieDecoder alone.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "graphics/surface.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace mrv::gfx {

// One decoded picture as the decoder made it, not yet scaled: only the one
// shown is converted (MovieDecoder::Convert), or handed to the window as it is.
class MovieFrame {
 public:
  MovieFrame() = default;
  MovieFrame(int64_t due, AVFrame* picture) : ms(due), picture_(picture) {}
  MovieFrame(MovieFrame&& o) noexcept : ms(o.ms), picture_(o.picture_) { o.picture_ = nullptr; }
  MovieFrame& operator=(MovieFrame&& o) noexcept;
  MovieFrame(const MovieFrame&) = delete;
  MovieFrame& operator=(const MovieFrame&) = delete;
  ~MovieFrame();

  const AVFrame* Picture() const { return picture_; }
  explicit operator bool() const { return picture_ != nullptr; }

  int64_t ms = 0;               // when it is due, from the movie's start

 private:
  AVFrame* picture_ = nullptr;  // owned
};

// Reads a movie file packet by packet: its best video stream, its pictures
// scaled to a fixed size when converted, and its best sound stream as
// 44100 Hz 16-bit stereo. Either may be missing, not both. A damaged file
// decodes what it can and ends.
class MovieDecoder {
 public:
  MovieDecoder() = default;
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;
  ~MovieDecoder() { Close(); }

  // Opens a file on disk (UTF-8 path) for pictures of width x height. False
  // with the reason in *error when the libraries are missing (*noLibraries
  // then true) or the file holds nothing to play.
  bool Open(const std::string& path, int width, int height, std::string* error,
            bool* noLibraries = nullptr);
  void Close();
  // Reads and decodes one packet; false once the file is done.
  bool Step();
  // Starts again from the beginning (reopens the file).
  bool Rewind();
  bool Done() const { return done_; }
  bool HasVideo() const { return video_ >= 0; }
  bool HasSound() const { return audio_ >= 0; }
  // Scales a decoded picture into `to` (24-bit, of the size given to Open,
  // bottom-up rows); false when its format cannot be converted.
  bool Convert(const MovieFrame& frame, Surface* to);
  // Converts it at its own size into the rows that target(width, height,
  // &stride) gives (top-down, four bytes a pixel: blue, green, red,
  // unused; the stride must have room for a multiple of 16 pixels: the
  // scaler's vector code writes whole groups); false when target gives none.
  using WindowRows = std::function<uint8_t*(int width, int height, int* stride)>;
  bool ConvertForWindow(const MovieFrame& frame, const WindowRows& target);

  std::deque<MovieFrame> frames;  // decoded pictures not yet taken, oldest first
  MovieFrame TakeFrame();         // the oldest of them, taken out
  size_t BytesAhead() const { return bytesAhead_; }  // held by `frames`
  std::vector<int16_t> sound;     // decoded sound not yet taken (interleaved L R)

 private:
  void TakePictures();
  void TakeSound(bool flush);
  bool OpenCodec(int stream, AVCodecContext** codec);
  static size_t FrameBytes(const AVFrame& f);

  std::string path_;
  int width_ = 0, height_ = 0;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* videoCodec_ = nullptr;
  AVCodecContext* audioCodec_ = nullptr;
  int video_ = -1, audio_ = -1;  // stream numbers
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  // A scaler kept for as long as the pictures and what they become stay alike.
  struct Scaler {
    SwsContext* context = nullptr;
    int fromW = 0, fromH = 0, fromFormat = -1, toW = 0, toH = 0, toFormat = -1;
    SwsContext* For(const AVFrame& f, int width, int height, int format);
    void Free();
  };
  Scaler toPicture_, toWindow_;
  std::vector<uint8_t> rows_;    // the last picture converted by Convert
  SwrContext* converter_ = nullptr;
  int converterRate_ = 0, converterFormat_ = -1, converterChannels_ = 0;
  int64_t lastMs_ = 0;           // of the last picture (for one without a time stamp)
  int errors_ = 0;               // packets in a row that did not decode
  size_t bytesAhead_ = 0;        // of the pictures in `frames`
  bool done_ = false;
};

// The movie being played (present while MovieState::moviePlaying).
struct MoviePlayback {
  MovieDecoder decoder;
  Surface picture;              // the picture shown, at the movie's size
  MovieFrame unconverted;       // the picture the window showed as decoded, not yet in `picture`
  int x = 0, y = 0;             // where its top-left corner lies in the window
  uint32_t start = 0;           // ms clock of the movie's position 0
  uint32_t pausedAt = 0;        // ms clock of the pause
  bool paused = false;
  bool shown = false;           // a picture was drawn: it covers `area`
  bool ended = false;           // an asynchronous movie played to its end and stays
  int64_t soundFrames = 0;      // sound frames the mixer took since position 0
};

}  // namespace mrv::gfx
