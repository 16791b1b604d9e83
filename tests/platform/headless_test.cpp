// The headless platform: event scripts, the virtual clock, dialogs, and the
// command line of the real program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "graphics/graphics.h"
#include "script/sjis.h"
#include "platform/headless/headless.h"
#include "support/game.h"

namespace mrv::test {

TEST(EventScript, ParsesEveryVerb) {
  std::vector<ScriptedEvent> ev;
  std::string error;
  // One line can give several events: lclick becomes move, down and up, and key becomes down and
  // up. A time with a plus counts from the line before, so +50 after 100 is due at 150 and +0
  // after 200 stays at 200.
  ASSERT_TRUE(ParseEventScript(
      "# comment\n"
      "100 lclick 10 20\n"
      "+50 rclick 10 20\n"
      "200 move 1 2\n"
      "+0 wheel -3\n"
      "300 key Return\n"
      "300 keydown Left Ctrl\n"
      "301 keyup left ctrl\n"
      "400 text 日本語\n"
      "500 menu 40010\n"
      "600 answer yes\n"
      "700 close\n",
      &ev, &error))
      << error;
  std::vector<std::pair<uint32_t, EventType>> want = {
      {100, EventType::MouseMove}, {100, EventType::MouseDown}, {100, EventType::MouseUp},
      {150, EventType::MouseDown}, {150, EventType::MouseUp},   {200, EventType::MouseMove},
      {200, EventType::Wheel},     {300, EventType::KeyDown},   {300, EventType::KeyUp},
      {300, EventType::KeyDown},   {301, EventType::KeyUp},     {400, EventType::Text},
      {500, EventType::Menu},      {600, EventType::None},      {700, EventType::Close}};
  // Must stop the test on a mismatch, since the checks below index ev by position.
  ASSERT_EQ(ev.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(ev[i].at, want[i].first) << i;
    EXPECT_EQ(ev[i].event.type, want[i].second) << i;
  }
  EXPECT_EQ(ev[3].event.button, kButtonRight);
  EXPECT_EQ(ev[6].event.delta, -3);
  EXPECT_EQ(ev[7].event.key, kKeyReturn);
  EXPECT_EQ(ev[9].event.key, kKeyControl);
  EXPECT_EQ(ev[11].event.text, "日本語");
  EXPECT_EQ(ev[12].event.id, 40010);
  // An answer carries no platform event, so its type is None; isAnswer sets it apart and the text
  // after the verb is kept as written.
  EXPECT_TRUE(ev[13].isAnswer);
  EXPECT_EQ(ev[13].answer, "yes");
}

TEST(EventScript, RejectsBadLines) {
  // Besides unknown verbs, bad numbers and missing arguments, this covers times that run backwards
  // (100 after 200) and a negative time.
  const char* bad[] = {"abc lclick 1 2", "100 lclick 1", "100 fly", "100 key NoSuchKey",
                       "200 move 1 2\n100 move 1 2", "100 wheel x", "100 menu", "100 answer",
                       "-5 close"};
  for (const char* line : bad) {
    std::vector<ScriptedEvent> ev;
    std::string error;
    EXPECT_FALSE(ParseEventScript(line, &ev, &error)) << line;
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix of the message.
    EXPECT_EQ(error.rfind("events line ", 0), 0u) << line << ": " << error;
  }
}

TEST(HeadlessPlatform, VirtualClockTimerAndQueue) {
  HeadlessOptions o;
  o.maxMs = 1000;
  HeadlessPlatform p(o);
  std::vector<ScriptedEvent> ev;
  std::string error;
  ASSERT_TRUE(ParseEventScript("50 keydown A\n60 keyup A\n", &ev, &error));
  p.AddEvents(ev);
  Event e;
  EXPECT_FALSE(p.PumpOne(&e)) << "nothing is due at 0";
  // The clock moves only when the test sleeps. At 30 the first timer tick is due and the key press
  // at 50 is not.
  p.Sleep(30);
  ASSERT_TRUE(p.PumpOne(&e));
  EXPECT_EQ(e.type, EventType::Timer);
  EXPECT_FALSE(p.PumpOne(&e)) << "one tick per 30 ms";
  // Now at 55: the key press of 50 is due, the next tick at 60 is not.
  p.Sleep(25);
  ASSERT_TRUE(p.PumpOne(&e));
  EXPECT_EQ(e.type, EventType::KeyDown);
  EXPECT_TRUE(p.IsKeyDown('A'));
  // Now at 65: both the key release and the second tick, each due at 60, are waiting.
  p.Sleep(10);
  EXPECT_TRUE(p.TakePending(EventType::KeyUp, &e)) << "taken out of order, ahead of the tick";
  // The key state follows the events as they are taken, by TakePending as well as by PumpOne.
  EXPECT_FALSE(p.IsKeyDown('A'));
  // From 65 this would reach 2065, past the limit of 1000, so the clock stops at the limit and the
  // run ends by exception.
  EXPECT_THROW(p.Sleep(2000), RunEnd);
  EXPECT_EQ(p.Now(), 1000u);
}

TEST(HeadlessPlatform, AnswersDialogs) {
  HeadlessPlatform p;
  std::vector<ScriptedEvent> ev;
  std::string error;
  ASSERT_TRUE(ParseEventScript("100 answer no\n150 lclick 1 1\n200 answer 名前\n300 answer cancel\n",
                               &ev, &error));
  p.AddEvents(ev);
  // A dialog takes the next answer in the script and moves the clock forward to its time, here
  // from 0 to 100.
  EXPECT_EQ(p.MessageBox("c", "t", MessageButtons::YesNo, MessageIcon::Question), MessageResult::No);
  EXPECT_EQ(p.Now(), 100u) << "the player answers no sooner than the answer's time";
  std::string text = "default";
  // The click at 150 lies before the next answer; the dialog passes over it without using it up.
  // The answer's text replaces the default.
  EXPECT_TRUE(p.InputDialog("c", "p", &text));
  EXPECT_EQ(text, "名前");
  EXPECT_EQ(p.Now(), 200u);
  // The word cancel makes an input dialog return false; its time, 300, is where the clock then
  // stands.
  EXPECT_FALSE(p.InputDialog("c", "p", &text));
  // Input dialogs are recorded along with message boxes: one box and two inputs make three.
  ASSERT_EQ(p.Messages().size(), 3u);
  EXPECT_EQ(p.Messages()[0].caption, "c");
  Event e;
  EXPECT_TRUE(p.PumpOne(&e)) << "the click made meanwhile is still there";
  EXPECT_EQ(e.type, EventType::MouseMove);
  // No answers are left, so a box that waited would run on; this one is recorded and returns with
  // the clock unmoved.
  p.ShowFinalMessage("エラー", "終わり", MessageIcon::None);
  EXPECT_EQ(p.Now(), 300u) << "the box of the run's end waits for nobody";
  EXPECT_EQ(p.Messages().back().text, "終わり");
}

TEST(HeadlessPlatform, AnUnansweredDialogWaits) {
  {
    // The third option is the time limit in milliseconds. With no events at all, it is the only
    // thing that can end the wait.
    HeadlessPlatform p(HeadlessOptions{"", "", 5000, ""});
    EXPECT_THROW(p.MessageBox("c", "t", MessageButtons::Ok, MessageIcon::None), RunEnd);
    EXPECT_EQ(p.Now(), 5000u) << "until the time limit";
  }
  HeadlessPlatform p;
  std::vector<ScriptedEvent> ev;
  std::string error;
  ASSERT_TRUE(ParseEventScript("700 close\n900 answer yes\n", &ev, &error));
  p.AddEvents(ev);
  std::string text;
  // Caught by hand rather than with EXPECT_THROW because the kind must be checked too: the close
  // at 700 comes before the answer at 900, so the answer is never reached.
  try {
    p.InputDialog("c", "p", &text);
    ADD_FAILURE() << "a close ends the wait";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.kind, RunEnd::Close);
  }
  EXPECT_EQ(p.Now(), 700u);
}

