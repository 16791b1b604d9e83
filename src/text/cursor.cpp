// Pointer files for `mousecursor` (.cur, .ico, .ani) and the wait cursors.

#include "text/cursor.h"


#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "script/context.h"
#include "text/text.h"
#include "graphics/graphics.h"
#include "platform/lazylibs.h"
#include "platform/platform.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// Cursor files
// ---------------------------------------------------------------------------

namespace {

// Multi-byte fields in these files are little-endian. Putting them together byte by byte works at
// any alignment and on any host; bytes 0x20 0x01 give 0x0120. Neither reader checks bounds, so the
// caller must have tested the size first.
uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The largest side of a pointer we take; real ones are 16 to 256 pixels.
constexpr int kMaxPointerSide = 256;

// Decodes with the library's simplified read interface: begin parses the header, finish writes the
// pixels. Returns false when the library cannot be had. A failure in finish comes after the size
// and pixels of `out` were set, so callers must go by the result and not by the contents of `out`.
bool DecodePng(const uint8_t* data, size_t size, PointerImage* out) {
  const PngCalls* png = PngLibrary();
  if (!png) return false;
  png_image img;
  // libpng wants every field but the version zeroed before the read begins, its internal pointer
  // among them.
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png->png_image_begin_read_from_memory(&img, data, size)) return false;
  // Tested before the pixel buffer is sized, which keeps it to at most 256 * 256 * 4 = 262144
  // bytes. Begin has succeeded by now, so leaving early has to release what libpng holds.
  if (img.width == 0 || img.height == 0 || img.width > kMaxPointerSide ||
      img.height > kMaxPointerSide) {
    png->png_image_free(&img);
    return false;
  }
  img.format = PNG_FORMAT_RGBA;
  out->width = static_cast<int>(img.width);
  out->height = static_cast<int>(img.height);
  out->rgba.assign(PNG_IMAGE_SIZE(img), 0);
  // A row stride of 0 means tightly packed top-down rows, the layout PointerImage promises. No
  // background colour is needed because the RGBA format keeps the alpha.
  if (!png->png_image_finish_read(&img, nullptr, out->rgba.data(), 0, nullptr)) {
    png->png_image_free(&img);
    return false;
  }
  return true;
}

