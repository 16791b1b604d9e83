// Text as pictures: the blend of a coverage cell into a 24-bit picture with
// its shadows (the one blend of every smoothed drawing), the drawing types
// of `mojitype`, string images for ":s" tags and the glyph pass of text
// sprites. The cells come from the glyph service below.

#include "graphics/text_picture.h"

#include <algorithm>

#include "glyph/glyph.h"
#include "graphics/blend.h"
#include "graphics/graphics.h"
#include "script/sjis.h"

namespace mrv::gfx {

// ---------------------------------------------------------------------------
// The blend of a coverage cell
// ---------------------------------------------------------------------------

Pixels PixelsOf(Surface& s) {
  // The view borrows the surface's bits and owns nothing, so it is good only as long as they are.
  // An empty surface or another depth gives an empty view, on which BlendCell draws nothing.
  if (s.Empty() || s.BitCount() != 24) return Pixels{};
  return Pixels{s.bitmap.bits, s.Width(), s.Height(), s.Stride()};
}

// Darkens the pixel at (x, y) by coverage a: p = T[p][255 - a].
static inline void Darken(const Pixels& t, int x, int y, int a) {
  // Keeping 255 - a of each channel is a blend with black: at a = 51 a channel of 200 becomes 200
  // * 204 / 255 = 160, and at a = 255 it becomes 0.
  uint8_t* p = t.At(x, y);
  p[0] = Mul(p[0], 255 - a);
  p[1] = Mul(p[1], 255 - a);
  p[2] = Mul(p[2], 255 - a);
}

void BlendCell(const Pixels& target, int x, int y, const uint8_t* cov, int cw, int ch,
               int32_t colour, Shadow shadow, int dx, int dy, int l, int t, int r, int b) {
  if (target.Empty() || !cov) return;
  // The clip is cut down to the picture first, so the loops below need only the clip to stay
  // inside the pixel memory.
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, target.width - 1);
  b = std::min(b, target.height - 1);
  if (shadow == Shadow::Offset) {
    // The start values skip what lies before the clip: with t = 0, y = 0 and dy = -2 the rows
    // begin at j = 2. The whole cell is darkened before any colour is laid, so a glyph never gets
    // its own shadow on top of its colour.
    for (int j = std::max(0, t - y - dy); j < ch && y + j + dy <= b; ++j)
      for (int i = std::max(0, l - x - dx); i < cw && x + i + dx <= r; ++i)
        if (int a = cov[j * cw + i]) Darken(target, x + i + dx, y + j + dy, a);
  }
  const auto& T = MulTable;
  const int cb = colour & 0xFF, cg = colour >> 8 & 0xFF, cr = colour >> 16 & 0xFF;
  // The pixels of the cell inside the clip; with the right-hand shadow, one
  // column to the left of the clip still darkens its neighbour inside.
  const bool right = shadow == Shadow::Right;
  // Only the width decides here, and it includes the extra shadow column on the right. The height
  // is clipped by j0 and j1 below.
  if (x >= l && x + cw - 1 + (right ? 1 : 0) <= r) {
    // The whole width inside the clip: rows at a time.
    const uint8_t bgr[3] = {static_cast<uint8_t>(cb), static_cast<uint8_t>(cg), static_cast<uint8_t>(cr)};
    // The rows go from the top down while memory runs from the bottom up, hence the negated stride
    // in the call.
    const int j0 = std::max(0, t - y), j1 = std::min(ch - 1, b - y);
    if (j0 <= j1)
      BlendTextRows(target.At(x, y + j0), -static_cast<ptrdiff_t>(target.stride), cov + j0 * cw, cw,
                    j1 - j0 + 1, bgr, right);
    return;
  }
  // With l = 10, x = 5 and the right-hand shadow, i0 is 4: the glyph pixel at column 9 gets no
  // colour, but its shadow falls on column 10. The bound -x keeps p from starting left of the
  // picture.
  const int i0 = std::max({0, -x, l - x - (right ? 1 : 0)});
  const int i1 = std::min(cw - 1, r - x);
  for (int j = std::max(0, t - y); j < ch && y + j <= b; ++j) {
    const uint8_t* row = cov + j * cw;
    uint8_t* p = target.At(x + i0, y + j);
    for (int i = i0; i <= i1; ++i, p += 3) {
      const int a = row[i];
      if (!a) continue;
      const int px = x + i;
      if (px >= l) {
        const auto& keep = T[255 - a];
        // Worked through with p = 100, a colour of 200 and a = 128: 100 * 127 / 255 gives 49, 200
        // * 128 / 255 gives 100, so 149 is stored.
        p[0] = static_cast<uint8_t>(std::min(255, keep[p[0]] + T[cb][a]));
        p[1] = static_cast<uint8_t>(std::min(255, keep[p[1]] + T[cg][a]));
        p[2] = static_cast<uint8_t>(std::min(255, keep[p[2]] + T[cr][a]));
      }
      // The neighbour is darkened before the loop reaches it, so its own coverage is then blended
      // over the shadow. A fully covered neighbour keeps nothing of the shadow; going from right
      // to left would darken finished glyph pixels.
      if (right && px + 1 <= r) {
        const auto& keep = T[255 - a];
        p[3] = keep[p[3]];
        p[4] = keep[p[4]];
        p[5] = keep[p[5]];
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Glyph cells of the three drawing types
// ---------------------------------------------------------------------------

// Blends a character of drawing type `type` at (x, y): the outline first
// for type 2, whose colour lies at (x + 1, y + 1).
void BlendTyped(const Pixels& target, int x, int y, const uint8_t* cov, int cw, int ch,
                int32_t colour, int type, Shadow shadow, int dx, int dy, int l, int t, int r, int b) {
  if (type == 2) {
    for (const auto& o : kOutline)
      BlendCell(target, x + o[0], y + o[1], cov, cw, ch, 0, Shadow::None, 0, 0, l, t, r, b);
    // The four black copies lie around (1, 1), so the colour moves there and covers the middle. An
    // outlined character thus takes up to cw + 2 by ch + 2 pixels.
    ++x;
    ++y;
  }
  BlendCell(target, x, y, cov, cw, ch, colour, shadow, dx, dy, l, t, r, b);
}

Shadow ShadowOf(bool shadow, bool shadeSet, int type) {
  // Drawing types other than 0 get no shadow, whatever the settings say.
  if (!shadow || type != 0) return Shadow::None;
  return shadeSet ? Shadow::Offset : Shadow::Right;
}

// ---------------------------------------------------------------------------
// String images (":s" tags)
// ---------------------------------------------------------------------------

void DrawStringImage(const TextLook& look, Surface& target, const StringImageRequest& req) {
  const TextSpriteLayout& w = look.window;
  const SpriteFont& sf = look.spriteFont;
  // A character width of -1 marks the sprite font as unset, and the text window's look is used
  // instead.
  const bool sprite = sf.charWidth != -1;
  std::string face = sprite ? sf.face : w.face;
  bool bold = sprite ? sf.bold != 0 : w.bold;
  bool shadow = sprite ? sf.shadow != 0 : w.shadow;
  int W, H, pitch, type = look.drawType;
  // Metrics in the request replace size and pitch only; face, weight and shadow still come from
  // the look. A drawing type in the request counts only together with its metrics.
  if (req.metricsGiven) {
    W = req.glyphWidth;
    H = req.glyphHeight;
    pitch = W + req.spacing;
    if (req.typeGiven) type = req.drawType;
  } else if (sprite) {
    W = sf.charWidth;
    H = sf.charHeight;
    pitch = sf.pitchX;
  } else {
    W = w.charWidth;
    H = w.charHeight;
    pitch = w.pitchX;
  }
  // A two-byte character advances by one pitch, so a byte is worth half of it: 6 bytes at pitch 26
  // need 78 pixels. When the pitch is smaller than the glyph, the last glyph sticks out by the
  // difference, which is added. The 64-bit sum keeps long texts from overflowing.
  int64_t cellW = static_cast<int64_t>(req.text.size()) * pitch / 2 + (pitch < W ? W - pitch : 0);
  int64_t cellH = H;
  if (shadow) {
    if (look.shadeSet) {
      cellW += std::max(0, look.shadeDx);
      cellH += std::max(0, look.shadeDy);
    } else {
      cellW += 1;
    }
  }
  if (type == 2) {
    // Room for the outline, which reaches two pixels beyond the glyph in both directions.
    cellW += 2;
    cellH += 2;
  }
  // Without colours there is still one cell, drawn in white below.
  size_t n = std::clamp<size_t>(req.colours.size(), 1, limits::kStringImageColours);
  cellW = std::max<int64_t>(cellW, 1);
  cellH = std::max<int64_t>(cellH, 1);
  // Both halves of the cells stand side by side, so the number of colours counts towards the width
  // limit. Past a limit, or when Create fails, nothing is drawn.
  if (cellW * 2 * static_cast<int64_t>(n) > kSurfaceMaxSide || cellH > kSurfaceMaxSide ||
      !target.Create(static_cast<int>(cellW * 2 * static_cast<int64_t>(n)), static_cast<int>(cellH), 24))
    return;
  Pixels px = PixelsOf(target);
  const int cw = static_cast<int>(cellW), chh = static_cast<int>(cellH);
  Shadow form = ShadowOf(shadow, look.shadeSet, type);
  for (size_t k = 0; k < n; ++k) {
    int32_t colour = req.colours.empty() ? 0xFFFFFF : static_cast<int32_t>(req.colours[k] & 0xFFFFFF);
    // With cw = 78, the second colour has its text at 156 and its mask at 234.
    int x0 = static_cast<int>(2 * k) * cw, m0 = x0 + cw;
    // The mask starts white and gets the same glyphs in black, so it ends dark where the text is
    // opaque.
    for (int y = 0; y < chh; ++y) std::fill(px.At(m0, y), px.At(m0, y) + 3 * cw, 0xFF);
    int x = 0;
    for (size_t q = 0; q < req.text.size();) {
      // Blanks do not move x, although their bytes were counted in the cell's width.
      if (IsBlank(req.text[q])) {
        ++q;
        continue;
      }
      uint16_t code = CellCode(req.text.c_str() + q, req.text.size() - q);
      q += CellBytes(req.text.c_str() + q, req.text.size() - q);
      const uint8_t* cov = glyph::TypedGlyph(face, W, H, bold, type, code);
      // The clip is the half cell, not the picture; otherwise a shadow or outline could run into
      // the mask or the next colour's text.
      BlendTyped(px, x0 + x, 0, cov, W, H, colour, type, form, look.shadeDx, look.shadeDy, x0, 0,
                 x0 + cw - 1, chh - 1);
      BlendTyped(px, m0 + x, 0, cov, W, H, 0, type, form, look.shadeDx, look.shadeDy, m0, 0,
                 m0 + cw - 1, chh - 1);
      x += pitch;
    }
  }
}

size_t StringImageCache::Hash::operator()(const StringImageRequest& r) const {
  size_t h = std::hash<std::string>()(r.text);
  // Each step mixes in the hash so far, so the same colours in another order normally give another
  // value.
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  for (uint32_t c : r.colours) mix(c);
  // Width and height go into separate halves, so 24 x 12 and 12 x 24 differ. The shift by 32 takes
  // a 64-bit size_t for granted.
  mix(static_cast<size_t>(r.glyphWidth) << 32 ^ static_cast<uint32_t>(r.glyphHeight));
  mix(static_cast<size_t>(r.spacing) << 32 ^ static_cast<uint32_t>(r.drawType));
  mix(static_cast<size_t>(r.metricsGiven) << 1 | static_cast<size_t>(r.typeGiven));
  return h;
}

void CachedStringImage(StringImageCache& cache, const TextLook& look, Surface& target,
                       const StringImageRequest& req) {
  // The look is not part of the key, so a change of look makes the kept pictures useless and
  // empties the cache.
  if (!(cache.look == look)) {
    cache.index.clear();
    cache.entries.clear();
    cache.bytes = 0;
    cache.look = look;
  }
  auto found = cache.index.find(req);
  if (found != cache.index.end()) {
    const Surface& kept = found->second->picture;
    // The front of the list is the entry used last. A splice moves the node without invalidating
    // its iterator, so the index needs no update.
    cache.entries.splice(cache.entries.begin(), cache.entries, found->second);
    if (target.Create(kept.Width(), kept.Height(), 24))
      std::copy_n(kept.bitmap.bits, kept.bitmap.imageSize, target.bitmap.bits);
    return;
  }
  DrawStringImage(look, target, req);
  const size_t size = target.Empty() ? 0 : static_cast<size_t>(target.bitmap.imageSize);
  // A picture larger than the whole budget is not kept. This also guarantees that the loop below
  // stops, at the latest with an empty list and bytes at 0.
  if (size == 0 || size > static_cast<size_t>(limits::kStringImageBytes)) return;
  while (cache.bytes + size > static_cast<size_t>(limits::kStringImageBytes)) {
    const StringImageCache::Entry& oldest = cache.entries.back();
    cache.bytes -= static_cast<size_t>(oldest.picture.bitmap.imageSize);
    // The index goes first, because `oldest` refers into the list node that pop_back destroys.
    cache.index.erase(oldest.request);
    cache.entries.pop_back();
  }
  cache.entries.push_front({req, Surface{}});
  Surface& copy = cache.entries.front().picture;
  copy.Create(target.Width(), target.Height(), 24);
  std::copy_n(target.bitmap.bits, size, copy.bitmap.bits);
  cache.index.emplace(req, cache.entries.begin());
  cache.bytes += size;
}

// ---------------------------------------------------------------------------
// Text sprites (`strsp`, `logsp` and their variants)
// ---------------------------------------------------------------------------

void TextSpriteCoverage(const std::string& text, const TextSpriteLayout& l, uint8_t* coverage, int w,
                        int h) {
  // Keeps the larger coverage where glyphs overlap; nothing outside w x h.
  auto put = [&](int x, int y, const uint8_t* cov, int cw, int ch) {
    if (!cov) return;
    for (int j = std::max(0, -y); j < ch && y + j < h; ++j)
      for (int i = std::max(0, -x); i < cw && x + i < w; ++i) {
        // Taking the larger value makes the result independent of the drawing order, and it cannot
        // pass 255 as a sum could.
        uint8_t& c = coverage[static_cast<size_t>(y + j) * w + x + i];
        c = std::max(c, cov[j * cw + i]);
      }
  };
  const int rw = l.rubyWidth > 0 ? l.rubyWidth : l.charWidth / 2;
  const int rh = l.rubyHeight > 0 ? l.rubyHeight : l.charHeight / 2;
  int col = 0, row = 0;
  bool wrapped = false;            // the line break right after a wrap is swallowed
  bool inRuby = false, inRubyText = false;
  int rubyX = 0, rubyBase = 0;
  std::string ruby;
  // Text beyond the last row is dropped.
  for (size_t q = 0; q < text.size() && row < l.rows;) {
    const char c = text[q];
    if (c == '\n' || c == '\\') {
      // When a row is exactly full the wrap has already moved on, so the break after it adds no
      // empty row; a second break does.
      if (!wrapped) {
        ++row;
        col = 0;
      }
      wrapped = false;
      ++q;
      continue;
    }
    if (c == '(' && !inRuby) {
      inRuby = true;
      rubyX = col * l.pitchX;
      rubyBase = 0;
      ruby.clear();
      ++q;
      continue;
    }
    if (c == '/' && inRuby && !inRubyText) {
      inRubyText = true;
      ++q;
      continue;
    }
    if (c == ')' && inRubyText) {
      // The ruby above its base, spread as in the text window.
      const int span = rubyBase * l.pitchX;
      const int len = static_cast<int>(ruby.size());
      // len counts bytes, two to a cell. Two ruby characters (4 bytes) over a span of 52 give a
      // step of 104 / 5 = 20; with rw = 12 the inset is 4, so they stand at 4 and 24. The + 1 also
      // keeps an empty ruby from dividing by zero.
      const int step = 2 * span / (len + 1);
      const int inset = step > rw ? (step - rw) / 2 : 0;
      for (int i = 0, g = 0; i < len; ++g) {
        uint16_t code = CellCode(ruby.c_str() + i, ruby.size() - i);
        i += static_cast<int>(CellBytes(ruby.c_str() + i, ruby.size() - i));
        put(rubyX + g * step + inset, row * l.pitchY - rh,
            glyph::SmoothedGlyph(l.face, rw, rh, true, false, code), rw, rh);
      }
      inRuby = inRubyText = false;
      ++q;
      continue;
    }
    if (IsBlank(c)) {
      ++q;  // blanks take no room, as in the text window
      continue;
    }
    // A cell as the text window takes it: a two-byte character, or a pair
    // of single-byte characters drawn as two half-width glyphs.
    const uint16_t code = CellCode(text.c_str() + q, text.size() - q);
    const size_t bytes = CellBytes(text.c_str() + q, text.size() - q);
    q += bytes;
    if (inRubyText) {
      // A cell that no longer fits is left out whole, so a two-byte character is never split.
      if (ruby.size() + bytes <= static_cast<size_t>(limits::kRubyBytes)) ruby.append(text, q - bytes, bytes);
      continue;
    }
    wrapped = false;
    put(col * l.pitchX, row * l.pitchY,
        glyph::SmoothedGlyph(l.face, l.charWidth, l.charHeight, l.bold, false, code), l.charWidth,
        l.charHeight);
    if (inRuby) ++rubyBase;
    ++col;
    // The wrap with the line-breaking rule: the characters that must stay
    // with this one move along with it.
    std::vector<uint16_t> ahead;
    // Three cells ahead are enough for the rule below, which holds back two at most. Marks and
    // blanks are passed over, and a line break ends the search.
    for (size_t r = q; r < text.size() && ahead.size() < 3;) {
      const char a = text[r];
      if (a == '\n' || a == '\\') break;
      if (IsBlank(a) || a == '(' || a == '/' || a == ')') {
        ++r;
        continue;
      }
      ahead.push_back(CellCode(text.c_str() + r, text.size() - r));
      r += CellBytes(text.c_str() + r, text.size() - r);
    }
    int extra = 0;
    if (!l.kinsokuOff)
      while (ahead.size() >= static_cast<size_t>(extra) + 2 &&
             (InSjisSet(l.kinsokuEnd, ahead[extra]) || InSjisSet(l.kinsokuStart, ahead[extra + 1])))
        ++extra;
    // With 20 columns and col = 19, one more character would fit. If the one after it must not
    // start a line, extra is 1 and 19 + 1 reaches 20, so the row wraps now and both go to the next
    // one.
    if (col + extra >= l.columns) {
      ++row;
      col = 0;
      wrapped = true;
    }
  }
}

}  // namespace mrv::gfx
