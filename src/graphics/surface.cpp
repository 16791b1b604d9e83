/*
 * Stores pictures as bottom-up bitmaps with an optional palette, reads and writes them as BMP, and
 * copies, blends, scales and turns them onto 24-bit destinations. Create and the BMP loaders get
 * their pixel memory from MakeBitmap, which drops the old picture first. The draws follow the
 * source's own mode, cell, key and alpha fields; they run ClampCell before dividing by the cell
 * count, and in Alpha mode each cell holds its picture on the left and its mask on the right.
 * DrawRotated and DrawAffine work out a Stepping and a shading function, then leave the pixels to
 * TransformLoop. Blending takes its products from MulTable.
 */
#include "graphics/surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/blend.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/platform.h"

namespace mrv::gfx {

// The work of w x h pixels of 24 bits written, for the virtual clock.
static void ChargePixels(int64_t w, int64_t h) { AddWork(static_cast<uint64_t>(w * h) * 3 * kWorkPixelByte); }

// ---------------------------------------------------------------------------
// MulTable and the draw bounds
// ---------------------------------------------------------------------------

static constexpr std::array<std::array<uint8_t, 256>, 256> BuildMulTable() {
  // Entry [a][b] is a * b / 255 rounded down, so row 255 returns b unchanged and row 0 gives 0.
  // Since both products round down, t[a][p] + t[255 - a][q] cannot pass 255, and the blends that
  // use such paired weights need no clamp.
  std::array<std::array<uint8_t, 256>, 256> t{};
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) t[a][b] = static_cast<uint8_t>(a * b / 255);
  return t;
}

const std::array<std::array<uint8_t, 256>, 256> MulTable = BuildMulTable();

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

void Surface::Release() {
  // The drawing context marks a live bitmap: MakeBitmap sets it last, and without it there is
  // nothing to free. The drawing attributes, such as mode, cell and alpha, stay as they are; Reset
  // is the call that returns them to their defaults too.
  if (!dc) return;
  dc.reset();
  bitmap.handle.reset();
  bitmap.info.clear();
  bitmap.info.shrink_to_fit();
  bitmap.bits = nullptr;
  bitmap.palette = nullptr;
  bitmap.width = bitmap.height = bitmap.imageSize = bitmap.paletteSize = 0;
  premultiplied = 0;
  name.clear();
}

void Surface::Reset() { *this = Surface(); }

// Takes over the other picture's blocks without copying pixels. Moving the vector keeps its
// storage where it is, which is why the copied palette pointer still holds afterwards. The source
// ends with null pointers and zero sizes, so it cannot reach memory it no longer owns.
Dib& Dib::operator=(Dib&& other) noexcept {
  // Without this test a self-assignment would go on to clear its own header block, pointers and
  // sizes below.
  if (this == &other) return *this;
  fileHeader = other.fileHeader;
  infoHeader = other.infoHeader;
  info = std::move(other.info);  // the palette pointer stays inside it
  palette = other.palette;
  bits = other.bits;
  handle = std::move(other.handle);
  width = other.width;
  height = other.height;
  imageSize = other.imageSize;
  paletteSize = other.paletteSize;
  other.info.clear();
  other.palette = other.bits = nullptr;
  other.width = other.height = other.imageSize = other.paletteSize = 0;
  return *this;
}

// Depths above 8 bits give 0, which MakeBitmap turns into a null palette pointer.
static int PaletteEntriesFor(int bitCount) {
  switch (bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

static bool SupportedDepth(int bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
         bitCount == 32;
}

// Writes the 40 header bytes one at a time, low byte first, so the result depends neither on the
// machine's byte order nor on struct padding. `out` must have room for 40 bytes. It serves both
// the block kept with the bitmap and the one written to a file.
void StoreInfoHeader(const BmpInfoHeader& h, uint8_t* out) {
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, h.size);
  put32(4, static_cast<uint32_t>(h.width));
  put32(8, static_cast<uint32_t>(h.height));
  out[12] = static_cast<uint8_t>(h.planes);
  out[13] = static_cast<uint8_t>(h.planes >> 8);
  out[14] = static_cast<uint8_t>(h.bitCount);
  out[15] = static_cast<uint8_t>(h.bitCount >> 8);
  put32(16, h.compression);
  put32(20, h.sizeImage);
  put32(24, static_cast<uint32_t>(h.xPelsPerMeter));
  put32(28, static_cast<uint32_t>(h.yPelsPerMeter));
  put32(32, h.clrUsed);
  put32(36, h.clrImportant);
}

// Makes the bitmap for a bottom-up header (positive height, supported
// depth), zeroed, with a fresh drawing context. False when the size is
// outside the limits.
bool Surface::MakeBitmap(const BmpInfoHeader& header) {
  // The old picture goes before the new size is checked, so a refused size leaves the surface
  // empty and not with its former contents.
  Release();
  if (header.width < 0 || header.height < 0 || header.width > kSurfaceMaxSide ||
      header.height > kSurfaceMaxSide || !SupportedDepth(header.bitCount))
    return false;
  int64_t bytes = BmpStride(header.width, header.bitCount) * header.height;
  if (bytes > kSurfaceMaxBytes) return false;
  Dib& b = bitmap;
  // The block is at least one byte because calloc may return null for zero bytes, which would look
  // like a failed allocation for a picture with a zero side. The zeroed pixels matter as well:
  // LoadBmpMemory leaves rows a short file lacks as they are here.
  b.handle.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(std::max<int64_t>(bytes, 1)), 1)));
  if (!b.handle) return false;
  b.infoHeader = header;
  b.width = header.width;
  b.height = header.height;
  b.imageSize = static_cast<int32_t>(bytes);
  b.paletteSize = PaletteEntriesFor(header.bitCount);
  // Header and palette share one block: an 8-bit picture takes 40 + 4 * 256 = 1064 bytes. The
  // palette pointer set below points into it, so resizing the vector later would leave that
  // pointer dangling.
  b.info.assign(kBmpInfoHeaderSize + 4 * static_cast<size_t>(b.paletteSize), 0);
  StoreInfoHeader(header, b.info.data());
  b.palette = b.paletteSize ? b.info.data() + kBmpInfoHeaderSize : nullptr;
  b.bits = b.handle.get();
  dc = std::make_unique<DrawContext>();
  return true;
}

