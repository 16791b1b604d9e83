// The font engine: fontconfig finds the face, FreeType renders the
// character, and the 3 x 3 reduction turns the triple-size rendering into a
// coverage cell.

#include "glyph/glyph.h"

#include "platform/lazylibs.h"
#include FT_TRUETYPE_TAGS_H

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <unordered_map>

#include "platform/ini.h"
#include "script/limits.h"
#include "script/sjis.h"

namespace mrv::glyph {

namespace {

// fontconfig's and FreeType's calls, once FontLibraries() has loaded them.
const FontCalls& Fonts() { return *FontLibraries(); }

// The face every unknown name falls back to.
constexpr const char* kFallbackFamily = kTextFamily;

// ---------------------------------------------------------------------------
// The vertical forms of a face (its OpenType 'vert' single substitutions)
// ---------------------------------------------------------------------------

// Bounds-checked big-endian reads of a font table.
struct TableReader {
  const uint8_t* p;
  size_t n;
  bool ok = true;
  uint32_t U16(size_t at) {
    if (at + 2 > n) { ok = false; return 0; }
    return static_cast<uint32_t>(p[at] << 8 | p[at + 1]);
  }
  uint32_t U32(size_t at) { return U16(at) << 16 | U16(at + 2); }
};

// Adds the pairs of one single-substitution subtable (formats 1 and 2).
void ReadSingleSubst(TableReader& r, size_t sub, std::unordered_map<uint32_t, uint32_t>* out) {
  uint32_t format = r.U16(sub);
  size_t coverage = sub + r.U16(sub + 2);
  uint32_t covFormat = r.U16(coverage);
  auto emit = [&](uint32_t glyph, uint32_t index) {
    uint32_t to;
    if (format == 1) to = (glyph + r.U16(sub + 4)) & 0xFFFF;
    else if (format == 2 && index < r.U16(sub + 4)) to = r.U16(sub + 6 + 2 * index);
    else return;
    if (r.ok) out->emplace(glyph, to);
  };
  if (covFormat == 1) {
    uint32_t count = r.U16(coverage + 2);
    for (uint32_t i = 0; i < count && r.ok; ++i) emit(r.U16(coverage + 4 + 2 * i), i);
  } else if (covFormat == 2) {
    uint32_t ranges = r.U16(coverage + 2);
    for (uint32_t i = 0; i < ranges && r.ok; ++i) {
      size_t rec = coverage + 4 + 6 * i;
      uint32_t first = r.U16(rec), last = r.U16(rec + 2), start = r.U16(rec + 4);
      for (uint32_t g = first; g <= last && r.ok; ++g) emit(g, start + g - first);
    }
  }
}

// Every single substitution of the 'vert' features of a GSUB table.
std::unordered_map<uint32_t, uint32_t> ReadVerticalForms(FT_Face face) {
  std::unordered_map<uint32_t, uint32_t> out;
  FT_ULong length = 0;
  if (Fonts().FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) != 0 || length == 0) return out;
  std::vector<uint8_t> table(length);
  if (Fonts().FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, table.data(), &length) != 0) return out;
  TableReader r{table.data(), table.size()};
  size_t features = r.U16(6), lookups = r.U16(8);
  uint32_t featureCount = r.U16(features);
  uint32_t lookupCount = r.U16(lookups);
  for (uint32_t f = 0; f < featureCount && r.ok; ++f) {
    size_t rec = features + 2 + 6 * f;
    if (r.U32(rec) != 0x76657274) continue;  // "vert"
    size_t feature = features + r.U16(rec + 4);
    uint32_t indices = r.U16(feature + 2);
    for (uint32_t i = 0; i < indices && r.ok; ++i) {
      uint32_t li = r.U16(feature + 4 + 2 * i);
      if (li >= lookupCount) continue;
      size_t lookup = lookups + r.U16(lookups + 2 + 2 * li);
      uint32_t type = r.U16(lookup);
      uint32_t subCount = r.U16(lookup + 4);
      for (uint32_t s = 0; s < subCount && r.ok; ++s) {
        size_t sub = lookup + r.U16(lookup + 6 + 2 * s);
        if (type == 7 && r.U16(sub) == 1 && r.U16(sub + 2) == 1)  // extension to a single subst
          ReadSingleSubst(r, sub + r.U32(sub + 4), &out);
        else if (type == 1)
          ReadSingleSubst(r, sub, &out);
      }
    }
  }
  if (!r.ok) out.clear();  // a broken table gives no vertical forms at all
  return out;
}

