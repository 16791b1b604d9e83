/*
 * Exercises a picture surface from creation to drawing: its stride and bottom-up rows, moves, BMP
 * files and memory images, fills and copies, the plain, rotated and matrix draws, colour filters,
 * and two script commands. The tests build small pictures with the pixel helpers, draw onto a
 * second surface and compare single pixels or whole pixel blocks with values worked out by hand.
 * The mixing modes are compared with a separate per-pixel reference that truncates its products
 * just as the draw must. Most pictures are 24-bit, and the pixel helpers assume that. A draw may
 * change its source too, so the order of calls within a test matters.
 */
#include "graphics/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "support/game.h"

namespace mrv::test {
namespace {

using gfx::Rect;
using gfx::Surface;

// Channels stand in the byte order of a 24-bit row, blue first, so Px{1, 2, 3} is blue 1, green 2,
// red 3. Script colours and the filter arguments run red first instead.
struct Px {
  int b, g, r;
  bool operator==(const Px&) const = default;
};
// Lets a failed comparison print the channels by letter, which matters because the order here is
// blue first.
std::ostream& operator<<(std::ostream& os, const Px& p) {
  return os << "(b" << p.b << " g" << p.g << " r" << p.r << ")";
}

// Reads three bytes at 3 * x and checks no bounds, so the surface must be 24-bit and the position
// inside it.
Px Get(const Surface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + 3 * x;
  return {p[0], p[1], p[2]};
}
// Keeps only the low byte of each channel: 280 is stored as 24. DrawAffine's mask columns below
// run into this.
void Set(Surface& s, int x, int y, Px c) {
  uint8_t* p = s.Row(y) + 3 * x;
  p[0] = static_cast<uint8_t>(c.b);
  p[1] = static_cast<uint8_t>(c.g);
  p[2] = static_cast<uint8_t>(c.r);
}
// Goes through Set pixel by pixel, so the padding at the end of each row keeps its old bytes.
void FillAll(Surface& s, Px c) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) Set(s, x, y, c);
}
// A fixed seed gives the same picture on every run, so a failure can be repeated. The loop covers
// three bytes per pixel and leaves the row padding alone.
void Randomise(Surface& s, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width() * 3; ++x) s.Row(y)[x] = static_cast<uint8_t>(rng());
}
// An 8-bit surface with a grey-ramp palette (index i = (i, i/2, 255 - i)).
void MakeIndexed(Surface& s, int w, int h) {
  // ASSERT in a helper returns from the helper only; the calling test goes on.
  ASSERT_TRUE(s.Create(w, h, 8));
  for (int i = 0; i < 256; ++i) {
    // Entries are four bytes wide, blue first, and the fourth byte is not set here. Index 200
    // becomes blue 200, green 100, red 55.
    s.bitmap.palette[4 * i] = static_cast<uint8_t>(i);
    s.bitmap.palette[4 * i + 1] = static_cast<uint8_t>(i / 2);
    s.bitmap.palette[4 * i + 2] = static_cast<uint8_t>(255 - i);
  }
}
// One mixing product, cut down to a whole number: T(200, 127) = 25400 / 255 = 99. The draws must
// truncate each product on its own, since adding first and dividing once could come out one
// higher.
int T(int a, int b) { return a * b / 255; }

// --- life cycle and BMP ---------------------------------------------------------

TEST(Surface, CreateGivesStrideAndDefaults) {
  Surface s;
  EXPECT_TRUE(s.Empty());
  ASSERT_TRUE(s.Create(5, 3, 24));
  // Five pixels take 15 bytes, rounded up to a multiple of four: 16. Three rows make 48, and the
  // top row is stored last, at 2 * 16 = 32.
  EXPECT_EQ(s.Stride(), 16);
  EXPECT_EQ(s.bitmap.imageSize, 48);
  EXPECT_EQ(s.bitmap.paletteSize, 0);
  EXPECT_EQ(s.RowOffset(0), 32);  // bottom-up
  EXPECT_EQ(s.mode, gfx::Copy);
  // -1 stands for no constant opacity; 0 is a real value and is tested separately below.
  EXPECT_EQ(s.alpha, -1);
  s.name = "x";
  s.cellCount = 4;
  s.Reset();
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(s.cellCount, 1);
  EXPECT_EQ(s.name, "");
  // A refused size must leave the surface empty rather than half set up.
  EXPECT_FALSE(s.Create(gfx::kSurfaceMaxSide + 1, 1, 24));
  EXPECT_TRUE(s.Empty());
}

