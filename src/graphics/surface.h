// Surfaces: the engine's off-screen pictures and the pixel work on them.
//
// A Surface is one device-independent bitmap (24 bits per pixel as a rule,
// 8-bit palettised when an 8-bit file was loaded) with its drawing context,
// plus the attributes that say how it is drawn over another picture:
// transparency mode, alpha, cells and cell animation. Rows are stored
// bottom-up; a 24-bit pixel is blue, green, red. All mixing goes through
// MulTable; the rotated and matrix draws step in 16.16 fixed point.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace mrv::gfx {

// A rectangle, inclusive on all four sides unless a function says otherwise.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

enum TransMode : int32_t {
  LeftUp = 0,    // pixels of the top-left pixel's colour are transparent
  Alpha = 1,     // each cell is picture (left half) and mask (right half)
  ColorKey = 2,  // pixels of the key colour (or key index) are transparent
  Copy = 3,      // opaque
  RightUp = 4,   // pixels of the top-right pixel's colour are transparent
};

// T[a][b] = floor(a * b / 255). Mixing a source channel s over a destination
// channel d with opacity o is T[s][o] + T[d][255 - o], never above 255.
extern const std::array<std::array<uint8_t, 256>, 256> MulTable;

inline uint8_t Mix(uint8_t s, uint8_t d, uint8_t o) {
  return static_cast<uint8_t>(MulTable[s][o] + MulTable[d][255 - o]);
}

// The BMP file header (14 bytes on disk).
struct BmpFileHeader {
  uint16_t type = 0;        // "BM"
  uint32_t size = 0;        // bytes of the whole file
  uint16_t reserved1 = 0;
  uint16_t reserved2 = 0;
  uint32_t offBits = 0;     // offset of the pixel rows
};

// The BMP information header (40 bytes on disk).
struct BmpInfoHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;       // positive: rows stored bottom-up
  uint16_t planes = 1;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};

inline constexpr int kBmpFileHeaderSize = 14;
inline constexpr int kBmpInfoHeaderSize = 40;

// Bytes of one row of `width` pixels at `bitCount` bits, padded to 4 bytes.
inline int64_t BmpStride(int64_t width, int bitCount) { return ((bitCount * width + 31) / 32) * 4; }

// Serialises an information header into its 40 on-disk bytes.
void StoreInfoHeader(const BmpInfoHeader& h, uint8_t* out);

// The bitmap record of a Surface. It moves with its pixels (the one moved
// from is left without a bitmap); it is never copied.
struct Dib {
  Dib() = default;
  Dib(Dib&& other) noexcept { *this = std::move(other); }
  Dib& operator=(Dib&& other) noexcept;

  BmpFileHeader fileHeader;          // as last read, or as written by SaveBmp
  BmpInfoHeader infoHeader;
  std::vector<uint8_t> info;         // the 40 header bytes, then paletteSize entries B, G, R, 0
  uint8_t* palette = nullptr;        // first palette entry inside `info`
  uint8_t* bits = nullptr;           // the pixel rows, bottom-up
  // The pixel block that owns the rows: zero-filled by calloc, so the pages
  // of a large surface cost nothing until they are drawn on.
  struct FreeBlock { void operator()(uint8_t* p) const { std::free(p); } };
  std::unique_ptr<uint8_t[], FreeBlock> handle;
  int32_t width = 0, height = 0;     // pixels
  int32_t imageSize = 0;             // bytes of all rows
  int32_t paletteSize = 0;           // 2, 16, 256 for 1, 4, 8 bits; 0 for 16, 24, 32

  int32_t Stride() const { return height ? imageSize / height : 0; }
};

// What text drawn into a surface looks like: the drawing context's state.
struct DrawContext {
  uint32_t textColour = 0x000000;    // 0x00BBGGRR
  uint32_t backColour = 0xFFFFFF;    // 0x00BBGGRR
  bool opaqueBackground = true;      // text cells are filled with backColour first
};

// Raster operations of Blit, by their effect on a destination byte d from a
// source byte s.
enum class RasterOp : uint8_t {
  SrcCopy,     // s
  SrcAnd,      // s & d
  SrcPaint,    // s | d
  SrcInvert,   // s ^ d
  NotSrcCopy,  // ~s
  DstInvert,   // ~d
  Blackness,   // 0
  Whiteness,   // 255
};

// The largest side of a picture. Keeps every row offset, byte count and
// 16.16 coordinate inside 32 bits.
inline constexpr int kSurfaceMaxSide = 32767;
// The largest pixel block of one picture (bytes of all rows).
inline constexpr int64_t kSurfaceMaxBytes = int64_t{512} << 20;

class Surface {
 public:
  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  // A surface moves with its picture and attributes; the one moved from is
  // empty.
  Surface(Surface&&) noexcept = default;
  Surface& operator=(Surface&&) noexcept = default;

