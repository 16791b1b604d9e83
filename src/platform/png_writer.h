// PNG files of the pictures a game shows, written fast: screenshots and the
// frames of --frames. One writer per sequence of pictures; it keeps what it
// learnt of the last picture, so a picture that differs from the one before
// in a few places costs little more than those places.
//
// The deflate stream is our own, made for these pictures: each row is
// filtered None, Sub or Up (the cheapest by a quick estimate), repeats are
// coded only as runs at the distance of one pixel and as copies of the row
// above (what flat areas, gradients and unchanged rows become), one Huffman
// code covers the picture (built from its histogram; the fixed code or
// stored blocks when those come out smaller). The files are standard 8-bit
// RGB PNG files.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mrv {

// How the rows of a picture lie in memory (3 bytes a pixel in both).
enum class RowOrder {
  RgbTopDown,   // as a PNG file holds them
  BgrBottomUp,  // as the engine presents them
};

class PngWriter {
 public:
  PngWriter();
  ~PngWriter();
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  // Takes a picture to write; `stride` is the distance between rows in
  // bytes. Each row is compared with the last picture's and only the rows
  // that differ are kept. False when it is the picture taken last again.
  bool Take(const uint8_t* pixels, int width, int height, int stride, RowOrder order);
  // The PNG file of the picture taken last. The bytes belong to the writer
  // and stay valid until the next Encode. Empty for a picture without
  // pixels or too large for one PNG data chunk (2 GiB), or when libdeflate
  // (its checksums) is missing.
  std::span<const uint8_t> Encode();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The PNG file of one picture (a writer of its own).
std::vector<uint8_t> EncodePng(const uint8_t* pixels, int width, int height, int stride, RowOrder order);

// Writes top-down RGB rows as a PNG file. False on failure.
bool WritePng(const std::string& path, const uint8_t* rgb, int width, int height);

}  // namespace mrv