TEST(Surface, MovesWithItsPictureAndLeavesTheSourceEmpty) {
  Surface a;
  ASSERT_TRUE(a.Create(4, 2, 8));
  // Byte 4 is the blue of palette entry 1, and Row(1)[3] is the last pixel of the bottom row; both
  // must survive the moves.
  a.bitmap.palette[4] = 0x7F;
  a.Row(1)[3] = 9;
  a.name = "pic";
  a.cellCount = 2;
  Surface b(std::move(a));
  // Reading the source after the move is deliberate: being empty, with no bits and width 0, is
  // part of what a move promises here.
  EXPECT_TRUE(a.Empty());
  EXPECT_EQ(a.bitmap.bits, nullptr);
  EXPECT_EQ(a.Width(), 0);
  ASSERT_FALSE(b.Empty());
  EXPECT_EQ(b.Row(1)[3], 9);
  // The palette pointer points into the surface's own header buffer, so after a move it must refer
  // to the new owner's buffer. A stale pointer would still refer to the source.
  EXPECT_EQ(b.bitmap.palette, b.bitmap.info.data() + gfx::kBmpInfoHeaderSize);
  EXPECT_EQ(b.bitmap.palette[4], 0x7F);
  EXPECT_EQ(b.name, "pic");
  EXPECT_EQ(b.cellCount, 2);

  Surface c;
  ASSERT_TRUE(c.Create(9, 9, 24));
  c = std::move(b);  // the 9 x 9 picture is freed
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(c.Width(), 4);
  EXPECT_EQ(c.Row(1)[3], 9);
  ASSERT_TRUE(b.Create(1, 1, 24)) << "a moved-from surface is usable again";
}

TEST(Surface, BmpRoundTrip24And8) {
  TempDir dir;
  Surface a;
  ASSERT_TRUE(a.Create(5, 3, 24));
  Randomise(a, 1);
  std::string path = dir.path() + "/a.bmp";
  ASSERT_TRUE(a.SaveBmp(path));
  // 14 bytes of file header plus 40 of info header. SaveBmp fills these fields in the surface
  // itself, so they can be read back without opening the file.
  EXPECT_EQ(a.bitmap.fileHeader.offBits, 54u);
  EXPECT_EQ(a.bitmap.fileHeader.size, 54u + 48u);
  Surface b;
  ASSERT_TRUE(b.LoadBmpFile(path));
  ASSERT_EQ(b.Width(), 5);
  ASSERT_EQ(b.Height(), 3);
  // The 48 bytes include one padding byte per row, so padding has to survive the trip as well.
  EXPECT_EQ(0, std::memcmp(a.bitmap.bits, b.bitmap.bits, 48));

  Surface c;
  MakeIndexed(c, 3, 2);
  // Three indexed pixels are padded to a stride of 4, so two rows take 8 bytes. The values run
  // from 0 to 210 and fill the padding too.
  for (int i = 0; i < 4 * 2; ++i) c.bitmap.bits[i] = static_cast<uint8_t>(i * 30);
  ASSERT_TRUE(c.SaveBmp(path));
  // A full palette of 256 four-byte entries, 1024 bytes, lies between the headers and the pixels.
  EXPECT_EQ(c.bitmap.fileHeader.offBits, 54u + 1024u);
  Surface d;
  ASSERT_TRUE(d.LoadBmpFile(path));
  EXPECT_EQ(d.BitCount(), 8);
  EXPECT_EQ(0, std::memcmp(c.bitmap.palette, d.bitmap.palette, 1024));
  EXPECT_EQ(0, std::memcmp(c.bitmap.bits, d.bitmap.bits, 8));
  // d still holds the picture loaded before; a failed load must drop it.
  EXPECT_FALSE(d.LoadBmpFile(dir.path() + "/missing.bmp"));
  EXPECT_TRUE(d.Empty());
}