TEST(HeadlessPlatform, LocalTimeIsRepeatable) {
  HeadlessPlatform p;
  // 59 days are 5,097,600,000 ms, more than 32 bits hold, so they are slept one day at a time.
  // January and February 2027 have 31 + 28 days, which leads from midnight on 1 January to 1
  // March.
  for (int day = 0; day < 31 + 28; ++day) p.Sleep(86400u * 1000u);
  // 13 hours and 61 seconds, so that the minute and the second both come out as 1.
  p.Sleep((3600 * 13 + 61) * 1000u);
  DateTime d = p.LocalTime();
  EXPECT_EQ(d.year, 2027);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.hour, 13);
  EXPECT_EQ(d.minute, 1);
  EXPECT_EQ(d.second, 1);
  EXPECT_EQ(d.weekday, 1);  // 2027-03-01 is a Monday
}

// ---------------------------------------------------------------------------
// The program's command line
// ---------------------------------------------------------------------------

static int RunProgram(const std::string& args) {
  // The arguments go through the shell unquoted, so the paths in them must hold no spaces.
  int status = std::system((std::string(MIRAVEL_BINARY) + " " + args + " 2>/dev/null").c_str());
  // A program killed by a signal has no exit status; -1 then matches none of the expected ones.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string, so the searches in it simply fail.
static std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(CommandLine, ExitStatusesAndDump) {
  TempDir dir;
  std::string dump = dir.path() + "/d.json";
  Game ok;
  ok.Script("*define\ngame\n*start\ntextspeed 0\n「こんにちは」\nend\n");  // shown at once
  EXPECT_EQ(RunProgram("--headless --dump " + dump + " " + ok.dir.path()), 0);
  std::string j = Slurp(dump);
  EXPECT_NE(j.find("\"exit\": \"end\""), std::string::npos) << j;
  EXPECT_NE(j.find("\"lines\": [\"「こんにちは」\"]"), std::string::npos) << j;
  // The run time can be checked to the millisecond because headless time is virtual and does not
  // depend on the machine.
  EXPECT_NE(j.find("\"time_ms\": 505"), std::string::npos) << j;

  Game bad;
  bad.Script("*define\ngame\n*start\nxyz\n");
  // The same dump path is used again, so the run must replace the old file for the checks below to
  // hold.
  EXPECT_EQ(RunProgram("--headless --dump " + dump + " " + bad.dir.path()), 1);
  j = Slurp(dump);
  EXPECT_NE(j.find("\"exit\": \"error\""), std::string::npos) << j;
  EXPECT_NE(j.find("\"caption\": \"構文エラー\""), std::string::npos) << j;
  EXPECT_NE(j.find("0.txt line:4\\n\\n|game\\n|*start\\n>xyz"), std::string::npos) << j;

  Game loop;
  loop.Script("*define\ngame\n*start\ndefinereset\n");
  std::string shot = dir.path() + "/s.png";
  // This script never comes to an end, so the time limit stops it with status 3. The dump and the
  // screenshot are still written.
  EXPECT_EQ(RunProgram("--headless --max-ms 1200 --screenshot " + shot + " --dump " + dump + " " +
                       loop.dir.path()),
            3);
  EXPECT_NE(Slurp(dump).find("\"exit\": \"timeout\""), std::string::npos);
  // A PNG file starts with one non-ASCII byte followed by these three letters.
  EXPECT_EQ(Slurp(shot).substr(1, 3), "PNG");

  // Status 2 stands for a command line that cannot be used: an unknown option, a missing game
  // folder or an events file that does not parse. The last run uses the good game, so only the
  // events can be at fault.
  EXPECT_EQ(RunProgram("--headless --no-such-option"), 2);
  EXPECT_EQ(RunProgram("--headless /no/such/folder"), 2);
  dir.Write("bad-events.txt", "100 fly\n");
  EXPECT_EQ(RunProgram("--headless --events " + dir.path() + "/bad-events.txt " + ok.dir.path()), 2);
}

}  // namespace mrv::test