// A device-independent bitmap of an icon resource: the colour rows (XOR)
// followed by the 1-bit transparency rows (AND), both bottom-up.
bool DecodeIconBitmap(const uint8_t* data, size_t size, PointerImage* out) {
  if (size < 40) return false;
  uint32_t headerSize = Le32(data);
  int32_t w = static_cast<int32_t>(Le32(data + 4));
  // The header's height counts the colour rows and the mask rows together, so a 32-pixel pointer
  // says 64 here and is halved below. Zero and negative heights are refused.
  int32_t h2 = static_cast<int32_t>(Le32(data + 8));
  uint32_t bpp = Le16(data + 14);
  uint32_t compression = Le32(data + 16);
  uint32_t used = Le32(data + 32);
  if (headerSize < 40 || headerSize > size || compression != 0) return false;
  if (w <= 0 || w > kMaxPointerSide || h2 <= 0 || h2 > 2 * kMaxPointerSide) return false;
  int32_t h = h2 / 2;
  if (h <= 0) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  // Only depths up to 8 bits have a palette; a used count of 0 stands for the full one, such as 16
  // colours at 4 bits. Entries take 4 bytes each, stored blue, green, red and a byte that is not
  // read.
  size_t paletteCount = bpp <= 8 ? (used ? used : 1u << bpp) : 0;
  if (paletteCount > 256) return false;
  size_t pos = headerSize;
  const uint8_t* palette = data + pos;
  pos += paletteCount * 4;
  // Rows are padded to whole 32-bit units. A 20-pixel row at 4 bits is 80 bits, so (80 + 31) / 32
  // = 3 units or 12 bytes; its mask row is 20 bits, one unit or 4 bytes.
  size_t xorStride = ((bpp * static_cast<size_t>(w) + 31) / 32) * 4;
  size_t andStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  // Covers the palette as well as the colour rows, since `pos` is already past the palette.
  // Testing `pos` first keeps `size - pos` from wrapping round.
  if (pos > size || xorStride * static_cast<size_t>(h) > size - pos) return false;
  const uint8_t* xorRows = data + pos;
  pos += xorStride * static_cast<size_t>(h);
  // A file cut short before the end of its mask still decodes; the null pointer just skips the
  // mask step.
  const uint8_t* andRows = pos + andStride * static_cast<size_t>(h) <= size ? data + pos : nullptr;

  out->width = w;
  out->height = h;
  out->rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  bool anyAlpha = false;
  for (int y = 0; y < h; ++y) {
    // The file's last row is the top of the picture, so output row 0 reads stored row h - 1.
    const uint8_t* row = xorRows + static_cast<size_t>(h - 1 - y) * xorStride;
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &out->rgba[(static_cast<size_t>(y) * w + x) * 4];
      uint8_t b = 0, g = 0, r = 0, a = 255;
      if (bpp <= 8) {
        uint32_t bit = static_cast<uint32_t>(x) * bpp;
        // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 1 gives bit 4 and
        // a shift of 8 - 4 - 4 = 0, the low half of the byte; x = 0 shifts by 4 and takes the high
        // half.
        uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // An index past a shortened palette leaves the pixel black instead of reading beyond the
        // entries.
        if (index < paletteCount) {
          b = palette[index * 4];
          g = palette[index * 4 + 1];
          r = palette[index * 4 + 2];
        }
      } else {
        const uint8_t* s = row + static_cast<size_t>(x) * (bpp / 8);
        b = s[0];
        g = s[1];
        r = s[2];
        if (bpp == 32) {
          a = s[3];
          // Notes whether the fourth byte is used at all. A 32-bit image with 0 in every one of
          // them is treated as having no alpha channel, and the mask decides below.
          anyAlpha = anyAlpha || a != 0;
        }
      }
      px[0] = r;
      px[1] = g;
      px[2] = b;
      px[3] = a;
    }
  }
  // Without an alpha channel of its own the AND mask says what is clear; a
  // pixel the mask clears is transparent (screen inversion cannot be shown).
  if ((bpp != 32 || !anyAlpha) && andRows) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = andRows + static_cast<size_t>(h - 1 - y) * andStride;
      for (int x = 0; x < w; ++x)
        if (row[x / 8] >> (7 - x % 8) & 1) out->rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] = 0;
    }
  }
  return true;
}

bool DecodeIconDirectory(const uint8_t* data, size_t size, PointerImage* out) {
  if (size < 6 || Le16(data) != 0) return false;
  uint32_t type = Le16(data + 2), count = Le16(data + 4);
  if ((type != 1 && type != 2) || count == 0 || 6 + 16 * static_cast<size_t>(count) > size)
    return false;
  // The image closest to 32 x 32, the deeper one on a tie.
  int best = -1;
  // Scores can be negative, so `best < 0` is what lets the first entry in, not this start value.
  // Later entries must score strictly higher, so the first of equals wins.
  long bestScore = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* d = data + 6 + 16 * i;
    // The directory keeps each side in one byte, where 0 stands for 256.
    int w = d[0] ? d[0] : 256, h = d[1] ? d[1] : 256;
    long score = -(labs(w - 32L) + labs(h - 32L)) * 64 + static_cast<long>(Le16(d + 6));
    if (best < 0 || score > bestScore) {
      best = static_cast<int>(i);
      bestScore = score;
    }
  }
  const uint8_t* d = data + 6 + 16 * best;
  uint32_t bytes = Le32(d + 8), offset = Le32(d + 12);
  // Subtracting from the size, not adding offset and length, keeps the test free of overflow for
  // any 32-bit values in the file.
  if (offset >= size || bytes > size - offset) return false;
  const uint8_t* img = data + offset;
  static const uint8_t kPngMagic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // An entry holds either a whole PNG file or a bare bitmap without a file header; only the first
  // eight bytes tell them apart.
  bool ok = bytes >= 8 && std::memcmp(img, kPngMagic, 8) == 0 ? DecodePng(img, bytes, out)
                                                              : DecodeIconBitmap(img, bytes, out);
  if (!ok) return false;
  if (type == 2) {
    // Only cursors carry a hot spot; icons keep the 0, 0 that DecodePointerFile set. It is held
    // inside the decoded image, whose size may differ from the directory's: 40 in a 32-pixel image
    // becomes 31.
    out->hotX = std::min(static_cast<int>(Le16(d + 4)), out->width - 1);
    out->hotY = std::min(static_cast<int>(Le16(d + 6)), out->height - 1);
  }
  return true;
}