// A BMP image in memory: headers, `palette` bytes, then `pixels`.
std::string Bmp(int32_t w, int32_t h, int bpp, uint32_t compression, uint32_t clrUsed,
                const std::string& palette, const std::string& pixels, uint32_t headerSize = 40) {
  // The three zero words after the signature are file size, reserved field and pixel offset. With
  // the offset at 0, a load has to find palette and pixels from the header size and colour count.
  std::string out = "BM";
  // Lowest byte first, as BMP stores its numbers.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
  };
  u32(0);
  u32(0);
  u32(0);
  u32(headerSize);
  // The cast keeps the bit pattern, so a height of -2 is written as the signed field of a top-down
  // picture.
  u32(static_cast<uint32_t>(w));
  u32(static_cast<uint32_t>(h));
  u16(1);
  u16(static_cast<uint16_t>(bpp));
  u32(compression);
  u32(0);
  u32(0);
  u32(0);
  u32(clrUsed);
  u32(0);
  // headerSize must be at least 40: the subtraction is unsigned and would wrap to a huge count.
  // The core header case therefore patches byte 14 of a finished image instead.
  out.append(headerSize - 40, '\0');
  return out + palette + pixels;
}
bool LoadMem(Surface& s, const std::string& bytes) {
  return s.LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(Surface, BmpBadInputGivesEmptyOrPartialPicture) {
  Surface s;
  // The explicit length keeps the two zero bytes that pad six pixel bytes to eight; without it the
  // string would end at the first zero.
  const std::string row2x1("\x01\x02\x03\x04\x05\x06\0\0", 8);
  // Damage to the header or an impossible size fails the load, while missing pixel or palette data
  // still gives a picture. The truncated case ends at byte 30, inside the 54 header bytes, and the
  // core header case turns the size 40 into 12.
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"truncated header", Bmp(2, 1, 24, 0, 0, "", row2x1).substr(0, 30), false},
      {"width 0", Bmp(0, 1, 24, 0, 0, "", row2x1), false},
      {"absurd size", Bmp(65535, 65535, 24, 0, 0, "", row2x1), false},
      {"unknown depth", Bmp(2, 1, 7, 0, 0, "", row2x1), false},
      {"core header", Bmp(2, 1, 24, 0, 0, "", row2x1).replace(14, 1, "\x0c"), false},
      {"short pixel block", Bmp(2, 2, 24, 0, 0, "", row2x1), true},
      {"no pixels at all", Bmp(2, 2, 24, 0, 0, "", ""), true},
      {"huge colours-used", Bmp(2, 1, 8, 0, 0xFFFFFFFFu, "", "\x01\x02\0\0"), true},
      {"run-length", Bmp(2, 1, 8, 1, 0, "", "\x01\x02\0\0"), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadMem(s, c.bytes), c.loads) << c.what;
    // Return value and state must agree: a picture with missing data counts as loaded and is not
    // empty.
    EXPECT_EQ(s.Empty(), !c.loads) << c.what;
  }
  // The short block: the bottom row is read, the top one stays zero.
  ASSERT_TRUE(LoadMem(s, Bmp(2, 2, 24, 0, 0, "", row2x1)));
  EXPECT_EQ(Get(s, 0, 1), (Px{1, 2, 3}));
  EXPECT_EQ(Get(s, 1, 0), (Px{0, 0, 0}));
}

TEST(Surface, BmpVariantsBecomeBottomUpRows) {
  Surface s;
  // Top-down 24-bit: the first stored row is the top.
  std::string rows("\x01\x02\x03\0\x04\x05\x06\0", 8);
  // Each one-pixel row is three bytes plus one of padding. The stored height of -2 is reported as
  // 2, and the rows end up in the usual bottom-up order.
  ASSERT_TRUE(LoadMem(s, Bmp(1, -2, 24, 0, 0, "", rows)));
  EXPECT_EQ(s.Height(), 2);
  EXPECT_EQ(Get(s, 0, 0), (Px{1, 2, 3}));
  EXPECT_EQ(Get(s, 0, 1), (Px{4, 5, 6}));
  // 32-bit: the fourth byte is dropped.
  ASSERT_TRUE(LoadMem(s, Bmp(1, 1, 32, 0, 0, "", std::string("\x10\x20\x30\x40", 4))));
  // Deeper and shallower true-colour input is converted on loading, so drawing code meets 24-bit
  // rows.
  EXPECT_EQ(s.BitCount(), 24);
  EXPECT_EQ(Get(s, 0, 0), (Px{0x10, 0x20, 0x30}));
  // 16-bit 5-5-5: full red.
  ASSERT_TRUE(LoadMem(s, Bmp(1, 1, 16, 0, 0, "", std::string("\x00\x7c\0\0", 4))));
  // The stored word is 0x7C00, red 31 of 31. It must widen to 255; a bare shift by three would
  // give 248.
  EXPECT_EQ(Get(s, 0, 0), (Px{0, 0, 255}));
  // A newer (124-byte) header: the pixels follow it.
  ASSERT_TRUE(LoadMem(s, Bmp(1, 1, 24, 0, 0, "", std::string("\x07\x08\x09\0", 4), 124)));
  // 84 zero bytes separate the first 40 header bytes from the pixel, so reading right after byte
  // 54 would give black.
  EXPECT_EQ(Get(s, 0, 0), (Px{7, 8, 9}));
  // 8-bit with two palette entries present.
  std::string pal("\x0a\x0b\x0c\0\x0d\x0e\x0f\0", 8);
  ASSERT_TRUE(LoadMem(s, Bmp(2, 1, 8, 0, 2, pal, std::string("\x01\x00\0\0", 4))));
  // The file carries two entries, yet the surface reports a full palette of 256. Byte 4 is the
  // blue of the second entry.
  EXPECT_EQ(s.bitmap.paletteSize, 256);
  EXPECT_EQ(s.bitmap.bits[0], 1);
  EXPECT_EQ(s.bitmap.palette[4], 0x0d);
}