namespace mrv::test {

TEST(HeadlessPlatform, TimeLimitEndsALoopThatNeverWaits) {
  // The script neither waits nor sleeps, so the clock has to advance while commands run; otherwise
  // the limit of 50 would never be reached.
  auto g = RunScript("*define\ngame\n*start\n*a\ngoto *a\n", 50);
  EXPECT_EQ(g->result.kind, RunResult::Timeout);
}

// A close request reaches a loop that never waits, as in a window, and the
// run ends as after any close: the temporary folder removed.
TEST(HeadlessPlatform, CloseEndsALoopThatNeverWaits) {
  Game g;
  g.Script("*define\ngame\n*start\n*l\ninc %0\ngoto *l\n");
  g.Events("1000 close\n1000 answer yes");
  // The limit lies well after the close, so a close that went unseen would show up as a timeout
  // instead.
  EXPECT_EQ(g.Run(2000).kind, RunResult::Close);
  EXPECT_EQ(g.platform->Now(), 1000u) << "seen within the millisecond it was due";
  // More than 100000 passes in 1000 virtual milliseconds: commands must cost little time, over 100
  // passes to the millisecond.
  EXPECT_GT(g.Num(0), 100000) << "the loop ran meanwhile";
  EXPECT_FALSE(std::filesystem::exists(g.engine->tempFolder));
}

}  // namespace mrv::test

