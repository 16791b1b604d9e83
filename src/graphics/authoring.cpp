// The authoring tools: commands that read BMP files from the game folder
// and write new ones (alpha pictures from renderings on black and white,
// tiles, a strip of pictures side by side, a placeholder picture) and a
// count of a picture's colours. The rows are at the end.

#include <map>
#include <string>

#include "glyph/glyph.h"
#include "graphics/graphics.h"
#include "graphics/image.h"
#include "graphics/scene_internal.h"
#include "platform/files.h"
#include "resource/resource.h"
#include "script/args.h"
#include "script/error.h"
#include "script/sjis.h"

namespace mrv::gfx {

// ---------------------------------------------------------------------------
// Authoring tools
// ---------------------------------------------------------------------------

// Reads a loose BMP file of the game folder as a 24-bit picture. False
// (and `out` empty) when it is missing or holds no picture.
static bool LoadBmp24(const Engine& e, const std::string& sjisName, Surface& out) {
  // From here on the rest of the tools may count on three bytes a pixel: they walk rows in steps
  // of 3, so another depth has to be converted before true is returned.
  if (!out.LoadBmpFile(res::ResolvePath(e, sjisName))) return false;
  if (out.BitCount() == 24) return true;
  // The converted pixels wait in a second surface because creating `out` anew at 24 bits gives up
  // the picture it holds. The first Blit changes the depth, the second only copies back into the
  // caller's surface.
  Surface loaded;
  if (!loaded.Create(out.Width(), out.Height(), 24)) return false;
  loaded.Blit(0, 0, out.Width(), out.Height(), out, 0, 0);
  if (!out.Create(loaded.Width(), loaded.Height(), 24)) return false;
  out.Blit(0, 0, loaded.Width(), loaded.Height(), loaded, 0, 0);
  return true;
}

// Writes a picture into the folder "out" (made when missing).
static void SaveToOut(const Engine& e, Surface& s, const std::string& name) {
  // The folder comes first, since the file is saved inside it.
  res::CreateFolder(e, "out");
  s.SaveBmp(res::ResolveForWriting(e, "out\\" + name));
}

// The alpha picture of B (on black) and W (on white, same size or larger):
// B's colours on the left, the mask on the right; `trim` drops the empty
// column pairs at the sides and the empty rows at the top.
static void WriteAlphaPicture(const Engine& e, Surface& b, Surface& w, bool trim,
                       const std::string& outName) {
  const int width = b.Width(), height = b.Height();
  // The loops below index both pictures by B's size, so a smaller W would be read past its edge.
  // Anything of a larger W beyond B's width and height is ignored.
  if (w.Width() < width || w.Height() < height) return;
  // W becomes the mask: the mean brightness W - B, as its low 8 bits.
  for (int y = 0; y < height; ++y) {
    const uint8_t* pb = b.Row(y);
    uint8_t* pw = w.Row(y);
    for (int x = 0; x < width; ++x, pb += 3, pw += 3) {
      // Where the picture is opaque, both renderings agree and m is 0. Where it is clear, B is 0
      // and W is 255, so m is 255. A half-covered pixel with B at 100 and W at 227 in each channel
      // gives (681 - 300) / 3 = 127.
      const int m = ((pw[0] + pw[1] + pw[2]) - (pb[0] + pb[1] + pb[2])) / 3;
      pw[0] = pw[1] = pw[2] = static_cast<uint8_t>(m);
    }
  }
  // These two tests look at one channel only, because the loop above has made all three equal.
  // They read W as the mask and so must not run before that loop.
  auto clearColumn = [&](int x) {
    for (int y = 0; y < height; ++y)
      if (w.Row(y)[3 * x] != 255) return false;
    return true;
  };
  auto clearRow = [&](int y) {
    for (int x = 0; x < width; ++x)
      if (w.Row(y)[3 * x] != 255) return false;
    return true;
  };
  int x0 = 0, y0 = 0;
  // Columns go only in pairs, one from each side, so the picture's middle stays the middle; rows
  // go only from the top, so its bottom edge stays where it was. A 640 wide picture with 100 clear
  // columns on the left and 130 on the right loses 100 from each side.
  if (trim) {
    while (x0 < width / 2 && clearColumn(x0) && clearColumn(width - 1 - x0)) ++x0;
    while (y0 < height && clearRow(y0)) ++y0;
  }
  // A wholly clear picture ends here without a file. An even width is trimmed to 0 columns; an odd
  // width keeps its middle column, but then y0 reaches the height and no row is left.
  const int keptW = width - 2 * x0, keptH = height - y0;
  Surface out;
  // Twice the kept width, for colours and mask side by side: 440 kept columns make a picture 880
  // wide, with the mask starting at column 440.
  if (keptW < 1 || keptH < 1 || !out.Create(2 * keptW, keptH, 24)) return;
  out.Blit(0, 0, keptW, keptH, b, x0, y0);
  out.Blit(keptW, 0, keptW, keptH, w, x0, y0);
  SaveToOut(e, out, outName);
}

// The name is given without an ending, which is added here for both inputs and the result. W is
// not tried when B fails to load.
static void CmdBw2a(Engine& e) {
  const std::string base = ReadStringExpr(e);
  Surface b, w;
  if (!LoadBmp24(e, base + "_b.bmp", b) || !LoadBmp24(e, base + "_w.bmp", w)) return;
  WriteAlphaPicture(e, b, w, true, base + ".bmp");
}

// Needs no second file: a plain white W of B's own size turns the mask into 255 minus B's mean
// brightness. A pixel of 30, 60, 90 gives (765 - 180) / 3 = 195, and a black one gives 255 and can
// be trimmed away.
static void CmdBw2a2(Engine& e) {
  const std::string base = ReadStringExpr(e);
  Surface b, w;
  if (!LoadBmp24(e, base + "_b.bmp", b) || !w.Create(b.Width(), b.Height(), 24)) return;
  w.Fill(0, 0, w.Width(), w.Height(), 0xFFFFFF);
  WriteAlphaPicture(e, b, w, true, base + ".bmp");
}

// Here the name carries its own ending and is the same in both folders and in `out`. Without
// trimming, the result is exactly twice as wide as B and just as high.
static void CmdBw2a3(Engine& e) {
  const std::string name = ReadStringExpr(e);
  Surface b, w;
  if (!LoadBmp24(e, "b\\" + name, b) || !LoadBmp24(e, "w\\" + name, w)) return;
  WriteAlphaPicture(e, b, w, false, name);
}

// The picture is loaded by tag, not as a loose BMP, and only after both counts have been read from
// the script.
static void CmdBmpcut(Engine& e) {
  const std::string tag = ReadStringExpr(e);
  ExpectComma(e);
  const auto grid = ReadNumberList<2>(e);
  Surface picture;
  LoadImage(e, picture, tag);
  const int columns = grid[0], rows = grid[1];
  if (picture.Empty() || columns < 1 || rows < 1) return;
  // Whole-number division: 100 pixels in 3 columns make tiles of 33, and the last pixel column
  // lands in no tile. The width is that of one cell, so further cells of the picture are not cut.
  const int tw = picture.CellWidth() / columns, th = picture.Height() / rows;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      Surface tile;
      // Each tile gets a fresh 24-bit surface. A failure ends the command, and tiles already
      // written stay.
      if (!tile.Create(tw, th, 24)) return;
      tile.Blit(0, 0, tw, th, picture, i * tw, j * th);
      // The column number comes before the row number, both from 0.
      tile.SaveBmp(res::ResolveForWriting(e, Format("_%s%d%d.bmp", tag.c_str(), i, j)));
    }
}