TEST(Surface, FillAndBlit) {
  Surface s, t;
  ASSERT_TRUE(s.Create(4, 4, 24));
  s.name = "tag";
  s.Fill(1, 1, 3, 3, 0x00332211);  // 0x00BBGGRR
  // Filling changes the picture, so the name it was known by is dropped.
  EXPECT_EQ(s.name, "");
  EXPECT_EQ(Get(s, 1, 1), (Px{0x33, 0x22, 0x11}));
  EXPECT_EQ(Get(s, 2, 2), (Px{0x33, 0x22, 0x11}));
  EXPECT_EQ(Get(s, 3, 3), (Px{0, 0, 0}));  // right and bottom excluded
  s.Fill(-5, -5, 99, 99, 0);              // clipped
  Randomise(s, 4);
  // Both pixels are read before the copy, which overwrites part of its own source.
  Px p10 = Get(s, 1, 0), p00 = Get(s, 0, 0);
  // Overlapping copy within one picture, partly outside.
  s.Blit(1, 1, 10, 10, s, 0, 0);
  // Every copied pixel moves one step right and down. A copy in the wrong row or byte order would
  // read pixels it had already overwritten and smear the corner across the picture.
  EXPECT_EQ(Get(s, 1, 1), p00);
  EXPECT_EQ(Get(s, 2, 1), p10);
  ASSERT_TRUE(t.Create(2, 2, 24));
  t.Fill(0, 0, 2, 2, 0xFFFFFF);
  // The first of the two columns falls left of t and is clipped together with its source column,
  // so source column 1 lands in t's column 0. Column 1 of t is outside the copy and stays white.
  t.Blit(-1, 0, 2, 1, s, 0, 0, gfx::RasterOp::NotSrcCopy);
  Px q = Get(s, 1, 0);
  EXPECT_EQ(Get(t, 0, 0), (Px{255 - q.b, 255 - q.g, 255 - q.r}));
  EXPECT_EQ(Get(t, 1, 0), (Px{255, 255, 255}));
}

// --- Draw ----------------------------------------------------------------------------

// The plain draw of one pixel, written straight from the mixing rules.
Px ReferencePixel(const Surface& src, int col, int row, int iw, Px d) {
  // col counts from the left of the whole bitmap, cell offset included, and iw is the width of the
  // picture part, so the mask sample lies iw pixels further right.
  const uint8_t* p = src.Row(row) + 3 * col;
  int s[3] = {p[0], p[1], p[2]};
  int dd[3] = {d.b, d.g, d.r};
  int out[3];
  int m = src.mode == gfx::Alpha ? p[3 * iw] : 0;  // the mask lies only beside Alpha cells
  for (int c = 0; c < 3; ++c) {
    if (src.mode == gfx::Alpha && !src.premultiplied) {
      // The mask is inverted: 0 is opaque, 255 transparent. A constant alpha scales the opacity
      // first, so mask 0 with alpha 100 gives T(255, 100) = 100.
      int o = src.alpha == -1 ? 255 - m : T(255 - m, src.alpha);
      out[c] = T(s[c], o) + T(dd[c], 255 - o);
    } else if (src.mode == gfx::Alpha) {
      // The source is added unweighted and the mask dims the destination only, so the sum can
      // exceed a byte: source 200 over 200 with mask 128 is 100 + 200, clamped to 255. A constant
      // alpha scales the source but not the destination's share.
      out[c] = std::min(255, T(dd[c], m) + (src.alpha == -1 ? s[c] : T(src.alpha, s[c])));
    } else {
      out[c] = src.alpha == -1 ? s[c] : T(s[c], src.alpha) + T(dd[c], 255 - src.alpha);
    }
  }
  return {out[0], out[1], out[2]};
}

