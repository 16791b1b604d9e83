// Statements run again from their decoded readings behave exactly as read
// the first time: the same values, the same errors at the same positions,
// the same read marks.
#include <gtest/gtest.h>

#include <set>

#include "support/lang_util.h"
#include "script/sjis.h"

namespace mrv::test {

// Runs `statement` at line 8 of a game in a loop from %0 = 4 - pass, so
// that %0 = 3 is reached on that pass (a statement's first run keeps
// nothing, its second keeps its readings, later ones run from them).
static std::string ErrorOnPass(const std::string& statement, int pass) {
  auto g = RunScript("*define\ndim ?1[2]:dim ?2[2][2]:defsub u2\ngame\n*start\nmov %0," +
                     std::to_string(4 - pass) + "\n;\n*loop\n" + statement +
                     "\nadd %0,1:goto *loop\n*u2\ngetparam %9,i%10\nreturn\n");
  return g->result.errorCaption + "|" + g->result.errorMessage;
}

TEST(StatementCache, ErrorsAreTheSameAsOnTheFirstReading) {
  const char* statements[] = {
      "mov %5,?1[%0]",
      "mov %5,2+?1[%0]*3",
      "mov %5,10/(%0-3)",
      "mov %5,10 mod (3-%0)",
      "mov %6,%0*2000:mov %5,%%6 + 1",
      "mov %6,%0*2000:mov %5,%%6",
      "div %5,%0-3",
      "mod %5,3-%0",
      "mov ?1[%0],1",
      "if ?1[%0]==0 mov %5,1",
      "mov %6,%0*2000:add %%6,1",
      "mov %6,3-%0:mov %7,?1[%0] + 1/%6",
      // Each compiled form: stores from a constant, a variable, an operator
      // between two operands, an array element; string terms; conditions
      // (also one first reached on a later pass); mid's checks.
      "mov %7,%0-3:mov %5,%0 mod %7",
      "mov %7,%0-3:div %5,%7",
      "mov %7,%0-3:mov %5,%0/%7",
      "mov %6,%0-3:mov ?1[1],10/%6",
      "mov ?1[1],?1[%0]+1",
      "mov %6,%0*2000:mov $5,$%6",
      "mov %6,%0*2000:add $5,\"a\"+$%6",
      "mov %6,%0*2000:len %5,$%6",
      "mov %6,%0*2000:cmp %5,\"a\",$%6", "mov %6,%0*2000:atoi %5,$%6",
      "mov %6,2-%0:mid $5,\"abc\",%6,1",
      "mov %6,%0*2000:if $%6==\"a\" mov %5,1",
      "if %0 >= 2 && ?1[%0]==0 mov %5,1",
      "notif %0 == 9 && 10/(%0-3) == 1 mov %5,1",
      "mov %6,%0*2000:notif %%6 == 0 && %0 == 0 mov %5,1",
      // Operator pairs with array elements, on either side, in stores,
      // element stores and conditions.
      "mov %5,?1[%0]+%0",
      "mov %5,%0-?1[%0]",
      "mov %6,3-%0:mov %5,?1[1]/%6",
      "mov ?1[%0],?1[1]+1",
      "mov ?1[1],?1[%0]*2",
      "add %5,?1[0]+?1[%0]",
      "if ?1[%0]+1 == 1 mov %5,1",
      "mov %6,3-%0:mov %5,?1[1/%6]",
      "mov %6,3-%0:mov ?1[%0 mod %6],1",
      "mov %5,?2[1][%0]",
      "mov ?2[%0][1],5",
      "mov %6,3-%0:mov %5,?2[1][%0 mod %6]",
      // Longer expressions of constants and variables.
      "mov %6,3-%0:mov %5,1+10/%6*2",
      "mov %6,3-%0:if %0*2 mod %6 > 1 mov %5,1",
      "mov %6,3-%0:mov %5,10/%6*2+1", "mov %6,3-%0:mov %5,-%0*7 mod %6-1",
      // A user command's arguments read by getparam.
      "mov %6,3-%0:u2 10/%6,%1", "u2 %0,?1[%0]",
      // tablegoto's number, and an entry first taken (or missing) on a later pass.
      "tablegoto 3/(3-%0),*z,*z,*z,*z\n*z", "tablegoto %0,*z,*z,*z\n*z",
  };
  for (const char* s : statements) {
    std::string once = ErrorOnPass(s, 1);
    ASSERT_NE(once.find("line:8"), std::string::npos) << s << ": " << once;
    for (int pass = 2; pass <= 4; ++pass) EXPECT_EQ(ErrorOnPass(s, pass), once) << s << " on pass " << pass;
  }
}

TEST(StatementCache, StackErrorsOfCompiledJumpsAreTheSameAsOnTheFirstReading) {
  // The loop reaches the error on its fourth pass (next, return and goto
  // compiled by then), or on its first when it starts there.
  const char* scripts[] = {
      "add %0,1\nfor %1=1 to 1\nif %0==4 gosub *s\n*n\nnext\nif %0<5 goto *loop\nend\n*s\ngoto *n\n",
      "add %0,1\ngosub *r\nif %0<5 goto *loop\nend\n*r\nif %0==4 for %3=1 to 1\nreturn\n",
      "add %0,1\nif %0<4 for %3=1 to 1\nbreak\nnext\nif %0<5 goto *loop\nend\n",
      // A user command called with the stack full (999 frames deep).
      "add %0,1\nmov %20,0:mov %21,10:if %0==4 mov %21,999\ngosub *r\nif %0<5 goto *loop\nend\n"
      "*r\nif %20 < %21 add %20,1:gosub *r\nu\nreturn\n*u\nreturn\n",
  };
  for (const char* script : scripts) {
    auto run = [&](int start) {
      auto g = RunGame("mov %0," + std::to_string(start) + "\n*loop\n" + script, "defsub u\n");
      return g->result.errorCaption + "|" + g->result.errorMessage;
    };
    const std::string first = run(3);
    EXPECT_NE(first.find("スタックエラー"), std::string::npos) << first;
    EXPECT_EQ(run(0), first) << script;
  }
}

TEST(StatementCache, ALoopOfMoreCommandsThanABlockHolds) {
  // Kept commands lie in blocks of CommandList::kBlock: the loop's body
  // crosses from one to the next, and its last command goes back to the first.
  std::string body = "*loop\n";
  const int commands = static_cast<int>(CommandList::kBlock) * 3 + 5;
  for (int k = 0; k < commands; ++k) body += "add %" + std::to_string(1 + k % 7) + "," + std::to_string(k) + "\n";
  // (Commands are kept on the second pass and run linked from the third.)
  auto g = RunGame(body + "add %0,1:if %0<5 goto *loop\nend\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  for (int v = 1; v <= 7; ++v) {
    int32_t sum = 0;
    for (int k = v - 1; k < commands; k += 7) sum += 5 * k;
    EXPECT_EQ(g->Num(v), sum) << v;
  }
}

TEST(StatementCache, TablegotoTakesEachEntryAsRead) {
  // Entries are first taken on different passes, after the command is kept.
  auto g = RunGame("*loop\ntablegoto %0 mod 3,*a,*b,*c\n*a\nadd %1,1:goto *n\n*b\nadd %1,10:goto *n\n"
                   "*c\nadd %1,100\n*n\nadd %0,1:if %0<7 goto *loop\nend\n");
  EXPECT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(1), 1 + 10 + 100 + 1 + 10 + 100 + 1);
}