// Negative sides count as 0 in the size sum but reach MakeBitmap unchanged, which refuses them. On
// success the pixels are zero.
bool Surface::Create(int width, int height, int bitCount) {
  BmpInfoHeader h;
  h.width = width;
  h.height = height;
  h.bitCount = static_cast<uint16_t>(bitCount);
  h.sizeImage = static_cast<uint32_t>(BmpStride(std::max(width, 0), bitCount) * std::max(height, 0));
  return MakeBitmap(h);
}

// ---------------------------------------------------------------------------
// BMP reading and writing
// ---------------------------------------------------------------------------

static uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
static uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// One channel of a bit-field pixel, scaled to 0..255.
struct FieldMask {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  // Finds the lowest set bit and the length of the run of ones from there: 0x03E0 gives shift 5
  // and 5 bits. A mask of 0 has to leave early, since the first loop would never meet a set bit.
  explicit FieldMask(uint32_t m) : mask(m) {
    if (!m) return;
    while (!(m & 1)) { m >>= 1; ++shift; }
    while (m & 1) { m >>= 1; ++bits; }
  }
  // Narrow fields are scaled so that a full field becomes exactly 255: a 5-bit value of 16 becomes
  // 16 * 255 / 31 = 131 and 31 becomes 255. Fields of 8 bits or more keep their top 8 bits. An
  // absent field reads as 0.
  uint8_t Of(uint32_t px) const {
    if (!bits) return 0;
    uint32_t v = (px & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    return static_cast<uint8_t>(v * 255 / ((1u << bits) - 1));
  }
};

// Parses the headers, makes the bitmap, then fills in the palette and the rows. False means the
// headers or the size were refused and the surface is empty; a file that ends early still
// succeeds, with zeros where data is lacking.
bool Surface::LoadBmpMemory(const uint8_t* data, size_t size) {
  Release();
  if (!data || size < kBmpFileHeaderSize + kBmpInfoHeaderSize) return false;
  BmpFileHeader fh;
  fh.type = Le16(data);
  fh.size = Le32(data + 2);
  fh.reserved1 = Le16(data + 6);
  fh.reserved2 = Le16(data + 8);
  fh.offBits = Le32(data + 10);
  const uint8_t* p = data + kBmpFileHeaderSize;
  BmpInfoHeader ih;
  ih.size = Le32(p);
  ih.width = static_cast<int32_t>(Le32(p + 4));
  ih.height = static_cast<int32_t>(Le32(p + 8));
  ih.planes = Le16(p + 12);
  ih.bitCount = Le16(p + 14);
  ih.compression = Le32(p + 16);
  ih.sizeImage = Le32(p + 20);
  ih.xPelsPerMeter = static_cast<int32_t>(Le32(p + 24));
  ih.yPelsPerMeter = static_cast<int32_t>(Le32(p + 28));
  ih.clrUsed = Le32(p + 32);
  ih.clrImportant = Le32(p + 36);

  // Newer header versions begin with the same 40 bytes; the rest is skipped.
  if (ih.size < kBmpInfoHeaderSize || ih.size > 1024) return false;
  const int bpp = ih.bitCount;
  // INT32_MIN is refused because the height is negated below for top-down pictures, and that one
  // value has no positive counterpart in 32 bits.
  if (!SupportedDepth(bpp) || ih.width <= 0 || ih.height == 0 || ih.height == INT32_MIN)
    return false;
  const bool topDown = ih.height < 0;
  const int32_t h = topDown ? -ih.height : ih.height;
  const int32_t w = ih.width;
  // pos moves past the header, any separate masks and the palette in turn, and the pixels are read
  // from where it ends.
  size_t pos = kBmpFileHeaderSize + ih.size;

  // Bit fields of 16- and 32-bit pictures (inside a newer header, or the 12
  // bytes after a 40-byte one).
  const bool fields = ih.compression == 3 && (bpp == 16 || bpp == 32);
  // The masks are in red, green, blue order. Without bit fields a 16-bit pixel is read as 5 bits
  // per channel and a 32-bit one as 8 bits per channel.
  uint32_t masks[3] = {bpp == 16 ? 0x7C00u : 0xFF0000u, bpp == 16 ? 0x03E0u : 0x00FF00u,
                       bpp == 16 ? 0x001Fu : 0x0000FFu};
  if (fields) {
    // The masks sit at the same offset in both header forms. With a 40-byte header they follow it
    // and pos must step over them; a longer header already counts them in its own size.
    const size_t at = kBmpFileHeaderSize + kBmpInfoHeaderSize;
    if (size < at + 12) return false;
    for (int i = 0; i < 3; ++i) masks[i] = Le32(data + at + 4 * i);
    if (ih.size == kBmpInfoHeaderSize) pos += 12;
  }

  // The picture is kept at its own depth when palettised or 24-bit; 16- and
  // 32-bit pictures become 24-bit; rows are always stored bottom-up.
  BmpInfoHeader out = ih;
  // The stored header describes the bitmap as kept, not as read: a 40-byte header, a positive
  // height, and 24 bits for the depths that get converted.
  out.size = kBmpInfoHeaderSize;
  out.height = h;
  if (bpp == 16 || bpp == 32) {
    out.bitCount = 24;
    out.compression = 0;
  }
  if (!MakeBitmap(out)) return false;
  bitmap.fileHeader = fh;

  const int paletteSize = bitmap.paletteSize;
  if (paletteSize) {
    // A colour count of 0 stands for a full palette. A 4-bit picture that declares 5 colours
    // copies 5 entries and moves pos by 20 bytes, and its other 11 entries stay zero. The count is
    // capped at the palette size so the copy cannot run past the info block.
    size_t present = ih.clrUsed ? std::min<size_t>(ih.clrUsed, paletteSize) : paletteSize;
    size_t avail = pos < size ? (size - pos) / 4 : 0;
    size_t n = std::min(present, avail);
    std::memcpy(bitmap.palette, data + pos, n * 4);
    pos += present * 4;
  }
  const bool plain = ih.compression == 0 || fields;
  if (!plain) return true;  // run-length data is not decoded: the pixels stay zero

  const int64_t srcStride = BmpStride(w, bpp);
  const int32_t dstStride = Stride();
  const size_t avail = pos < size ? size - pos : 0;
  const uint8_t* src = data + std::min(pos, size);
  for (int32_t r = 0; r < h; ++r) {
    // r counts stored rows; the stored order is bottom-up unless topDown.
    int64_t from = r * srcStride;
    // A file that ends early stops the loop here, and the rows not reached stay zero. A last row
    // that is only partly there is copied as far as `have` goes.
    if (from >= static_cast<int64_t>(avail)) break;
    int64_t have = std::min<int64_t>(srcStride, static_cast<int64_t>(avail) - from);
    // Memory holds the bottom row first, so a top-down file is turned over: with 3 rows, stored
    // row 0 goes to memory row 2.
    uint8_t* dst = bitmap.bits + int64_t{topDown ? h - 1 - r : r} * dstStride;
    const uint8_t* s = src + from;
    if (bpp != 16 && bpp != 32) {
      std::memcpy(dst, s, static_cast<size_t>(std::min<int64_t>(have, dstStride)));
      continue;
    }
    const FieldMask red(masks[0]), green(masks[1]), blue(masks[2]);
    const int bytes = bpp / 8;
    // The second condition admits a pixel only when all its bytes are present, so a cut row cannot
    // cause a read past the data.
    for (int32_t x = 0; x < w && (x + 1) * bytes <= have; ++x) {
      uint32_t px = bytes == 2 ? Le16(s + x * 2) : Le32(s + x * 4);
      dst[x * 3] = blue.Of(px);
      dst[x * 3 + 1] = green.Of(px);
      dst[x * 3 + 2] = red.Of(px);
    }
  }
  return true;
}

bool Surface::LoadBmpFile(const std::string& path) {
  Release();
  // No picture within the limits needs more than its pixel block and headers.
  std::vector<uint8_t> data;
  if (!ReadWholeFile(path, &data, kSurfaceMaxBytes + 4096) || data.empty()) return false;
  return LoadBmpMemory(data.data(), data.size());
}

// Builds the complete file image in memory. The rows are already bottom-up and padded to the
// stride, so the pixel block goes out as it stands. An empty surface gives an empty vector and
// leaves `header` unwritten, which SaveBmp treats as failure.
std::vector<uint8_t> Surface::BmpFileBytes(BmpFileHeader* header) const {
  if (Empty()) return {};
  const Dib& b = bitmap;
  BmpInfoHeader ih = b.infoHeader;
  ih.size = kBmpInfoHeaderSize;
  ih.planes = 1;
  ih.compression = 0;
  ih.sizeImage = 0;
  ih.clrImportant = 0;
  size_t entries = 0;
  if (b.paletteSize) {
    entries = ih.clrUsed ? std::min<size_t>(ih.clrUsed, b.paletteSize) : b.paletteSize;
    ih.clrUsed = static_cast<uint32_t>(entries);
  } else {
    ih.clrUsed = 0;
  }
  BmpFileHeader fh;
  fh.type = 0x4D42;
  // A 24-bit picture has no entries and its pixels start at 54; a full 256-colour palette moves
  // them to 54 + 1024 = 1078.
  fh.offBits = static_cast<uint32_t>(kBmpFileHeaderSize + kBmpInfoHeaderSize + 4 * entries);
  fh.size = fh.offBits + static_cast<uint32_t>(b.imageSize);

  uint8_t head[kBmpFileHeaderSize + kBmpInfoHeaderSize];
  head[0] = 'B';
  head[1] = 'M';
  for (int i = 0; i < 4; ++i) head[2 + i] = static_cast<uint8_t>(fh.size >> (8 * i));
  std::memset(head + 6, 0, 4);
  for (int i = 0; i < 4; ++i) head[10 + i] = static_cast<uint8_t>(fh.offBits >> (8 * i));
  StoreInfoHeader(ih, head + kBmpFileHeaderSize);

  std::vector<uint8_t> file(head, head + sizeof head);
  file.insert(file.end(), b.palette, b.palette + 4 * entries);
  file.insert(file.end(), b.bits, b.bits + b.imageSize);
  *header = fh;
  return file;
}

bool Surface::SaveBmp(const std::string& path) {
  BmpFileHeader fh;
  const std::vector<uint8_t> file = BmpFileBytes(&fh);
  if (file.empty() || !WriteWholeFile(path, file.data(), file.size())) return false;
  // The kept file header is replaced only once the write has succeeded, so a failed save leaves it
  // as it was.
  bitmap.fileHeader = fh;
  return true;
}

// ---------------------------------------------------------------------------
// Fill and Blit
// ---------------------------------------------------------------------------

int Surface::CellWidth() const {
  // Cells lie side by side: a 400-pixel picture with 2 cells has cells of 200, and in Alpha mode
  // 100, since the other half of each cell is its mask. A cell count below 1 is taken as 1, which
  // keeps the division valid before ClampCell has run.
  int cw = bitmap.width / std::max(cellCount, 1);
  return mode == Alpha ? cw / 2 : cw;
}

// Right and bottom are exclusive, unlike the Rect edges used by Draw and the filters. The name is
// dropped before the checks, so it goes even when nothing is painted.
void Surface::Fill(int left, int top, int right, int bottom, uint32_t colour) {
  name.clear();
  if (Empty() || BitCount() != 24) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, bitmap.width);
  bottom = std::min(bottom, bitmap.height);
  if (left >= right || top >= bottom) return;
  ChargePixels(right - left, bottom - top);
  // The top byte of `colour` becomes the first byte of the pixel, which is blue in memory; the low
  // byte becomes red.
  const uint8_t px[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                         static_cast<uint8_t>(colour)};
  for (int y = top; y < bottom; ++y) {
    uint8_t* d = Row(y) + 3 * left;
    if (px[0] == px[1] && px[1] == px[2]) {
      std::memset(d, px[0], static_cast<size_t>(3 * (right - left)));
      continue;
    }
    for (int x = left; x < right; ++x, d += 3) {
      d[0] = px[0];
      d[1] = px[1];
      d[2] = px[2];
    }
  }
}