TEST(Draw, MatchesReferenceLoopInEveryMixingMode) {
  struct Case {
    int mode, alpha, premultiplied, cells, cell;
  } cases[] = {
      {gfx::Alpha, -1, 0, 1, 0}, {gfx::Alpha, 100, 0, 1, 0}, {gfx::Alpha, -1, 1, 2, 1},
      {gfx::Alpha, 37, 1, 1, 0}, {gfx::Copy, -1, 0, 1, 0},   {gfx::Copy, 200, 0, 3, 2},
  };
  for (const Case& c : cases) {
    Surface src, dst, ref;
    // Each cell is 46 columns; in Alpha mode its right half is the mask, leaving 23 columns of
    // picture.
    ASSERT_TRUE(src.Create(46 * c.cells, 9, 24));
    Randomise(src, 7);
    src.mode = c.mode;
    src.alpha = c.alpha;
    src.premultiplied = c.premultiplied;
    src.cellCount = c.cells;
    src.cell = c.cell;
    ASSERT_TRUE(dst.Create(30, 12, 24));
    Randomise(dst, 8);
    ASSERT_TRUE(ref.Create(30, 12, 24));
    // The mixing needs the old destination, so it is copied before Draw overwrites it.
    std::memcpy(ref.bitmap.bits, dst.bitmap.bits, dst.bitmap.imageSize);
    // The negative x cuts three source columns off at the left. With y = 2 and nine source rows,
    // rows 0, 1 and 11 must stay as they were.
    const int x = -3, y = 2;
    src.Draw(dst, nullptr, x, y);
    // iw is the drawn width and cw the distance between cells, mask included. For cell 1 of 2 in
    // Alpha mode the source column is 46 + sx, not 23 + sx.
    const int iw = src.CellWidth(), cw = src.Width() / c.cells;
    for (int py = 0; py < 12; ++py)
      for (int px = 0; px < 30; ++px) {
        Px want = Get(ref, px, py);
        int sx = px - x, sy = py - y;
        if (sx >= 0 && sx < iw && sy >= 0 && sy < src.Height())
          want = ReferencePixel(src, c.cell * cw + sx, sy, iw, want);
        // ASSERT stops at the first wrong pixel; otherwise one mistake could report up to 360 of
        // them per case.
        ASSERT_EQ(Get(dst, px, py), want) << "mode " << c.mode << " alpha " << c.alpha
                                          << " at " << px << "," << py;
      }
  }
}

TEST(Draw, MaskColumnsAndAlphaZero) {
  Surface src, dst;
  ASSERT_TRUE(src.Create(4, 1, 24));
  // Alpha mode splits the four columns into two of picture and two of mask.
  src.mode = gfx::Alpha;
  Set(src, 0, 0, {10, 20, 30});
  Set(src, 1, 0, {40, 50, 60});
  Set(src, 2, 0, {0, 0, 0});        // black mask: opaque
  Set(src, 3, 0, {255, 255, 255});  // white mask: transparent
  ASSERT_TRUE(dst.Create(2, 1, 24));
  FillAll(dst, {1, 2, 3});
  src.Draw(dst, nullptr, 0, 0);
  EXPECT_EQ(Get(dst, 0, 0), (Px{10, 20, 30}));
  EXPECT_EQ(Get(dst, 1, 0), (Px{1, 2, 3}));

  src.mode = gfx::Copy;
  // By the mixing rule opacity 0 leaves T(d, 255) = d, the destination itself.
  src.alpha = 0;
  src.Draw(dst, nullptr, 0, 0);
  EXPECT_EQ(Get(dst, 0, 0), (Px{10, 20, 30}));  // unchanged
  // With the same alpha of 0 the two draws differ, so one cannot simply stand in for the other.
  src.DrawRotated(dst, 1, 0, 100, 100, 0);
  EXPECT_EQ(Get(dst, 0, 0), (Px{0, 0, 0}));  // the rotated draw paints black
}

TEST(Draw, CellClampAndCornerKeys) {
  // Three cells of 2 x 2; the top-left pixel of the whole bitmap is the key.
  Surface src, dst;
  ASSERT_TRUE(src.Create(6, 2, 24));
  FillAll(src, {9, 9, 9});
  Set(src, 0, 0, {1, 1, 1});
  Set(src, 4, 0, {2, 2, 2});  // top-left of cell 2
  Set(src, 5, 1, {1, 1, 1});  // key colour inside cell 2
  src.cellCount = 3;
  // Past the last cell: Draw must clamp it to 2, and it writes the clamped value back into the
  // surface.
  src.cell = 7;
  src.mode = gfx::LeftUp;
  ASSERT_TRUE(dst.Create(2, 2, 24));
  FillAll(dst, {0, 0, 0});
  src.Draw(dst, nullptr, 0, 0);
  EXPECT_EQ(src.cell, 2);
  // Cell 2's own corner is painted, because the plain draw takes its key from the whole bitmap's
  // corner, (1, 1, 1).
  EXPECT_EQ(Get(dst, 0, 0), (Px{2, 2, 2}));
  EXPECT_EQ(Get(dst, 1, 1), (Px{0, 0, 0}));  // key of the bitmap's corner: left alone

  // The rotated draw takes the key from the drawn cell's corner.
  FillAll(dst, {0, 0, 0});
  // Now the key is (2, 2, 2), so the results swap: the cell's corner is left out and the (1, 1, 1)
  // pixel is painted.
  src.DrawRotated(dst, 1, 1, 100, 100, 0);
  EXPECT_EQ(Get(dst, 0, 0), (Px{0, 0, 0}));
  EXPECT_EQ(Get(dst, 1, 1), (Px{1, 1, 1}));

  // RightUp and ColorKey.
  src.cell = 0;
  src.mode = gfx::RightUp;  // key = column 5 of row 0 = (9, 9, 9)
  FillAll(dst, {7, 7, 7});
  src.Draw(dst, nullptr, 0, 0);
  EXPECT_EQ(Get(dst, 0, 0), (Px{1, 1, 1}));
  EXPECT_EQ(Get(dst, 1, 0), (Px{7, 7, 7}));
  src.mode = gfx::ColorKey;
  // The key is now cell 0's own corner colour, the pixel that RightUp has just painted.
  src.keyRed = src.keyGreen = src.keyBlue = 1;
  FillAll(dst, {7, 7, 7});
  src.Draw(dst, nullptr, 0, 0);
  EXPECT_EQ(Get(dst, 0, 0), (Px{7, 7, 7}));
  EXPECT_EQ(Get(dst, 1, 0), (Px{9, 9, 9}));
}