// ---------------------------------------------------------------------------
// Faces
// ---------------------------------------------------------------------------

struct Face {
  FT_Face ft = nullptr;
  std::unordered_map<uint32_t, uint32_t> vertical;  // glyph -> its vertical form
  int upem = 1000;
  int winAscent = 880, winDescent = 120;             // the platform cell: ascent + descent
  int ascender = 880, descender = 120;               // the em box around the baseline
  int sizeX = 0, sizeY = 0;                          // pixel size last set
};

class FontEngine {
 public:
  static FontEngine& Get() {
    static FontEngine engine;
    return engine;
  }

  // The face for a CP932 name, or null when there is none at all.
  Face* ForName(const std::string& sjisName) {
    auto it = byName_.find(sjisName);
    if (it != byName_.end()) return it->second;
    Face* f = Open(FaceFile(sjisName));
    byName_.emplace(sjisName, f);
    return f;
  }

  Face* Fallback() {
    if (!fallbackLooked_) {
      fallbackLooked_ = true;
      fallback_ = Open(FaceFile(""));
    }
    return fallback_;
  }

  // Text drawn without any face stays invisible: the player is told once.
  void SayNoFont(const std::string& sjisFace) {
    if (saidNoFont_) return;
    saidNoFont_ = true;
    std::fprintf(stderr,
                 "miravel: no font found: looked for \"%s\", then %s and any Japanese font "
                 "fontconfig knows; text cannot be shown (install fonts-ipafont-gothic)\n",
                 SjisToUtf8(sjisFace).c_str(), kFallbackFamily);
  }

 private:
  FontEngine() {
    if (FontLibraries()) Fonts().FT_Init_FreeType(&library_);
  }
  ~FontEngine() {
    if (!library_) return;
    for (auto& [file, face] : byFile_)
      if (face->ft) Fonts().FT_Done_Face(face->ft);
    Fonts().FT_Done_FreeType(library_);
  }

  Face* Open(const std::string& file) {
    if (file.empty() || !library_) return nullptr;
    auto it = byFile_.find(file);
    if (it != byFile_.end()) return it->second.get();
    auto face = std::make_unique<Face>();
    if (Fonts().FT_New_Face(library_, file.c_str(), 0, &face->ft) != 0) {
      face->ft = nullptr;
      byFile_.emplace(file, nullptr);
      return nullptr;
    }
    FT_Face ft = face->ft;
    face->upem = ft->units_per_EM ? ft->units_per_EM : 1000;
    face->ascender = ft->ascender;
    face->descender = -ft->descender;
    if (face->ascender + face->descender <= 0) {
      face->ascender = face->upem * 88 / 100;
      face->descender = face->upem - face->ascender;
    }
    face->winAscent = face->ascender;
    face->winDescent = face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(Fonts().FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
      if (os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        face->winAscent = os2->usWinAscent;
        face->winDescent = os2->usWinDescent;
      }
    }
    face->vertical = ReadVerticalForms(ft);
    Face* raw = face.get();
    byFile_.emplace(file, std::move(face));
    return raw;
  }

  FT_Library library_ = nullptr;
  std::unordered_map<std::string, Face*> byName_;
  std::unordered_map<std::string, std::unique_ptr<Face>> byFile_;
  Face* fallback_ = nullptr;
  bool fallbackLooked_ = false;
  bool saidNoFont_ = false;
};