// At width 640 a row is 1920 bytes, already a multiple of 4, and the block is zeroed in one go. At
// 641 it is 1923 bytes padded to 1924, so Fill does it row by row.
void Surface::Clear() {
  // Rows without padding are one block; otherwise the padding stays as Fill
  // leaves it.
  if (Empty() || BitCount() != 24 || Stride() != 3 * Width()) return Fill(0, 0, Width(), Height(), 0);
  name.clear();
  ZeroBytes(bitmap.bits, static_cast<size_t>(bitmap.imageSize));
  ChargePixels(Width(), Height());
}

static inline uint8_t ApplyRop(RasterOp op, uint8_t s, uint8_t d) {
  switch (op) {
    case RasterOp::SrcCopy: return s;
    case RasterOp::SrcAnd: return s & d;
    case RasterOp::SrcPaint: return s | d;
    case RasterOp::SrcInvert: return s ^ d;
    case RasterOp::NotSrcCopy: return static_cast<uint8_t>(~s);
    case RasterOp::DstInvert: return static_cast<uint8_t>(~d);
    case RasterOp::Blackness: return 0;
    case RasterOp::Whiteness: return 255;
  }
  return s;
}

// Copies w x h pixels from a 24-bit or 256-colour source, combining them with the destination by
// `op`. Parts outside either picture are dropped, and other formats draw nothing. Unlike Fill, it
// leaves the name alone.
void Surface::Blit(int xDest, int yDest, int w, int h, const Surface& source, int xSrc, int ySrc,
                   RasterOp op) {
  if (Empty() || source.Empty() || BitCount() != 24) return;
  const int sbpp = source.BitCount();
  if (sbpp != 24 && !(sbpp == 8 && source.bitmap.paletteSize == 256)) return;
  // Clip against both pictures, moving both origins together.
  int64_t x0 = xDest, y0 = yDest, sx0 = xSrc, sy0 = ySrc, ww = w, hh = h;
  // Cutting the left edge moves the source start by the same amount: xDest -10 with w 100 becomes
  // 90 pixels at 0 read from xSrc + 10. A negative source start then pushes the destination right
  // in the same way. The 64-bit values keep extreme script coordinates from overflowing.
  if (x0 < 0) { sx0 -= x0; ww += x0; x0 = 0; }
  if (y0 < 0) { sy0 -= y0; hh += y0; y0 = 0; }
  if (sx0 < 0) { x0 -= sx0; ww += sx0; sx0 = 0; }
  if (sy0 < 0) { y0 -= sy0; hh += sy0; sy0 = 0; }
  ww = std::min({ww, int64_t{bitmap.width} - x0, int64_t{source.bitmap.width} - sx0});
  hh = std::min({hh, int64_t{bitmap.height} - y0, int64_t{source.bitmap.height} - sy0});
  if (ww <= 0 || hh <= 0) return;
  ChargePixels(ww, hh);

  // A copy within one picture goes through a scratch block.
  std::vector<uint8_t> scratch;
  // Within one picture the areas may overlap, and an earlier row could overwrite one still to be
  // read. The source is 24-bit in this case, because the destination has to be, hence the factor 3
  // below.
  const bool same = &source == this;
  const int bytesPerRow = static_cast<int>(ww) * (sbpp / 8);
  if (same) {
    scratch.resize(static_cast<size_t>(bytesPerRow) * hh);
    for (int64_t r = 0; r < hh; ++r)
      std::memcpy(&scratch[r * bytesPerRow], source.Row(static_cast<int>(sy0 + r)) + sx0 * 3,
                  bytesPerRow);
  }
  for (int64_t r = 0; r < hh; ++r) {
    const uint8_t* s = same ? &scratch[r * bytesPerRow]
                            : source.Row(static_cast<int>(sy0 + r)) + sx0 * (sbpp / 8);
    uint8_t* d = Row(static_cast<int>(y0 + r)) + x0 * 3;
    if (sbpp == 24 && op == RasterOp::SrcCopy) {
      std::memmove(d, s, static_cast<size_t>(ww * 3));
      continue;
    }
    for (int64_t i = 0; i < ww; ++i, d += 3) {
      // A palette entry is 4 bytes with blue, green and red first, so its first three bytes can
      // stand in for a 24-bit pixel.
      const uint8_t* px = sbpp == 24 ? s + 3 * i : source.bitmap.palette + 4 * s[i];
      d[0] = ApplyRop(op, px[0], d[0]);
      d[1] = ApplyRop(op, px[1], d[1]);
      d[2] = ApplyRop(op, px[2], d[2]);
    }
  }
}