TEST(Draw, IndexedPicturesUseThePalette) {
  Surface src, dst;
  MakeIndexed(src, 2, 1);
  src.bitmap.bits[0] = 5;
  src.bitmap.bits[1] = 200;
  ASSERT_TRUE(dst.Create(2, 1, 24));
  FillAll(dst, {1, 1, 1});
  src.mode = gfx::Copy;
  src.Draw(dst, nullptr, 0, 0);
  EXPECT_EQ(Get(dst, 0, 0), (Px{5, 2, 250}));
  EXPECT_EQ(Get(dst, 1, 0), (Px{200, 100, 55}));
  src.mode = gfx::ColorKey;
  // An indexed picture is keyed by palette index, not by the three key colours.
  src.keyIndex = 200;
  FillAll(dst, {1, 1, 1});
  src.Draw(dst, nullptr, 0, 0);
  EXPECT_EQ(Get(dst, 0, 0), (Px{5, 2, 250}));
  EXPECT_EQ(Get(dst, 1, 0), (Px{1, 1, 1}));
  // Alpha needs mask columns in true colour, so an indexed picture in this mode is drawn by
  // neither call.
  src.mode = gfx::Alpha;
  FillAll(dst, {1, 1, 1});
  src.Draw(dst, nullptr, 0, 0);
  src.DrawRotated(dst, 1, 0, 100, 100, 0);
  EXPECT_EQ(Get(dst, 0, 0), (Px{1, 1, 1}));
}

TEST(Draw, ClipRectangleAndScreenBounds) {
  Surface src, dst;
  ASSERT_TRUE(src.Create(4, 4, 24));
  FillAll(src, {50, 50, 50});
  ASSERT_TRUE(dst.Create(6, 6, 24));
  FillAll(dst, {0, 0, 0});
  // Right and bottom are inclusive here, unlike in Fill: columns 2 to 3. The bottom of 100 lies
  // beyond the source, which ends at row 4.
  Rect clip{2, 2, 3, 100};
  src.Draw(dst, &clip, 1, 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      bool in = x >= 2 && x <= 3 && y >= 2 && y <= 4;
      EXPECT_EQ(Get(dst, x, y).b, in ? 50 : 0) << x << "," << y;
    }
  // Far outside: nothing, and no overflow.
  src.Draw(dst, nullptr, 2147483000, -2147483000);
  // A 3 x 3 screen on a larger destination comes in as the clip.
  const Rect screen{0, 0, 2, 2};
  FillAll(dst, {0, 0, 0});
  src.Draw(dst, &screen, 0, 0);
  // The corner (2, 2) still belongs to the 3 x 3 screen, while (3, 3) is covered by the source but
  // clipped.
  EXPECT_EQ(Get(dst, 2, 2).b, 50);
  EXPECT_EQ(Get(dst, 3, 3).b, 0);
}

// --- rotated and matrix draws ----------------------------------------------------------