// The file of a family fontconfig really has, or "". With `substitute`
// fontconfig's nearest Japanese face will do.
std::string MatchFamily(const std::string& utf8Family, bool substitute = false) {
  if (utf8Family.empty() || !FontLibraries()) return "";
  FcPattern* pattern = Fonts().FcPatternCreate();
  Fonts().FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8Family.c_str()));
  if (substitute) Fonts().FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  Fonts().FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  Fonts().FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = Fonts().FcFontMatch(nullptr, pattern, &result);
  Fonts().FcPatternDestroy(pattern);
  std::string file;
  if (match) {
    FcChar8* family = nullptr;
    bool same = false;
    for (int i = 0; Fonts().FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
      same = same || substitute || SameAsciiCase(reinterpret_cast<const char*>(family), utf8Family);
    FcChar8* path = nullptr;
    if (same && Fonts().FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
      file = reinterpret_cast<const char*>(path);
    Fonts().FcPatternDestroy(match);
  }
  return file;
}

// Columns [c0, c1) of one row of a w-pixel bitmap added into dst, keeping
// the brighter pixel; with `twice` each column also takes the pixel left of
// it (the bitmap drawn again one pixel to the right), so a row may reach
// column w.
void AddRow(uint8_t* dst, const uint8_t* src, int c0, int c1, int w, bool twice) {
  auto pixel = [&](int c) {
    uint8_t v = c < w ? src[c] : 0;
    if (twice && c > 0) v = std::max(v, src[c - 1]);
    return v;
  };
  int c = c0;
#ifdef __SSE2__
  // Sixteen columns a step where both reads stay inside the bitmap row.
  const int lo = std::max(c0, twice ? 1 : 0), hi = std::min(c1, w);
  for (; c < lo; ++c) dst[c] = std::max(dst[c], pixel(c));
  for (; c + 16 <= hi; c += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + c));
    if (twice) v = _mm_max_epu8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + c - 1)));
    __m128i* d = reinterpret_cast<__m128i*>(dst + c);
    _mm_storeu_si128(d, _mm_max_epu8(_mm_loadu_si128(d), v));
  }
#endif
  for (; c < c1; ++c) dst[c] = std::max(dst[c], pixel(c));
}

// Adds a white-on-black bitmap into the scratch at (x, y), keeping the
// brighter pixel where they overlap; with `twice` also one pixel to the
// right (the double draw of bold text), in the same pass.
void AddBitmap(const FT_Bitmap& bm, int x, int y, bool twice, uint8_t* scratch, int sw, int sh) {
  const int w = static_cast<int>(bm.width);
  if (w == 0) return;
  const int c0 = std::max(0, -x), c1 = std::min(w + (twice ? 1 : 0), sw - x);
  const int r0 = std::max(0, -y), r1 = std::min(static_cast<int>(bm.rows), sh - y);
  if (c0 >= c1) return;
  for (int r = r0; r < r1; ++r)
    AddRow(scratch + static_cast<ptrdiff_t>(y + r) * sw + x,
           bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch, c0, c1, w, twice);
}

}  // namespace

// ---------------------------------------------------------------------------
// Face lookup and rendering
// ---------------------------------------------------------------------------

std::vector<FontFamilyInfo> InstalledFontFamilies() {
  std::vector<FontFamilyInfo> out;
  if (!FontLibraries()) return out;
  FcPattern* pattern = Fonts().FcPatternCreate();
  Fonts().FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcObjectSet* objects = Fonts().FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_SCALABLE, FC_FONTFORMAT, nullptr);
  FcFontSet* set = Fonts().FcFontList(nullptr, pattern, objects);
  Fonts().FcObjectSetDestroy(objects);
  Fonts().FcPatternDestroy(pattern);
  if (!set) return out;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* f = set->fonts[i];
    FcChar8* family = nullptr;
    if (Fonts().FcPatternGetString(f, FC_FAMILY, 0, &family) != FcResultMatch || !family || !*family) continue;
    const std::string face = reinterpret_cast<const char*>(family);
    int spacing = FC_PROPORTIONAL;
    Fonts().FcPatternGetInteger(f, FC_SPACING, 0, &spacing);
    FcBool scalable = FcFalse;
    Fonts().FcPatternGetBool(f, FC_SCALABLE, 0, &scalable);
    FcChar8* format = nullptr;
    Fonts().FcPatternGetString(f, FC_FONTFORMAT, 0, &format);
    const bool outline = scalable && format &&
                         (std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0 ||
                          std::strcmp(reinterpret_cast<const char*>(format), "CFF") == 0);
    auto it = std::find_if(out.begin(), out.end(), [&](const FontFamilyInfo& x) { return x.face == face; });
    if (it == out.end()) it = out.insert(out.end(), FontFamilyInfo{face, false, false});
    // A family counts as fixed-pitch and scalable when one of its faces is.
    if (outline && spacing >= FC_DUAL) it->scalable = it->fixedPitch = true;
    else it->scalable = it->scalable || outline;
  }
  Fonts().FcFontSetDestroy(set);
  std::sort(out.begin(), out.end(),
            [](const FontFamilyInfo& a, const FontFamilyInfo& b) { return a.face < b.face; });
  return out;
}

