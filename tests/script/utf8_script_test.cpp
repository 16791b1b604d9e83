// Scripts saved as UTF-8, marked or not, are converted; a file that is
// neither Shift-JIS nor UTF-8 is an error that says how to convert it.
#include <string>


#include <gtest/gtest.h>

#include "script/error.h"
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
            "1.txt 3行目の文字「한」(U+D55C)はShift-JISにないため、UTF-8のスクリプトを読み込めません。"
            "Shift-JISにある文字に書き換えてください。");
  EXPECT_NE(m.find("1.txt line:3\n"), std::string::npos) << m;
  EXPECT_EQ(g.Num(1), 0);  // nothing ran

  Game bad;
  bad.dir.Write("0.txt", kMark + "*define\ngame\n*start\n\xFF\xFE\nend\n");
  bad.Run();
  ASSERT_EQ(bad.result.kind, RunResult::Error);
  EXPECT_EQ(bad.result.errorMessage.substr(0, bad.result.errorMessage.find('\n')),
            "0.txt 4行目はUTF-8として正しくないため、スクリプトを読み込めません。UTF-8で保存し直してください。");
}

TEST(Utf8Script, UnmarkedUtf8IsConvertedAndShiftJisReadAsItIs) {
  // The same game in UTF-8 without the mark and in Shift-JIS.
  const std::string script = "*define\ngame\n*start\nmov $0,\"日本語\"\n「こんにちは」\nend\n";
  for (const std::string& bytes : {script, Utf8ToSjis(script)}) {
    Game g;
    g.dir.Write("0.txt", bytes);
    testing::internal::CaptureStderr();
    g.Run();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(g.result.kind, RunResult::End) << g.result.errorMessage;
    EXPECT_EQ(g.Str(0), "日本語");
    ASSERT_EQ(g.engine->printedLines.size(), 1u);
    EXPECT_EQ(g.engine->printedLines[0], "「こんにちは」");
    EXPECT_EQ(g.engine->script.slotUtf8[0], bytes == script);
  }
}

TEST(Utf8Script, NeitherShiftJisNorUtf8IsALoadErrorWithTheConversion) {
  struct Case {
    const char* what;
    std::string bytes;
    int line;
    const char* from;
  } cases[] = {
      {"Latin-1", "*define\ngame\n*start\n;caf\xE9.\nend\n", 4, "EUC-JP"},
      {"UTF-16", std::string("\xFF\xFE*\0d\0", 6), 1, "UTF-16"},
      {"EUC-JP", "*more\n\xA1\xD6\xA4\xB3\xA4\xF3\xA4\xCB\xA4\xC1\xA4\xCF\xA1\xD7@\nreturn\n", 2,
       "EUC-JP"},
      // UTF-8 on its first lines, then a byte UTF-8 cannot have.
      {"UTF-8 broken later", "*define\ngame\n*start\n「あ」\n\n\xFF\nend\n", 6, "EUC-JP"},
  };
  for (const Case& c : cases) {
    Game g;
    g.Script("*define\ngame\n*start\ngosub *more\nend\n");
    g.dir.Write("1.txt", c.bytes);
    g.Run();
    ASSERT_EQ(g.result.kind, RunResult::Error) << c.what;
    const std::string& m = g.result.errorMessage;
    EXPECT_EQ(m.substr(0, m.find('\n')),
              Format("1.txt %d行目からShift-JISでもUTF-8でもないため、スクリプトを読み込めません。"
                     "UTF-8に変換してください。", c.line)) << c.what;
    EXPECT_NE(m.find(Format("1.txt: the script is neither Shift-JIS nor UTF-8 (from line %d)", c.line)),
              std::string::npos) << m;
    EXPECT_NE(m.find(Format("iconv -f %s -t UTF-8 1.txt > 1.txt.new && mv 1.txt.new 1.txt", c.from)),
              std::string::npos) << m;
    EXPECT_NE(m.find(Format("1.txt line:%d\n", c.line)), std::string::npos) << m;
  }
}

TEST(Utf8Script, AScriptFileThatCannotBeReadIsNamedOnStandardError) {
  Game g;
  g.Script("*define\ngame\n*start\nend\n");
  g.dir.Write("1.txt/x", "");  // a folder of that name: there, and no file to read
  testing::internal::CaptureStderr();
  g.Run();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g.result.kind, RunResult::End);
  EXPECT_NE(err.find("the script file 1.txt cannot be read"), std::string::npos) << err;
  EXPECT_NE(err.find("check that it is a file you may read (ls -l 1.txt)"), std::string::npos) << err;
}

}  // namespace mrv::test