// ---------------------------------------------------------------------------
// Plain draw
// ---------------------------------------------------------------------------

bool Surface::Drawable() const {
  if (Empty()) return false;
  return BitCount() == 24 || (BitCount() == 8 && bitmap.paletteSize == 256);
}

// The count is put right before the index, since the upper bound comes from it: with 4 cells, cell
// 7 becomes 3. The corrected values stay in the surface, and the draws divide by cellCount relying
// on this.
void Surface::ClampCell() {
  if (cellCount < 1) cellCount = 1;
  if (cell >= cellCount) cell = cellCount - 1;
  if (cell < 0) cell = 0;
}

// The overall opacity: -1 for opaque (no alpha, or 255 and above), else
// 0..254.
static inline int OverallAlpha(int32_t alpha) {
  // A negative alpha other than -1 becomes 0, which is invisible and not opaque.
  if (alpha == -1 || alpha >= 255) return -1;
  return std::max(alpha, 0);
}

namespace {

// A source pixel's colour: 24-bit bytes, or an 8-bit index through the palette.
struct SourcePixels {
  const Surface& s;
  bool indexed;
  const uint8_t* Colour(const uint8_t* row, int x) const {
    return indexed ? s.bitmap.palette + 4 * row[x] : row + 3 * x;
  }
  bool IsKey(const uint8_t* row, int x, const uint8_t key[3], int keyIndex) const {
    // Palettised pixels are compared by index, so another entry with the same colour as the key is
    // still drawn.
    if (indexed) return row[x] == keyIndex;
    const uint8_t* p = row + 3 * x;
    return p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
  }
};

// The Alpha-mode row loop: n pixels of picture s with their mask iw bytes
// further on, over d.
void AlphaRow(uint8_t* d, const uint8_t* s, const uint8_t* m, int n, int alpha, bool premul) {
  // Mask 0 is opaque and 255 clear, and only the first of the three mask bytes is read. Mask 55
  // with alpha 128 gives an opacity of 200 * 128 / 255 = 100.
  const auto& T = MulTable;
  if (alpha < 0) return premul ? BlendPremultipliedRow(d, s, m, n) : BlendMaskedRow(d, s, m, n);
  for (int i = 0; i < n; ++i, d += 3, s += 3, m += 3) {
    if (!premul) {
      const int o = T[255 - m[0]][alpha];
      for (int c = 0; c < 3; ++c) d[c] = Mix(s[c], d[c], static_cast<uint8_t>(o));
    } else {
      for (int c = 0; c < 3; ++c) {
        // In a premultiplied picture the mask alone weighs the destination and alpha scales the
        // source term. The two weights need not add up to 255, hence the clamp.
        int v = T[d[c]][m[0]] + (alpha < 0 ? s[c] : T[alpha][s[c]]);
        d[c] = static_cast<uint8_t>(std::min(v, 255));
      }
    }
  }
}

}  // namespace