// Builds a strip over repeated calls, with the file itself as the only state between them. It lies
// in the game folder, not in the folder `out`. The new picture is loaded first, so a bad name
// leaves the strip untouched.
static void CmdChainbmp(Engine& e) {
  static const std::string kStrip = "out.bmp";
  Surface p;
  if (!LoadBmp24(e, ReadStringExpr(e), p)) return;
  Surface o;
  // False for a missing strip and for one that holds no picture; in both cases the new picture is
  // written as the strip, already converted to 24 bits.
  if (!LoadBmp24(e, kStrip, o)) {
    p.SaveBmp(res::ResolveForWriting(e, kStrip));
    return;
  }
  Surface joined;
  // The width is the sum, the height that of the new picture alone. A strip 300 wide and a picture
  // 100 wide give 400, with the new picture starting at column 300.
  if (!joined.Create(o.Width() + p.Width(), p.Height(), 24)) return;
  joined.Blit(0, 0, o.Width(), o.Height(), o, 0, 0);
  joined.Blit(o.Width(), 0, p.Width(), p.Height(), p, 0, 0);
  joined.SaveBmp(res::ResolveForWriting(e, kStrip));
}

static void CmdCreatedummy(Engine& e) {
  // The placeholder: its name in black on white, in a fixed-pitch face
  // 100 pixels high with half-width characters 50 wide, from (0, 180).
  constexpr int kWidth = 640, kHeight = 480, kTop = 180, kCharHeight = 100, kHalfWidth = 50;
  // The glyph functions take the face name in CP932, so it is converted, once, on the first run.
  static const std::string kFace = Utf8ToSjis("ＭＳ ゴシック");
  const std::string name = ReadStringExpr(e);
  Surface s;
  if (!s.Create(kWidth, kHeight, 24)) return;
  s.Fill(0, 0, kWidth, kHeight, 0xFFFFFF);
  int x = 0;
  // Walks the name by bytes and stops at the right edge. With half-width characters the thirteenth
  // starts at 600 and shows only its first 40 columns; later ones are not drawn.
  for (size_t i = 0; i < name.size() && x < kWidth;) {
    // A lead byte at the very end of the name has no partner and is taken as a single byte, so
    // nothing past the end is joined to it.
    const bool wide = IsSjisLead(static_cast<uint8_t>(name[i])) && i + 1 < name.size();
    // The bytes are made unsigned before they are widened, as a signed char of 0x80 or more would
    // spread its sign into the high byte. The pair 82 A0 becomes 0x82A0.
    const uint16_t code = wide ? static_cast<uint16_t>(static_cast<uint8_t>(name[i]) << 8 |
                                                       static_cast<uint8_t>(name[i + 1]))
                               : static_cast<uint8_t>(name[i]);
    const int advance = wide ? 2 * kHalfWidth : kHalfWidth;
    // The cell is 100 by 100 for either kind of character. The pointer holds only until the next
    // call, so the cell is used up within this round. A null cell draws nothing, but the position
    // still moves on.
    const uint8_t* cell = glyph::SmoothedGlyph(kFace, 2 * kHalfWidth, kCharHeight, true, false, code);
    for (int y = 0; cell && y < kCharHeight; ++y) {
      uint8_t* row = s.Row(kTop + y);
      for (int c = 0; c < advance && x + c < kWidth; ++c) {
        // Rows of the cell are 100 bytes apart even for a single-byte character, of which only the
        // left 50 columns are used.
        const uint8_t a = cell[y * 2 * kHalfWidth + c];
        uint8_t* p = row + 3 * (x + c);
        p[0] = p[1] = p[2] = Mix(0, 255, a);
      }
    }
    x += advance;
    i += wide ? 2 : 1;
  }
  s.SaveBmp(res::ResolveForWriting(e, name));
}

