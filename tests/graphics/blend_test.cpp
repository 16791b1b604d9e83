// The row kernels on every vector path against the plain rules, and the
// composition of a random scene against a per-pixel reference.
#include "graphics/blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/scene_support.h"
#include "graphics/text_picture.h"

namespace mrv::test {
namespace {

// Checks the row, cell and scene blending code against slow loops that state each rule byte by
// byte. A test fills buffers from a generator with a fixed seed, works out the wanted result on a
// copy, runs the real function and compares whole buffers, so a stray write shows up as well as a
// wrong pixel. The vector path is process-wide state: a Level object switches it for one scope,
// and its destructor puts the best path back for whatever runs next. The scene test at the end
// leaves the path alone and compares a full composition.
struct Level {
  explicit Level(int l) : taken(gfx::SetBlendLevel(l)) {}
  ~Level() { gfx::SetBlendLevel(gfx::BestBlendLevel()); }
  int taken;
};

// The bytes depend on how often the generator was used before, so adding or reordering calls
// changes the data of all later rounds.
std::vector<uint8_t> Bytes(size_t n, std::mt19937& rng) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// Plain and premultiplied pictures.
TEST(Blend, MaskedRowsEqualTheMulTableRuleOnEveryPath) {
  const auto& T = gfx::MulTable;
  std::mt19937 rng(5);
  for (int level = 0; level <= gfx::BestBlendLevel(); ++level) {
    Level l(level);
    for (bool premultiplied : {false, true}) {
      // Lengths from 0 to 70 cover the empty row, rows shorter than one 16-pixel run, and four
      // full runs with a rest of up to 6 pixels.
      for (int n = 0; n <= 70; ++n) {
        SCOPED_TRACE(testing::Message() << "level " << level << ", " << n << " pixels"
                                        << (premultiplied ? ", premultiplied" : ""));
        // The 8 bytes past the 3 * n of the row are there to catch a kernel that writes too far.
        std::vector<uint8_t> s = Bytes(3 * n + 8, rng), m = Bytes(3 * n + 8, rng);
        std::vector<uint8_t> d = Bytes(3 * n + 8, rng);
        // Random masks with channels that differ within a pixel; runs of 16
        // pixels all black or all white (copied or skipped whole); one pixel
        // off in such a run.
        for (int i = 0; i < n; ++i) {
          // The length picks the kind of mask: for n % 3 == 0 it stays random, for 1 the runs
          // alternate between 255 and 0, and for 2 pixel 20, which lies in the black run 1,
          // becomes 1 instead of 0. Just the first byte of a pixel is set, so a kernel that reads
          // the other two gets random values.
          const int run = i / 16;
          if (n % 3 == 1) m[3 * i] = run % 2 ? 0 : 255;
          if (n % 3 == 2) m[3 * i] = (run % 2 ? 0 : 255) ^ (i == 20 ? 1 : 0);
        }
        std::vector<uint8_t> want = d;
        for (int i = 0; i < 3 * n; ++i) {
          // The mask is inverted: 0 gives o = 255, the full source, and 255 gives o = 0. Dividing
          // i by 3 makes all three channels use the first mask byte of their pixel.
          const int o = 255 - m[3 * (i / 3)];
          // A premultiplied source is added unscaled, and with random bytes that sum can pass 255,
          // hence the clamp. In the plain rule the two weights add up to 255.
          want[i] = premultiplied ? static_cast<uint8_t>(std::min(255, T[d[i]][255 - o] + s[i]))
                                  : static_cast<uint8_t>(T[s[i]][o] + T[d[i]][255 - o]);
        }
        if (premultiplied) gfx::BlendPremultipliedRow(d.data(), s.data(), m.data(), n);
        else gfx::BlendMaskedRow(d.data(), s.data(), m.data(), n);
        ASSERT_EQ(d, want) << "the bytes after the row are untouched too";
      }
    }
  }
}

TEST(Blend, KeyedRowsCopyAllButTheKeyOnEveryPath) {
  std::mt19937 rng(9);
  const uint8_t key[3] = {10, 20, 30};
  for (int level = 0; level <= gfx::BestBlendLevel(); ++level) {
    Level l(level);
    for (int n = 0; n <= 70; ++n) {
      SCOPED_TRACE(testing::Message() << "level " << level << ", " << n << " pixels");
      std::vector<uint8_t> s = Bytes(3 * n + 8, rng), d = Bytes(3 * n + 8, rng);
      // A random pixel would hardly ever match the key, so about a quarter are made equal to it
      // and half match in two bytes, which must still be copied.
      for (int i = 0; i < n; ++i) {
        switch (rng() % 4) {
          case 0: s[3 * i] = 10, s[3 * i + 1] = 20, s[3 * i + 2] = 30; break;  // the key
          case 1: s[3 * i] = 10, s[3 * i + 1] = 20; break;  // two of three bytes alike
          case 2: s[3 * i + 1] = 20, s[3 * i + 2] = 30; break;
          default: break;
        }
      }
      // Starting from the old destination means that a key pixel is expected to leave its three
      // bytes as they were.
      std::vector<uint8_t> want = d;
      for (int i = 0; i < n; ++i)
        if (!(s[3 * i] == 10 && s[3 * i + 1] == 20 && s[3 * i + 2] == 30))
          for (int c = 0; c < 3; ++c) want[3 * i + c] = s[3 * i + c];
      gfx::CopyUnkeyedRow(d.data(), s.data(), n, key);
      ASSERT_EQ(d, want);
    }
  }
}

TEST(Blend, CrossFadeRowsEqualTheMulTableRuleOnEveryPath) {
  const auto& T = gfx::MulTable;
  std::mt19937 rng(13);
  for (int level = 0; level <= gfx::BestBlendLevel(); ++level) {
    Level l(level);
    for (int fade : {0, 1, 77, 128, 254, 255})
      for (int first : {0, 1})
        for (int bytes = 0; bytes <= 100; ++bytes) {
          SCOPED_TRACE(testing::Message() << "level " << level << ", fade " << fade << ", first "
                                          << first << ", " << bytes << " bytes");
          std::vector<uint8_t> s = Bytes(bytes + 40, rng), o = Bytes(bytes + 40, rng);
          std::vector<uint8_t> p = Bytes(bytes + 40, rng);
          std::vector<uint8_t> want = p;
          // One call writes alternate bytes, not pixels: with first = 1 and bytes = 5 these are
          // bytes 1 and 3. With bytes = 1 and first = 1 nothing is written.
          for (int i = first; i < bytes; i += 2)
            want[i] = static_cast<uint8_t>(T[fade][s[i]] + T[255 - fade][o[i]]);
          gfx::CrossFadeRow(p.data(), s.data(), o.data(), bytes, first, fade);
          ASSERT_EQ(p, want) << "the other bytes and those after the row are untouched";
        }
  }
}

TEST(Blend, MaskFadeRowsEqualTheMulTableRuleOnEveryPath) {
  const auto& T = gfx::MulTable;
  std::mt19937 rng(17);
  for (int level = 0; level <= gfx::BestBlendLevel(); ++level) {
    Level l(level);
    // Levels before, at and past the point where the darkest mask pixels
    // are done, up to the last frame's.
    for (int fade : {1, 60, 254, 255, 256, 300, 509, 510, 511, 700})
      for (int n = 0; n <= 70; ++n) {
        SCOPED_TRACE(testing::Message() << "level " << level << ", fade " << fade << ", " << n
                                        << " pixels");
        std::vector<uint8_t> s = Bytes(3 * n + 8, rng), o = Bytes(3 * n + 8, rng);
        std::vector<uint8_t> d = Bytes(3 * n + 8, rng), m = Bytes(3 * n + 8, rng);
        // Runs of 16 pixels where every pixel has not started, is done or
        // is mid-fade, with one pixel off the run's kind.
        for (int i = 0; i < n; ++i) {
          // Adding n shifts the kinds, so each kind can fall on the first run. Kinds 2 and 3 keep
          // the random mask.
          const int kind = (i / 16 + n) % 4;
          uint8_t v = m[3 * i];
          // The mask is at or just above the fade level, so the pixel has not started. Above 255
          // the clamp defeats this: at fade 300 the mask is 255 and the pixel is 45 steps into its
          // fade.
          if (kind == 0) v = static_cast<uint8_t>(std::clamp(fade + static_cast<int>(v % 8), 0, 255));
          // The mask is at least 255 below the fade level, so the pixel is done. For fades under
          // 255 the clamp gives 0 instead, and at fade 60 the pixel is mid-fade.
          if (kind == 1) v = static_cast<uint8_t>(std::clamp(fade - 255 - static_cast<int>(v % 8), 0, 255));
          // Pixel 21 sits on an edge: up to fade 255 its difference is exactly 0, not started,
          // while at fade 300 the mask is 44 and the difference 256, done.
          if (i == 21) v = static_cast<uint8_t>(fade & 255);
          m[3 * i] = v;
        }
        std::vector<uint8_t> want = d;
        for (int i = 0; i < n; ++i) {
          // A difference of 0 or less leaves the destination untouched; it is not filled from the
          // old picture o. At fade 509 a mask of 255 gives 254, still mixing; at 510 it gives 255,
          // so every pixel is done.
          const int v = fade - m[3 * i];
          for (int c = 3 * i; c < 3 * i + 3; ++c) {
            if (v >= 255) want[c] = s[c];
            else if (v > 0) want[c] = static_cast<uint8_t>(T[v][s[c]] + T[255 - v][o[c]]);
          }
        }
        gfx::MaskFadeRow(d.data(), s.data(), o.data(), m.data(), n, fade);
        ASSERT_EQ(d, want) << "the bytes after the row are untouched too";
      }
  }
}

// The cell blend of text, pixel by pixel as the rules read: a pixel's own
// coverage blends the colour in; with the right-hand shadow it darkens the
// pixel right of it, when it lies in the picture itself.
void ReferenceCell(const gfx::Pixels& px, int x, int y, const std::vector<uint8_t>& cov, int cw,
                   int ch, int32_t colour, bool right, int l, int t, int r, int b) {
  const auto& T = gfx::MulTable;
  const int c[3] = {colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF};
  for (int j = 0; j < ch; ++j)
    for (int i = 0; i < cw; ++i) {
      const int a = cov[j * cw + i], X = x + i, Y = y + j;
      // The clip edges r and b are inclusive, and the picture's own edges limit them further.
      if (!a || Y < std::max(t, 0) || Y > std::min(b, px.height - 1)) continue;
      if (X >= std::max(l, 0) && X <= std::min(r, px.width - 1))
        for (int k = 0; k < 3; ++k) {
          uint8_t& v = px.At(X, Y)[k];
          v = static_cast<uint8_t>(std::min(255, T[255 - a][v] + T[c[k]][a]));
        }
      // The shadow is tested apart from the pixel that casts it: a pixel at l - 1 is not painted
      // but still darkens column l, while one at -1 casts nothing. The left-to-right order
      // matters, since a pixel is darkened by its neighbour before its own colour is blended in.
      if (right && X >= 0 && X + 1 >= l && X + 1 <= std::min(r, px.width - 1))
        for (int k = 0; k < 3; ++k) {
          uint8_t& v = px.At(X + 1, Y)[k];
          v = T[255 - a][v];
        }
    }
}

// On every vector path; every other round the cell lies inside the clip.
TEST(Blend, TextCellsEqualThePerPixelRule) {
  std::mt19937 rng(19);
  for (int round = 0; round < 600; ++round) {
    Level level(round % (gfx::BestBlendLevel() + 1));
    const int W = 40 + static_cast<int>(rng() % 200), H = 30 + static_cast<int>(rng() % 40);
    const int cw = 1 + static_cast<int>(rng() % 150), ch = 1 + static_cast<int>(rng() % 30);
    int x = static_cast<int>(rng() % (W + 40)) - 20 - cw / 2, y = static_cast<int>(rng() % H) - 10;
    // Clips inside the picture, past its edges, or cutting through the cell.
    int l = static_cast<int>(rng() % (W + 10)) - 5 - W / 2;
    int r = l + static_cast<int>(rng() % (2 * W));
    const int t = static_cast<int>(rng() % H) - H / 2, b = t + static_cast<int>(rng() % (2 * H));
    // Rounds 2, 3, 6, 7 and so on fit the cell between l and r. If it is wider than the clip, the
    // max keeps the modulus at 1 and x becomes l.
    if (round / 2 % 2) {
      l = static_cast<int>(rng() % 5);
      r = W - 1 - static_cast<int>(rng() % 5);
      x = l + static_cast<int>(rng() % static_cast<unsigned>(std::max(1, r - l - cw)));
    }
    const bool right = rng() % 2;
    const int32_t colour = static_cast<int32_t>(rng() & 0xFFFFFF);
    std::vector<uint8_t> cov = Bytes(static_cast<size_t>(cw) * ch, rng);
    for (auto& v : cov)  // text cells are mostly empty or full
      if (rng() % 3) v = rng() % 2 ? 0 : 255;
    // Rows are padded to a multiple of 4 bytes: W = 41 needs 123 and takes 124. The padding is
    // compared too.
    const int stride = (3 * W + 3) & ~3;
    std::vector<uint8_t> pic = Bytes(static_cast<size_t>(stride) * H, rng), want = pic;
    gfx::Pixels got{pic.data(), W, H, stride}, ref{want.data(), W, H, stride};
    SCOPED_TRACE(testing::Message() << "round " << round << ", level " << level.taken);
    ReferenceCell(ref, x, y, cov, cw, ch, colour, right, l, t, r, b);
    gfx::BlendCell(got, x, y, cov.data(), cw, ch, colour, right ? gfx::Shadow::Right : gfx::Shadow::None,
                   0, 0, l, t, r, b);
    ASSERT_EQ(pic, want);
  }
}

class BlendScene : public SceneFixture {};

TEST_F(BlendScene, ComposeEqualsAPerPixelReference) {
  std::mt19937 rng(11);
  auto noise = [&](gfx::Surface& s) {
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < 3 * s.Width(); ++x) s.Row(y)[x] = static_cast<uint8_t>(rng());
  };
  noise(g.BGSurface);
  struct Placed {
    int n, x, y;
  };
  std::vector<Placed> placed;
  for (int n = 0; n < 40; ++n) {
    const int w = 1 + static_cast<int>(rng() % 90), h = 1 + static_cast<int>(rng() % 90);
    const int x = static_cast<int>(rng() % 700) - 40, y = static_cast<int>(rng() % 540) - 40;
    gfx::Surface& s = Sprite(n, x, y, n % 3 == 0 ? 2 * w : w, h, 0);
    noise(s);
    s.mode = n % 3 == 0 ? gfx::Alpha : n % 3 == 1 ? gfx::ColorKey : gfx::LeftUp;
    // Rows hold blue, green, red, so the key colour is the sprite's first pixel read backwards.
    s.keyRed = s.Row(0)[2], s.keyGreen = s.Row(0)[1], s.keyBlue = s.Row(0)[0];
    for (int yy = 0; yy < h; ++yy)  // some key pixels
      for (int xx = 0; xx < w; xx += 2) std::memcpy(s.Row(yy) + 3 * xx, s.Row(0), 3);
    placed.push_back({n, x, y});
  }
  gfx::Compose(e, nullptr);

