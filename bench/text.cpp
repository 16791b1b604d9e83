// Text drawing speed: one glyph split into FreeType's triple-size rendering,
// our 3 x 3 reduction and our blend; the glyph cache against rendering every
// time; a cell of two half-width glyphs (English text) against a full-width
// character; and a whole page printed at speed 0 through the engine.
//
// The figures to read are microseconds per glyph (the "us_per_glyph"
// counter) and the ratios the summary at the end prints.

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

namespace {

using namespace mrv;

// A sentence of ordinary Japanese text: kana, kanji and punctuation.
const std::string& Sample() {
  static const std::string s = Utf8ToSjis(
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした"
      "所でニャーニャー泣いていた事だけは記憶している。");
  return s;
}

std::vector<uint16_t> Codes() {
  std::vector<uint16_t> codes;
  for (size_t i = 0; i + 1 < Sample().size(); i += 2) codes.push_back(SjisCode(Sample().c_str() + i));
  return codes;
}

// The same number of cells of English text: pairs of single-byte
// characters, each cell two half-width glyphs.
std::vector<uint16_t> PairCodes() {
  static const std::string english =
      "It was a bright cold day in April, and the clocks were striking thirteen. Winston Smith, "
      "his chin nuzzled into his breast in an effort to escape the vile wind, slipped quickly.";
  std::vector<uint16_t> codes;
  for (size_t i = 0; i + 1 < english.size() && codes.size() < Codes().size(); i += 2)
    codes.push_back(CellCode(english.c_str() + i, english.size() - i));
  return codes;
}

const std::string kFace = Utf8ToSjis("ＭＳ ゴシック");
constexpr int kCell = 26;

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

// One glyph as the text window draws it: the cell from the cache and the
// blend; with `cold` the cache is emptied before every glyph.
void Glyph(benchmark::State& state, bool cold, const std::vector<uint16_t>& codes) {
  gfx::Surface s;
  s.Create(640, 480, 24);
  text::Pixels px = text::PixelsOf(s);
  size_t i = 0;
  for (auto _ : state) {
    if (cold) glyph::ClearGlyphCache();
    const uint8_t* cov = glyph::SmoothedGlyph(kFace, kCell, kCell, true, false, codes[i++ % codes.size()]);
    text::BlendCell(px, 21, 16, cov, kCell, kCell, 0xFFFFFF, text::Shadow::Right, 0, 0, 0, 0, 639, 479);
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

// Microseconds per cell of `codes` drawn as the text window draws it, with
// the cache emptied before each (cold) or not.
double CellMicros(const std::vector<uint16_t>& codes, bool cold) {
  gfx::Surface s;
  s.Create(640, 480, 24);
  text::Pixels px = text::PixelsOf(s);
  const int runs = cold ? 2000 : 200000;
  return Micros(runs, [&](int i) {
    if (cold) glyph::ClearGlyphCache();
    const uint8_t* cov = glyph::SmoothedGlyph(kFace, kCell, kCell, true, false, codes[static_cast<size_t>(i) % codes.size()]);
    text::BlendCell(px, 21, 16, cov, kCell, kCell, 0xFFFFFF, text::Shadow::Right, 0, 0, 0, 0, 639, 479);
  });
}

// A half-width pair against a full-width character, in this run: the best
// of five alternating rounds of each.
void PairSummary() {
  for (bool cold : {true, false}) {
    double full = 1e9, pair = 1e9;
    for (int round = 0; round < 5; ++round) {
      full = std::min(full, CellMicros(Codes(), cold));
      pair = std::min(pair, CellMicros(PairCodes(), cold));
    }
    std::printf("%s cell: full-width character %.2f us, half-width pair %.2f us; ratio pair/full %.2f\n",
                cold ? "uncached" : "cached", full, pair, pair / full);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PairSummary();
  return 0;
}
