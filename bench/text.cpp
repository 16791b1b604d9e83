// Text drawing speed: one glyph split into FreeType's triple-size rendering,
// our 3 x 3 reduction and our blend; the glyph cache against rendering every
// time; a cell of two half-width glyphs (English text) against a full-width
// character; and a whole page printed at speed 0 through the engine.
//
// The figures to read are microseconds per glyph (the "us_per_glyph"
// counter) and the ratios the summary at the end prints, each the median of
// interleaved rounds with the lowest and highest round's in brackets: a
// page of glyphs not yet cached (bold, as text windows draw by default)
// against FreeType's own FT_Load_Glyph + FT_Render_Glyph of the same glyphs
// at 26 px, and the half-width pair against the full-width character.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "script/sjis.h"
#include "graphics/surface.h"
#include "engine/engine.h"
#include "platform/headless/headless.h"
#include "text/draw.h"
#include "timing.h"
#include "glyph/glyph.h"
#include "platform/lazylibs.h"

namespace {

using namespace mrv;

// A sentence of ordinary Japanese text: kana, kanji and punctuation.
const std::string& Sample() {
  static const std::string s = Utf8ToSjis(
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした"
      "所でニャーニャー泣いていた事だけは記憶している。");
  return s;
}

const std::vector<uint16_t>& Codes() {
  static const std::vector<uint16_t> codes = [] {
    std::vector<uint16_t> v;
    for (size_t i = 0; i + 1 < Sample().size(); i += 2) v.push_back(SjisCode(Sample().c_str() + i));
    return v;
  }();
  return codes;
}

// The same number of cells of English text: pairs of single-byte
// characters, each cell two half-width glyphs.
const std::vector<uint16_t>& PairCodes() {
  static const std::vector<uint16_t> codes = [] {
    static const std::string english =
        "It was a bright cold day in April, and the clocks were striking thirteen. Winston Smith, "
        "his chin nuzzled into his breast in an effort to escape the vile wind, slipped quickly.";
    std::vector<uint16_t> v;
    for (size_t i = 0; i + 1 < english.size() && v.size() < Codes().size(); i += 2)
      v.push_back(CellCode(english.c_str() + i, english.size() - i));
    return v;
  }();
  return codes;
}

const std::string kFace = Utf8ToSjis("ＭＳ ゴシック");
constexpr int kCell = 26;

// The cell of the i-th glyph of a page of 16 lines of 23 characters.
int PageX(size_t i) { return 21 + static_cast<int>(i % 23) * kCell; }
int PageY(size_t i) { return 16 + static_cast<int>(i / 23 % 16) * kCell; }

// Microseconds per iteration, one glyph an iteration.
void PerGlyph(benchmark::State& state) {
  state.counters["us_per_glyph"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 1e-6,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// FreeType: one character at 3 x 26 in white on black, bold (drawn twice).
void BM_Rasterise(benchmark::State& state) {
  auto codes = Codes();
  std::vector<uint8_t> scratch(9 * kCell * kCell);
  glyph::FontRequest font;
  font.face = kFace;
  font.height = 3 * kCell;
  font.width = 3 * kCell / 2;
  font.bold = true;
  size_t i = 0;
  for (auto _ : state) {
    glyph::RenderChar(font, codes[i++ % codes.size()], true, scratch.data(), 3 * kCell, 3 * kCell);
    benchmark::DoNotOptimize(scratch.data());
  }
  PerGlyph(state);
}
BENCHMARK(BM_Rasterise);

// Our 1-2-1 reduction of one triple-size rendering.
void BM_Reduce(benchmark::State& state) {
  std::vector<uint8_t> scratch(9 * kCell * kCell), cell(kCell * kCell);
  glyph::FontRequest font;
  font.face = kFace;
  font.height = 3 * kCell;
  font.width = 3 * kCell / 2;
  glyph::RenderChar(font, Codes()[0], true, scratch.data(), 3 * kCell, 3 * kCell);
  for (auto _ : state) {
    glyph::ReduceGlyph(scratch.data(), 3 * kCell, kCell, kCell, cell.data());
    benchmark::DoNotOptimize(cell.data());
  }
  PerGlyph(state);
}
BENCHMARK(BM_Reduce);

// Our blend of one coverage cell into a 640 x 480 picture, with the
// right-hand shadow.
void BM_Blend(benchmark::State& state) {
  gfx::Surface s;
  s.Create(640, 480, 24);
  s.Fill(0, 0, 640, 480, 0x604020);
  text::Pixels px = text::PixelsOf(s);
  const uint8_t* cov = glyph::SmoothedGlyph(kFace, kCell, kCell, true, false, Codes()[0]);
  int x = 0;
  for (auto _ : state) {
    text::BlendCell(px, 21 + (x++ % 20) * kCell, 16, cov, kCell, kCell, 0xFFFFFF,
                    text::Shadow::Right, 0, 0, 0, 0, 639, 479);
    benchmark::ClobberMemory();
  }
  PerGlyph(state);
}
BENCHMARK(BM_Blend);

// One glyph as the text window draws it, the glyphs across a page: the
// cell from the cache and the blend; with `cold` the cache is emptied
// before every glyph.
void Glyph(benchmark::State& state, bool cold, const std::vector<uint16_t>& codes) {
  gfx::Surface s;
  s.Create(640, 480, 24);
  text::Pixels px = text::PixelsOf(s);
  size_t i = 0;
  for (auto _ : state) {
    if (cold) glyph::ClearGlyphCache();
    const uint8_t* cov = glyph::SmoothedGlyph(kFace, kCell, kCell, true, false, codes[i % codes.size()]);
    text::BlendCell(px, PageX(i), PageY(i), cov, kCell, kCell, 0xFFFFFF, text::Shadow::Right, 0, 0,
                    0, 0, 639, 479);
    ++i;
    benchmark::ClobberMemory();
  }
  PerGlyph(state);
}
void BM_GlyphCached(benchmark::State& state) { Glyph(state, false, Codes()); }
void BM_GlyphUncached(benchmark::State& state) { Glyph(state, true, Codes()); }
void BM_PairCached(benchmark::State& state) { Glyph(state, false, PairCodes()); }
void BM_PairUncached(benchmark::State& state) { Glyph(state, true, PairCodes()); }
BENCHMARK(BM_GlyphCached);
BENCHMARK(BM_GlyphUncached);
BENCHMARK(BM_PairCached);
BENCHMARK(BM_PairUncached);

// A script of `pages` full pages (16 lines of 23 characters) at speed 0,
// each ending in a page wait that `autoclick` ends at once.
std::string PageScript(int pages) {
  std::string line;
  for (int i = 0; i < 23; ++i) line.append(Sample(), static_cast<size_t>(2 * i), 2);
  std::string s = "*define\ngame\n*start\ntextspeed 0\nautoclick 1\n";
  for (int p = 0; p < pages; ++p) {
    for (int r = 0; r < 15; ++r) s += line + "\n";
    s += line + "\\\n";
  }
  return s + "end\n";
}

// The whole engine printing pages: script reading, line breaking, the
// backlog, the drawing and one picture shown per page. An empty game is
// run alongside so that the start-up can be taken off.
void BM_FullPages(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  char folder[] = "/tmp/miravel-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("mkdtemp failed");
    return;
  }
  std::ofstream(std::string(folder) + "/0.txt", std::ios::binary) << PageScript(pages);
  for (auto _ : state) {
    HeadlessPlatform platform;
    GameEngine engine(platform);
    RunResult r = RunEngine(engine, folder);
    if (r.kind != RunResult::End) state.SkipWithError(r.errorMessage.c_str());
  }
  std::filesystem::remove_all(folder);
  if (pages)
    state.counters["us_per_glyph"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * pages * 23 * 16 * 1e-6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullPages)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

// One cell of `codes` a call, drawn as the text window draws it across a
// page, with the cache emptied before each (cold) or not.
struct PageDrawer {
  gfx::Surface s;
  text::Pixels px;
  PageDrawer() {
    s.Create(640, 480, 24);
    px = text::PixelsOf(s);
  }
  void Cell(const std::vector<uint16_t>& codes, bool cold, int i) {
    const size_t n = static_cast<size_t>(i);
    if (cold) glyph::ClearGlyphCache();
    const uint8_t* cov = glyph::SmoothedGlyph(kFace, kCell, kCell, true, false, codes[n % codes.size()]);
    text::BlendCell(px, PageX(n), PageY(n), cov, kCell, kCell, 0xFFFFFF, text::Shadow::Right, 0, 0,
                    0, 0, 639, 479);
  }
};

// FreeType on its own: the glyphs of `codes` loaded and rendered at 26 px
// in the face the engine picks, with the engine's load flags.
class FreeTypeAlone {
 public:
  explicit FreeTypeAlone(const std::vector<uint16_t>& codes) {
    const FontCalls& f = *FontLibraries();
    f.FT_Init_FreeType(&library_);
    if (f.FT_New_Face(library_, glyph::FaceFile(kFace).c_str(), 0, &face_) != 0) {
      face_ = nullptr;
      return;
    }
    f.FT_Set_Pixel_Sizes(face_, kCell, kCell);
    for (uint16_t c : codes) glyphs_.push_back(f.FT_Get_Char_Index(face_, SjisCharToUnicode(c)));
  }
  ~FreeTypeAlone() {
    const FontCalls& f = *FontLibraries();
    if (face_) f.FT_Done_Face(face_);
    f.FT_Done_FreeType(library_);
  }
  bool Ok() const { return face_ != nullptr; }
  void Glyph(int i) {
    const FontCalls& f = *FontLibraries();
    f.FT_Load_Glyph(face_, glyphs_[static_cast<size_t>(i) % glyphs_.size()],
                    FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING);
    f.FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL);
    benchmark::DoNotOptimize(face_->glyph->bitmap.buffer);
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  std::vector<FT_UInt> glyphs_;
};

void PrintPaired(const char* what, const Paired& p) {
  std::printf("%s: %.2f us against %.2f us; ratio %.2f [%.2f - %.2f]\n", what, p.a, p.b, p.ratio,
              p.low, p.high);
}

void Summary() {
  PageDrawer page;
  FreeTypeAlone ft(Codes());
  if (ft.Ok())
    PrintPaired("uncached page glyph / FreeType's load + render at 26 px",
                PairedRounds(21, 1000, [&](int i) { page.Cell(Codes(), true, i); },
                             [&](int i) { ft.Glyph(i); }));
  for (bool cold : {true, false})
    PrintPaired(cold ? "uncached cell, half-width pair / full-width character"
                     : "cached cell, half-width pair / full-width character",
                PairedRounds(21, cold ? 1000 : 20000,
                             [&](int i) { page.Cell(PairCodes(), cold, i); },
                             [&](int i) { page.Cell(Codes(), cold, i); }));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Summary();
  return 0;
}