TEST(StatementCache, AnOverlongVariableComparedWithALiteralIsTheSameError) {
  // csvread stores a field longer than a string argument may be, on the
  // loop's fourth pass, or on its first when it starts there.
  auto run = [](int start) {
    auto g = std::make_unique<Game>();
    g->dir.Write("long.csv", std::string(3000, 'w') + "\r\n");
    g->Script("*define\ngame\n*start\nmov %0," + std::to_string(start) +
              "\n*loop\nif %0==3 csvopen \"long.csv\",\"r\":csvread $1:csvclose\n"
              "if $1 == \"a\" mov %5,1\nadd %0,1:goto *loop\n");
    g->Run();
    return g->result.errorCaption + "|" + g->result.errorMessage;
  };
  const std::string first = run(3);
  EXPECT_NE(first.find("文字列が長すぎます。"), std::string::npos) << first;
  EXPECT_EQ(run(0), first);
}

// A string variable compared with a literal gives on every pass what the
// comparison of the two strings gives, whatever their sizes (the short
// literals are compared by size and a few bytes).
TEST(StatementCache, AVariableComparedWithALiteralGivesTheOrderOfTheStrings) {
  const std::pair<const char*, const char*> pairs[] = {
      {"abc", "abc"},   {"abc", "abd"},         {"abd", "abc"},           {"axc", "abc"},
      {"ab", "abc"},    {"abc", "ab"},          {"", ""},                 {"", "a"},
      {"a", ""},        {"a", "a"},             {"a", "b"},               {"ab", "ab"},
      {"ab", "ac"},     {"ba", "ab"},           {"abcd", "abcd"},         {"abcd", "abce"},
      {"abcdefgh", "abcdefgh"},
      {"abcdefgh", "abcdefgX"}, {"Xbcdefgh", "abcdefgh"}, {"abcdXfgh", "abcdefgh"},
      {"abcdefghi", "abcdefghi"}, {"abcdefghi", "abcdefghj"}, {"abcdefg", "abcdefgh"},
  };
  const std::pair<const char*, int> ops[] = {{"==", 2}, {"!=", 5}, {"<", 1}, {">=", 6}};
  for (const auto& [value, literal] : pairs) {
    const int r = std::string(value).compare(literal);
    const int outcome = r < 0 ? 1 : r == 0 ? 2 : 4;
    for (const auto& [op, want] : ops) {
      auto g = RunGame(std::string("mov $0,\"") + value + "\"\nfor %0=1 to 3\nif $0 " + op + " \"" + literal +
                       "\" inc %1\nnext\nend\n");
      ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
      EXPECT_EQ(g->Num(1), (want & outcome) ? 3 : 0)
          << '"' << value << "\" " << op << " \"" << literal << '"';
    }
  }
}

