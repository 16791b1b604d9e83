// The frame files of --frames: names, pixels, and repeated pictures.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>

#include "platform/platform.h"
#include "platform/png_writer.h"
#include "support/game.h"

namespace mrv::test {

namespace {

namespace fs = std::filesystem;

// A bottom-up BGR picture with padded rows, each pixel from its position.
struct Picture {
  int width, height, stride;
  std::vector<uint8_t> bytes;
  // The stride is the row rounded up to four bytes plus four more, so each row ends in at least
  // four bytes of padding: 37 pixels take 111 bytes, rounded to 112, which gives a stride of 116.
  Picture(int w, int h, int seed) : width(w), height(h), stride((w * 3 + 3) / 4 * 4 + 4) {
    bytes.assign(static_cast<size_t>(stride) * h, 0xEE);  // padding that must not show
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Row 0 of the buffer is the bottom row of the picture, so y counts upwards here. The seed
        // shifts blue and red but not green, and values past 255 wrap.
        uint8_t* p = &bytes[static_cast<size_t>(y) * stride + x * 3];
        p[0] = static_cast<uint8_t>(x + seed);      // blue
        p[1] = static_cast<uint8_t>(y * 7);         // green
        p[2] = static_cast<uint8_t>(x * y + seed);  // red
      }
  }
  // Top-down RGB, as a decoder gives it.
  std::vector<uint8_t> Rgb() const { return BgrBottomUpToRgb(bytes.data(), width, height, stride); }
};

// Returns tightly packed top-down RGB, the layout Rgb() gives, so the two compare byte by byte. A
// failure gives an empty vector and leaves w and h as they were.
std::vector<uint8_t> DecodePng(const std::string& path, int* w, int* h) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return {};
  *w = static_cast<int>(img.width);
  *h = static_cast<int>(img.height);
  return px;
}

TEST(FrameWriter, EachNewPictureGetsOneFileNamedForTheTimesItWasShown) {
  TempDir dir;
  Picture a(37, 11, 1), b(37, 11, 2), small(5, 3, 3);
  {
    FrameWriter frames(dir.path());
    // Three writes of one picture make a single file, named for the first and last times, 0 and
    // 20; the 16 between them leaves no trace in the name.
    frames.Write(0, a.bytes.data(), a.width, a.height, a.stride);
    frames.Write(16, a.bytes.data(), a.width, a.height, a.stride);
    frames.Write(20, a.bytes.data(), a.width, a.height, a.stride);
    frames.Write(33, b.bytes.data(), b.width, b.height, b.stride);
    frames.Write(1234567, small.bytes.data(), small.width, small.height, small.stride);
    // The first picture again, but not straight after itself: a repeat is joined only to the
    // picture just before it, so this starts a fourth file.
    frames.Write(1234570, a.bytes.data(), a.width, a.height, a.stride);
    frames.Write(1234580, a.bytes.data(), a.width, a.height, a.stride);
  }  // every file is written by now
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(dir.path())) names.push_back(f.path().filename());
  // Directory order is unspecified; the zero-padded counter in front makes name order the order of
  // writing, which the index into want relies on.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names, (std::vector<std::string>{"000001_000000000ms-000000020ms.png", "000002_000000033ms.png",
                                             "000003_001234567ms.png",
                                             "000004_001234570ms-001234580ms.png"}));
  const Picture* want[] = {&a, &b, &small, &a};
  for (size_t i = 0; i < names.size(); ++i) {
    int w = 0, h = 0;
    std::vector<uint8_t> got = DecodePng(dir.path() + "/" + names[i], &w, &h);
    EXPECT_EQ(w, want[i]->width) << names[i];
    EXPECT_EQ(h, want[i]->height) << names[i];
    EXPECT_TRUE(got == want[i]->Rgb()) << names[i];
  }
}

// Pictures that differ from the one before in a few rows, more of them than
// the writer keeps waiting: each file holds exactly its picture, though
// only the rows that changed are handed on.
TEST(FrameWriter, PicturesThatChangeInAFewRowsAreWrittenWhole) {
  TempDir dir;
  Picture p(64, 48, 5);
  std::vector<std::vector<uint8_t>> shown;
  {
    FrameWriter frames(dir.path());
    for (int i = 0; i < 40; ++i) {
      // Adds 1 to the same byte column in i % 4 + 1 different rows: i = 3 touches byte 15 of rows
      // 21, 34, 47 and 12 (60 % 48). Each step changes something, so no picture equals the one
      // before it and 40 files must appear.
      for (int k = 0; k <= i % 4; ++k) p.bytes[static_cast<size_t>((i * 7 + k * 13) % p.height) * p.stride + (i * 5) % (p.width * 3)] += 1;
      frames.Write(static_cast<uint64_t>(i) * 10, p.bytes.data(), p.width, p.height, p.stride);
      shown.push_back(p.Rgb());
    }
  }
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(dir.path())) names.push_back(f.path().filename());
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), shown.size());
  for (size_t i = 0; i < names.size(); ++i) {
    int w = 0, h = 0;
    EXPECT_TRUE(DecodePng(dir.path() + "/" + names[i], &w, &h) == shown[i]) << names[i];
  }
}

TEST(FrameWriter, FilesThatCannotBeWrittenAreCounted) {
  TempDir dir;
  Picture a(8, 8, 1), b(8, 8, 2);
  FrameWriter frames(dir.path() + "/gone");
  frames.Write(0, a.bytes.data(), a.width, a.height, a.stride);
  // Differs from the first picture, so it needs a file of its own and the count reaches 2.
  frames.Write(10, b.bytes.data(), b.width, b.height, b.stride);
  // Files may still be waiting to be written, so the count is read after the flush.
  frames.Flush();
  EXPECT_EQ(frames.Failures(), 2);
}

TEST(FrameWriter, WritePngKeepsTopDownRgb) {
  TempDir dir;
  Picture p(640, 480, 9);
  std::vector<uint8_t> rgb = p.Rgb();
  ASSERT_TRUE(WritePng(dir.path() + "/s.png", rgb.data(), p.width, p.height));
  int w = 0, h = 0;
  EXPECT_TRUE(DecodePng(dir.path() + "/s.png", &w, &h) == rgb);
  EXPECT_EQ(w, 640);
  EXPECT_FALSE(WritePng(dir.path() + "/no/such/folder/s.png", rgb.data(), p.width, p.height));
}

}  // namespace

}  // namespace mrv::test
