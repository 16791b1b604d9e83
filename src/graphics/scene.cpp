// The scene's state and life cycle, the standing pictures' placement, the
// cell animation of the waiting loops, text sprites and sprite command
// strings.

#include <algorithm>

#include "script/context.h"
#include "sound/sound.h"
#include "script/error.h"
#include "script/sjis.h"
#include "graphics/graphics.h"
#include "graphics/scene_internal.h"
#include "graphics/text_picture.h"
#include "platform/platform.h"

namespace mrv::gfx {

// ---------------------------------------------------------------------------
// Marking and placing
// ---------------------------------------------------------------------------

void MarkAll(Engine& e) { AddDirty(e, 0, 0, e.screenWidth, e.screenHeight); }

// An unused position has an empty name and marks nothing. The width is that of one cell, since the
// surface may hold several. The area reaches one past the picture: x 100 and a cell 200 wide give
// a right edge of 301.
void MarkStanding(Engine& e, int pos) {
  if (pos < 0 || pos > 2) return;
  const StandingPicture& p = e.gfx.scene.standing[pos];
  if (p.name.empty()) return;
  AddDirty(e, p.x, p.y, Sum(p.x, p.surface.CellWidth() + 1), Sum(p.y, p.surface.Height() + 1));
}

void PlaceStanding(Engine& e, int pos) {
  SceneState& sc = e.gfx.scene;
  StandingPicture& p = sc.standing[pos];
  p.x = Sum(sc.centreLine[pos], -(p.surface.CellWidth() / 2));
  p.y = Sum(sc.baseLine, -p.surface.Height());
}

// An empty name is what MarkStanding and AnimationTick take for "no picture". The area must be
// marked before this call, as afterwards MarkStanding returns at once.
void ClearStanding(StandingPicture& p) {
  p.surface.Reset();
  p.name.clear();
}

const std::string& NumberFace() {
  // Converted once, at the first call; the reference returned stays valid for the rest of the run.
  static const std::string face = Utf8ToSjis("ＭＳ ゴシック");
  return face;
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

void InitSceneDefaults(Engine& e) {
  SceneState& sc = e.gfx.scene;
  // A default-made SceneState supplies the start values, so they are written down only in the
  // type. Fields not copied here, such as the standing pictures, stay as they are.
  const SceneState d;
  sc.humanz = d.humanz;
  sc.order.clear();
  sc.aliasX = d.aliasX;
  sc.aliasY = d.aliasY;
  sc.aliasW = d.aliasW;
  sc.aliasH = d.aliasH;
  sc.modeTovi = d.modeTovi;
  sc.keepStanding = d.keepStanding;
  sc.menuBackdrop = d.menuBackdrop;
  for (LayerSlot& l : sc.layers) l = {};
  EffectState& fx = e.gfx.effects;
  for (EffectDefinition& def : fx.table) def = {};
  // Must follow the loop, which has just cleared the whole table, these two entries included.
  fx.table[0].type = 0;
  fx.table[1].type = 1;
  // Only these three settings are taken over. Assigning the whole state would also replace the
  // window's picture, which is part of it.
  const EffectState fresh;
  fx.speedMode = fresh.speedMode;
  fx.skipCut = fresh.skipCut;
  fx.pause = fresh.pause;
}

void InitSceneAfterScript(Engine& e) {
  SceneState& sc = e.gfx.scene;
  const int W = e.screenWidth, H = e.screenHeight;
  // Needs the final screen size. A width of 640 gives lines at 160, 320 and 480; division comes
  // first, so 802 gives 200, 401 and 600.
  sc.centreLine[kStandLeft] = W / 4;
  sc.centreLine[kStandCentre] = W / 2;
  sc.centreLine[kStandRight] = (W / 4) * 3;
  sc.baseLine = H;
  Surface& win = e.gfx.effects.window;
  win.Create(W, H, 24);
}

// Empties what a game puts into the scene but leaves the settings of InitSceneDefaults, such as
// humanz, the layers and the effect table, apart from the order list, which both clear. Nothing is
// marked for redrawing.
void ResetScene(Engine& e) {
  SceneState& sc = e.gfx.scene;
  for (StandingPicture& p : sc.standing) p = {};
  for (BarSlot& b : sc.bars) b = BarSlot{};
  for (NumberSlot& n : sc.numbers) n = NumberSlot{};
  const SceneState d;
  sc.bgTag = d.bgTag;
  sc.allHidden = d.allHidden;
  sc.order.clear();
}

// ---------------------------------------------------------------------------
// Animation tick
// ---------------------------------------------------------------------------

// Moves a surface to its next cell when the current one has run out. True
// when the cell changed (the caller marks the area).
static bool StepCell(Surface& s, uint32_t now) {
  if (s.cellCount <= 1) return false;
  int32_t duration = s.cellDuration;
  // -1 means that each cell has its own duration; a cell without an entry in the list counts as 0.
  if (duration == -1)
    duration = s.cell >= 0 && s.cell < static_cast<int>(s.cellDurations.size())
                   ? s.cellDurations[static_cast<size_t>(s.cell)]
                   : 0;
  // The unsigned difference stays right when the tick counter wraps round. The comparison is
  // strict: a duration of 100 moves on at 101 ticks.
  if (!(static_cast<uint32_t>(duration) < now - s.animStart)) return false;
  s.cell += s.animStep;
  if (s.cell < 0 || s.cell >= s.cellCount) {
    switch (s.loopMode) {
      case 0:
        s.cell = 0;
        break;
      case 1:
        // Stays on the last cell and reports no change. animStart is left alone, so every later
        // tick comes through here again with the same result.
        s.cell = s.cellCount - 1;
        return false;
      case 2:
        // Turns round without showing the end cell twice: of 3 cells, cell 2 steps to 3, the step
        // becomes -1, and 3 - 2 gives cell 1. The clamp covers steps larger than the strip allows.
        s.animStep = -s.animStep;
        s.cell += 2 * s.animStep;
        s.cell = std::clamp(s.cell, 0, s.cellCount - 1);
        break;
      default:
        // Takes the step back, so the cell stays the same, yet the timer restarts and the caller
        // is told to redraw.
        s.cell -= s.animStep;
        break;
    }
  }
  s.animStart = now;
  return true;
}

void AnimationTick(Engine& e) {
  GraphicsState& g = e.gfx;
  const uint32_t now = e.platform.Ticks();
  bool changed = false;
  const int slots = g.sprites.Made() ? limits::kSprites : 0;  // none made: all free
  for (int n = 0; n < slots; ++n) {
    SpriteSlot& s = g.sprites[n];
    if (s.name.empty() || s.visible != 1) continue;
    if (s.name[0] == '*') {
      const int k = LayerNumber(s.name);
      if (k < 0) continue;
      LayerSlot& layer = g.scene.layers[k];
      if (!layer.interval || !layer.timer) continue;
      // The difference is taken in 32 bits first, so it survives a wrap of the counter, and
      // widened only to compare it with the signed interval.
      if (static_cast<int64_t>(now - layer.lastTick) <= layer.interval) continue;
      // Set before the timer runs, so the time the timer itself takes counts towards the next
      // interval.
      layer.lastTick = now;
      const int32_t redraw = layer.timer();
      RethrowPluginFault(e);
      if (redraw) {
        MarkAll(e);
        changed = true;
      }
      continue;
    }
    if (StepCell(s.surface, now)) {
      MarkSprite(e, n);
      changed = true;
    }
  }
  for (int pos = 0; pos < 3; ++pos) {
    StandingPicture& p = g.scene.standing[pos];
    if (!p.name.empty() && StepCell(p.surface, now)) {
      MarkStanding(e, pos);
      changed = true;
    }
  }
  // One update for everything marked above, however many cells moved.
  if (changed) ShowDirty(e, 1, 0, "");
}

// ---------------------------------------------------------------------------
// Text sprites
// ---------------------------------------------------------------------------

void BuildTextSprite(Engine& e, Surface& s, const TextSpriteRequest& req) {
  const TextSpriteLayout& L = req.layout;
  const WindowLayer& win = e.gfx.window;
  // The last character may be wider than the pitch and needs the difference added: 10 columns at
  // pitch 20 with characters 24 wide give 204. The sums are 64-bit, so large layouts reach the
  // size test below without overflowing.
  int64_t w = int64_t{L.columns} * L.pitchX + std::max<int64_t>(0, int64_t{L.charWidth} - L.pitchX);
  int64_t h = int64_t{L.rows} * L.pitchY + std::max<int64_t>(0, int64_t{L.charHeight} - L.pitchY);
  int sdx = 1, sdy = 0;  // where the shade falls
  if (L.shadow) {
    if (win.shadeSet) {
      sdx = win.shadeDx;
      sdy = win.shadeDy;
      w += std::max(0, sdx);
      h += std::max(0, sdy);
    } else {
      w += 1;
    }
  }
  w += 2;
  h += 2;
  // One cell for each colour; an empty list still makes one, in white.
  const int n = std::max<int>(1, static_cast<int>(req.colours.size()));
  s.Reset();
  // Each cell is twice the text's width, picture on the left and mask on the right: w 206 with 3
  // colours needs 1236 pixels. On failure the surface stays empty from the Reset above.
  if (w < 1 || h < 1 || 2 * w * n > kSurfaceMaxSide || h > kSurfaceMaxSide ||
      !s.Create(static_cast<int>(2 * w * n), static_cast<int>(h), 24))
    return;
  const int cw = static_cast<int>(w), ch = static_cast<int>(h);

  std::vector<uint8_t> cov(static_cast<size_t>(cw) * ch, 0);
  TextSpriteCoverage(req.text, L, cov.data(), cw, ch);

  // The mask (one byte stands for its three equal channels) and the pixels
  // the shade blackens.
  std::vector<uint8_t> mask(cov.size(), 255), shaded(cov.size(), 0);
  for (int y = 0; y < ch; ++y) {
    for (int x = 0; x < cw; ++x) {
      const uint8_t c = cov[static_cast<size_t>(y) * cw + x];
      if (!c) continue;
      uint8_t& m = mask[static_cast<size_t>(y) * cw + x];
      m = std::min<uint8_t>(m, static_cast<uint8_t>(255 - c));
      if (!L.shadow) continue;
      const int64_t sx = int64_t{x} + sdx, sy = int64_t{y} + sdy;
      if (sx < 0 || sy < 0 || sx >= cw || sy >= ch) continue;
      const size_t o = static_cast<size_t>(sy) * cw + sx;
      // The lower mask value wins, so where shade and text overlap the more opaque one counts, in
      // whatever order the pixels come.
      mask[o] = std::min<uint8_t>(mask[o], static_cast<uint8_t>(255 - c));
      shaded[o] = 1;
    }
  }

  const auto& T = MulTable;
  for (int k = 0; k < n; ++k) {
    const int32_t rgb = k < static_cast<int>(req.colours.size()) ? req.colours[k] : 0xFFFFFF;
    const uint8_t col[3] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb >> 16)};
    const bool colourHasZero = !col[0] || !col[1] || !col[2];
    for (int y = 0; y < ch; ++y) {
      uint8_t* pic = s.Row(y) + 3 * (2 * k * cw);
      uint8_t* msk = pic + 3 * cw;
      for (int x = 0; x < cw; ++x, pic += 3, msk += 3) {
        const size_t i = static_cast<size_t>(y) * cw + x;
        msk[0] = msk[1] = msk[2] = mask[i];
        const uint8_t c = cov[i];
        // Over the shade the colour is darkened by its coverage, so the letter's soft edge runs
        // into black. Elsewhere the full colour is kept and the mask alone softens the edge,
        // unless a channel of the colour is 0.
        if (c && (shaded[i] || colourHasZero)) {
          pic[0] = T[col[0]][c];
          pic[1] = T[col[1]][c];
          pic[2] = T[col[2]][c];
        } else if (shaded[i]) {
          pic[0] = pic[1] = pic[2] = 0;
        } else {
          pic[0] = col[0];
          pic[1] = col[1];
          pic[2] = col[2];
        }
      }
    }
  }
  s.mode = Alpha;
  s.premultiplied = 0;
  s.cellCount = n;
  s.cell = 0;
  // With loopMode 3 StepCell puts the cell back when this runs out, so the colour cells are never
  // cycled through by themselves.
  s.cellDuration = 16777215;
  s.loopMode = 3;
  s.alpha = 255;
  s.animStart = e.platform.Ticks();
}