TEST(DrawRotated, IdentityMatchesPlainDrawInsideTheSquare) {
  Surface src, a, b;
  ASSERT_TRUE(src.Create(10, 6, 24));
  Randomise(src, 3);
  ASSERT_TRUE(a.Create(40, 40, 24));
  ASSERT_TRUE(b.Create(40, 40, 24));
  FillAll(a, {0, 0, 0});
  FillAll(b, {0, 0, 0});
  // The position is the picture's centre and the scales are percentages, so a 10 x 6 picture at
  // (20, 20) has its top-left at (15, 17), where the plain draw puts it.
  src.DrawRotated(a, 20, 20, 100, 100, 0);
  src.Draw(b, nullptr, 20 - 5, 20 - 3);
  EXPECT_EQ(0, std::memcmp(a.bitmap.bits, b.bitmap.bits, a.bitmap.imageSize));

  // 180 degrees mirrors both ways about the centre (iw / 2, h / 2).
  FillAll(a, {0, 0, 0});
  src.DrawRotated(a, 20, 20, 100, 100, 180);
  // The point is 4 right of and 3 below the centre, so it shows the source 4 left of and 3 above
  // (5, 3): pixel (1, 0).
  EXPECT_EQ(Get(a, 24, 23), Get(src, 1, 0));
  EXPECT_EQ(Get(a, 16, 18), Get(src, 9, 5));
  FillAll(a, {0, 0, 0});
  src.DrawRotated(a, 20, 20, 200, 100, 0);  // twice as wide
  // Ten columns left of the centre is five in the source, column 0. Nine left is 4.5, which still
  // falls in column 0, so each source column covers two.
  EXPECT_EQ(Get(a, 20 - 10, 20 - 3), Get(src, 0, 0));
  EXPECT_EQ(Get(a, 20 - 9, 20 - 3), Get(src, 0, 0));
  EXPECT_EQ(Get(a, 20 + 9, 20 + 2), Get(src, 9, 5));
  // Scale 0 draws nothing.
  FillAll(a, {0, 0, 0});
  src.DrawRotated(a, 20, 20, 0, 100, 0);
  EXPECT_EQ(Get(a, 20, 20), (Px{0, 0, 0}));
}

TEST(DrawRotated, CachedRunsStillMixWithTheirOwnDestination) {
  // A 2x-wide alpha sprite with half opacity over a two-colour destination:
  // both destination pixels of one source pixel mix with what lies under them.
  Surface src, dst;
  ASSERT_TRUE(src.Create(4, 1, 24));
  FillAll(src, {0, 0, 0});
  src.mode = gfx::Alpha;
  // Columns 0 and 1 are picture, 2 and 3 mask. Mask 128 leaves opacity 127.
  Set(src, 0, 0, {200, 200, 200});
  Set(src, 2, 0, {128, 128, 128});  // the mask of column 0
  ASSERT_TRUE(dst.Create(4, 1, 24));
  Set(dst, 0, 0, {0, 0, 0});
  Set(dst, 1, 0, {100, 100, 100});
  src.DrawRotated(dst, 2, 0, 200, 100, 0);
  // 99 + 0 = 99 here and 99 + 50 = 149 beside it. Reusing the mixed result for the whole run would
  // give 99 twice; only the source side may be cached.
  EXPECT_EQ(Get(dst, 0, 0).b, T(200, 127) + T(0, 128));
  EXPECT_EQ(Get(dst, 1, 0).b, T(200, 127) + T(100, 128));
}

TEST(DrawAffine, IdentityDeterminantAndMode) {
  Surface src, a, b;
  ASSERT_TRUE(src.Create(8, 4, 24));
  Randomise(src, 5);
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) Set(src, x, y, {x * 40, 0, 0});  // mask half
  // Draw further down relies on this switch: in Copy mode it would paint the mask columns too.
  src.mode = gfx::Copy;  // read as Alpha anyway, and switched to it
  ASSERT_TRUE(a.Create(20, 20, 24));
  ASSERT_TRUE(b.Create(20, 20, 24));
  FillAll(a, {10, 20, 30});
  FillAll(b, {10, 20, 30});
  // A matrix without an inverse draws nothing, but the switch to Alpha still happens.
  src.DrawAffine(a, 10, 10, 0, 0, 0, 0);  // determinant 0
  EXPECT_EQ(src.mode, gfx::Alpha);
  EXPECT_EQ(0, std::memcmp(a.bitmap.bits, b.bitmap.bits, a.bitmap.imageSize));
  // Matrix entries are thousandths, so this is the identity. The picture half is 4 x 4, which puts
  // its top-left at (8, 8).
  src.DrawAffine(a, 10, 10, 1000, 0, 0, 1000);
  src.Draw(b, nullptr, 10 - 2, 10 - 2);
  EXPECT_EQ(0, std::memcmp(a.bitmap.bits, b.bitmap.bits, a.bitmap.imageSize));
  // A mirror (y axis up): source row 0 lands at the bottom, row 3 at the top.
  FillAll(a, {10, 20, 30});
  // Source row 0 lies two above the centre, so the flip puts it two below, at row 12, one row past
  // where the unflipped picture ends.
  src.DrawAffine(a, 10, 10, 1000, 0, 0, -1000);
  FillAll(b, {10, 20, 30});
  // Rebuilds one pixel of the picture, colour plus its mask from four columns on, so that a plain
  // draw gives the expected mix.
  Surface one;
  ASSERT_TRUE(one.Create(2, 1, 24));
  Set(one, 0, 0, Get(src, 0, 0));
  Set(one, 1, 0, Get(src, 4, 0));
  one.mode = gfx::Alpha;
  one.Draw(b, nullptr, 8, 12);
  EXPECT_EQ(Get(a, 8, 12), Get(b, 8, 12));
}

