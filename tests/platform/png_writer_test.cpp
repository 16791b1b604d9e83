// The PNG writer's files, read back by libpng (and their deflate stream by
// libdeflate's decompressor): pictures made to be hard for it, a sequence
// of pictures through one writer as --frames gives it, and the demo's own
// frames.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <span>

#include "platform/platform.h"
#include "platform/png_writer.h"
#include "support/folder.h"
#include "support/game.h"

namespace mrv::test {

namespace {

namespace fs = std::filesystem;

// Top-down RGB pixels.
struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  Rgb() = default;
  Rgb(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(w) * h * 3) {}
  uint8_t* At(int x, int y) { return &bytes[(static_cast<size_t>(y) * width + x) * 3]; }
  bool operator==(const Rgb&) const = default;
};

Rgb Decode(std::span<const uint8_t> file) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  Rgb out;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return out;
  img.format = PNG_FORMAT_RGB;
  out = Rgb(static_cast<int>(img.width), static_cast<int>(img.height));
  if (!png_image_finish_read(&img, nullptr, out.bytes.data(), 0, nullptr)) return Rgb();
  return out;
}

// The same picture as the engine presents it: bottom-up BGR rows, padded.
std::vector<uint8_t> BgrBottomUp(const Rgb& p, int stride) {
  std::vector<uint8_t> out(static_cast<size_t>(stride) * p.height, 0xEE);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* s = &p.bytes[(static_cast<size_t>(y) * p.width + x) * 3];
      uint8_t* d = &out[static_cast<size_t>(p.height - 1 - y) * stride + x * 3];
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  return out;
}

// The filtered rows inside the file (libdeflate inflates the IDAT data)
// and the type of the first deflate block.
struct Stream {
  std::vector<uint8_t> rows;
  int firstBlock = -1;
};