// Runs `statement` four times, in a loop (read the first time, compiled
// the second, run compiled after) or written out four times (read each
// time); the variables and the array it leaves.
static std::string StateAfterFourRuns(const std::string& statement, bool loop) {
  std::string body = "mov $1,\"q\":mov %1,3:mov %6,40\n";
  if (loop) {
    body += "*loop\n" + statement + "\nadd %0,1:if %0<4 goto *loop\n";
  } else {
    for (int i = 0; i < 4; ++i) body += statement + "\nadd %0,1\n";
  }
  auto g = RunGame(body + "end\n*s\nadd %12,%0:return\n*twice\ngetparam %13:add %12,%13*2:return\n"
                   "*many\ngetparam %13,$4,i%15:add %12,%13+%15:add $5,$4:return\n",
                   "dim ?1[10]\ndim ?2[3][4]\nnumalias na,5\ndefsub twice\ndefsub many\n");
  std::string state = g->result.errorCaption + g->result.errorMessage + "|";
  for (int n = 0; n < 16; ++n) state += std::to_string(g->Num(n)) + ",";
  for (int n = 0; n < 6; ++n) state += g->Str(n) + ",";
  for (const ArrayEntry& a : g->engine->vars.arrays)
    for (int32_t v : a.elements) state += std::to_string(v) + " ";
  return state;
}