// --- filters and gradient ------------------------------------------------------------

TEST(Filters, MonochromeAndNegative) {
  Surface s;
  ASSERT_TRUE(s.Create(1, 1, 24));
  // One pixel, since the right and bottom edges are included.
  Rect all{0, 0, 0, 0};
  Set(s, 0, 0, {90, 60, 30});  // red 30, green 60, blue 90
  // The grey level is the average of the channels, (30 + 60 + 90) / 3 = 60, which white leaves
  // untinted.
  gfx::ApplyMonochrome(s, all, 255, 255, 255);
  EXPECT_EQ(Get(s, 0, 0), (Px{60, 60, 60}));
  Set(s, 0, 0, {90, 60, 30});
  // The tint arguments run red, green, blue, so the surviving channel is the last one in Px.
  gfx::ApplyMonochrome(s, all, 255, 0, 0);
  EXPECT_EQ(Get(s, 0, 0), (Px{0, 0, 60}));
  // Works on the tinted pixel left by the step before: red 60 becomes 195.
  gfx::ApplyNegative(s, all);
  EXPECT_EQ(Get(s, 0, 0), (Px{255, 255, 195}));
}

TEST(Filters, GradientFill) {
  Surface s;
  ASSERT_TRUE(s.Create(4, 5, 24));
  s.mode = gfx::Alpha;  // picture half 2 wide
  FillAll(s, {0, 0, 0});
  for (int y = 1; y <= 3; ++y) Set(s, 0, y, {1, 2, 3});  // key (r3, g2, b1)
  Set(s, 3, 4, {1, 2, 3});                                // in the mask half: ignored
  // Runs from black on the first key row to red 100, green 200, blue 250 on the last. Row 2 is
  // halfway, hence blue 125. The next three arguments are the key, red first, and 77 goes to the
  // mask of each replaced pixel.
  gfx::GradientFill(s, 0, 0, 0, 100, 200, 250, 3, 2, 1, 77);
  EXPECT_EQ(Get(s, 0, 0), (Px{0, 0, 0}));
  EXPECT_EQ(Get(s, 0, 1), (Px{0, 0, 0}));
  EXPECT_EQ(Get(s, 0, 2), (Px{125, 100, 50}));
  EXPECT_EQ(Get(s, 0, 3), (Px{250, 200, 100}));
  // The mask of column 0, two columns to the right in the mask half.
  EXPECT_EQ(Get(s, 2, 2), (Px{77, 77, 77}));
  EXPECT_EQ(Get(s, 3, 4), (Px{1, 2, 3}));
  // One key row, and a picture without a mask half: the first colour, nothing outside.
  Surface t;
  ASSERT_TRUE(t.Create(3, 1, 24));
  FillAll(t, {1, 2, 3});
  // First and last key row coincide, so the gradient has no height to divide by and the first
  // colour is used.
  gfx::GradientFill(t, 9, 8, 7, 100, 100, 100, 3, 2, 1, 77);
  EXPECT_EQ(Get(t, 2, 0), (Px{7, 8, 9}));
}

// --- commands ------------------------------------------------------------------

TEST(SurfaceCommands, MonocroNegaAndErrors) {
  auto g = RunScript("*define\ngame\n*start\nmonocro #102030\nnega 2\nend\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  const auto& gs = g->engine->gfx;
  EXPECT_EQ(gs.filters.monoEnabled, 1);
  EXPECT_EQ(gs.filters.monoRed, 0x10);
  EXPECT_EQ(gs.filters.monoBlue, 0x30);
  EXPECT_EQ(gs.filters.negaMode, 2);
  // The last column of a 640-wide screen: changing a filter marks the full width for redrawing.
  EXPECT_EQ(gs.dirty.right, 639);

  g = RunScript("*define\ngame\n*start\nmonocro #102030\nmonocro off\nend\n");
  EXPECT_EQ(g->engine->gfx.filters.monoEnabled, 0);
  // Neither word is a colour or "off", so both must stop the script with a syntax error.
  for (const char* bad : {"monocro on", "monocro 5"}) {
    g = RunScript(std::string("*define\ngame\n*start\n") + bad + "\nend\n");
    EXPECT_EQ(g->result.kind, RunResult::Error) << bad;
    EXPECT_EQ(g->result.errorCaption, "構文エラー") << bad;
    EXPECT_NE(g->result.errorMessage.find("monocro命令の次は#rrggbb"), std::string::npos);
  }
}

}  // namespace
}  // namespace mrv::test