// Works backwards, finding for each visible destination pixel the source to read. Without
// `average` that is one sample, with it the mean of the covered block. Samples outside the source
// are left out, and a destination pixel with none keeps its value.
void Surface::StretchBlit(int xDest, int yDest, int dw, int dh, const Surface& source, int xSrc,
                          int ySrc, int sw, int sh, bool average) {
  if (Empty() || source.Empty() || BitCount() != 24 || dw < 1 || dh < 1 || sw < 1 || sh < 1) return;
  const int sbpp = source.BitCount();
  if (sbpp != 24 && !(sbpp == 8 && source.bitmap.paletteSize == 256)) return;
  const uint8_t* palette = source.bitmap.palette;
  // The blue, green, red bytes of source pixel (x, y); null outside it.
  auto pixel = [&](int64_t x, int64_t y) -> const uint8_t* {
    if (x < 0 || y < 0 || x >= source.Width() || y >= source.Height()) return nullptr;
    const uint8_t* row = source.Row(static_cast<int>(y));
    return sbpp == 24 ? row + 3 * x : palette + 4 * row[x];
  };
  ChargePixels(std::clamp<int64_t>(std::min<int64_t>(int64_t{xDest} + dw, Width()) - std::max(0, xDest), 0, Width()),
               std::clamp<int64_t>(std::min<int64_t>(int64_t{yDest} + dh, Height()) - std::max(0, yDest), 0, Height()));
  for (int64_t dy = std::max(0, yDest); dy < std::min<int64_t>(int64_t{yDest} + dh, Height()); ++dy) {
    // The index counts from the unclipped yDest, so cutting off the top does not change which
    // source row a destination row shows.
    const int64_t j = dy - yDest;
    uint8_t* out = Row(static_cast<int>(dy));
    for (int64_t dx = std::max(0, xDest); dx < std::min<int64_t>(int64_t{xDest} + dw, Width());
         ++dx) {
      const int64_t i = dx - xDest;
      if (!average) {
        // Samples at the centre of the destination pixel: shrinking 4 columns to 2 reads columns 1
        // and 3, and enlarging 2 to 4 reads 0, 0, 1, 1.
        const uint8_t* p = pixel(xSrc + (2 * i + 1) * sw / (2 * dw), ySrc + (2 * j + 1) * sh / (2 * dh));
        if (p) std::memcpy(out + 3 * dx, p, 3);
        continue;
      }
      // The source pixels whose area the destination pixel covers.
      const int64_t x0 = i * sw / dw, x1 = std::max(x0 + 1, (i + 1) * sw / dw);
      const int64_t y0 = j * sh / dh, y1 = std::max(y0 + 1, (j + 1) * sh / dh);
      uint64_t sum[3] = {0, 0, 0}, count = 0;
      for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x)
          if (const uint8_t* p = pixel(xSrc + x, ySrc + y)) {
            sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
            ++count;
          }
      if (!count) continue;
      for (int c = 0; c < 3; ++c) out[3 * dx + c] = static_cast<uint8_t>(sum[c] / count);
    }
  }
}

// Tells whether the current cell shows nothing at (x, y), following the rules Draw uses for the
// mode; points outside the cell count as clear. The overall alpha plays no part. Being const, it
// clamps the cell in a local value and does not call ClampCell.
bool Surface::ClearAt(int x, int y) const {
  if (!Drawable()) return true;
  const int cells = std::max(cellCount, 1);
  const int cw = bitmap.width / cells;
  const int iw = CellWidth();
  if (x < 0 || y < 0 || x >= iw || y >= bitmap.height) return true;
  const int col = std::clamp(cell, 0, cells - 1) * cw + x;
  const uint8_t* row = Row(y);
  const bool indexed = BitCount() == 8;
  switch (mode) {
    case Copy:
      return false;
    case Alpha:
      // Mask values above 240 count as clear, so a nearly transparent edge is treated like the
      // empty area around it. An indexed picture has no mask, and Draw shows nothing for it in
      // this mode.
      return indexed || row[3 * (col + iw)] > 240;
    case LeftUp:
    case RightUp:
    case ColorKey: {
      uint8_t key[3] = {static_cast<uint8_t>(keyBlue), static_cast<uint8_t>(keyGreen),
                        static_cast<uint8_t>(keyRed)};
      int keyIdx = keyIndex;
      if (mode != ColorKey) {
        const uint8_t* top = Row(0);
        // The key comes from the top row of the whole picture, not of the current cell, to agree
        // with Draw.
        const int kx = mode == LeftUp ? 0 : bitmap.width - 1;
        if (indexed) keyIdx = top[kx];
        else std::memcpy(key, top + 3 * kx, 3);
      }
      return SourcePixels{*this, indexed}.IsKey(row, col, key, keyIdx);
    }
    default:
      return true;
  }
}