TEST(StatementCache, CompiledStatementsLeaveWhatTheirReadingsLeave) {
  const char* statements[] = {
      "add %1,%2*3+1", "mov %3,%1 mod 7", "mov %3,%0*%1", "inc %4:dec %5:dec %5",
      "mul %1,3", "div %6,2", "mod %6,7", "sub %2,%%0",
      "mov $2,\"ab\"+$1", "add $1,\"x\"+$1", "len %7,$1", "mid $3,$1,1,2", "mov $%0,\"v\"",
      "mov ?1[%0],?1[%0]+%1", "mov ?1[?1[0]],%0+1", "mov %8,?1[%0]*2",
      "if %1 > 10 && %1 < 100 add %9,1", "if %0 >= 2 && %0 < 3 add %9,1",
      "notif %1 == 9 && $1 == \"qq\" add %10,1:add %11,2", "if $1 >= \"qx\" add %11,1",
      "if %0 == 1 mov %13,5:add %13,1", "gosub *s:add %14,%12", "for %15=1 to 2:add %14,%15:next",
      "mov %3,%1-?1[%0]", "sub %2,?1[1]*%1", "mov ?1[%0+1],?1[%0]+?1[%0]", "if ?1[%0]+%1 > 3 add %9,1",
      "for %15=3 to 1 step -1:add %14,%15:next",
      "mov %3,%1*%1 mod 7+%0", "mov %3,-%1+2*(%0-1)", "add %4,%0*%0*%0-1",
      "add $1,$1", "mov $1,$1:add $2,$1", "len %7,$1:if $1 == $1 add %8,%7",
      "mov ?1[%0 mod 3],?1[(%0+1) mod 3]+%6", "mov ?2[%0 mod 3][(%0+%1) mod 4],?2[2][%0]+%0",
      "mov %8,?2[%0 mod 3][1]*2+?2[1][1]",
      "add %na,%0+na", "mov %9,%na*na:sub %na,1", "mov ?1[na],%na+?1[na]", "if %na > na add %9,1",
      "mov $na,\"w\"+$1:len %7,$na", "mov %3,-na+2*(%na-%0)", "twice %0+1:add %14,%12",
      "for %15=1 to 3:if %15==2 break\nadd %14,%15:next", "cmp %8,$1,\"q\"+$2:add %9,%8:atoi %10,\"12\"+$1",
      "many %0*2 , \"p\"+$1 ,%7:add %14,%12",
      "add %4,?2[%0 mod 3][(%0+1) mod 4]:mov ?1[%0],%0", "if ?1[%0] == 0 add %9,?1[1]",
  };
  for (const char* s : statements) {
    const std::string read = StateAfterFourRuns(s, false);
    EXPECT_EQ(read.find("エラー"), std::string::npos) << s << ": " << read;
    EXPECT_EQ(StateAfterFourRuns(s, true), read) << s;
  }
}