namespace mrv::test {

namespace {

// A game with a click wait, a page wait, a selection of two branches and a
// button wait of two sprite buttons; %1 says the branch, %2 the button.
std::unique_ptr<Game> BranchingGame(const std::string& events) {
  // The game is returned after its run, so callers only look at the result and the variables. It
  // needs five inputs in order: click, page, selection, button and the last page.
  auto g = std::make_unique<Game>();
  gfx::Surface b;
  b.Create(40, 20, 24);
  b.SaveBmp(g->dir.path() + "/b.bmp");
  g->Script("*define\ngame\n*start\nbg #203040,10,300\n最初の行@次の行\\\n"
            "select \"右へ行く\",*right,\"左へ行く\",*left\n"
            "*right\nmov %1,1\ngoto *buttons\n*left\nmov %1,2\n"
            "*buttons\nlsp 10,\":a;b.bmp\",100,100\nlsp 11,\":a;b.bmp\",300,100\nprint 1\n"
            "btndef clear\nspbtn 10,7\nspbtn 11,8\nbtnwait %2\n終わり\\\nend\n");
  g->Events(events);
  g->Run(600000);
  return g;
}

}  // namespace

// Input keyed to the game's waits: no time anywhere, and nothing is lost to
// a transition or a line still being typed.
TEST(EventScript, InputEventsPlayBothBranchesToTheirEnd) {
  // One line for each of the five waits. Choose counts items from 1, so 1 is the right branch, and
  // button 8 belongs to the second sprite.
  auto right = BranchingGame("input lclick 5 5\ninput lclick 5 5\ninput choose 1\ninput button 8\n"
                             "input key Return\n");
  ASSERT_EQ(right->result.kind, RunResult::End) << right->result.errorMessage;
  EXPECT_EQ(right->Num(1), 1);
  EXPECT_EQ(right->Num(2), 8);

  // The other branch, with the item chosen by its text and a key in place of the first click. The
  // relative move in between shows that timed events can be mixed with input events.
  auto left = BranchingGame("input key Return\ninput lclick 5 5\ninput choose 左へ行く\n"
                            "+200 move 0 0\ninput button 7\ninput lclick 1 1\n");
  ASSERT_EQ(left->result.kind, RunResult::End) << left->result.errorMessage;
  EXPECT_EQ(left->Num(1), 2);
  EXPECT_EQ(left->Num(2), 7);
}

TEST(EventScript, InputEventsThatCannotApplyEndTheRun) {
  struct Case {
    const char* events;
    const char* message;
  } cases[] = {
      {"input lclick 5 5\ninput lclick 5 5\ninput choose 3\n",
       "events:3: choose 3: the selection shows 2 items"},
      {"input lclick 5 5\ninput lclick 5 5\ninput choose 前へ行く\n",
       "events:3: choose 前へ行く: no item of the selection reads so (\"右へ行く\", \"左へ行く\")"},
      {"input choose 1\n", "events:1: choose 1: no selection is shown (the game waits for a click)"},
      {"input lclick 5 5\ninput lclick 5 5\ninput button 1\n",
       "events:3: button 1: no button wait runs (the selection shows 2 items)"},
      {"input lclick 5 5\ninput lclick 5 5\ninput choose 1\ninput button 9\n",
       "events:4: button 9: the button wait has buttons 7, 8"},
      {"100 choose 1\n", "events:1: choose 1: no selection is shown (the game does not wait for the player)"},
  };
  // The number after "events:" is the line of the event script. The last case has a fixed time: at
  // 100 ms the opening 300 ms transition still runs, so there is no wait to apply it to.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    auto g = BranchingGame(c.events);
    EXPECT_EQ(g->result.kind, RunResult::Events);
    EXPECT_EQ(g->result.errorMessage, c.message);
  }
}

