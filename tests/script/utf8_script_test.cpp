// Scripts saved as UTF-8: converted when marked, a warning when not.
#include <string>

#include <gtest/gtest.h>

#include "script/sjis.h"
#include "support/game.h"

namespace mrv::test {

static const std::string kMark = "\xEF\xBB\xBF";

TEST(Utf8Script, MarkedFileIsConvertedAndRunsAsShiftJis) {
  Game g;
  // CR LF line ends, the JIS wave dash (CP932 writes it as U+FF5E), text.
  g.dir.Write("0.txt", kMark + "*define\r\ngame\r\n*start\r\nmov $0,\"日本語〜\"\r\nlen %0,$0\r\n"
                               "「こんにちは」\r\nend\r\n");
  testing::internal::CaptureStderr();
  g.Run();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(g.result.kind, RunResult::End) << g.result.errorMessage;
  EXPECT_EQ(g.Str(0), "日本語～");
  EXPECT_EQ(g.Num(0), 8);  // four two-byte characters
  ASSERT_EQ(g.engine->printedLines.size(), 1u);
  EXPECT_EQ(g.engine->printedLines[0], "「こんにちは」");
  EXPECT_TRUE(g.engine->script.slotUtf8[0]);
}

TEST(Utf8Script, CharacterShiftJisLacksIsALoadErrorNamingFileAndLine) {
  Game g;
  g.Script("*define\ngame\n*start\ngosub *more\nend\n");
  // Line 3 of 1.txt holds a Hangul syllable (U+D55C), which CP932 lacks.
  g.dir.Write("1.txt", kMark + "*more\nmov %1,1\n「한」\nreturn\n");
  g.Run();
  ASSERT_EQ(g.result.kind, RunResult::Error);
  EXPECT_EQ(g.result.errorCaption, "エラー");
  const std::string& m = g.result.errorMessage;
  EXPECT_EQ(m.substr(0, m.find('\n')),
            "1.txt 3行目の文字「한」(U+D55C)はShift-JISにないため、UTF-8のスクリプトを読み込めません。");
  EXPECT_NE(m.find("1.txt line:3\n"), std::string::npos) << m;
  EXPECT_EQ(g.Num(1), 0);  // nothing ran

  Game bad;
  bad.dir.Write("0.txt", kMark + "*define\ngame\n*start\n\xFF\xFE\nend\n");
  bad.Run();
  ASSERT_EQ(bad.result.kind, RunResult::Error);
  EXPECT_EQ(bad.result.errorMessage.substr(0, bad.result.errorMessage.find('\n')),
            "0.txt 4行目はUTF-8として正しくないため、スクリプトを読み込めません。");
}

TEST(Utf8Script, UnmarkedUtf8GetsOneWarningAndShiftJisNone) {
  Game g;
  // UTF-8 bytes as they are, without the mark; the whole initialisation
  // runs twice (the file made the first time ends the second).
  g.dir.Write("0.txt", "*define\ngame\n*start\n;日本語のコメント\nfileexist %0,\"again\"\n"
                       "if %0==0 filecreate \"again\":definereset\nend\n");
  testing::internal::CaptureStderr();
  g.Run();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g.result.kind, RunResult::End);
  EXPECT_EQ(g.Num(0), 1);
  EXPECT_NE(err.find("0.txt looks like UTF-8"), std::string::npos) << err;
  EXPECT_NE(err.find("iconv -f UTF-8 -t CP932 0.txt > 0.txt.sjis && mv 0.txt.sjis 0.txt"),
            std::string::npos) << err;
  EXPECT_EQ(err.find("warning"), err.rfind("warning")) << "warned twice: " << err;

  for (const std::string& script : {Utf8ToSjis("*define\ngame\n*start\n「こんにちは」\nend\n"),
                                    std::string("*define\ngame\n*start\nend\n")}) {
    Game plain;
    plain.dir.Write("0.txt", script);
    testing::internal::CaptureStderr();
    plain.Run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

}  // namespace mrv::test