// Counts differences between horizontal neighbours, each colour channel by itself but all into one
// table. The first pixel of a row is compared with 0, so a row of even grey 50 adds, for each
// channel, one step of 50 and 639 steps of 0.
static void CmdGrptest(Engine& e) {
  // The part of the picture looked at, and the differences it counts.
  constexpr int kWidth = 640, kHeight = 480, kLowest = -255, kHighest = 256;
  const std::string tag = ReadStringExpr(e);
  Surface picture, part;
  LoadImage(e, picture, tag);
  if (!part.Create(kWidth, kHeight, 24)) return;
  // The copy also fixes the depth at 24 bits, which the row arithmetic below needs.
  part.Blit(0, 0, kWidth, kHeight, picture, 0, 0);  // a smaller picture is black around
  CopyToWindow(e, part, 0, 0, kWidth, kHeight);
  ShowWindowPicture(e);
  std::map<int, int> counts;
  for (int y = 0; y < kHeight; ++y) {
    const uint8_t* row = part.Row(y);
    for (int c = 0; c < 3; ++c)
      for (int x = 0; x < kWidth; ++x) ++counts[row[3 * x + c] - (x ? row[3 * (x - 1) + c] : 0)];
  }
  // Appended piece by piece: GCC 12's -Wrestrict misreads the chain of
  // operator+ at -O3.
  std::string out = "\"";
  // The tag arrives in Shift-JIS while the rest of the text is UTF-8, so it is converted to keep
  // the file in one encoding.
  out += SjisToUtf8(tag);
  out += "\" 解析結果\n";
  // Steps that never occur get no line. Testing with count first also keeps the lookup from adding
  // empty entries to the map.
  for (int d = kLowest; d <= kHighest; ++d)
    if (counts.count(d)) out += Format("%d = %d\n", d, counts[d]);
  WriteWholeFile(res::ResolveForWriting(e, "out.txt"), out.data(), out.size());
}