  // --- attributes, in their record order -------------------------------------
  std::string name;                  // the image tag last loaded (at most 511 bytes); empty after Fill
  uint32_t animStart = 0;            // ms at which the current cell began
  int32_t animStep = 1;              // +1 or -1: direction of the cell animation
  int32_t keyRed = 0, keyGreen = 0, keyBlue = 0;  // ColorKey colour (24-bit)
  int32_t keyIndex = 0;              // ColorKey palette index (8-bit)
  std::unique_ptr<DrawContext> dc;   // present exactly while a bitmap is held
  Dib bitmap;
  int32_t premultiplied = 0;         // Alpha mode: colours already multiplied by opacity
  int32_t mode = Copy;               // TransMode
  int32_t alpha = -1;                // -1 none, else 0..255 (255 opaque)
  int32_t cell = 0;                  // current cell, 0-based
  int32_t cellCount = 1;             // >= 1
  int32_t cellDuration = 0;          // ms per cell; -1: per cell from cellDurations
  std::vector<int32_t> cellDurations;// one duration per cell, or none
  int32_t loopMode = 0;              // 0 loop, 1 stop on last, 2 back and forth, 3 no stepping

  // --- life cycle ------------------------------------------------------------
  bool Empty() const { return !dc; }
  // Frees the bitmap and context; `premultiplied` 0, `name` empty.
  void Release();
  // Release, then every attribute back to its default.
  void Reset();
  // A new bitmap of width x height at bitCount (1, 4, 8, 16, 24 or 32) bits,
  // pixels zero. False (and the surface empty) for sizes outside the limits.
  bool Create(int width, int height, int bitCount);
  // Reads a BMP file (UTF-8 path on disk). False when the file is missing or
  // holds no usable BMP; the surface is then empty.
  bool LoadBmpFile(const std::string& path);
  // Reads a BMP image lying whole in memory, file header first.
  bool LoadBmpMemory(const uint8_t* data, size_t size);
  // The bitmap as the bytes of a BMP file, and that file's header; empty
  // when there is no bitmap.
  std::vector<uint8_t> BmpFileBytes(BmpFileHeader* header) const;
  // Writes the bitmap as a BMP file, replacing any file of that name.
  bool SaveBmp(const std::string& path);

  // --- pixels ----------------------------------------------------------------
  int32_t Width() const { return bitmap.width; }
  int32_t Height() const { return bitmap.height; }
  int32_t Stride() const { return bitmap.Stride(); }
  int BitCount() const { return bitmap.infoHeader.bitCount; }
  // Byte offset of row y (0 = top) in `bitmap.bits`.
  int64_t RowOffset(int y) const { return int64_t{bitmap.height - y - 1} * Stride(); }
  uint8_t* Row(int y) { return bitmap.bits + RowOffset(y); }
  const uint8_t* Row(int y) const { return bitmap.bits + RowOffset(y); }
  // Drawn width of one cell: half the cell in Alpha mode, the cell otherwise.
  int CellWidth() const;

  // Fills left..right-1 x top..bottom-1 with colour 0x00BBGGRR; `name` empty.
  void Fill(int left, int top, int right, int bottom, uint32_t colour);
  // A Fill of the whole surface with 0 that leaves the pages of a large
  // picture nobody has drawn on untouched.
  void Clear();
  // Copies a w x h block of `source` at (xSrc, ySrc) to (xDest, yDest) with a
  // raster operation. The source may be this surface.
  void Blit(int xDest, int yDest, int w, int h, const Surface& source, int xSrc, int ySrc,
            RasterOp op = RasterOp::SrcCopy);

  // Copies the sw x sh block of `source` at (xSrc, ySrc) scaled to dw x dh at
  // (xDest, yDest), clipped to both pictures. With `average` each pixel is
  // the mean of the source pixels it covers (the halftone mode), else the
  // source pixel under its centre. Sizes below 1 copy nothing.
  void StretchBlit(int xDest, int yDest, int dw, int dh, const Surface& source, int xSrc, int ySrc,
                   int sw, int sh, bool average);

  // Is the pixel (x, y) of the current cell (its top-left corner is 0, 0)
  // see-through, as Draw leaves it? Copy: never; the colour-key modes: the
  // key colour (8-bit: the key index); Alpha: a mask value above 240.
  // Outside the cell, and for an empty surface: yes.
  bool ClearAt(int x, int y) const;

  // Draws the current cell onto dest with its top-left corner at (x, y),
  // within the clip rectangle (inclusive; null: all of dest) and dest. The
  // screen bounds a draw: a destination larger than the screen is given a
  // clip inside the screen.
  void Draw(Surface& dest, const Rect* clip, int x, int y);
  // Draws the current cell centred on (cx, cy), scaled by scaleX and scaleY
  // percent and turned by angle degrees.
  void DrawRotated(Surface& dest, int cx, int cy, int scaleX, int scaleY, int angle);
  // Draws the current cell (read as an Alpha sprite; `mode` becomes Alpha)
  // centred on (x, y) through the 2 x 2 matrix given in thousandths.
  void DrawAffine(Surface& dest, int x, int y, int m11, int m12, int m21, int m22);

 private:
  bool MakeBitmap(const BmpInfoHeader& header);
  bool Drawable() const;
  void ClampCell();
};

// --- screen-wide filters and the gradient fill --------------------------------

// Every byte c of the rectangle becomes 255 - c.
void ApplyNegative(Surface& s, const Rect& area);
// Monochrome tint: g = (b + g + r) / 3, then each channel T[g][tint].
void ApplyMonochrome(Surface& s, const Rect& area, int red, int green, int blue);
// Vertical gradient over the key-coloured pixels of the picture half; the
// mask pixel iw to the right of each replaced pixel gets maskValue.
void GradientFill(Surface& s, int r1, int g1, int b1, int r2, int g2, int b2, int keyR,
                  int keyG, int keyB, int maskValue);

}  // namespace mrv::gfx