Stream Inflate(std::span<const uint8_t> file, size_t rawSize) {
  Stream s;
  std::vector<uint8_t> idat;
  for (size_t at = 8; at + 12 <= file.size();) {
    const size_t n = static_cast<size_t>(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    if (std::equal(file.begin() + at + 4, file.begin() + at + 8, "IDAT"))
      idat.insert(idat.end(), file.begin() + at + 8, file.begin() + at + 8 + n);
    at += 12 + n;
  }
  if (idat.size() < 3) return s;
  s.firstBlock = (idat[2] >> 1) & 3;
  s.rows.resize(rawSize);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  size_t got = 0;
  if (libdeflate_zlib_decompress(d, idat.data(), idat.size(), s.rows.data(), rawSize, &got) != LIBDEFLATE_SUCCESS ||
      got != rawSize)
    s.rows.clear();
  libdeflate_free_decompressor(d);
  return s;
}

uint8_t Noise(std::mt19937& rng) { return static_cast<uint8_t>(rng()); }

// Pictures of every kind the writer treats apart.
struct Case {
  const char* name;
  int width, height;
  void (*paint)(Rgb&, std::mt19937&);
};

const Case kCases[] = {
    {"1x1", 1, 1, [](Rgb& p, std::mt19937&) { p.bytes = {200, 100, 50}; }},
    {"one pixel wide", 1, 40, [](Rgb& p, std::mt19937& r) { for (auto& b : p.bytes) b = Noise(r) & 3; }},
    {"odd width", 17, 9, [](Rgb& p, std::mt19937& r) { for (auto& b : p.bytes) b = Noise(r) % 5; }},
    {"one colour", 640, 480,
     [](Rgb& p, std::mt19937&) {
       for (size_t i = 0; i < p.bytes.size(); i += 3) p.bytes[i] = 10, p.bytes[i + 1] = 20, p.bytes[i + 2] = 30;
     }},
    {"noise (stored)", 300, 200, [](Rgb& p, std::mt19937& r) { for (auto& b : p.bytes) b = Noise(r); }},
    {"gradient with dither", 641, 120,
     [](Rgb& p, std::mt19937& r) {
       for (int y = 0; y < p.height; ++y)
         for (int x = 0; x < p.width; ++x) {
           uint8_t* px = p.At(x, y);
           px[0] = static_cast<uint8_t>(x / 3 + (Noise(r) & 1));
           px[1] = static_cast<uint8_t>(y * 2);
           px[2] = static_cast<uint8_t>(128 + (x + y) / 8);
         }
     }},
    // Rows longer than deflate's 32 KiB window (no copies of the row
    // above) and than one stored block.
    {"wider than the window", 12000, 3,
     [](Rgb& p, std::mt19937& r) {
       for (int x = 0; x < p.width; ++x)
         for (int y = 0; y < p.height; ++y) p.At(x, y)[x % 3] = static_cast<uint8_t>(x / 50 + (y & 1));
       for (int i = 0; i < 500; ++i) p.bytes[r() % p.bytes.size()] = Noise(r);
     }},
    {"wider than a stored block, noise", 22000, 2, [](Rgb& p, std::mt19937& r) { for (auto& b : p.bytes) b = Noise(r); }},
    // Runs longer than a match, repeats of exactly three and four bytes,
    // rows alike and unlike the one above.
    {"long runs and short repeats", 700, 30,
     [](Rgb& p, std::mt19937& r) {
       for (int y = 0; y < p.height; ++y)
         for (int x = 0; x < p.width; ++x) {
           uint8_t* px = p.At(x, y);
           const int band = x / (1 + y % 7);
           px[0] = static_cast<uint8_t>(y % 3 == 0 ? 77 : band);
           px[1] = static_cast<uint8_t>(y % 3 == 0 ? 77 : band * 3);
           px[2] = static_cast<uint8_t>(y % 5 == 0 ? Noise(r) : 9);
         }
     }},
};

TEST(PngWriter, HardPicturesReadBackExactly) {
  std::mt19937 rng(7);
  std::set<int> blockTypes;
  for (const Case& c : kCases) {
    Rgb p(c.width, c.height);
    c.paint(p, rng);
    // Once as top-down RGB, once as the engine's padded bottom-up BGR.
    const std::vector<uint8_t> rgbFile = EncodePng(p.bytes.data(), p.width, p.height, p.width * 3, RowOrder::RgbTopDown);
    EXPECT_TRUE(Decode(rgbFile) == p) << c.name;
    const int stride = p.width * 3 + 5;
    const std::vector<uint8_t> bgr = BgrBottomUp(p, stride);
    const std::vector<uint8_t> bgrFile = EncodePng(bgr.data(), p.width, p.height, stride, RowOrder::BgrBottomUp);
    EXPECT_TRUE(Decode(bgrFile) == p) << c.name;
    const size_t raw = (static_cast<size_t>(p.width) * 3 + 1) * p.height;
    const Stream s = Inflate(rgbFile, raw);
    ASSERT_EQ(s.rows.size(), raw) << c.name;
    blockTypes.insert(s.firstBlock);
    if (std::string(c.name).find("noise") == 0 || std::string(c.name).find(", noise") != std::string::npos) {
      EXPECT_EQ(s.firstBlock, 0) << c.name << ": coding noise does not pay";
      EXPECT_LT(rgbFile.size(), raw + raw / 1000 + 100) << c.name;
    }
  }
  // Stored, fixed and dynamic blocks were all written.
  EXPECT_EQ(blockTypes, (std::set<int>{0, 1, 2}));
}

TEST(PngWriter, EachRowFilterIsChosenWhereItPays) {
  // Rows that repeat the one above (Up), rows of a smooth horizontal ramp
  // (Sub) and rows of scattered bright and dark pixels (None).
  Rgb p(200, 90);
  std::mt19937 rng(3);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      uint8_t* px = p.At(x, y);
      const int kind = (y / 30) % 3;
      for (int k = 0; k < 3; ++k)
        px[k] = kind == 0   ? static_cast<uint8_t>(x * 5 + k * 40)               // every row the same
                : kind == 1 ? static_cast<uint8_t>(x * (y % 7 + 1) + y * 13)      // a ramp per row
                            : static_cast<uint8_t>((rng() & 1) ? 2 : 254);        // +-2 around 0
    }
  const std::vector<uint8_t> file = EncodePng(p.bytes.data(), p.width, p.height, p.width * 3, RowOrder::RgbTopDown);
  ASSERT_TRUE(Decode(file) == p);
  const size_t rowBytes = static_cast<size_t>(p.width) * 3 + 1;
  const Stream s = Inflate(file, rowBytes * p.height);
  ASSERT_FALSE(s.rows.empty());
  std::set<int> filters;
  for (int y = 0; y < p.height; ++y) filters.insert(s.rows[y * rowBytes]);
  EXPECT_EQ(filters, (std::set<int>{0, 1, 2}));
}