// Draws the current cell with its top left at (x, y) inside `clip`, whose right and bottom are
// inclusive; a null clip means the whole destination. The mode picks the path: a mask, a key
// colour to leave out, or a plain copy. An unsupported format draws nothing.
void Surface::Draw(Surface& dest, const Rect* clip, int x, int y) {
  ClampCell();
  if (!Drawable() || dest.Empty() || dest.BitCount() != 24) return;
  Rect c = clip ? *clip : Rect{0, 0, dest.Width() - 1, dest.Height() - 1};
  c.left = std::max(c.left, 0);
  c.top = std::max(c.top, 0);
  c.right = std::min(c.right, dest.Width() - 1);
  c.bottom = std::min(c.bottom, dest.Height() - 1);

  const int cw = bitmap.width / cellCount;
  const int iw = CellWidth();
  const int origin = cell * cw;
  const int x0 = static_cast<int>(std::max<int64_t>(x, c.left));
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + iw - 1, c.right));
  const int y0 = static_cast<int>(std::max<int64_t>(y, c.top));
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + bitmap.height - 1, c.bottom));
  if (x0 > x1 || y0 > y1) return;
  const int n = x1 - x0 + 1;
  ChargePixels(n, y1 - y0 + 1);
  // For cell 2 of 50-pixel cells drawn at x -10, origin is 100 and x0 is 0, so reading starts at
  // column 110.
  const int sx = origin + (x0 - x);  // source column of the first visible pixel
  const bool indexed = BitCount() == 8;
  const int a = OverallAlpha(alpha);
  const auto& T = MulTable;

  if (mode == Alpha) {
    if (indexed) return;
    for (int dy = y1; dy >= y0; --dy) {  // rows in memory order
      const uint8_t* s = Row(dy - y) + 3 * sx;
      AlphaRow(dest.Row(dy) + 3 * x0, s, s + 3 * iw, n, a, premultiplied != 0);
    }
    return;
  }

  const SourcePixels src{*this, indexed};
  const bool keyed = mode == LeftUp || mode == RightUp || mode == ColorKey;
  uint8_t key[3] = {static_cast<uint8_t>(keyBlue), static_cast<uint8_t>(keyGreen),
                    static_cast<uint8_t>(keyRed)};
  int keyIdx = keyIndex;
  // These two modes take the key from the picture's top left or top right pixel at draw time and
  // ignore the stored key fields.
  if (mode == LeftUp || mode == RightUp) {
    const uint8_t* top = Row(0);
    const int kx = mode == LeftUp ? 0 : bitmap.width - 1;
    if (indexed) {
      keyIdx = top[kx];
    } else {
      std::memcpy(key, top + 3 * kx, 3);
    }
  }
  for (int dy = y1; dy >= y0; --dy) {  // rows in memory order
    const uint8_t* row = Row(dy - y);
    uint8_t* d = dest.Row(dy) + 3 * x0;
    // An opaque 24-bit source can be handled a row at a time; indexed or translucent pixels need
    // the loop below.
    if (!indexed && a < 0) {
      if (keyed)
        CopyUnkeyedRow(d, row + 3 * sx, n, key);
      else
        std::memcpy(d, row + 3 * sx, static_cast<size_t>(3 * n));
      continue;
    }
    for (int i = 0; i < n; ++i, d += 3) {
      const int col = sx + i;
      if (keyed && src.IsKey(row, col, key, keyIdx)) continue;
      const uint8_t* p = src.Colour(row, col);
      if (a < 0) {
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
      } else {
        // With alpha 64, source 200 over destination 100 gives 50 + 74 = 124. The weights add up
        // to 255, so the sum fits a byte.
        const auto& ts = T[a];
        const auto& td = T[255 - a];
        d[0] = static_cast<uint8_t>(ts[p[0]] + td[d[0]]);
        d[1] = static_cast<uint8_t>(ts[p[1]] + td[d[1]]);
        d[2] = static_cast<uint8_t>(ts[p[2]] + td[d[2]]);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Rotated and matrix draws
// ---------------------------------------------------------------------------

namespace {

// Truncates toward zero into 64 bits, saturating far outside any picture.
int64_t Fixed(double v) {
  // NaN is the one value that differs from itself. It and values beyond 64 bits must be dealt with
  // before the cast, whose result would otherwise be undefined.
  if (!(v == v)) return 0;
  const double lim = 9.0e15;
  return static_cast<int64_t>(std::clamp(v, -lim, lim));
}

// The destination region and the 16.16 stepping of a transformed draw.
struct Stepping {
  int xBegin, xEnd, yBegin, yEnd;  // destination pixels, ends excluded
  int64_t u, v;                    // source point at (xBegin, yBegin)
  int64_t dux, dvx;                // per destination pixel along a row
  int64_t duy, dvy;                // per row
  int64_t uLimit, vLimit;          // a sample is used when 0 <= u < uLimit, 0 <= v < vLimit
};

// How one source pixel lands on the destination. `Shade` computes the
// source part once per run of equal samples; `Put` writes it over d.
struct Shaded {
  bool transparent;   // a key pixel: nothing is written
  uint8_t part[3];    // the source term of each channel
  uint8_t keep;       // the destination's weight (255 - opacity); 0 when opaque
};

// Walks the destination region while stepping the source point by additions in 16.16, so no matrix
// product is needed per pixel. `shade` gets whole source coordinates that passed the limits, and
// its result is reused while they stay the same, as in long runs when a picture is enlarged.
template <class ShadeFn>
void TransformLoop(Surface& dest, const Stepping& st, ShadeFn shade) {
  ChargePixels(st.xEnd - st.xBegin, st.yEnd - st.yBegin);
  const auto& T = MulTable;
  bool cached = false;
  int64_t lastU = -1, lastV = -1;
  Shaded last{};
  int64_t rowU = st.u, rowV = st.v;
  for (int py = st.yBegin; py < st.yEnd; ++py, rowU += st.duy, rowV += st.dvy) {
    uint8_t* d = dest.Row(py) + int64_t{3} * st.xBegin;
    int64_t u = rowU, v = rowV;
    for (int px = st.xBegin; px < st.xEnd; ++px, d += 3, u += st.dux, v += st.dvx) {
      // Tested before the shift: a point just left of the picture is still negative here and is
      // skipped. Skipped pixels still advance u, v and d through the loop header.
      if (u < 0 || u >= st.uLimit || v < 0 || v >= st.vLimit) continue;
      const int64_t su = u >> 16, sv = v >> 16;
      if (!cached || su != lastU || sv != lastV) {
        last = shade(static_cast<int>(su), static_cast<int>(sv));
        lastU = su;
        lastV = sv;
        cached = true;
      }
      if (last.transparent) continue;
      if (!last.keep) {
        d[0] = last.part[0];
        d[1] = last.part[1];
        d[2] = last.part[2];
      } else {
        const auto& td = T[last.keep];
        d[0] = static_cast<uint8_t>(last.part[0] + td[d[0]]);
        d[1] = static_cast<uint8_t>(last.part[1] + td[d[1]]);
        d[2] = static_cast<uint8_t>(last.part[2] + td[d[2]]);
      }
    }
  }
}

// The Alpha-mode shade of picture pixel p with mask byte m.
inline Shaded AlphaShade(const uint8_t* p, uint8_t m, int a) {
  const auto& T = MulTable;
  // Mask 55 without alpha gives opacity 200 and leaves the destination a weight of 55; with alpha
  // 128 these become 100 and 155. Mask 255 gives opacity 0, which leaves the destination as it
  // was.
  const int o = a < 0 ? 255 - m : T[255 - m][a];
  Shaded r{false, {T[p[0]][o], T[p[1]][o], T[p[2]][o]}, static_cast<uint8_t>(255 - o)};
  return r;
}

}  // namespace

// Draws the current cell scaled in percent and turned by `angle` degrees about its centre, which
// lands on (cx, cy). A positive angle turns it counter-clockwise on the screen, and a negative
// scale mirrors it. A zero scale is refused because the steps divide by it.
void Surface::DrawRotated(Surface& dest, int cx, int cy, int scaleX, int scaleY, int angle) {
  ClampCell();
  if (!Drawable() || dest.Empty() || dest.BitCount() != 24 || scaleX == 0 || scaleY == 0) return;
  const bool indexed = BitCount() == 8;
  if (mode == Alpha && indexed) return;
  if (mode != Alpha && mode != LeftUp && mode != RightUp && mode != ColorKey && mode != Copy)
    return;
  const int cw = bitmap.width / cellCount;
  const int iw = CellWidth();
  const int h = bitmap.height;
  const int origin = cell * cw;
  if (iw <= 0 || h <= 0) return;

  const double sw = iw * (scaleX / 100.0), sh = h * (scaleY / 100.0);
  // Half the diagonal reaches the corners at any angle: a 60 x 80 cell at 100 percent has R 50.
  // Pixels of this square that miss the picture are skipped in TransformLoop.
  const int64_t R = Fixed(std::floor(0.5 * std::sqrt(sw * sw + sh * sh)));
  Stepping st;
  st.xBegin = static_cast<int>(std::max<int64_t>(0, cx - R));
  // Bounding by the destination's CellWidth keeps the draw off its mask half when the destination
  // is itself in Alpha mode.
  st.xEnd = static_cast<int>(std::min<int64_t>(cx + R, dest.CellWidth()));
  st.yBegin = static_cast<int>(std::max<int64_t>(0, cy - R));
  st.yEnd = static_cast<int>(std::min<int64_t>(cy + R, dest.Height()));
  if (st.xBegin >= st.xEnd || st.yBegin >= st.yEnd) return;

  const double t = -(angle % 360) * M_PI / 180.0;
  // These are the inverse steps, from destination to source: at scale 200 one destination pixel
  // moves half a source pixel.
  const double a = std::cos(t) * 100 / scaleX, b = std::sin(t) * 100 / scaleX;
  const double c = -std::sin(t) * 100 / scaleY, d = std::cos(t) * 100 / scaleY;
  st.dux = Fixed(a * 65536);
  st.duy = Fixed(b * 65536);
  st.dvx = Fixed(c * 65536);
  st.dvy = Fixed(d * 65536);
  const double ox = st.xBegin - cx, oy = st.yBegin - cy;
  st.u = Fixed((iw / 2 + a * ox + b * oy) * 65536);
  st.v = Fixed((h / 2 + c * ox + d * oy) * 65536);
  // Limiting u to the cell's picture width keeps samples out of the neighbouring cell and the
  // mask.
  st.uLimit = int64_t{iw} << 16;
  st.vLimit = int64_t{h} << 16;

  const int ov = OverallAlpha(alpha);
  const auto& T = MulTable;
  if (mode == Alpha) {
    TransformLoop(dest, st, [&](int su, int sv) {
      const uint8_t* p = Row(sv) + 3 * (origin + su);
      return AlphaShade(p, p[3 * iw], ov);
    });
    return;
  }
  const SourcePixels src{*this, indexed};
  const bool keyed = mode != Copy;
  uint8_t key[3] = {static_cast<uint8_t>(keyBlue), static_cast<uint8_t>(keyGreen),
                    static_cast<uint8_t>(keyRed)};
  int keyIdx = keyIndex;
  if (mode == LeftUp || mode == RightUp) {
    // Here the key is read from the corner of the current cell, while Draw reads it from the
    // corner of the whole picture. The two can differ when there are several cells.
    const int kx = mode == LeftUp ? origin : origin + cw - 1;
    if (indexed) keyIdx = Row(0)[kx];
    else std::memcpy(key, Row(0) + 3 * kx, 3);
  }
  TransformLoop(dest, st, [&](int su, int sv) {
    const uint8_t* row = Row(sv);
    const int col = origin + su;
    if (keyed && src.IsKey(row, col, key, keyIdx)) return Shaded{true, {}, 0};
    const uint8_t* p = src.Colour(row, col);
    if (ov < 0) return Shaded{false, {p[0], p[1], p[2]}, 0};
    // Not mixed: the destination is replaced by the darkened source.
    return Shaded{false, {T[ov][p[0]], T[ov][p[1]], T[ov][p[2]]}, 0};
  });
}

// Draws the current cell through a 2 x 2 matrix given in thousandths, its centre landing on (x,
// y). The surface is left in Alpha mode after the call, even when nothing is drawn.
void Surface::DrawAffine(Surface& dest, int x, int y, int m11, int m12, int m21, int m22) {
  ClampCell();
  const int iw = CellWidth();  // as it was before the mode changes
  mode = Alpha;
  if (!Drawable() || BitCount() != 24 || dest.Empty() || dest.BitCount() != 24) return;
  // The factor 1e-6 undoes the two thousandths, so 1000, 0, 0, 1000 gives 1. Near 0 the matrix
  // flattens the picture and has no usable inverse to divide by.
  const double det = (double(m11) * m22 - double(m12) * m21) * 1e-6;
  if (std::fabs(det) < 0.001) return;
  const int h = bitmap.height;
  const int half = (bitmap.width / cellCount) / 2;
  const int origin = cell * half * 2;
  if (iw <= 0 || h <= 0 || half <= 0) return;

  // The inverse matrix, again from destination to source: 2000, 0, 0, 2000 has a determinant of 4
  // and gives p = 2000 / 4000 = 0.5. The off-diagonal terms keep their sign, which with rows
  // counted downwards undoes a matrix stated for y pointing up.
  const double p = m22 / (1000 * det), q = m12 / (1000 * det);
  const double r = m21 / (1000 * det), s = m11 / (1000 * det);
  // A generous reach to each side of the centre. Too large a box costs only time, since
  // TransformLoop skips samples outside the limits.
  const int64_t ex = std::llabs(int64_t{iw} * m11 / 1000) + std::llabs(int64_t{h} * m12 / 1000) + 2;
  const int64_t ey = std::llabs(int64_t{iw} * m21 / 1000) + std::llabs(int64_t{h} * m22 / 1000) + 2;
  Stepping st;
  st.xBegin = static_cast<int>(std::max<int64_t>(0, x - ex));
  st.xEnd = static_cast<int>(std::min<int64_t>(x + ex, dest.CellWidth()));
  st.yBegin = static_cast<int>(std::max<int64_t>(0, y - ey));
  st.yEnd = static_cast<int>(std::min<int64_t>(y + ey, dest.Height()));
  if (st.xBegin >= st.xEnd || st.yBegin >= st.yEnd) return;
  st.dux = Fixed(p * 65536);
  st.dvx = Fixed(r * 65536);
  st.duy = Fixed(q * 65536);
  st.dvy = Fixed(s * 65536);
  const double ox = st.xBegin - x, oy = st.yBegin - y;
  st.u = Fixed((iw / 2 + p * ox + q * oy) * 65536);
  st.v = Fixed((h / 2 + r * ox + s * oy) * 65536);
  // The mask lies `half` to the right: samples stay within the picture half.
  st.uLimit = int64_t{std::min(iw, half)} << 16;
  st.vLimit = int64_t{h} << 16;

  const int ov = OverallAlpha(alpha);
  TransformLoop(dest, st, [&](int su, int sv) {
    const uint8_t* px = Row(sv) + 3 * (origin + su);
    return AlphaShade(px, px[3 * half], ov);
  });
}

// ---------------------------------------------------------------------------
// Filters and the gradient fill
// ---------------------------------------------------------------------------

// The part of `area` inside the picture, as begin/end columns and rows.
static bool ClipArea(const Surface& s, const Rect& area, int* x0, int* x1, int* y0, int* y1) {
  // The edges of `area` are inclusive, and so are the results. The callers use the outputs only
  // after a true return, as they are not set for an unsupported picture.
  if (s.Empty() || s.BitCount() != 24) return false;
  *x0 = std::max(area.left, 0);
  *y0 = std::max(area.top, 0);
  *x1 = std::min(area.right, s.Width() - 1);
  *y1 = std::min(area.bottom, s.Height() - 1);
  return *x0 <= *x1 && *y0 <= *y1;
}

void ApplyNegative(Surface& s, const Rect& area) {
  int x0, x1, y0, y1;
  if (!ClipArea(s, area, &x0, &x1, &y0, &y1)) return;
  for (int y = y0; y <= y1; ++y) {
    uint8_t* p = s.Row(y) + 3 * x0;
    for (int i = 0, n = 3 * (x1 - x0 + 1); i < n; ++i) p[i] = static_cast<uint8_t>(255 - p[i]);
  }
}

// Replaces each pixel by its plain average scaled per channel by the tint. An average of 200 with
// red 128 gives a red of 100, and a tint of 255 in every channel gives plain grey.
void ApplyMonochrome(Surface& s, const Rect& area, int red, int green, int blue) {
  int x0, x1, y0, y1;
  if (!ClipArea(s, area, &x0, &x1, &y0, &y1)) return;
  const auto& tb = MulTable[std::clamp(blue, 0, 255)];
  const auto& tg = MulTable[std::clamp(green, 0, 255)];
  const auto& tr = MulTable[std::clamp(red, 0, 255)];
  for (int y = y0; y <= y1; ++y) {
    uint8_t* p = s.Row(y) + 3 * x0;
    for (int x = x0; x <= x1; ++x, p += 3) {
      const int g = (p[0] + p[1] + p[2]) / 3;
      p[0] = tb[g];
      p[1] = tg[g];
      p[2] = tr[g];
    }
  }
}

// Recolours the pixels of the key colour with a vertical gradient, from the first colour in the
// topmost row that has one to the second colour in the lowest. The span has to be known first, so
// the picture is searched before it is painted. Rows between without key pixels still count
// towards the gradient.
void GradientFill(Surface& s, int r1, int g1, int b1, int r2, int g2, int b2, int keyR, int keyG,
                  int keyB, int maskValue) {
  if (s.Empty() || s.BitCount() != 24) return;
  const int iw = std::min(s.CellWidth(), s.Width());
  auto isKey = [&](const uint8_t* p) { return p[0] == keyB && p[1] == keyG && p[2] == keyR; };
  auto rowHasKey = [&](int y) {
    const uint8_t* p = s.Row(y);
    for (int x = 0; x < iw; ++x)
      if (isKey(p + 3 * x)) return true;
    return false;
  };
  int first = -1, last = -1;
  for (int y = 0; y < s.Height(); ++y)
    if (rowHasKey(y)) {
      if (first < 0) first = y;
      last = y;
    }
  if (first < 0) return;
  const int n = last - first;
  const uint8_t mask = static_cast<uint8_t>(maskValue);
  // With 11 rows n is 10, so a channel running from 0 to 100 is 50 at k 5 and reaches the second
  // colour exactly at k 10.
  for (int k = 0; k <= n; ++k) {
    // A single key row has no span: it takes the first colour.
    const uint8_t colour[3] = {
        static_cast<uint8_t>(n ? (k * b2 + (n - k) * b1) / n : b1),
        static_cast<uint8_t>(n ? (k * g2 + (n - k) * g1) / n : g1),
        static_cast<uint8_t>(n ? (k * r2 + (n - k) * r1) / n : r1)};
    uint8_t* row = s.Row(first + k);
    for (int x = 0; x < iw; ++x) {
      uint8_t* p = row + 3 * x;
      if (!isKey(p)) continue;
      std::memcpy(p, colour, 3);
      // The matching mask pixel lies iw to the right. The bound skips this write where the picture
      // has no such column.
      if (x + iw < s.Width()) std::memset(p + 3 * iw, mask, 3);
    }
  }
}

}  // namespace mrv::gfx