TEST(StatementCache, CommandsDefinedLaterAreSeen) {
  // The same `mov` statement runs the built-in, then (after defsub) the
  // user command.
  auto g = RunScript(
      "*define\nfor %0=1 to 2\nmov %1,%0\nif %0==1 defsub mov\nnext\n_mov %301,%1:_mov %302,%2\ngame\n"
      "*start\nend\n*mov\nadd %2,1\ngetparam %3,%4\nreturn\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(301), 1) << "the built-in ran once";
  EXPECT_EQ(g->Num(302), 1) << "the user command ran once";
}

TEST(StatementCache, NonLiteralTargetsAreReadEachTime) {
  auto g = RunGame("for %0=1 to 3\nmov %%0,%0*7:add %%0,1\nnext\nend\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(1), 8);
  EXPECT_EQ(g->Num(2), 15);
  EXPECT_EQ(g->Num(3), 22);
}

TEST(StatementCache, LabelsAndCommentsBetweenCommands) {
  auto g = RunGame("for %0=1 to 3\nadd %1,1 ;note\n*mid\n  add %2,%1\nnext\nend\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->Num(1), 3);
  EXPECT_EQ(g->Num(2), 6);
  EXPECT_TRUE(persist::ContainsName(g->engine->persist.labelLog, "mid"));
}

// Runs a game with read marking on from the start; the positions it
// marked read and %2.
struct MarkedRun {
  std::set<size_t> marked;
  int32_t num2 = 0;
};
static MarkedRun RunMarked(const std::string& script) {
  TempDir dir;
  dir.Write("0.txt", script);
  HeadlessPlatform platform;
  GameEngine e(platform);
  e.text.readFlags.assign(script.size() / 8 + 64, 0);
  RunResult r = RunEngine(e, dir.path());
  EXPECT_EQ(r.kind, RunResult::End) << r.errorMessage;
  MarkedRun run;
  for (size_t p = 0; p < script.size(); ++p)
    if (e.text.readFlags[p / 8] & (1u << (p % 8))) run.marked.insert(p);
  run.num2 = e.vars.num[2];
  return run;
}

TEST(StatementCache, ReadMarksOfEveryStep) {
  // Each step marks its position: separators and statement starts, never
  // the bytes of arguments.
  const std::string script = "*define\ngame\n*start\nfor %0=1 to 3\nadd %1,1 :add %2,1\nnext\nend\n";
  auto at = [&](const std::string& s, size_t from = 0) { return script.find(s, from); };
  size_t forLine = at("for"), addLine = at("add");
  std::set<size_t> want = {at("game"), forLine, at("\n", forLine), addLine, at(":", addLine),
                           at("add", addLine + 1), at("\n", addLine), at("next"), at("\n", at("next")),
                           at("end")};
  EXPECT_EQ(RunMarked(script).marked, want);
}

TEST(StatementCache, StepsAreMarkedAgainWhenMarkingStarts) {
  // A loop runs linked while nothing is marked; run again once marking is
  // on, its steps are marked as a first reading marks them.
  const std::string script =
      "*define\ngame\n*start\nkidokumode 0\n*l\nadd %1,1 :add %2,1\nif %1 < 3 goto *l\n"
      "if %3 == 1 goto *done\nmov %3,1\nkidokumode 1\nmov %1,0\ngoto *l\n*done\nend\n";
  const MarkedRun run = RunMarked(script);
  EXPECT_EQ(run.num2, 6);
  const size_t add = script.find("add"), ifLine = script.find("if");
  for (size_t p : {add, script.find(":", add), script.find("add", add + 1), script.find("\n", add), ifLine,
                   script.find("goto", ifLine)})
    EXPECT_TRUE(run.marked.count(p)) << "position " << p << " (" << script.substr(p, 6) << ")";
}

TEST(StatementCache, WideBracketRewrite) {
  // A 【tag】 line read twice: rewritten the first time, a [[tag]] after.
  auto g = RunGame("*loop\n【Bob】やあ\nadd %0,1:if %0<2 goto *loop\nend\n*pre\ngettag $1:add $2,$1\nreturn\n",
                   "pretextgosub *pre\nzenkakko\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << g->result.errorMessage;
  EXPECT_EQ(g->engine->printedLines, (std::vector<std::string>{"やあ", "やあ"}));
  EXPECT_EQ(g->Str(2), "BobBob");

  // The search for the closing 】 runs to the end of the text; a string
  // literal it rewrites is read afresh by its statement.
  auto later = RunGame("goto *m\n*t\n【Bob\ngoto *m\n*m\nmov $5,\"】x\"\nadd $6,$5\nadd %0,1\n"
                       "if %0==1 goto *t\nend\n*pre\ngettag $9\nreturn\n",
                       "pretextgosub *pre\nzenkakko\n");
  ASSERT_EQ(later->result.kind, RunResult::End) << later->result.errorMessage;
  EXPECT_EQ(later->Str(6), "】x]]x");
}

// The form the compiler of each command gives a statement run three times
// (None: it stays read from its text).
TEST(StatementCache, EachCompilerGivesItsForm) {
  struct Case {
    const char* statement;
    const char* command;  // whose form is looked at
    Form form;
  };
  const Case cases[] = {
      {"mov %5,1", "mov", Form::SetConstant},
      {"mov %5,%0", "mov", Form::SetVariable},
      {"mov %5,%0+1", "mov", Form::SetFast},
      {"mov %5,%0*2+1", "mov", Form::Run},
      {"mov %5,?1[%0]", "mov", Form::SetFast},
      {"mov %%0,1", "mov", Form::None},
      {"mov ?1[%0],%0", "mov", Form::SetElement},
      {"mov $5,\"a\"", "mov", Form::Run},
      {"mov $%0,\"a\"", "mov", Form::None},
      {"add %5,%0", "add", Form::AddVariable},
      {"add $5,\"a\"", "add", Form::Run},
      {"sub %5,2", "sub", Form::SubtractConstant},
      {"inc %5", "inc", Form::AddConstant},
      {"dec %5", "dec", Form::SubtractConstant},
      {"mul %5,%0", "mul", Form::Combine},
      {"mod %5,%0+1", "mod", Form::Combine},
      {"len %5,\"ab\"", "len", Form::Run},
      {"atoi %5,\"12\"", "atoi", Form::Run},
      {"mid $5,\"abc\",1,1", "mid", Form::Run},
      {"cmp %5,\"a\",\"b\"", "cmp", Form::Run},
      {"cmp %%0,\"a\",\"b\"", "cmp", Form::None},
      {"if %0==9 mov %5,1", "if", Form::WhenAll},
      {"notif %0==9 mov %5,1", "notif", Form::WhenNone},
      {"if $5==\"a\" mov %5,1", "if", Form::WhenAll},
      {"goto *g\n*g", "goto", Form::Jump},
      {"gosub *s", "gosub", Form::Subroutine},
      {"gosub *s", "return", Form::Return},
      {"gosub *r\n*t", "return", Form::None},
      {"tablegoto 0,*g\n*g", "tablegoto", Form::Run},
      {"for %1=1 to 2\nbreak\nnext", "break", Form::Run},
      {"u 1", "getparam", Form::Run},
      {"", "next", Form::ForStep},
  };
  for (const Case& k : cases) {
    auto g = RunGame(std::string("for %0=1 to 3\n") + k.statement +
                         "\nnext\nend\n*s\nreturn\n*r\nreturn *t\n*u\ngetparam %9\nreturn\n",
                     "dim ?1[9]\ndefsub u\n");
    ASSERT_EQ(g->result.kind, RunResult::End) << k.statement << ": " << g->result.errorMessage;
    const CommandRef* found = nullptr;
    g->engine->cache.commands.ForEach([&](CommandRef& c) {
      if (!found && c.name == k.command) found = &c;
    });
    ASSERT_NE(found, nullptr) << k.statement;
    EXPECT_EQ(found->form, k.form) << k.statement;
    EXPECT_EQ(found->run != nullptr, k.form != Form::None) << k.statement;
  }
}

// A kept expression is sorted into the one kind of evaluator that runs it.
TEST(StatementCache, EachExpressionIsSortedIntoItsKind) {
  using K = NumberProgram::Kind;
  struct Case {
    const char* expr;
    K kind;
  };
  const Case cases[] = {
      {"1+2*3", K::Constant},      {"na", K::Constant},         {"%0", K::Variable},
      {"%na", K::Variable},        {"%0+1", K::Binary},         {"na*%0", K::Binary},
      {"?1[%0]", K::Element},      {"?1[%0]+1", K::ElementPair}, {"%%0+1", K::Full},
      {"%0*2+1", K::Chain},        {"%0+%1*2", K::Flat},        {"-%0", K::Chain},
      {"(%%0)", K::Full},          {"%%0*2+1", K::Full},        {"?1[%0]*2+1", K::Full},
      {"%0+%0+%0+%0+%0+%0+%0+%0+%0", K::Plain},
  };
  for (const Case& k : cases) {
    auto g = RunGame(std::string("for %0=1 to 3\nmov %5,") + k.expr + "\nnext\nend\n",
                     "dim ?1[9]\nnumalias na,3\n");
    ASSERT_EQ(g->result.kind, RunResult::End) << k.expr << ": " << g->result.errorMessage;
    const CommandRef* mov = nullptr;
    g->engine->cache.commands.ForEach([&](CommandRef& c) {
      if (!mov && c.name == "mov") mov = &c;
    });
    ASSERT_NE(mov, nullptr) << k.expr;
    const int32_t program = g->engine->cache.ExprAt(mov->end + 3);  // after "%5,"
    ASSERT_GE(program, 0) << k.expr;
    const NumberProgram& p = g->engine->cache.programs[static_cast<size_t>(program)];
    EXPECT_EQ(static_cast<int>(p.kind), static_cast<int>(k.kind)) << k.expr;
  }
}

}  // namespace mrv::test