// One writer through a sequence: small edits anywhere (the first and last
// rows, one pixel, stripes), the same picture again, whole new pictures,
// new sizes and noise that turns the stream to stored blocks and back.
// Each file must hold exactly its picture, whatever the writer kept from
// the pictures before.
TEST(PngWriter, ASequenceThroughOneWriterReadsBackExactly) {
  std::mt19937 rng(11);
  PngWriter writer;
  Rgb p(160, 120);
  auto paintScene = [&](Rgb& q) {
    for (int y = 0; y < q.height; ++y)
      for (int x = 0; x < q.width; ++x) {
        uint8_t* px = q.At(x, y);
        px[0] = static_cast<uint8_t>(x + (rng() & 1));
        px[1] = static_cast<uint8_t>(y * 2);
        px[2] = static_cast<uint8_t>(x < q.width / 2 ? 40 : 200);
      }
  };
  paintScene(p);
  std::vector<uint8_t> last;
  for (int step = 0; step < 120; ++step) {
    switch (step % 10) {
      case 0: p.At(0, 0)[0] ^= 0xFF; break;                                  // first row
      case 1: p.At(p.width - 1, p.height - 1)[2] += 1; break;               // last row
      case 2: break;                                                        // unchanged
      case 3:                                                               // stars: a few pixels on many rows
        for (int i = 0; i < 40; ++i) p.At(rng() % p.width, rng() % p.height)[rng() % 3] = Noise(rng);
        break;
      case 4: {                                                             // a band of new rows
        const int y0 = rng() % p.height;
        for (int y = y0; y < std::min(p.height, y0 + 7); ++y)
          for (int x = 0; x < p.width; ++x) p.At(x, y)[1] = static_cast<uint8_t>(x * y);
        break;
      }
      case 5:
        if (step % 30 == 5) paintScene(p);                                  // a new scene
        break;
      case 6:
        if (step % 40 == 6) for (auto& b : p.bytes) b = Noise(rng);         // stored
        break;
      case 7:
        if (step % 50 == 7) {                                               // a new size
          p = Rgb(37 + step % 13, 21);
          paintScene(p);
        }
        break;
      default:                                                              // a text line being typed
        for (int y = p.height / 2; y < p.height / 2 + 5; ++y)
          for (int x = step % p.width; x < std::min(p.width, step % p.width + 6); ++x) p.At(x, y)[0] = 255;
    }
    const RowOrder order = step < 60 ? RowOrder::BgrBottomUp : RowOrder::RgbTopDown;  // the switch resets it
    const int stride = p.width * 3 + (order == RowOrder::BgrBottomUp ? 2 : 0);
    const std::vector<uint8_t> given = order == RowOrder::BgrBottomUp ? BgrBottomUp(p, stride) : p.bytes;
    // Now and then another picture is taken first and never coded: what
    // it changed must be coded with the picture after it.
    if (step % 7 == 3) {
      std::vector<uint8_t> other = given;
      for (int i = 0; i < 5; ++i) other[rng() % other.size()] ^= 0x40;
      writer.Take(other.data(), p.width, p.height, stride, order);
    } else {
      EXPECT_EQ(writer.Take(given.data(), p.width, p.height, stride, order), given != last) << "step " << step;
    }
    last = given;
    writer.Take(given.data(), p.width, p.height, stride, order);
    const std::span<const uint8_t> file = writer.Encode();
    ASSERT_TRUE(Decode(file) == p) << "step " << step;
  }
}

TEST(PngWriter, NothingToWriteGivesNoFile) {
  PngWriter writer;
  const uint8_t px[3] = {1, 2, 3};
  EXPECT_TRUE(writer.Encode().empty());  // nothing taken
  for (const auto& [w, h] : {std::pair{0, 1}, {1, 0}, {1 << 16, 1 << 15}}) {  // the last beyond one chunk
    writer.Take(px, w, h, 3, RowOrder::RgbTopDown);
    EXPECT_TRUE(writer.Encode().empty()) << w << "x" << h;
  }
  EXPECT_TRUE(writer.Take(px, 1, 1, 3, RowOrder::RgbTopDown));
  EXPECT_EQ(Decode(writer.Encode()).bytes, (std::vector<uint8_t>{1, 2, 3}));
}

// The demo's first seconds as --frames writes them: every file read back
// by libpng, the last one the same picture as the run's screenshot (a
// writer of its own), and the same pictures once more through a writer of
// this test, each file holding exactly its picture.
TEST(PngWriter, TheDemosFramesReadBackExactly) {
  const fs::path source = fs::path(MIRAVEL_SOURCE_DIR) / "examples" / "demo";
  TempDir dir;
  const fs::path game = fs::path(dir.path()) / "demo";
  fs::copy(source, game, fs::copy_options::recursive);
  for (const char* written : {"gloval.sav", "kidoku.dat", "envdata"}) fs::remove(game / written);
  const std::string frames = dir.path() + "/frames";
  const std::string cmd = std::string(MIRAVEL_BINARY) + " --headless --max-ms 3000 --events " +
                          (game / "events.txt").string() + " --frames " + frames + " --screenshot " + dir.path() + "/last.png " + game.string() +
                          " 2>" + dir.path() + "/err";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << ReadAll(dir.path() + "/err");
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(frames)) names.push_back(f.path());
  std::sort(names.begin(), names.end());
  ASSERT_GT(names.size(), 100u);
  const std::string last = ReadAll(dir.path() + "/last.png"), lastFrame = ReadAll(names.back());
  EXPECT_TRUE(Decode({reinterpret_cast<const uint8_t*>(last.data()), last.size()}) ==
              Decode({reinterpret_cast<const uint8_t*>(lastFrame.data()), lastFrame.size()}));
  PngWriter writer;
  for (const std::string& name : names) {
    const std::string bytes = ReadAll(name);
    const Rgb p = Decode({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_EQ(p.width, 640) << name;
    const std::vector<uint8_t> bgr = BgrBottomUp(p, p.width * 3);
    writer.Take(bgr.data(), p.width, p.height, p.width * 3, RowOrder::BgrBottomUp);
    ASSERT_TRUE(Decode(writer.Encode()) == p) << name;
  }
}

}  // namespace

}  // namespace mrv::test