// ---------------------------------------------------------------------------
// Sprite command strings
// ---------------------------------------------------------------------------

namespace {

struct ActionReader {
  Engine& e;
  const std::string& s;
  size_t i = 0;

  [[noreturn]] void Fail() {
    ErrorReport(e, "エラー", Format("拡張ボタン指定が間違っています：%s", SjisToUtf8(s).c_str()));
  }
  // Gives '\0' at the end, which matches no digit, blank or expected character, so the loops stop
  // there.
  char Peek() const { return i < s.size() ? s[i] : '\0'; }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') ++i;
  }
  int32_t Number(bool sign) {
    bool negative = false;
    if (sign && Peek() == '-') {
      negative = true;
      ++i;
    }
    if (Peek() < '0' || Peek() > '9') Fail();
    int64_t v = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      // Capped at every digit, so a long number ends at INT32_MAX instead of overflowing.
      v = std::min<int64_t>(v * 10 + (Peek() - '0'), INT32_MAX);
      ++i;
    }
    return static_cast<int32_t>(negative ? -v : v);
  }
  void Expect(char c) {
    if (Peek() != c) Fail();
    ++i;
  }
};

// A number out of range gives null, and the item is then skipped without an error.
SpriteSlot* SlotAt(Engine& e, int32_t n) {
  return n >= 0 && n < limits::kSprites ? &e.gfx.sprites[n] : nullptr;
}

}  // namespace