// The first "icon" chunk of an animated cursor (RIFF "ACON").
bool DecodeAnimated(const uint8_t* data, size_t size, PointerImage* out) {
  // Starts behind "RIFF", the length and "ACON". The caller has made sure these 12 bytes exist.
  size_t pos = 12;
  size_t end = std::min<size_t>(size, 8 + static_cast<size_t>(Le32(data + 4)));
  while (pos + 8 <= end) {
    const uint8_t* id = data + pos;
    size_t len = Le32(data + pos + 4);
    size_t body = pos + 8;
    if (len > end - body) return false;
    if (std::memcmp(id, "LIST", 4) == 0 && len >= 4) {
      // Moving just past the list's type makes its chunks the next ones in this same loop, so no
      // recursion is needed and chunks after the list are still reached.
      pos = body + 4;  // descend into the list
      continue;
    }
    if (std::memcmp(id, "icon", 4) == 0) return DecodeIconDirectory(data + body, len, out);
    // Chunks start at even offsets, so an odd length is followed by one padding byte: a length of
    // 5 advances 6.
    pos = body + len + (len & 1);
  }
  return false;
}

}  // namespace

bool DecodePointerFile(const uint8_t* data, size_t size, PointerImage* out) {
  *out = PointerImage{};
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "ACON", 4) == 0)
    return DecodeAnimated(data, size, out);
  return DecodeIconDirectory(data, size, out);
}

// ---------------------------------------------------------------------------
// Wait cursors
// ---------------------------------------------------------------------------

void ResetWaitCursors(Engine& e) {
  // A newly made WaitSettings supplies the defaults, so they are kept in one place. The tag has to
  // be copied before LoadWaitCursor, which reads it.
  const WaitSettings fresh;
  for (int k = 0; k < 2; ++k) {
    WaitCursor& c = e.text.wait.cursors[k];
    const WaitCursor& d = fresh.cursors[k];
    c.tag = d.tag;
    c.x = d.x;
    c.y = d.y;
    c.relative = d.relative;
    LoadWaitCursor(e, k);
  }
}

void LoadWaitCursor(Engine& e, int k) {
  // A cursor picture that cannot be loaded becomes the 2 x 2 placeholder.
  gfx::LoadImageOrPlaceholder(e, e.text.wait.cursors[k].surface, e.text.wait.cursors[k].tag);
}

// Copies the saved picture back under the cursor.
static void RestoreUnder(Engine& e, const CursorShow& c) {
  // Trusts the rectangle in `c`, which ShowWaitCursor clipped to the screen; the screen must keep
  // its size while a cursor is shown.
  gfx::Surface& dest = gfx::Screen(e);
  for (int j = 0; j < c.h; ++j)
    std::memcpy(dest.Row(c.y + j) + 3 * c.x, &c.under[static_cast<size_t>(j) * c.w * 3],
                static_cast<size_t>(c.w) * 3);
}

// Draws the cursor's current cell at its place and shows the picture.
static void DrawCursor(Engine& e, CursorShow* c) {
  gfx::Surface& s = e.text.wait.cursors[c->index].surface;
  gfx::DrawOverlay(e, s, c->drawX, c->drawY);
  gfx::Present(e);
}