std::string FaceFile(const std::string& sjisFace) {
  std::string name = sjisFace;
  if (!name.empty() && name[0] == '@') name.erase(0, 1);
  std::string utf8 = SjisToUtf8(name);
  std::string file;
  if (utf8 != "ＭＳ ゴシック" && utf8 != "ＭＳ 明朝") file = MatchFamily(utf8);
  if (file.empty()) file = MatchFamily(kFallbackFamily);
  if (file.empty()) file = MatchFamily(kFallbackFamily, true);
  return file;
}

namespace {

// Adds the glyph of one character to the scratch (the cell's top-left at
// (0, 0)), moved `shiftX` pixels right; `half` asks for the right half of a
// cell in vertical writing. False when no face has the glyph.
bool AddChar(const FontRequest& font, uint32_t unicode, int shiftX, bool half, bool doubleDraw,
             uint8_t* scratch, int sw, int sh) {
  FontEngine& fe = FontEngine::Get();
  Face* face = fe.ForName(font.face);
  FT_UInt glyph = face ? Fonts().FT_Get_Char_Index(face->ft, unicode) : 0;
  if (!glyph) {
    Face* named = face;
    face = fe.Fallback();
    if (!named && !face) fe.SayNoFont(font.face);
    glyph = face ? Fonts().FT_Get_Char_Index(face->ft, unicode) : 0;
    if (!glyph) return false;
  }
  // The platform cell of `height` holds winAscent + winDescent; full-width
  // characters are twice `width` wide. Vertical writing draws the glyph
  // upright in a cell whose across-the-line size is `height`.
  int cellUnits = face->winAscent + face->winDescent;
  int across = static_cast<int>((static_cast<int64_t>(font.height) * face->upem + cellUnits / 2) /
                                cellUnits);
  int along = font.width > 0 ? 2 * font.width : across;
  int sizeX = font.vertical ? across : along;
  int sizeY = font.vertical ? along : across;
  int originX = shiftX, baseline;
  if (font.vertical) {
    originX += (font.height - sizeX) / 2 + (half ? sizeX / 2 : 0);
    baseline = sizeY * face->ascender / (face->ascender + face->descender);
    auto v = face->vertical.find(glyph);
    if (v != face->vertical.end()) glyph = v->second;
  } else {
    baseline = static_cast<int>(static_cast<int64_t>(face->winAscent) * sizeY / face->upem);
  }
  if (sizeX != face->sizeX || sizeY != face->sizeY) {
    if (Fonts().FT_Set_Pixel_Sizes(face->ft, static_cast<FT_UInt>(std::max(1, sizeX)),
                           static_cast<FT_UInt>(std::max(1, sizeY))) != 0)
      return false;
    face->sizeX = sizeX;
    face->sizeY = sizeY;
  }
  if (Fonts().FT_Load_Glyph(face->ft, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return false;
  FT_GlyphSlot slot = face->ft->glyph;
  if (font.bold) Fonts().FT_GlyphSlot_Embolden(slot);
  if (Fonts().FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  int x = originX + slot->bitmap_left, y = baseline - slot->bitmap_top;
  AddBitmap(slot->bitmap, x, y, doubleDraw, scratch, sw, sh);
  return true;
}

}  // namespace

bool RenderChar(const FontRequest& font, uint16_t code, bool doubleDraw, uint8_t* scratch, int sw,
                int sh) {
  std::memset(scratch, 0, static_cast<size_t>(sw) * sh);
  if (font.height <= 0) return false;
  if (!IsHalfPair(code)) {
    uint32_t unicode = SjisCharToUnicode(code);
    return unicode != 0 && AddChar(font, unicode, 0, false, doubleDraw, scratch, sw, sh);
  }
  // Two half-width glyphs in the one cell: the second starts where a
  // half-width character of the face ends.
  uint32_t left = SjisCharToUnicode(code >> 8), right = SjisCharToUnicode(code & 0xFF);
  bool drawn = left != 0 && AddChar(font, left, 0, false, doubleDraw, scratch, sw, sh);
  int advance = font.vertical ? 0 : font.width > 0 ? font.width : font.height / 2;
  if (right != 0 && AddChar(font, right, advance, font.vertical, doubleDraw, scratch, sw, sh))
    drawn = true;
  return drawn;
}

namespace {

// The 3 x 3 sum of cells [i0, cw) of one row: r0, r1, r2 the three scratch rows.
void ReduceRowPlain(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2, int i0, int cw, uint8_t* o) {
  for (int i = i0; i < cw; ++i) {
    int c = 3 * i;
    int sum = r0[c] + 2 * r0[c + 1] + r0[c + 2] + 2 * r1[c] + 4 * r1[c + 1] + 2 * r1[c + 2] + r2[c] +
              2 * r2[c + 1] + r2[c + 2];
    o[i] = static_cast<uint8_t>(sum / 16);
  }
}

#if defined(__x86_64__) || defined(__i386__)
// The 16-bit lanes `lanes` (-1: none) of a vector, as a byte shuffle.
__m128i PickLanes(std::initializer_list<int> lanes) {
  alignas(16) int8_t b[16];
  int k = 0;
  for (int lane : lanes) {
    b[k++] = static_cast<int8_t>(lane < 0 ? -1 : 2 * lane);
    b[k++] = static_cast<int8_t>(lane < 0 ? -1 : 2 * lane + 1);
  }
  return _mm_load_si128(reinterpret_cast<const __m128i*>(b));
}

// One of the three columns of eight cells, out of the 16-bit column sums
// of their 24 columns (v[0]: 0-7, v[1]: 8-15, v[2]: 16-23).
__attribute__((target("ssse3"))) inline __m128i PickColumn(const __m128i (&lanes)[3], const __m128i v[3]) {
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v[0], lanes[0]), _mm_shuffle_epi8(v[1], lanes[1])),
                      _mm_shuffle_epi8(v[2], lanes[2]));
}

// r0 + 2 r1 + r2 for eight columns, as 16-bit lanes.
__attribute__((target("ssse3"))) inline __m128i SumDown(__m128i a0, __m128i a1, __m128i a2) {
  return _mm_add_epi16(_mm_add_epi16(a0, a2), _mm_slli_epi16(a1, 1));
}

// Eight cells a step: the columns summed down (1 2 1) in 16-bit lanes, then
// each cell's three columns picked out of the 24 and summed across.
__attribute__((target("ssse3"))) void ReduceGlyphSsse3(const uint8_t* scratch, int stride, int cw, int ch,
                                                       uint8_t* out) {
  // Lanes of the first, middle and last column of each cell.
  static const __m128i first[3] = {PickLanes({0, 3, 6, -1, -1, -1, -1, -1}),
                                   PickLanes({-1, -1, -1, 1, 4, 7, -1, -1}),
                                   PickLanes({-1, -1, -1, -1, -1, -1, 2, 5})};
  static const __m128i middle[3] = {PickLanes({1, 4, 7, -1, -1, -1, -1, -1}),
                                    PickLanes({-1, -1, -1, 2, 5, -1, -1, -1}),
                                    PickLanes({-1, -1, -1, -1, -1, 0, 3, 6})};
  static const __m128i last[3] = {PickLanes({2, 5, -1, -1, -1, -1, -1, -1}),
                                  PickLanes({-1, -1, 0, 3, 6, -1, -1, -1}),
                                  PickLanes({-1, -1, -1, -1, -1, 1, 4, 7})};
  const __m128i zero = _mm_setzero_si128();
  for (int j = 0; j < ch; ++j) {
    const uint8_t* r[3];
    r[0] = scratch + static_cast<ptrdiff_t>(3 * j) * stride;
    r[1] = r[0] + stride;
    r[2] = r[1] + stride;
    uint8_t* o = out + static_cast<ptrdiff_t>(j) * cw;
    int i = 0;
    for (; i + 8 <= cw; i += 8) {
      const int c = 3 * i;
      __m128i head[3], tail[3];  // columns c .. c + 15 and c + 16 .. c + 23 of each row
      for (int k = 0; k < 3; ++k) {
        head[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r[k] + c));
        tail[k] = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r[k] + c + 16)), zero);
      }
      const __m128i v[3] = {
          SumDown(_mm_unpacklo_epi8(head[0], zero), _mm_unpacklo_epi8(head[1], zero),
                  _mm_unpacklo_epi8(head[2], zero)),
          SumDown(_mm_unpackhi_epi8(head[0], zero), _mm_unpackhi_epi8(head[1], zero),
                  _mm_unpackhi_epi8(head[2], zero)),
          SumDown(tail[0], tail[1], tail[2])};
      const __m128i sum = _mm_add_epi16(_mm_add_epi16(PickColumn(first, v), PickColumn(last, v)),
                                        _mm_slli_epi16(PickColumn(middle, v), 1));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o + i), _mm_packus_epi16(_mm_srli_epi16(sum, 4), zero));
    }
    ReduceRowPlain(r[0], r[1], r[2], i, cw, o);
  }
}
#endif

}  // namespace

