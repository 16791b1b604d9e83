// A headless run written as one video file with its sound (--video).
//
// The file's extension picks the container and the codecs:
//   .mp4   H.264 and AAC
//   .webm  VP9 and Opus
//   .mkv   FFV1 and FLAC, both lossless: a frame of the file is exactly the
//          picture the engine presented
// The picture is sampled on the virtual clock at kVideoFramesPerSecond: the
// video frame of time t shows the picture last presented at or before t, so
// a run of 60 virtual seconds is a video of 60 seconds. Conversion and
// encoding run on a worker thread (and the encoders' own threads) while the
// game goes on; the engine's pictures reach the encoder without a detour
// through an image file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace mrv {

inline constexpr int kVideoFramesPerSecond = 30;

class VideoWriter {
 public:
  // Can a video be written at `path`: a known extension, the encoders
  // present, and a file that can be made there? Otherwise *error says why.
  // Made files are removed again.
  static bool Check(const std::string& path, std::string* error);

  explicit VideoWriter(std::string path);
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // The virtual clock has reached `ms`; until then the window showed
  // `shown` (bottom-up BGR rows, `stride` bytes apart; null: black). Every
  // video frame due before `ms` is taken from it. Call before a new picture
  // replaces the shown one, and before Finish.
  void Advance(uint64_t ms, const uint8_t* shown, int width, int height, int stride);
  // The mixed sound: `frames` stereo 16-bit frames at 44100 Hz, the first of
  // them sound frame `at` of the run (a gap before it is silence).
  void Sound(uint64_t at, const int16_t* samples, int frames);
  // Ends the video at virtual time `ms` (after Advance to it) and closes the
  // file. False when the file could not be written whole; *error says why.
  bool Finish(uint64_t ms, std::string* error);

 private:
  struct Encoder;
  std::string path_;
  uint64_t nextFrame_ = 0;           // the number of the next video frame
  uint64_t soundAt_ = 0;             // sound frames handed over so far
  std::unique_ptr<Encoder> encoder_; // runs the worker thread
};

}  // namespace mrv
