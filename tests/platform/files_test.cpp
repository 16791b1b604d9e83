// Files on disk: the whole-file reader refuses what is not a regular file
// or is too large, and nothing opened beneath a folder leads out of it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/files.h"
#include "support/game.h"

namespace mrv::test {
namespace {

namespace fs = std::filesystem;

TEST(ReadWholeFile, OnlyRegularFilesWithinTheBound) {
  TempDir d;
  d.Write("ok.txt", "hello");
  fs::create_directory(d.path() + "/folder");
  ASSERT_EQ(mkfifo((d.path() + "/fifo").c_str(), 0600), 0);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(d.path() + "/ok.txt", &bytes, 5));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
  struct Case {
    std::string path;
    size_t limit;
  } refused[] = {
      {d.path() + "/ok.txt", 4},  // one byte too many
      {d.path() + "/folder", 1 << 20},
      {d.path() + "/fifo", 1 << 20},  // no writer: an open that waited would hang here
      {"/dev/zero", 1 << 20},
      {"/dev/null", 1 << 20},
      {d.path() + "/missing", 1 << 20},
  };
  for (const Case& c : refused) {
    EXPECT_FALSE(ReadWholeFile(c.path, &bytes, c.limit)) << c.path;
    EXPECT_TRUE(bytes.empty()) << c.path;
  }
}

// A game folder with links of every kind beside a folder outside it.
struct Beneath {
  TempDir outside, root;
  Beneath() {
    outside.Write("secret.txt", "secret");
    root.Write("a.txt", "a");
    root.Write("sub/b.txt", "b");
    const std::string r = root.path();
    fs::create_symlink("a.txt", r + "/in-file");               // a file inside
    fs::create_symlink("sub", r + "/in-dir");                  // a folder inside
    fs::create_symlink("../a.txt", r + "/sub/up-in");          // climbs, but stays inside
    fs::create_symlink(outside.path() + "/secret.txt", r + "/out-file");  // absolute, out
    fs::create_symlink(outside.path(), r + "/out-dir");
    fs::create_symlink("../" + fs::path(outside.path()).filename().string(), r + "/out-rel");
    fs::create_symlink("loop", r + "/loop");
  }
};

using Opener = int (*)(const std::string&, const std::string&, int, unsigned, Links);

TEST(OpenBeneath, StaysInsideTheFolderBothWays) {
  Beneath b;
  struct Case {
    const char* name;
    bool opens;
  } cases[] = {
      {"a.txt", true},          {"sub/b.txt", true},        {"sub/../a.txt", true},
      {"./sub//b.txt", true},   {"in-file", true},          {"in-dir/b.txt", true},
      {"sub/up-in", true},      {"", true},                 {"../a.txt", false},
      {"sub/../../a.txt", false}, {"out-file", false},      {"out-dir/secret.txt", false},
      {"out-rel/secret.txt", false}, {"loop", false},
  };
  const std::string absolute = b.outside.path() + "/secret.txt";
  for (Opener open : {&OpenBeneath, &OpenBeneathByWalk}) {
    const char* how = open == &OpenBeneath ? "openat2" : "walk";
    for (const Case& c : cases) {
      const int fd = open(b.root.path(), c.name, O_RDONLY, 0, Links::Inside);
      EXPECT_EQ(fd >= 0, c.opens) << how << ": " << c.name;
      if (fd >= 0) close(fd);
    }
    EXPECT_LT(open(b.root.path(), absolute, O_RDONLY, 0, Links::Inside), 0) << how;
    EXPECT_EQ(errno, EXDEV) << how;
    // No link at all: even one that stays inside is refused.
    EXPECT_LT(open(b.root.path(), "in-file", O_RDONLY, 0, Links::None), 0) << how;
    const int fd = open(b.root.path(), "sub/b.txt", O_RDONLY, 0, Links::None);
    EXPECT_GE(fd, 0) << how;
    if (fd >= 0) close(fd);
    // Creating through a link that leads out makes nothing outside.
    EXPECT_LT(open(b.root.path(), "out-dir/made.txt", O_WRONLY | O_CREAT, 0644, Links::Inside), 0) << how;
    EXPECT_FALSE(fs::exists(b.outside.path() + "/made.txt")) << how;
    const int made = open(b.root.path(), "in-dir/made.txt", O_WRONLY | O_CREAT, 0644, Links::Inside);
    EXPECT_GE(made, 0) << how;
    if (made >= 0) close(made);
    fs::remove(b.root.path() + "/sub/made.txt");
  }
}

TEST(OpenBeneath, RealPathIsTheTargetInside) {
  Beneath b;
  const std::string real = fs::canonical(b.root.path()).string();
  EXPECT_EQ(RealPathBeneath(b.root.path(), "in-dir/b.txt"), real + "/sub/b.txt");
  EXPECT_EQ(RealPathBeneath(b.root.path(), "sub/up-in"), real + "/a.txt");
  EXPECT_EQ(RealPathBeneath(b.root.path(), "out-file"), "");
  EXPECT_EQ(RealPathBeneath(b.root.path(), "missing"), "");
}

TEST(WriteWholeFileBeneath, FollowsNoLink) {
  Beneath b;
  const std::string r = b.root.path();
  EXPECT_TRUE(WriteWholeFileBeneath(r, "new/deep/x.txt", "x", 1));
  EXPECT_EQ(b.root.Read("new/deep/x.txt"), "x");
  // A link in the way is refused, one at the file's name is replaced.
  EXPECT_FALSE(WriteWholeFileBeneath(r, "out-dir/secret.txt", "overwritten", 11));
  EXPECT_FALSE(WriteWholeFileBeneath(r, "in-dir/b.txt", "B", 1));
  EXPECT_TRUE(WriteWholeFileBeneath(r, "out-file", "mine", 4));
  EXPECT_FALSE(fs::is_symlink(r + "/out-file"));
  EXPECT_EQ(b.root.Read("out-file"), "mine");
  EXPECT_EQ(b.outside.Read("secret.txt"), "secret");
  EXPECT_FALSE(WriteWholeFileBeneath(r, "../escape.txt", "e", 1));
}

}  // namespace
}  // namespace mrv::test