// The result goes to AnimateWaitCursor as often as wanted and then to HideWaitCursor. Anything
// drawn inside the saved area in the meantime is lost when the old pixels are put back.
CursorShow ShowWaitCursor(Engine& e, int k, int penX, int penY) {
  CursorShow c;
  WaitCursor& wc = e.text.wait.cursors[k];
  gfx::Surface& s = wc.surface;
  gfx::Surface& dest = gfx::Screen(e);
  // The index is still -1 here, which makes the later animate and hide calls do nothing.
  if (s.Empty() || dest.Empty()) return c;
  c.index = k;
  c.drawX = wc.relative ? penX + wc.x : wc.x;
  c.drawY = wc.relative ? penY + wc.y : wc.y;
  // The saved area: the cell and one pixel more each way, inside the screen.
  int x0 = std::max(c.drawX, 0), y0 = std::max(c.drawY, 0);
  // With drawX = -5 and a 32-pixel cell, x0 is 0 and x1 is -5 + 33 = 28, so 28 columns are saved.
  // The draw position itself stays unclipped.
  int x1 = std::min(c.drawX + s.CellWidth() + 1, dest.Width());
  int y1 = std::min(c.drawY + s.Height() + 1, dest.Height());
  c.x = x0;
  c.y = y0;
  c.w = std::max(0, x1 - x0);
  c.h = std::max(0, y1 - y0);
  // The copy has to be taken before DrawCursor, or the cursor would end up in its own background.
  c.under.resize(static_cast<size_t>(c.w) * c.h * 3);
  for (int j = 0; j < c.h; ++j)
    std::memcpy(&c.under[static_cast<size_t>(j) * c.w * 3], dest.Row(c.y + j) + 3 * c.x,
                static_cast<size_t>(c.w) * 3);
  // Gives the first cell its full time. The cell number is not reset, so the animation goes on
  // from where the surface last stood.
  s.animStart = e.platform.Ticks();
  DrawCursor(e, &c);
  return c;
}

void AnimateWaitCursor(Engine& e, CursorShow* c) {
  if (c->index < 0) return;
  gfx::Surface& s = e.text.wait.cursors[c->index].surface;
  if (s.cellCount <= 1 || s.loopMode == 3) return;
  int32_t duration = s.cellDuration;
  // A duration of -1 means each cell has its own; a cell without an entry counts as 0.
  if (duration == -1)
    duration = s.cell >= 0 && s.cell < static_cast<int32_t>(s.cellDurations.size())
                   ? s.cellDurations[static_cast<size_t>(s.cell)]
                   : 0;
  uint32_t now = e.platform.Ticks();
  // The time must be exceeded: with a duration of 100, 100 ticks still wait and 101 step. Other
  // negative durations count as 0.
  if (now - s.animStart <= static_cast<uint32_t>(std::max(0, duration))) return;
  int32_t next = s.cell + s.animStep;
  if (next < 0 || next >= s.cellCount) {
    if (s.loopMode == 1) return;  // stays on the last cell
    if (s.loopMode == 2) {
      // Turns round without showing the end cell twice: of 4 cells, cell 3 with step 1 would reach
      // 4, so the step becomes -1 and cell 2 is next.
      s.animStep = -s.animStep;
      next = s.cell + s.animStep;
    } else {
      next = 0;
    }
  }
  s.cell = std::clamp(next, 0, s.cellCount - 1);
  // Counts from now, so a late call moves one step and does not catch up on missed cells.
  s.animStart = now;
  // The old background goes back first, so the new cell is laid over the screen and not over the
  // previous cell. Nothing is presented until DrawCursor.
  RestoreUnder(e, *c);
  DrawCursor(e, c);
}

void HideWaitCursor(Engine& e, CursorShow* c) {
  if (c->index < 0) return;
  RestoreUnder(e, *c);
  gfx::Present(e);
  // Marks it as gone, so hiding twice or animating afterwards has no effect.
  c->index = -1;
}

}  // namespace mrv::text