  gfx::Surface ref;
  ASSERT_TRUE(ref.Create(640, 480, 24));
  ref.Blit(0, 0, 640, 480, g.BGSurface, 0, 0);
  const auto& T = gfx::MulTable;
  // Lower sprite numbers lie on top, so the reference paints from 39 down to 0.
  for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
    const gfx::Surface& s = g.sprites[it->n].surface;
    const int iw = s.CellWidth();
    for (int yy = 0; yy < s.Height(); ++yy)
      for (int xx = 0; xx < iw; ++xx) {
        const int dx = it->x + xx, dy = it->y + yy;
        if (dx < 0 || dy < 0 || dx >= 640 || dy >= 480) continue;
        const uint8_t* p = s.Row(yy) + 3 * xx;
        uint8_t* d = ref.Row(dy) + 3 * dx;
        if (s.mode == gfx::Alpha) {
          // The mask is the right half of an Alpha sprite, one cell width further along the same
          // row.
          const int o = 255 - p[3 * iw];
          for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(T[p[c]][o] + T[d[c]][255 - o]);
        } else if (std::memcmp(p, s.Row(0), 3) != 0) {
          std::memcpy(d, p, 3);
        }
      }
  }
  for (int y = 0; y < 480; ++y)
    ASSERT_EQ(0, std::memcmp(ref.Row(y), g.SrcSurface.Row(y), 3 * 640)) << "row " << y;
}

}  // namespace
}  // namespace mrv::test
