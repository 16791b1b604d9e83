#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "script/error.h"
#include "script/sjis.h"
#include "resource/resource.h"
#include "support/folder.h"

namespace mrv::test {
namespace {

namespace fs = std::filesystem;

// Runs miravel-pack with arguments in the folder; its exit status and standard output.
int Pack(const Folder& f, const std::string& args, std::string* out = nullptr) {
  // The cd affects only the child shell, so relative paths in args resolve inside the test folder.
  // 2>&1 puts error text into the same captured output.
  const std::string command =
      "cd '" + f.dir.path() + "' && " MIRAVEL_TOOL_DIR "/miravel-pack " + args + " 2>&1";
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  std::string text;
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
  if (out) *out = text;
  return WEXITSTATUS(pclose(p));
}

TEST(PackTool, CreateListExtractAndLoad) {
  Folder f;
  gfx::Surface pic;
  Gradient(pic, 31, 7);
  f.Write("src/BG/Room.bmp", BmpBytes(pic));
  f.Write("src/画像/説明.txt", std::string(2000, 'a'));
  f.Write("src/se/ding.wav", std::string(300, 'w'));
  ASSERT_EQ(Pack(f, "create -p 2 -C src arc.mra BG 画像 se/ding.wav"), 0);
  std::string listing;
  ASSERT_EQ(Pack(f, "list -p 2 arc.mra", &listing), 0);
  EXPECT_NE(listing.find("spb"), std::string::npos) << listing;
  EXPECT_NE(listing.find("lzss         "), std::string::npos) << listing;
  EXPECT_NE(listing.find("画像\\説明.txt"), std::string::npos) << listing;
  EXPECT_NE(listing.find("stored"), std::string::npos) << listing;  // the wave stays as it is

  // The engine finds and decodes every entry, by any spelling of its name.
  f.e.res.archiveMode = true;
  f.e.res.prefix2 = true;
  gfx::Surface s;
  gfx::LoadImage(f.e, s, "bg/ROOM.bmp");
  ASSERT_EQ(s.Width(), 31);
  // A row of 31 pixels has 93 bytes, which a BMP file pads to 96; only the pixel bytes are
  // compared.
  for (int y = 0; y < 7; ++y) EXPECT_EQ(0, std::memcmp(s.Row(y), pic.Row(y), 3 * 31));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(res::ReadResource(f.e, Utf8ToSjis("画像/説明.TXT"), &bytes));
  EXPECT_EQ(bytes.size(), 2000u);

  ASSERT_EQ(Pack(f, "extract -p 2 arc.mra out"), 0);
  EXPECT_EQ(ReadAll(f.dir.path() + "/out/画像/説明.txt"), std::string(2000, 'a'));
  EXPECT_EQ(ReadAll(f.dir.path() + "/out/se/ding.wav"), std::string(300, 'w'));
  gfx::Surface back;
  // The source was packed as BG/Room.bmp but comes out under a lower-case path.
  ASSERT_TRUE(back.LoadBmpFile(f.dir.path() + "/out/bg/room.bmp"));
  EXPECT_EQ(0, std::memcmp(back.Row(3), pic.Row(3), 3 * 31));

  EXPECT_NE(Pack(f, "create -m stored arc2.mra src/BG/Room.bmp"), 0);  // no stored BMP entries
  EXPECT_NE(Pack(f, "frobnicate"), 0);
}

// A link already in the output folder leads elsewhere: the extraction
// refuses to write through it, says so, and writes the other entries.
TEST(PackTool, ExtractNeverWritesThroughALink) {
  Folder f;
  f.Write("src/sub/viasymlink.txt", "through");
  f.Write("src/top.txt", "top");
  f.Write("src/victim.txt", "new");
  ASSERT_EQ(Pack(f, "create -m stored -C src a.mra sub/viasymlink.txt top.txt victim.txt"), 0);
  fs::create_directories(f.dir.path() + "/out");
  fs::create_directories(f.dir.path() + "/outside");
  f.Write("outside/victim.txt", "old");
  fs::create_symlink("../outside", f.dir.path() + "/out/sub");
  fs::create_symlink("../outside/victim.txt", f.dir.path() + "/out/victim.txt");
  std::string said;
  EXPECT_NE(Pack(f, "extract a.mra out", &said), 0);
  EXPECT_NE(said.find("sub/viasymlink.txt"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(f.dir.path() + "/outside/viasymlink.txt"));
  EXPECT_EQ(ReadAll(f.dir.path() + "/out/top.txt"), "top");
  // A link at an entry's own name is replaced by the entry, not followed.
  EXPECT_EQ(ReadAll(f.dir.path() + "/outside/victim.txt"), "old");
  EXPECT_FALSE(fs::is_symlink(f.dir.path() + "/out/victim.txt"));
  EXPECT_EQ(ReadAll(f.dir.path() + "/out/victim.txt"), "new");
}

}  // namespace
}  // namespace mrv::test
