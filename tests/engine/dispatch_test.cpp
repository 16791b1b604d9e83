// Command dispatch: user commands and getparam, the phase groups, the
// commands of the dispatcher, and the command table itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lang_util.h"

namespace mrv::test {

// The call `mov %0,1` enters *mov, where i%5 stores the variable's number 0 and %6 the value 1.
// `_mov %%5,%6+10` then writes to the variable whose number is in %5, so %0 becomes 1+10 = 11.
// Without the underscore, *mov would call itself.
TEST(Dispatch, UserCommandsComeFirstAndUnderscoreBypasses) {
  auto g = RunGame("mov %0,1\n_mov %1,2\nend\n*mov\ngetparam i%5,%6\n_mov %%5,%6+10\nreturn\n",
                   "defsub mov\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(0), 11) << "the user command ran, and its _mov the built-in";
  EXPECT_EQ(g->Num(1), 2);
}

// With %12 = 4 and $3 = "s", the call to refs shows the reference forms: i%5 takes 12 and s%6
// takes 3, the numbers of the variables, while the label arrives as the text "*place" and "a"+$3
// is worked out to "as" before it is stored.
TEST(Dispatch, Getparam) {
  auto g = RunGame(
      "mov %12,4:mov $3,\"s\"\n"
      "say \"hello\", 3 :mov %1,7\n"
      "refs %12,$3,*place,\"a\"+$3\n"
      "end\n"
      "*say\ngetparam $0,%0\nreturn\n"
      "*refs\ngetparam i%5, s%6 ,$7,$8\nreturn\n",
      "defsub say\ndefsub refs\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Str(0), "hello");
  EXPECT_EQ(g->Num(0), 3);
  EXPECT_EQ(g->Num(1), 7) << "return continued after the 3";
  EXPECT_EQ(g->Num(5), 12) << "the variable's number, not its value";
  EXPECT_EQ(g->Num(6), 3);
  EXPECT_EQ(g->Str(7), "*place");
  EXPECT_EQ(g->Str(8), "as");

  // Arguments beyond those read are left to the statement loop.
  auto extra = RunGame("say 1,2\nend\n*say\ngetparam %0\nreturn\n", "defsub say\n");
  // getparam took only the 1, so return resumes right behind it, and the rest of the line, ",2",
  // is printed as text.
  EXPECT_EQ(extra->engine->printedLines, std::vector<std::string>{",2"});
}

TEST(Dispatch, GetparamErrors) {
  struct Case {
    const char* call;
    const char* targets;
    const char* caption;
    const char* text;
  } cases[] = {
      {"f 12", "i%0", "エラー", "数字変数があるべきところで数字変数がありません"},
      {"f %1", "s%0", "エラー", "文字変数があるべきところで数字変数がありません"},
      {"f 1", "x0", "エラー", "getparam指定が間違っています。"},
      {"f 1", "i0", "エラー", "getparam指定が間違っています。"},
      {"f 1 2", "%0,%1", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"for %9=1 to 2:f 1", "%0", "スタックエラー", "getparamとdefsub文が正しく対応していません。"},
  };
  // Only the last row has exactly "%0" as its targets. Its subroutine opens a for loop before
  // getparam, so getparam runs with that loop still open inside the subroutine, and the stack
  // error is expected. The other rows put their targets straight into the getparam line.
  for (const auto& c : cases) {
    std::string sub = c.targets == std::string("%0") ? "*f\nfor %8=1 to 2\ngetparam %0\n"
                                                     : std::string("*f\ngetparam ") + c.targets + "\n";
    auto g = RunGame(std::string(c.call) + "\nend\n" + sub + "return\n", "defsub f\n");
    EXPECT_EQ(g->result.errorCaption, c.caption) << c.call << " / " << c.targets;
    EXPECT_EQ(ErrorText(*g), c.text) << c.call << " / " << c.targets;
  }
}

TEST(Dispatch, DefsubErrorsAndDepth) {
  auto underscore = RunGame("end\n", "defsub _x\n");
  EXPECT_EQ(underscore->result.errorCaption, "エラー");
  EXPECT_EQ(ErrorText(*underscore), "defsubサブルーチンの一文字目に_は使えません。");
  // f calls itself and has no return, so each call leaves one more level on the stack. The error
  // comes with the depth at 1000, not beyond it.
  auto deep = RunGame("f\n*f\nf\n", "defsub f\n");
  EXPECT_EQ(deep->result.errorCaption, "スタックエラー");
  EXPECT_EQ(ErrorText(*deep), "defsub文のせいでスタックが溢れました。");
  EXPECT_EQ(deep->engine->stack.depth, 1000);
  auto game = RunGame("end\n", "defsub f\n");
  EXPECT_EQ(game->engine->userCommands, std::vector<std::string>{"f"});
  // Here defsub stands in the script's body, after the define section, where it counts as an
  // invalid command.
  auto phase = RunGame("defsub g\nend\n");
  EXPECT_EQ(ErrorText(*phase), "不正な命令\"defsub\"です。");
}

TEST(Dispatch, PhaseCommands) {
  Game g;
  g.Script("*define\nchkdbg %301\ndebuglog 1\nglobalon\ngame\n*start\nend\n");
  // The empty file is what chkdbg looks for: with it in the game folder %301 becomes 1. It has to
  // be there before Run, since chkdbg runs in the define section.
  g.dir.Write("58072690", "");
  g.Run();
  ASSERT_EQ(g.result.kind, RunResult::End) << g.result.errorMessage;
  EXPECT_EQ(g.Num(301), 1) << "a global variable: the game reset keeps it";
  EXPECT_TRUE(g.engine->host.debugLogOn);
  EXPECT_TRUE(g.engine->globalOn);
  EXPECT_TRUE(g.engine->definePhaseDone);

  // %301 starts at 5 here, so the 0 afterwards proves that chkdbg wrote the variable and did not
  // merely leave it alone.
  auto none = RunScript("*define\nmov %301,5:chkdbg %301\ndebuglog 0\ngame\n*start\nend\n");
  EXPECT_EQ(none->Num(301), 0);
  EXPECT_FALSE(none->engine->host.debugLogOn);
  auto bad = RunGame("end\n", "chkdbg 1\n");
  EXPECT_EQ(bad->result.errorCaption, "構文エラー");
  EXPECT_EQ(ErrorText(*bad), "chkdbgの第一引数は数字変数です。");
}

TEST(Dispatch, Testfunc) {
  auto g = RunGame("testfunc\n");
  EXPECT_EQ(g->result.errorCaption, "0 0");
  EXPECT_EQ(ErrorText(*g), "0 0");
}

// Stands in as a handler for the rows below, because Register refuses a row whose handler is null.
static void NoCommand(Engine&) {}

// EXPECT_DEATH runs its statement in a child process, so a refused registration ends that child
// and the test goes on. Each refusal gets a table of its own.
TEST(DispatchDeathTest, RegistrationRefusesANameTwice) {
  const CommandRow rows[] = {{"lsp", NoCommand, PhaseGroup::Game, "lsp n", "shows a sprite"},
                             {"lsp", NoCommand, PhaseGroup::Game, "lsp n", "shows a sprite"}};
  const CommandRow noHandler[] = {{"lsp", nullptr, PhaseGroup::Game, "lsp n", "shows a sprite"}};
  EXPECT_DEATH(CommandTable().Register("Sprites", rows), "command \"lsp\" is given twice");
  EXPECT_DEATH(CommandTable().Register("Sprites", noHandler), "command \"lsp\" has no handler");
  // An entry belongs beside its own row, once.
  const CommandDoc doc = {"lsp", "n: the sprite", "shows it", "none", "nothing", "lsp 1"};
  // Both documentation cases pass std::span(rows, 1), the first lsp row alone. With the whole
  // array the doubled row could be reported instead of the fault in the entries.
  const CommandDoc twice[] = {doc, doc};
  const CommandDoc stray[] = {{"csp", "n: the sprite", "removes it", "none", "nothing", "csp 1"}};
  EXPECT_DEATH(CommandTable().Register("Sprites", std::span(rows, 1), twice),
               "command \"lsp\" has two entries");
  EXPECT_DEATH(CommandTable().Register("Sprites", std::span(rows, 1), stray),
               "command \"csp\" has an entry but no row beside it");
  CommandTable table;
  table.Register("Sprites", std::span(rows, 1), std::span(&doc, 1));
  // The table keeps the address of the entry, not a copy, so a CommandDoc must live at least as
  // long as the table it was registered with.
  EXPECT_EQ(table.Lookup("lsp")->doc, &doc);
  EXPECT_STREQ(table.Lookup("lsp")->concern, "Sprites");
}

}  // namespace mrv::test