// Reads the items of a sprite command string; carries them out when `apply`.
static void SpriteActions(Engine& e, const std::string& actions, bool apply) {
  // Both modes read the string in full, so a check finds the same syntax errors as a run. In a
  // run, items before the faulty one have already been carried out.
  ActionReader r{e, actions};
  for (;;) {
    r.SkipBlanks();
    const char item = r.Peek();
    if (!item) return;
    ++r.i;
    switch (item) {
      case 'C': {
        const int32_t first = r.Number(false);
        int32_t last = first;
        if (r.Peek() == '-') {
          ++r.i;
          last = r.Number(false);
        }
        if (!apply) break;
        // Both ends are cut to the existing slots, so `C0-99999` stays in range; a reversed range
        // such as `C7-3` hides nothing.
        for (int32_t n = std::max(first, 0); n <= std::min(last, limits::kSprites - 1); ++n) {
          SpriteSlot& s = e.gfx.sprites[n];
          if (s.visible) MarkSprite(e, n);
          s.visible = 0;
        }
        break;
      }
      case 'M': {
        const int32_t n = r.Number(false);
        r.Expect(',');
        const int32_t x = r.Number(true);
        r.Expect(',');
        const int32_t y = r.Number(true);
        if (SpriteSlot* s = apply ? SlotAt(e, n) : nullptr) {
          // Marks the old place while the slot still holds it; the mark after the move covers the
          // new one.
          if (s->visible) MarkSprite(e, n);
          s->x = x;
          s->y = y;
          s->visible = 1;
          MarkSprite(e, n);
        }
        break;
      }
      case 'P': {
        const int32_t n = r.Number(false);
        int32_t cell = 0;
        if (r.Peek() == ',') {
          ++r.i;
          cell = r.Number(false);
        }
        if (SpriteSlot* s = apply ? SlotAt(e, n) : nullptr) {
          s->surface.cell = cell;
          s->visible = 1;
          MarkSprite(e, n);
        }
        break;
      }
      case 'S': {
        const int32_t channel = r.Number(false);
        r.Expect(',');
        r.Expect('(');
        // The name runs to the next `)`, so it cannot contain one itself. A double-byte Shift-JIS
        // character cannot be mistaken for it, as its second byte is never below 0x40.
        const size_t close = actions.find(')', r.i);
        if (close == std::string::npos) r.Fail();
        const std::string file = actions.substr(r.i, close - r.i);
        r.i = close + 1;
        if (channel >= limits::kSoundChannels) r.Fail();
        // Empty parentheses stop the channel.
        if (apply) snd::PlayChannelSound(e, channel, file, false);
        break;
      }
      default:
        r.Fail();
    }
  }
}

void RunSpriteActions(Engine& e, const std::string& actions) { SpriteActions(e, actions, true); }

void CheckSpriteActions(Engine& e, const std::string& actions) { SpriteActions(e, actions, false); }

}  // namespace mrv::gfx