// `createdummy` is the one row limited to the Define phase group; the others run in both.
static const CommandRow kAuthoringCommands[] = {
    // authoring tools
    {"bw2a", CmdBw2a, PhaseGroup::Both, "bw2a base:string",
     "makes an alpha picture from base_b.bmp and base_w.bmp"},
    {"bw2a2", CmdBw2a2, PhaseGroup::Both, "bw2a2 base:string",
     "makes an alpha picture from base_b.bmp alone"},
    {"bw2a3", CmdBw2a3, PhaseGroup::Both, "bw2a3 file:data",
     "makes an alpha picture from b/file and w/file"},
    {"bmpcut", CmdBmpcut, PhaseGroup::Both, "bmpcut tag:picture, columns, rows",
     "cuts a picture into tiles"},
    {"chainbmp", CmdChainbmp, PhaseGroup::Both, "chainbmp file:data",
     "appends a picture to the right of out.bmp"},
    {"createdummy", CmdCreatedummy, PhaseGroup::Define, "createdummy file:string",
     "writes a placeholder picture showing its name"},
    {"grptest", CmdGrptest, PhaseGroup::Both, "grptest tag:picture",
     "shows a picture over the screen and counts its colour steps into out.txt"},
};

// The reference entries of the authoring tools (see CommandDoc).
static const CommandDoc kAuthoringDocs[] = {
    {"bw2a",
     "base: the pictures' name without its ending: `base_b.bmp` (the picture drawn over black) "
     "and `base_w.bmp` (the same over white, the same size), loose BMP files of the game folder",
     "Makes a picture with a mask for the `a` tag option from the two renderings: the colours "
     "on the left half, the mask on the right (black opaque, white clear), each pixel's mask "
     "from how much brighter it is over white. Clear columns are cut off both sides in pairs, "
     "and clear rows off the top (never the bottom). Written as `out/base.bmp`, the folder "
     "`out` made when missing. A missing picture writes nothing.",
     "none", "nothing", "bw2a \"aoi\""},
    {"bw2a2",
     "base: the picture's name without its ending: `base_b.bmp`, drawn over black",
     "As `bw2a`, with a white picture in place of the rendering over white: the darker a pixel "
     "over black, the clearer it becomes (for light, glow and smoke). Written as "
     "`out/base.bmp`.",
     "none", "nothing", "bw2a2 \"glow\""},
    {"bw2a3",
     "file: the file name of the two renderings: `b/file` over black and `w/file` over white",
     "As `bw2a`, without cutting anything off, for pictures that must keep their size; written "
     "as `out/file`.",
     "none", "nothing", "bw2a3 \"aoi.bmp\""},
    {"bmpcut",
     "tag: the picture, with its tag options if any\n"
     "columns: how many tiles across, 1 or more\n"
     "rows: how many tiles down, 1 or more",
     "Cuts the picture (its first cell) into columns by rows tiles of equal size and writes "
     "each as a BMP file in the game folder, named `_` + the tag + the tile's column and row "
     "numbers from 0 + `.bmp` (`_aoi.png10.bmp` is the second across, first down). A count "
     "under 1 writes nothing.",
     "`ロードエラー` `ファイル…を開けません。`: the picture is not found", "nothing",
     "bmpcut \"aoi.png\", 2, 1"},
    {"chainbmp",
     "file: a loose BMP file of the game folder",
     "Joins the picture to the right of `out.bmp` in the game folder and writes the two as "
     "`out.bmp`; without an `out.bmp`, the picture becomes it. The joined picture has the "
     "added picture's height. A missing file changes nothing.",
     "none", "nothing", "chainbmp \"a.bmp\"\nchainbmp \"b.bmp\""},
    {"createdummy",
     "file: the BMP file to write, in the game folder; its name is drawn on it",
     "Writes a 640 by 480 white placeholder picture with its own file name in large black "
     "letters, to stand in for a picture not yet drawn.",
     "none", "nothing", "createdummy \"ev01.bmp\""},
    {"grptest",
     "tag: the picture to look at",
     "A check of a picture's smoothness: shows its top left 640 by 480 pixels in the window at "
     "once, and writes `out.txt` in the game folder: the picture's name, then for each step "
     "in brightness from one pixel to the next along the rows (-255 to 256, each colour "
     "channel) how often it occurs, as lines `step = count`.",
     "`ロードエラー` `ファイル…を開けません。`: the picture is not found", "nothing",
     "grptest \"bg.png\""},
};

// Hands over both tables together. They name the same commands in the same order, so a change to
// one row belongs in its counterpart too.
void RegisterAuthoringCommands(CommandTable& table) {
  table.Register("Making pictures", kAuthoringCommands, kAuthoringDocs);
}

}  // namespace mrv::gfx