void ReduceGlyph(const uint8_t* scratch, int stride, int cw, int ch, uint8_t* out) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  if (ssse3) return ReduceGlyphSsse3(scratch, stride, cw, ch, out);
#endif
  for (int j = 0; j < ch; ++j) {
    const uint8_t* r0 = scratch + static_cast<ptrdiff_t>(3 * j) * stride;
    ReduceRowPlain(r0, r0 + stride, r0 + 2 * stride, 0, cw, out + static_cast<ptrdiff_t>(j) * cw);
  }
}

// ---------------------------------------------------------------------------
// The glyph cache
// ---------------------------------------------------------------------------

namespace {

struct GlyphKey {
  std::string face;
  int cw, ch;
  bool bold, vertical;
  uint16_t code;
  bool operator==(const GlyphKey& o) const {
    return cw == o.cw && ch == o.ch && bold == o.bold && vertical == o.vertical && code == o.code &&
           face == o.face;
  }
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    size_t h = std::hash<std::string>()(k.face);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<size_t>(k.cw));
    mix(static_cast<size_t>(k.ch));
    mix(static_cast<size_t>(k.bold) << 1 | static_cast<size_t>(k.vertical));
    mix(k.code);
    return h;
  }
};

struct GlyphCache {
  std::unordered_map<GlyphKey, std::vector<uint8_t>, GlyphKeyHash> cells;
  std::vector<uint8_t> scratch;
  std::vector<uint8_t> typed;   // the last cell of drawing type 1 or 2 (not cached)
  GlyphCacheStats stats;
};

