/*
 * Checks the image tag parser and the picture loader that builds on it. The grammar test calls
 * ParseImageTag alone and compares the parsed fields. The loading tests put files into a Folder,
 * load them through LoadError and then inspect the Surface, where an empty string means success. A
 * test usually keeps one Surface and one engine for several loads, so flags set on the engine stay
 * in force and the order of the steps matters. The last two tests run whole scripts and read the
 * engine's graphics state afterwards.
 */
#include "graphics/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "script/error.h"
#include "script/sjis.h"
#include "resource/archive_table.h"
#include "resource/resource.h"
#include "support/folder.h"

namespace mrv::test {
namespace {

namespace fs = std::filesystem;
using gfx::ImageTag;
using gfx::Surface;
using gfx::TagError;

// --- the tag grammar -------------------------------------------------------------

TEST(ImageTag, Grammar) {
  // One row is a tag and the fields it must parse to. A mode of -1 means the tag settled none,
  // which leaves the choice to the loader's default. A tag without a cell part gives one cell,
  // duration 0 and loop 0. With loop mode 3 the given duration is dropped: ":c/2,50,3" yields
  // 16777215, not 50.
  struct Case {
    const char* tag;
    int mode, cells, duration, loop;
    const char* file;
  } cases[] = {
      {":a;sprite.bmp", gfx::Alpha, 1, 0, 0, "sprite.bmp"},
      {":a/4,100,0;anim.bmp", gfx::Alpha, 4, 100, 0, "anim.bmp"},
      {":l/3,160,2;cursor0.bmp", gfx::LeftUp, 3, 160, 2, "cursor0.bmp"},
      {":c/2,50,3;x.bmp", gfx::Copy, 2, 16777215, 3, "x.bmp"},
      {":  r;x.bmp", gfx::RightUp, 1, 0, 0, "x.bmp"},
      {":z;x.bmp", -1, 1, 0, 0, "x.bmp"},  // an unknown letter keeps the default
      {"bg\\plain.bmp", -1, 1, 0, 0, "bg\\plain.bmp"},
      {"<b128>:c;x.bmp", gfx::Copy, 1, 0, 0, "x.bmp"},
      {"< rgb255, 0,0 >x.bmp", -1, 1, 0, 0, "x.bmp"},
      {":c/0,100,0;x.bmp", gfx::Copy, 1, 100, 0, "x.bmp"},  // no cells: one
      {":z/2,-1,0;x.bmp", -1, 2, 0, 0, "x.bmp"},           // not the per-cell marker
      {":#ff0080/2,10,0;k.bmp", gfx::ColorKey, 2, 10, 0, "k.bmp"},
      {":!5;k.bmp", gfx::ColorKey, 1, 0, 0, "k.bmp"},
      {":mmask.bmp;pic.bmp", gfx::Copy, 1, 0, 0, "pic.bmp"},
  };
  for (const Case& c : cases) {
    // A fresh tag for each row, so that no field left by the row before can satisfy a check.
    ImageTag t;
    ASSERT_EQ(gfx::ParseImageTag(c.tag, &t), TagError::None) << c.tag;
    EXPECT_EQ(t.mode, c.mode) << c.tag;
    EXPECT_EQ(t.cellCount, c.cells) << c.tag;
    EXPECT_EQ(t.cellDuration, c.duration) << c.tag;
    EXPECT_EQ(t.loopMode, c.loop) << c.tag;
    EXPECT_EQ(t.file, c.file) << c.tag;
  }
  ImageTag t;
  ASSERT_EQ(gfx::ParseImageTag(":c/3,<100,200 300>,1;x.bmp", &t), TagError::None);
  // A duration of -1 says that the times are in cellDurations, one per cell. That is why a literal
  // -1 in the table above must come out as 0. The list takes commas and spaces alike as
  // separators.
  EXPECT_EQ(t.cellDuration, -1);
  EXPECT_EQ(t.cellDurations, (std::vector<int32_t>{100, 200, 300}));
  ASSERT_EQ(gfx::ParseImageTag("<B64 rgb1,2,3>x", &t), TagError::None);
  EXPECT_EQ(t.brightness, 64);
  // Three components checked in one number: 1 * 100 + 2 * 10 + 3 is 123, so swapped channels would
  // show.
  EXPECT_EQ(t.rgbRed * 100 + t.rgbGreen * 10 + t.rgbBlue, 123);
  ASSERT_EQ(gfx::ParseImageTag(":#ff0080;k.bmp", &t), TagError::None);
  EXPECT_EQ(t.keyRed * 10000 + t.keyGreen * 100 + t.keyBlue, 255 * 10000 + 0x80);
  ASSERT_EQ(gfx::ParseImageTag(":mmask.bmp/2,5,0;pic.bmp", &t), TagError::None);
  // The mask's name ends at the slash, and the cell part after it is still read.
  EXPECT_EQ(t.maskTag, "mask.bmp");
  EXPECT_EQ(t.cellCount, 2);
  ASSERT_EQ(gfx::ParseImageTag(":s#ff0000#0000ff$3", &t), TagError::None);
  // Colours follow each other without a separator, and "$3" names the string variable that holds
  // the text.
  EXPECT_EQ(t.sprite.colours, (std::vector<uint32_t>{0xff0000, 0x0000ff}));
  EXPECT_EQ(t.textVariable, 3);
  ASSERT_EQ(gfx::ParseImageTag(":s/-20,+20,-2,1;#ffffffabc", &t), TagError::None);
  EXPECT_TRUE(t.sprite.metricsGiven && t.sprite.typeGiven);
  EXPECT_EQ(t.sprite.glyphWidth, -20);
  EXPECT_EQ(t.sprite.spacing, -2);
  // A colour takes exactly six hex digits. The "abc" after "#ffffff" is text although its letters
  // are hex digits too.
  EXPECT_EQ(t.sprite.text, "abc");

  // Each tag breaks the grammar at one point: two cell numbers instead of three, no semicolon
  // after the mode, an unclosed filter or duration list, a colour of five digits.
  for (const char* bad : {":c/3,100;x.bmp", ":a sprite.bmp", "<rgx1,2,3>x.bmp", "<b>x.bmp", "<b12",
                          ":c/2,<1,2,1;x.bmp", ":s/1,2;#ffffff", ":#12345;x.bmp", ":", ":s#12"}) {
    EXPECT_EQ(gfx::ParseImageTag(bad, &t), TagError::Syntax) << bad;
  }
  // A sprite tag with no colour at all has its own error, while a colour cut short, as in ":s#12"
  // above, is a syntax error.
  EXPECT_EQ(gfx::ParseImageTag(":s", &t), TagError::NoSpriteColour);
  EXPECT_EQ(gfx::ParseImageTag(":sabc", &t), TagError::NoSpriteColour);
}

// --- loading ---------------------------------------------------------------------

// The error a load ends in ("caption|text"), or "" when it loads.
std::string LoadError(Folder& f, Surface& s, const std::string& tag) {
  try {
    gfx::LoadImage(f.e, s, Utf8ToSjis(tag));
  } catch (const ScriptError& err) {
    // Without a blank line find returns npos, and substr then keeps the whole message.
    return err.caption + "|" + err.message.substr(0, err.message.find("\n\n"));  // without the position
  }
  return "";
}

std::string GradientBmp(int w, int h) {
  Surface s;
  Gradient(s, w, h);
  return BmpBytes(s);
}

TEST(LoadImage, CellsModesAndReloading) {
  Folder f;
  f.Write("sprite.bmp", GradientBmp(200, 100));
  f.Write("anim.bmp", GradientBmp(800, 100));
  Surface s;
  ASSERT_EQ(LoadError(f, s, ":a;sprite.bmp"), "");
  // In Alpha mode the mask lies to the right of the picture, so a cell shows half its stored
  // width: 200 / 2 here, and 800 / 4 / 2 for the four cells below.
  EXPECT_EQ(s.CellWidth(), 100);
  EXPECT_EQ(s.name, ":a;sprite.bmp");
  ASSERT_EQ(LoadError(f, s, ":a/4,100,0;Anim.BMP"), "");  // any letter case on disk
  EXPECT_EQ(s.cellCount, 4);
  EXPECT_EQ(s.CellWidth(), 100);
  EXPECT_EQ(s.cellDuration, 100);
  ASSERT_EQ(LoadError(f, s, "sprite.bmp"), "");
  EXPECT_EQ(s.mode, gfx::LeftUp);  // the default transparency mode
  f.e.gfx.loader.defaultMode = gfx::Copy;
  ASSERT_EQ(LoadError(f, s, "anim.bmp"), "");
  EXPECT_EQ(s.mode, gfx::Copy);

  // The same tag again reloads nothing: the file may even be gone.
  s.cell = 3;
  fs::remove(f.dir.path() + "/anim.bmp");
  ASSERT_EQ(LoadError(f, s, "anim.bmp"), "");
  // Skipping the reload still rewinds the animation from the cell 3 set above.
  EXPECT_EQ(s.cell, 0);
  EXPECT_EQ(s.Width(), 800);

  ASSERT_EQ(LoadError(f, s, "*12"), "");
  EXPECT_EQ(s.Width(), 1);
  // The default mode is still Copy, so LeftUp comes from the "*" form itself.
  EXPECT_EQ(s.mode, gfx::LeftUp);
}

TEST(LoadImage, FiltersAndMaskJoin) {
  Folder f;
  f.Write("x.bmp", GradientBmp(4, 2));
  Surface mask;
  mask.Create(4, 2, 24);
  mask.Fill(0, 0, 4, 2, 0x808080);
  f.Write("m.bmp", BmpBytes(mask));
  Surface s;
  ASSERT_EQ(LoadError(f, s, "<b128>:c/2,0,0;x.bmp"), "");
  // Only the picture part of the first cell: columns 0 and 1.
  EXPECT_EQ(s.Row(1)[3 * 1 + 2], 2 * 128 / 255);  // red of (1, 1) was 2
  EXPECT_EQ(s.Row(1)[3 * 3 + 2], 4);              // (3, 1) untouched
  // A different tag reads the file afresh, so the darkening above is gone. With a single cell the
  // filter reaches column 3 as well: red stays 4, the other two drop to 0.
  ASSERT_EQ(LoadError(f, s, "<rgb255,0,0>x.bmp"), "");
  EXPECT_EQ(s.Row(1)[3 * 3 + 2], 4);
  EXPECT_EQ(s.Row(1)[3 * 3 + 0], 0);
  EXPECT_EQ(s.Row(1)[3 * 3 + 1], 0);

  ASSERT_EQ(LoadError(f, s, ":mm.bmp;x.bmp"), "");
  EXPECT_EQ(s.mode, gfx::Alpha);
  // Picture and mask are joined side by side, 4 + 4 columns, so column 5 below lies in the mask.
  EXPECT_EQ(s.Width(), 8);
  EXPECT_EQ(s.CellWidth(), 4);
  EXPECT_EQ(s.Row(0)[3 * 5], 0x80);  // the mask half
  EXPECT_EQ(s.name, "");             // so the next load reads both files again
  fs::remove(f.dir.path() + "/m.bmp");
  EXPECT_NE(LoadError(f, s, ":mm.bmp;x.bmp"), "");
  // The mask file is already gone, yet the complaint is about the cells: the cell count is checked
  // before a missing mask is reported.
  EXPECT_EQ(LoadError(f, s, ":mm.bmp/2,1,0;x.bmp"),
            "エラー|画像指定タグ:mファイル名のときは複数セル画像はサポートしていません。");
}

TEST(LoadImage, StringSprites) {
  Folder f;
  f.e.vars.str[3] = "ab";
  Surface s;
  ASSERT_EQ(LoadError(f, s, ":s#ff0000#0000ff$3"), "");
  EXPECT_EQ(s.cellCount, 2);
  EXPECT_EQ(s.mode, gfx::Alpha);
  EXPECT_EQ(s.premultiplied, 1);
  EXPECT_EQ(s.loopMode, 3);
  EXPECT_EQ(s.cellDuration, 16777215);
  // Two bytes of "ab" at half the pitch of 26 each, plus one column for the shadow: 27.
  EXPECT_EQ(s.CellWidth(), 2 * 26 / 2 + 1);  // text window metrics, shadow
  EXPECT_EQ(s.Height(), 26);
  // The tag's own metrics; the window's shadow still widens the cell.
  ASSERT_EQ(LoadError(f, s, ":s/20,20,2;#ffffff"), "");
  EXPECT_EQ(s.cellCount, 1);
  // With no text only the shadow's column is left.
  EXPECT_EQ(s.CellWidth(), 1);
  EXPECT_EQ(s.Height(), 20);
  // A single byte counts half the pitch.
  ASSERT_EQ(LoadError(f, s, ":s/8,9,0;#ffffffhello"), "");
  EXPECT_EQ(s.CellWidth(), 5 * 8 / 2 + 1);
  EXPECT_EQ(s.Height(), 9);
  // A character is drawn in its colour over black, its mask black where it covers.
  ASSERT_EQ(LoadError(f, s, Utf8ToSjis(":s/20,20,0;#ffffff■")), "");
  const int cw = s.CellWidth();
  // The square is two bytes in Shift-JIS, so it takes one full pitch of 20, plus the shadow.
  ASSERT_EQ(cw, 2 * 20 / 2 + 1);
  EXPECT_EQ(s.Row(10)[3 * 5], 0xFF) << "the middle of the square, in white";
  // The same spot as above, moved right by one cell width into the mask half.
  EXPECT_EQ(s.Row(10)[3 * (cw + 5)], 0) << "opaque in the mask";
}

TEST(LoadImage, FailureMessages) {
  Folder f;
  f.Write("x.xyz", "?");
  f.Write("bad.jpg", "not a jpeg");
  Surface pal;
  pal.Create(2, 2, 8);
  f.Write("pal.bmp", BmpBytes(pal));
  Surface s;
  struct Case {
    const char* tag;
    const char* error;
  } cases[] = {
      {":cx.bmp", "タグエラー|タグの指定がおかしいです。"},
      {":s", "エラー|画像タグ:sの次は色指定#rrggbbです。"},
      {"missing.bmp", "ロードエラー|ファイルmissing.bmpを開けません。"},
      {"画像.bmp", "ロードエラー|ファイル画像.bmpを開けません。"},
      {"x.xyz", "ロードエラー|ファイルx.xyzを開けません。"},
      {"bad.jpg", "エラー|JPEGがロード出来ません。OLEが使えません"},
      {"<b10>pal.bmp", "エラー|フルカラー画像以外ではフィルタはかけられません"},
  };
  for (const Case& c : cases) EXPECT_EQ(LoadError(f, s, c.tag), c.error) << c.tag;

  // Silenced: a miss at the extraction fallback returns empty; a file no
  // decoder knows still ends in the final check.
  f.e.noLoadError = true;
  EXPECT_EQ(LoadError(f, s, "missing.bmp"), "");
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(LoadError(f, s, "x.xyz"), "エラー|ロード失敗!");
  f.e.noLoadError = false;
  f.e.gfx.loader.placeholder = true;
  // No cursor0.bmp was written. The placeholder flag turns the miss into a 2 by 2 picture, though
  // the tag asks for three cells.
  EXPECT_EQ(LoadError(f, s, ":l/3,160,2;cursor0.bmp"), "");
  EXPECT_EQ(s.Width(), 2);
  EXPECT_EQ(s.Height(), 2);
}

TEST(LoadImage, JpegModeFallback) {
  Folder f;
  f.Write("pic.jpg", JpegBytes(33, 17));
  // The two JPEGs differ in size, so the width alone tells which one was loaded.
  f.Write("pic.jpeg", JpegBytes(5, 4));
  Surface s;
  EXPECT_NE(LoadError(f, s, "pic.bmp"), "");
  f.e.gfx.loader.jpegFallback = true;
  ASSERT_EQ(LoadError(f, s, ":c;pic.bmp"), "");
  EXPECT_EQ(s.Width(), 33);  // native size
  EXPECT_EQ(s.Height(), 17);
  // The surface keeps the name that was really loaded, with .jpg in place of .bmp.
  EXPECT_EQ(s.name, ":c;pic.jpg");
  EXPECT_EQ(LoadError(f, s, "none.bmp"), "ロードエラー(JPEGMODE)|none.jpg");
  ASSERT_EQ(LoadError(f, s, "pic.jpeg"), "");  // a loose .jpeg is a JPEG
  EXPECT_EQ(s.Width(), 5);
}

TEST(LoadImage, ArchivedPictures) {
  Folder f;
  f.e.res.archiveMode = true;
  Surface pic;
  Gradient(pic, 7, 5);
  const std::string bmp = BmpBytes(pic);
  const std::vector<uint8_t> bmpBytes(bmp.begin(), bmp.end());
  res::PackedEntry spb, lzss;
  std::string error;
  ASSERT_TRUE(gfx::PackFile("bg\\a.bmp", bmpBytes, res::PackMethod::Spb, &spb, &error));
  ASSERT_TRUE(gfx::PackFile("bg\\b.bmp", bmpBytes, res::PackMethod::Lzss, &lzss, &error));
  const std::string jpeg = JpegBytes(9, 3);
  // Wraps bytes as an uncompressed entry, whose original size equals the size of its data.
  auto stored = [](const std::string& name, const std::string& data) {
    return res::PackedEntry{name, res::kStored, std::vector<uint8_t>(data.begin(), data.end()),
                            static_cast<uint32_t>(data.size())};
  };
  f.Write("arc.mra", res::WriteMraArchive({spb, lzss, stored("c.jpg", jpeg), stored("d.jpeg", jpeg),
                                           stored("raw.bmp", bmp), stored("e.xyz", "?")},
                                          0));
  Surface s;
  // Neither the letter case nor the kind of slash matches the packed names, and both must still be
  // found.
  for (const char* tag : {"BG/A.bmp", "bg\\b.BMP"}) {
    ASSERT_EQ(LoadError(f, s, tag), "") << tag;
    ASSERT_EQ(s.Width(), 7);
    // 21 bytes are the 7 pixels of a row at 3 bytes each; padding after them is not compared.
    for (int y = 0; y < 5; ++y) EXPECT_EQ(0, std::memcmp(s.Row(y), pic.Row(y), 21)) << tag;
  }
  ASSERT_EQ(LoadError(f, s, "c.jpg"), "");
  EXPECT_EQ(s.Width(), 9);
  EXPECT_EQ(LoadError(f, s, "d.jpeg"), "ロードエラー|ファイルd.jpegを開けません。");  // only "peg" is seen
  // A BMP in the archive has to be compressed, whereas the JPEG above loads from a stored entry.
  EXPECT_EQ(LoadError(f, s, "raw.bmp"), "エラー|BMPが圧縮されていません");
  EXPECT_EQ(LoadError(f, s, "gone.bmp"), "エラー|MRAアーカイブからファイルgone.bmpがみつかりません");
  EXPECT_EQ(LoadError(f, s, "e.xyz"), "ロードエラー|ファイルe.xyzを開けません。");
  f.e.noLoadError = true;  // an archive miss is not a fallback miss
  EXPECT_EQ(LoadError(f, s, "gone.bmp"), "エラー|ロード失敗!");
}

TEST(LoadImage, PluginsAndExtractionFallback) {
  Folder f;
  // The plug-in lies on disk as tpic.so but is registered below as tpic.dll, so the loads also
  // cover the mapping of the library name.
  fs::copy_file(MIRAVEL_PLUGIN_DIR "/tpic_decoder.so", f.dir.path() + "/tpic.so");
  AllowLibraries(f.platform, f.dir.path());
  const std::string tpic = std::string("TPIC\x02\x01", 6) + "\x01\x02\x03\x04\x05\x06";
  f.Write("x.tpc", tpic);
  f.e.gfx.loader.decoders.push_back("tpic.dll|tpc");
  Surface s;
  ASSERT_EQ(LoadError(f, s, "x.tpc"), "");  // by file name
  ASSERT_EQ(s.Width(), 2);
  // The six bytes after the header are two pixels of three bytes, so offset 3 starts the second
  // pixel.
  EXPECT_EQ(s.Row(0)[3], 4);

  // By bytes from the archive; a picture the plug-in refuses goes on to the
  // extraction fallback, which writes it out for the plug-in to refuse again.
  f.e.res.archiveMode = true;
  auto entry = [](const std::string& name, const std::string& data) {
    return res::PackedEntry{name, res::kStored, std::vector<uint8_t>(data.begin(), data.end()),
                            static_cast<uint32_t>(data.size())};
  };
  f.Write("arc.mra", res::WriteMraArchive({entry("y.tpc", tpic), entry("z.tpc", "junk")}, 0));
  ASSERT_EQ(LoadError(f, s, "y.tpc"), "");
  EXPECT_EQ(s.Row(0)[5], 6);
  EXPECT_EQ(LoadError(f, s, "z.tpc"), "エラー|ロード失敗!");

  // Without MRA archives, a BMP comes from the extraction fallback: a plain
  // archive's entry is loaded and its copy deleted.
  f.e.res.archiveMode = false;
  Surface pic;
  Gradient(pic, 3, 3);
  const std::string bmp = BmpBytes(pic);
  f.Write("pack.dat", res::WritePlainArchive({entry("p\\q.bmp", bmp)}));
  f.e.res.pluginArchives.push_back("pack.dat|mrvlunarc.dll");
  ASSERT_EQ(LoadError(f, s, "p\\q.bmp"), "");
  EXPECT_EQ(s.Width(), 3);
  // The temporary copy is looked for under the entry's last name part, without its "p" folder.
  EXPECT_FALSE(fs::exists(f.e.tempFolder + "q.bmp"));
}

TEST(LoadImage, FileLog) {
  Folder f;
  f.Write("bg/room.bmp", GradientBmp(2, 2));
  f.e.persist.fileLogOn = true;
  Surface s;
  ASSERT_EQ(LoadError(f, s, ":c;bg/room.bmp"), "");
  // The log holds the bare file name in capitals with backslashes, without the mode tag.
  EXPECT_EQ(f.e.persist.fileLog.names, std::vector<std::string>{"BG\\ROOM.BMP"});
}

TEST(LoaderCommands, ConvgifCopiesTheFirstPictureToTheBackground) {
  auto g = std::make_unique<Game>();
  const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf0,
                               0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0x21, 0xf9, 0x04,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03,
                               0x00, 0x02, 0x00, 0x00, 0x02, 0x03, 0x84, 0x1d, 0x05, 0x00, 0x3b};
  // The length is passed explicitly because the data contains zero bytes, at which a plain C
  // string would end.
  g->dir.Write("t.gif", std::string(reinterpret_cast<const char*>(gif), sizeof gif));
  g->Script("*define\ngame\n*start\nconvgif \"T.GIF\"\nend\n");
  ASSERT_EQ(g->Run().kind, RunResult::End) << g->result.errorMessage;
  const Surface& bg = g->engine->gfx.BGSurface;
  EXPECT_EQ(bg.Row(0)[2], 255);       // red at (0, 0)
  EXPECT_EQ(bg.Row(1)[3 * 2], 255);   // blue at (2, 1)
  EXPECT_EQ(bg.Row(1)[3 * 3 + 2], 0); // nothing beyond the picture
}

TEST(LoaderCommands, TransmodeSpiAndLimits) {
  auto g = RunScript("*define\ntransmode copy\ntransmode other\nspi \"Susie.DLL|\"+\"PNG\"\njpegmode\ngame\n*start\nend\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  // The unknown word "other" leaves the earlier "copy" in place.
  EXPECT_EQ(g->engine->gfx.loader.defaultMode, gfx::Copy);
  // The argument is a string expression: its parts are joined first, then stored in lower case.
  EXPECT_EQ(g->engine->gfx.loader.decoders, (std::vector<std::string>{"susie.dll|png"}));
  EXPECT_TRUE(g->engine->gfx.loader.jpegFallback);
  std::string script = "*define\n";
  // 51 settings with distinct extensions, x0 to x50, so that none repeats an earlier one.
  for (int i = 0; i < 51; ++i) script += "spi \"a.dll|x" + std::to_string(i) + "\"\n";
  g = RunScript(script + "game\n*start\nend\n");
  EXPECT_EQ(g->result.errorCaption, "エラー");
  // Searched for rather than compared, since a script error's message can carry the position after
  // its text.
  EXPECT_NE(g->result.errorMessage.find("SPI設定が多すぎます。"), std::string::npos);
}

}  // namespace
}  // namespace mrv::test