// A custom selection is a button wait of the script's making: choose takes
// its items as on select, and button its buttons.
TEST(EventScript, ChooseTakesTheItemsOfACustomSelection) {
  struct Case {
    const char* events;
    int branch;           // %1 at the end, or 0
    const char* message;  // the run's end when the event cannot apply
  } cases[] = {
      {"input choose 2\n", 2, ""},
      {"input choose 家にいる\n", 3, ""},
      {"input button 10\n", 1, ""},
      {"input choose 4\n", 0, "events:1: choose 4: the selection shows 3 items"},
      {"input choose 川へ行く\n", 0,
       "events:1: choose 川へ行く: no item of the selection reads so (\"山へ行く\", \"海へ行く\", \"家にいる\")"},
  };
  // Choose 2 means the second item, which cselbtn counts as 1 and gives button 11; btnwait puts 11
  // in %0, cselgoto takes 11 - 10 = 1 and jumps to *sea, which sets %1 to 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    Game g;
    g.Script("*define\ngame\n*start\ncsel \"山へ行く\",*mountain,\"海へ行く\",*sea,\"家にいる\",*home\n"
             "*customsel\nbtndef clear\n"
             "cselbtn 2,12,100,180\ncselbtn 0,10,100,100\ncselbtn 1,11,100,140\n"  // (made out of order)
             "btnwait %0\ncselgoto %0-10\n"
             "*mountain\nmov %1,1\nend\n*sea\nmov %1,2\nend\n*home\nmov %1,3\nend\n");
    g.Events(c.events);
    g.Run(600000);
    // No branch of the script sets 0, so 0 can stand for a run that must end with an error.
    if (c.branch) {
      ASSERT_EQ(g.result.kind, RunResult::End) << g.result.errorMessage;
      EXPECT_EQ(g.Num(1), c.branch);
    } else {
      EXPECT_EQ(g.result.kind, RunResult::Events);
      EXPECT_EQ(g.result.errorMessage, c.message);
    }
  }
}

// A dialog is a wait too: the next input event answers it.
TEST(EventScript, InputAnswersADialog) {
  Game g;
  g.Script("*define\ngame\n*start\nyesnobox %1,\"続けますか？\",\"確認\"\nclick\nmov %2,1\nend\n");
  // The first line answers the dialog and the second goes to the click wait after it; %2 becomes 1
  // only if both were passed.
  g.Events("input answer no\ninput lclick 1 1\n");
  ASSERT_EQ(g.Run().kind, RunResult::End) << g.result.errorMessage;
  EXPECT_EQ(g.Num(1), 0);
  EXPECT_EQ(g.Num(2), 1);
  Game bad;
  bad.Script("*define\ngame\n*start\nyesnobox %1,\"続けますか？\",\"確認\"\nend\n");
  // A click is no answer to a dialog, so the run ends with a message instead of waiting on.
  bad.Events("input lclick 1 1\n");
  EXPECT_EQ(bad.Run().kind, RunResult::Events);
  EXPECT_EQ(bad.result.errorMessage, "events:1: lclick 1 1: a dialog waits for an answer");
}

}  // namespace mrv::test
