/*
 * Checks how resource names are resolved to files and how archive entries are found, read and
 * extracted. Most tests build an archive in memory, write it into a throwaway game folder and call
 * the lookup functions on that folder's engine directly; the others run a short script, so that
 * the commands set the same engine fields. Lookup has two phases, a direct search of the archive
 * files and a search of an index once it is built, and several tests ask the same question in both
 * because the answers differ. Names go in as Shift-JIS bytes, while paths on disk are UTF-8.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "script/error.h"
#include "script/sjis.h"
#include "graphics/image.h"
#include "resource/archive_table.h"
#include "resource/resource.h"
#include "support/folder.h"

namespace mrv::test {
namespace {

namespace fs = std::filesystem;
using res::PackedEntry;

// A game folder with archive mode on.
struct ArcFolder : Folder {
  // Set directly in place of a script command; a test that wants only plug-in archives must turn
  // it off again.
  ArcFolder() { e.res.archiveMode = true; }
  // Callers that only ask whether the name exists leave `out` null, and the result goes into a
  // local entry that is dropped.
  bool Find(const std::string& name, res::ArchiveEntry* out = nullptr) {
    res::ArchiveEntry entry;
    return res::LocateInArchive(e, name, out ? out : &entry);
  }
};

// The data goes in unpacked, so the size field equals the number of bytes held.
PackedEntry Stored(const std::string& name, const std::string& data) {
  return {name, res::kStored, std::vector<uint8_t>(data.begin(), data.end()),
          static_cast<uint32_t>(data.size())};
}
PackedEntry Lzss(const std::string& name, const std::string& data) {
  PackedEntry p;
  std::string error;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and cannot be
  // used in a function that returns one.
  EXPECT_TRUE(gfx::PackFile(name, std::vector<uint8_t>(data.begin(), data.end()),
                            res::PackMethod::Lzss, &p, &error))
      << error;
  return p;
}

// --- names and the resolver ------------------------------------------------------

TEST(Resolver, CaseSlashesAndShiftJis) {
  ArcFolder f;
  f.Write("bg/room.bmp", "x");
  f.Write("画像/絵.BMP", "y");
  const std::string game = f.dir.path() + "/";
  // The answer carries the spelling found on disk, not the caller's, so it can be opened on a file
  // system that tells case apart.
  EXPECT_EQ(res::ResolvePath(f.e, "BG\\Room.BMP"), game + "bg/room.bmp");
  EXPECT_EQ(res::ResolvePath(f.e, "bg/room.bmp"), game + "bg/room.bmp");
  EXPECT_EQ(res::ResolvePath(f.e, Utf8ToSjis("画像\\絵.bmp")), game + "画像/絵.BMP");
  EXPECT_EQ(res::ResolvePath(f.e, "bg\\missing.bmp"), "");
  EXPECT_EQ(res::ResolvePath(f.e, "nothere\\room.bmp"), "");
  EXPECT_EQ(res::ResolvePath(f.e, ""), "");
}

TEST(Archive, NamesAndBuckets) {
  EXPECT_EQ(res::NormaliseName("BG/Room.BMP"), "bg\\room.bmp");
  // The second byte of a two-byte character is changed like any other byte.
  EXPECT_EQ(res::NormaliseName("\x83\x41"), "\x83\x61");
  // Each byte, taken as signed, is multiplied by its position from 0, and the low 8 bits of the
  // sum are the bucket: "ab" gives 97 * 0 + 98 * 1 = 98, and a sum of -1 wraps to 255.
  EXPECT_EQ(res::ArchiveIndex::Bucket("ab"), 98);
  EXPECT_EQ(res::ArchiveIndex::Bucket("a\xff"), 255);    // -1 * 1
  EXPECT_EQ(res::ArchiveIndex::Bucket("\x81\x40"), 64);  // -127 * 0 + 64 * 1
  // Unlike NormaliseName, this steps over two-byte characters whole. The literal is split before
  // "B" because B is a hex digit and would otherwise be read as part of the \x41 escape.
  EXPECT_EQ(res::LowerSjis("A\x83\x41" "B"), "a\x83\x41" "b");  // "ア" keeps its second byte
  EXPECT_EQ(res::DropTrailingBackslash("dir\\"), "dir");
  EXPECT_EQ(res::DropTrailingBackslash("\x83\x5c"), "\x83\x5c");  // a character, not a separator
}

// --- lookup ----------------------------------------------------------------------

TEST(Archive, SearchOrderAndShadowingBeforeAndAfterTheIndex) {
  ArcFolder f;
  // "a.txt" is also in arc1.mra with other content, so the archive path and the bytes read show
  // which copy wins.
  f.Write("arc.mra", res::WriteMraArchive({Stored("bg\\room.bmp", "first"), Stored("a.txt", "0"),
                                           Stored("BIG.TXT", "never")},
                                          0));
  f.Write("arc1.mra", res::WriteMraArchive({Stored("a.txt", "1"), Stored("b.txt", "1")}, 0));
  f.Write("arc3.mra", res::WriteMraArchive({Stored("c.txt", "3")}, 0));  // after a gap
  // The unindexed pass must come first, since the index stays in use once it is built.
  for (bool indexed : {false, true}) {
    if (indexed) res::BuildArchiveIndex(f.e);
    res::ArchiveEntry entry;
    ASSERT_TRUE(f.Find("BG/Room.BMP", &entry)) << indexed;
    ASSERT_TRUE(f.Find("a.txt", &entry));
    EXPECT_EQ(entry.archivePath, f.dir.path() + "/arc.mra");
    ASSERT_TRUE(f.Find("b.txt", &entry));
    EXPECT_EQ(entry.archivePath, f.dir.path() + "/arc1.mra");
    EXPECT_FALSE(f.Find("c.txt")) << indexed;
    // A stored upper-case name is found only through the index, which
    // normalises the names it takes in.
    EXPECT_EQ(f.Find("big.txt"), indexed);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(res::ReadResource(f.e, "a.txt", &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0");
  }
  // The index is never rebuilt: a later archive is not seen.
  f.Write("arc2.mra", res::WriteMraArchive({Stored("d.txt", "2")}, 0));
  res::BuildArchiveIndex(f.e);
  EXPECT_FALSE(f.Find("d.txt"));
}

TEST(Archive, PrefixesFoldersAndMraGetFile) {
  ArcFolder f;
  f.Write("data/arc.mra", res::WriteMraArchive({Stored("x.txt", "main")}, 3));
  f.Write("more/ARC.MRA", res::WriteMraArchive({Stored("y.txt", "more")}, 3));
  f.Write("more/arc1.mra", res::WriteMraArchive({Stored("z.txt", "one")}, 3));
  f.e.res.prefix1 = f.e.res.prefix2 = true;
  // The folder names differ from the disk in case and in the trailing backslash, and both must
  // still be found.
  f.e.res.archiveFolder = "DATA";
  f.e.res.additionalFolder = "more\\";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(res::ReadResource(f.e, "x.txt", &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "main");
  EXPECT_TRUE(f.Find("z.txt"));  // before the index: arc1 of the additional folder too
  char path[260];
  uint32_t offset = 0, size = 0;
  ASSERT_EQ(MRAGetFile("y.txt", path, &offset, &size), 1);
  EXPECT_EQ(std::string(path), f.dir.path() + "/more/ARC.MRA");
  EXPECT_EQ(offset, 6u + 6u + 13u);  // header + entry; the 3 prefix bytes are not counted
  EXPECT_EQ(size, 4u);
  res::BuildArchiveIndex(f.e);
  ASSERT_TRUE(res::ReadResource(f.e, "y.txt", &bytes));  // archive number 10
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "more");
  // The index takes in less than the direct search: arc1 of the additional folder is no longer
  // reached.
  EXPECT_FALSE(f.Find("z.txt"));
  EXPECT_EQ(MRAGetFile("nothing", path, &offset, &size), 0);
}

TEST(Archive, TruncatedTablesAndBadOffsets) {
  ArcFolder f;
  auto whole = res::WriteMraArchive({Stored("a.txt", "A"), Stored("b.txt", "B")}, 0);
  auto cut = whole;
  // The first entry ends at byte 6 + 6 + 13 = 25, so a cut at 28 keeps it whole and leaves three
  // bytes of the second name. Finding "a.txt" needs only its table entry, although its data is
  // gone.
  cut.resize(6 + 6 + 13 + 3);  // ends inside the second entry
  f.Write("arc.mra", cut);
  f.Write("arc1.mra", res::WriteMraArchive({Stored("c.txt", "C")}, 0));
  EXPECT_TRUE(f.Find("a.txt"));
  EXPECT_FALSE(f.Find("c.txt"));  // the search ends at the broken table
  res::BuildArchiveIndex(f.e);
  EXPECT_TRUE(f.Find("a.txt"));
  EXPECT_FALSE(f.Find("c.txt"));  // and so does the build

  ArcFolder g;
  auto far = res::WriteMraArchive({Stored("a.txt", "A")}, 0);
  // Index 14 passes the 6-byte header, the 6 bytes of "a.txt" with its terminator and one more
  // byte, and lands inside the offset field.
  far[6 + 6 + 1 + 1] = 0x7F;  // offset far past the end
  g.Write("arc.mra", far);
  // Starts non-empty to prove that the read clears it: an entry that is found but whose data lies
  // out of reach counts as success with no bytes.
  std::vector<uint8_t> bytes{1};
  EXPECT_TRUE(res::ReadResource(g.e, "a.txt", &bytes));
  EXPECT_TRUE(bytes.empty());
  // No index was built for this folder, so the replaced archive is read afresh.
  g.Write("arc.mra", std::vector<uint8_t>{0x00});  // not even a header
  EXPECT_FALSE(g.Find("a.txt"));
}

// --- extraction ------------------------------------------------------------------------

TEST(Archive, ExtractionStaysInTheTemporaryFolder) {
  ArcFolder f;
  const std::string text(3000, 'q');
  f.Write("arc.mra", res::WriteMraArchive({Lzss("bg\\readme.txt", text), Stored("..\\..\\evil.txt", "e"),
                                           Lzss("empty.txt", ""), Stored("dir\\", "d"),
                                           Stored("\x83\x5c.txt", "so"),
                                           {"pic.bmp", res::kSpb, {0, 1, 0, 1, 0, 0, 0}, 0}},
                                          0));
  std::string name = "BG/ReadMe.TXT";
  ASSERT_TRUE(res::ExtractToTemp(f.e, &name));
  // Only the last component of the name is kept. The same rule strips the "..\\" parts below,
  // which keeps that entry inside the temporary folder.
  EXPECT_EQ(name, f.e.tempFolder + "ReadMe.TXT");  // the caller's case
  EXPECT_EQ(ReadAll(name), text);
  name = "..\\..\\evil.txt";
  ASSERT_TRUE(res::ExtractToTemp(f.e, &name));
  EXPECT_EQ(name, f.e.tempFolder + "evil.txt");
  name = "empty.txt";
  ASSERT_TRUE(res::ExtractToTemp(f.e, &name));
  EXPECT_EQ(ReadAll(name), "");
  name = "\x83\x5c.txt";  // "ソ.txt": its second byte is not a separator
  ASSERT_TRUE(res::ExtractToTemp(f.e, &name));
  EXPECT_EQ(name, f.e.tempFolder + "ソ.txt");
  name = "missing.txt";
  // A name that is not found returns false and leaves the string as it was; an entry that is found
  // but cannot be extracted throws, as the loop below expects.
  EXPECT_FALSE(res::ExtractToTemp(f.e, &name));
  EXPECT_EQ(name, "missing.txt");
  for (const char* bad : {"dir\\", "pic.bmp"}) {
    name = bad;
    try {
      res::ExtractToTemp(f.e, &name);
      ADD_FAILURE() << bad;
    } catch (const ScriptError& err) {
      EXPECT_EQ(err.caption, "エラー");
      EXPECT_NE(err.message.find(std::string(bad) + "が開けませんでした。"), std::string::npos);
    }
  }
  // Nothing was written outside the temporary folder.
  EXPECT_FALSE(fs::exists(fs::path(f.e.tempFolder) / ".." / "evil.txt"));
}

TEST(Archive, PlainArchiveThroughArcRegistration) {
  auto g = std::make_unique<Game>();
  g->dir.Write("pack.dat", [] {
    auto v = res::WritePlainArchive({Stored("se\\ding.wav", "RIFF")});
    return std::string(v.begin(), v.end());
  }());
  g->Script("*define\narc \"pack.dat|MrvlUnarc.DLL\"\ngame\n*start\nend\n");
  g->Run();
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  // The whole argument is stored in lower case, archive and library name alike.
  EXPECT_EQ(g->engine->res.pluginArchives.at(0), "pack.dat|mrvlunarc.dll");
  // The engine is still set up after the run; the temp folder is gone, so make one.
  Engine& e = *g->engine;
  e.tempFolder = g->platform->MakeTempFolder();
  std::string name = "SE/Ding.WAV";
  ASSERT_TRUE(res::ExtractToTemp(e, &name));
  EXPECT_EQ(name, e.tempFolder + "ding.wav");  // the normalised name's component
  EXPECT_EQ(ReadAll(name), "RIFF");
  g->platform->RemoveTempFolder(e.tempFolder);
}

TEST(Archive, ArchivePluginWritesIntoTheTemporaryFolder) {
  ArcFolder f;
  // With archive mode off, the file has to come from the plug-in list.
  f.e.res.archiveMode = false;
  fs::copy_file(MIRAVEL_PLUGIN_DIR "/text_archive.so", f.dir.path() + "/textarc.so");
  AllowLibraries(f.platform, f.dir.path());
  f.Write("data.txa", "hello.txt:world\n");
  // The first two entries, one naming files that do not exist and one without a "|", must be
  // passed over without stopping the search. The third says .dll although the library copied above
  // is textarc.so.
  f.e.res.pluginArchives = {"missing.dat|nothere.dll", "noseparator", "data.txa|textarc.dll"};
  std::string name = "Hello.TXT";
  ASSERT_TRUE(res::ExtractToTemp(f.e, &name));
  EXPECT_EQ(name, f.e.tempFolder + "hello.txt");
  EXPECT_EQ(ReadAll(name), "world");
  name = "other.txt";
  EXPECT_FALSE(res::ExtractToTemp(f.e, &name));
}

TEST(Archive, CommandErrors) {
  std::string script = "*define\n";
  // One more than the list holds: numbers 0 to 49 fill it, and the 51st `arc` raises the error
  // without being added.
  for (int i = 0; i < 51; ++i) script += "arc \"a" + std::to_string(i) + ".dat|x.dll\"\n";
  auto g = RunScript(script + "game\n*start\nend\n");
  EXPECT_EQ(g->result.errorCaption, "エラー");
  EXPECT_NE(g->result.errorMessage.find("SPI設定が多すぎます。"), std::string::npos);
  EXPECT_EQ(g->engine->res.pluginArchives.size(), 50u);
  // After C++ unescaping the script reads mradir "data\", where the backslash belongs to the
  // folder name and does not escape the quote; it is dropped when the folder is stored.
  g = RunScript("*define\nmr3\nmradir \"data\\\"\ngame\n*start\nend\n");
  EXPECT_EQ(g->engine->res.archiveFolder, "data");
  EXPECT_TRUE(g->engine->res.archiveMode);
  EXPECT_TRUE(g->engine->res.prefix2);
  EXPECT_FALSE(g->engine->res.prefix1);
}

}  // namespace
}  // namespace mrv::test