GlyphCache& Cache() {
  static GlyphCache cache;
  return cache;
}

}  // namespace

const uint8_t* SmoothedGlyph(const std::string& face, int cw, int ch, bool bold, bool vertical,
                             uint16_t code) {
  if (cw <= 0 || ch <= 0 || cw > limits::kGlyphCellMax || ch > limits::kGlyphCellMax) return nullptr;
  GlyphCache& c = Cache();
  GlyphKey key{face, cw, ch, bold, vertical, code};
  auto it = c.cells.find(key);
  if (it != c.cells.end()) {
    ++c.stats.hits;
    return it->second.data();
  }
  ++c.stats.misses;
  if (c.cells.size() >= static_cast<size_t>(limits::kGlyphCacheEntries)) c.cells.clear();
  int sw = 3 * cw, sh = 3 * ch;
  if (c.scratch.size() < static_cast<size_t>(sw) * sh) c.scratch.resize(static_cast<size_t>(sw) * sh);
  FontRequest font;
  font.face = face;
  font.bold = bold;
  font.vertical = vertical;
  font.height = vertical ? 3 * cw : 3 * ch;
  font.width = vertical ? 3 * ch / 2 : 3 * cw / 2;
  std::vector<uint8_t> cell(static_cast<size_t>(cw) * ch, 0);
  if (RenderChar(font, code, bold, c.scratch.data(), sw, sh))
    ReduceGlyph(c.scratch.data(), sw, cw, ch, cell.data());
  auto placed = c.cells.emplace(std::move(key), std::move(cell));
  return placed.first->second.data();
}

const uint8_t* TypedGlyph(const std::string& face, int cw, int ch, bool bold, int type,
                          uint16_t code) {
  if (type == 0) return SmoothedGlyph(face, cw, ch, bold, false, code);
  if (cw <= 0 || ch <= 0 || cw > limits::kGlyphCellMax || ch > limits::kGlyphCellMax) return nullptr;
  std::vector<uint8_t>& cell = Cache().typed;
  cell.assign(static_cast<size_t>(cw) * ch, 0);
  FontRequest font;
  font.face = face;
  font.height = ch;
  font.width = cw / 2;
  font.bold = bold;
  RenderChar(font, code, false, cell.data(), cw, ch);
  return cell.data();
}

GlyphCacheStats GlyphCacheInfo() {
  GlyphCacheStats s = Cache().stats;
  s.entries = Cache().cells.size();
  return s;
}

void ClearGlyphCache() {
  Cache().cells.clear();
  Cache().stats = GlyphCacheStats{};
}

}  // namespace mrv::glyph
