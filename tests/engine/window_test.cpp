// The main window headless: the menu bar's commands and check marks, full
// screen, the close and reset questions, the version box, the settings
// dialogs, the customised menu bar and the edit field of `textfield`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "persist/persist.h"
#include "script/sjis.h"
#include "support/game.h"

namespace mrv::test {

namespace {

// Small scripted games run here on a headless platform, and what the window showed and the engine
// stored is checked afterwards. Waiting puts extra define lines into a short script, hands over a
// timed list of menu commands, keys and answers, and runs the game to its result. The events have
// to be set before Run, because nothing can be fed in while it runs. Outline, Checked and Shown
// then turn the menu bar, the check marks and the message boxes into values a test can compare.
std::string Error(const Game& g) { return g.result.errorCaption + ": " + g.result.errorMessage; }

// A game that waits `ms` for the player, then ends; %0 counts the starts.
std::unique_ptr<Game> Waiting(const std::string& events, const std::string& define = "",
                              int ms = 1000) {
  auto g = std::make_unique<Game>();
  // `define` lands between *define and game, so each line in it must bring its own newline. %300
  // goes up at each start, and %1 becomes 1 only when the wait has run out, so a test can tell how
  // often the game began and whether it got past the wait.
  g->Script("*define\n" + define + "game\n*start\ninc %300\nwait " + std::to_string(ms) +
            "\nmov %1,1\nend\n");
  g->Events(events);
  g->Run();
  return g;
}

bool Checked(const Game& g, int id) { return host::IsChecked(*g.engine, id); }

// The menu bar's labels, pop-ups with theirs in brackets: "画面[フル]".
std::string Outline(const std::vector<MenuEntry>& entries) {
  // Each level starts with an empty string, so commas separate entries only within their own
  // level. The brackets follow the popup flag and not the item count: a pop-up without items gives
  // "label[]".
  std::string out;
  for (const MenuEntry& m : entries) {
    if (!out.empty()) out += ",";
    out += m.label;
    if (m.popup) out += "[" + Outline(m.items) + "]";
  }
  return out;
}

int Shown(const Game& g, const std::string& caption, const std::string& text) {
  int n = 0;
  // Caption and text must both match exactly, and each hit adds 1. A count of 0 therefore only
  // says that this exact pair was not shown.
  for (const ShownMessage& m : g.platform->Messages()) n += m.caption == caption && m.text == text;
  return n;
}

}  // namespace

TEST(MenuBar, TheResourceMenuBarWithTheFontsInFrontOfTheDefault) {
  auto g = Waiting("");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  // Nothing used the menu bar or the font list: the system was not asked for its fonts.
  EXPECT_EQ(g->platform->MenuBar()[1].items.size(), 1u);
  EXPECT_TRUE(g->engine->host.fontList.empty());
  // The faces are listed on demand: until this call the font pop-up holds one item and the list is
  // empty. The pop-up has to be filled before `bar` is read below.
  host::ListFonts(*g->engine);
  const std::vector<MenuEntry>& bar = g->platform->MenuBar();
  ASSERT_EQ(bar.size(), 9u) << "without automode the auto-mode item leaves";
  EXPECT_EQ(Outline({bar[0], bar[2], bar[3], bar[4], bar[6]}),
            "画面[フルスクリーン,ウィンドウ],表示形式[デフォルト,一ページごと],"
            "文字速度[低速,普通,高速],ボリューム[オン,オフ],CD-DA[演奏ドライブ選択,CD-DA再生[オン,オフ]]")
      << "without automode the volume dialog's item leaves";
  EXPECT_EQ(Outline({bar[5], bar[7], bar[8]}), "選択肢まで進む,バージョン情報,終了");
  // The font menu: this machine's fixed-pitch Japanese faces, then the default.
  const MenuEntry& fonts = bar[1];
  ASSERT_TRUE(fonts.popup);
  ASSERT_GE(fonts.items.size(), 2u);
  EXPECT_EQ(fonts.items.back().label, "デフォルト");
  EXPECT_TRUE(fonts.items.back().checked);
  // The test needs the IPAGothic face on the machine that runs it; without it the flag stays false
  // and the test fails.
  bool gothic = false;
  for (const MenuEntry& f : fonts.items) {
    gothic |= f.label == "IPAGothic";
    EXPECT_NE(f.label, "IPAPGothic") << "a proportional face is not offered";
    if (f.id != host::kMenuDefaultFont) {
      // A face's menu id is its index in fontList. The list holds Shift_JIS names while labels are
      // UTF-8, hence the conversion; the default item has an id of its own and no entry here.
      EXPECT_EQ(Utf8ToSjis(f.label), g->engine->host.fontList.at(static_cast<size_t>(f.id)));
    }
  }
  EXPECT_TRUE(gothic);
  EXPECT_TRUE(Checked(*g, host::kMenuWindow));
  EXPECT_TRUE(Checked(*g, host::kMenuTextMiddle));
}

TEST(MenuBar, AutomodeKeepsTheAutoItemAndTheVolumeDialog) {
  auto without = Waiting("");
  auto with = Waiting("", "automode\n");
  auto labels = [](const Game& g) { return Outline(g.platform->MenuBar()); };
  EXPECT_THAT(labels(*without), ::testing::Not(::testing::HasSubstr("オートモード")));
  // Matching a run of joined labels checks the place as well as the presence: the auto-mode item
  // stands between the skip item and the CD-DA pop-up.
  EXPECT_THAT(labels(*with), ::testing::HasSubstr("選択肢まで進む,オートモード,CD-DA"));
  EXPECT_THAT(labels(*with), ::testing::HasSubstr("ボリューム[オン,オフ,ボリューム]"));
}

TEST(MenuBar, EachCommandSetsItsSettingAndMovesItsCheckMark) {
  // A row with 0 in `checked` has no check mark to look at, so only its setting is tested.
  struct Case {
    const char* events;
    int checked, unchecked;
    bool (*setting)(const Engine& e);
  };
  // Rows with two commands first leave the state they end in. The window is the starting state,
  // for example, so 40003 alone would pass without doing anything; after 40002 it has to switch
  // back.
  const Case cases[] = {
      {"100 menu 40002", 40002, 40003, [](const Engine& e) { return e.fullScreen; }},
      {"100 menu 40002\n200 menu 40003", 40003, 40002, [](const Engine& e) { return !e.fullScreen; }},
      {"100 menu 40007", 40007, 40008, [](const Engine& e) { return e.text.pageAtATime; }},
      {"100 menu 40007\n200 menu 40008", 40008, 40007, [](const Engine& e) { return !e.text.pageAtATime; }},
      {"100 menu 40014", 40014, 40015, [](const Engine& e) { return e.text.speedChoice == 0; }},
      {"100 menu 40016", 40016, 40015, [](const Engine& e) { return e.text.speedChoice == 2; }},
      {"100 menu 40018", 40018, 40017, [](const Engine& e) { return !e.sound.soundOn; }},
      {"100 menu 40018\n200 menu 40017", 40017, 40018, [](const Engine& e) { return e.sound.soundOn; }},
      {"100 menu 40022", 40022, 40021, [](const Engine& e) { return !e.sound.cdOn; }},
      {"100 menu 40022\n200 menu 40021", 40021, 40022, [](const Engine& e) { return e.sound.cdOn; }},
      {"100 menu 40019", 0, 0, [](const Engine& e) { return e.input.autoMode; }},
      {"100 menu 40006", 0, 0, [](const Engine& e) { return e.input.skipMode; }},
      {"100 menu 40026", 0, 0, [](const Engine& e) { return !e.text.kidokuOn; }},
      {"100 menu 40026\n200 menu 40025", 0, 0, [](const Engine& e) { return e.text.kidokuOn; }},
      // Alt+Enter and F11 (40029) switch either way.
      {"100 menu 40029", 40002, 40003, [](const Engine& e) { return e.fullScreen; }},
      {"100 menu 40029\n200 menu 40029", 40003, 40002, [](const Engine& e) { return !e.fullScreen; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    auto g = Waiting(c.events);
    ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
    EXPECT_TRUE(c.setting(*g->engine));
    if (c.checked) {
      EXPECT_TRUE(Checked(*g, c.checked));
      EXPECT_FALSE(Checked(*g, c.unchecked));
    }
    // The engine's flag and the platform's real state are compared in every row, so a command that
    // changes just one of them fails.
    EXPECT_EQ(g->platform->FullScreen(), g->engine->fullScreen);
  }
}

TEST(MenuBar, FullScreenToggleDoesNothingUnderAQxt9Caption) {
  // The same event switches to full screen in the table above, so here the caption is what holds
  // it off.
  auto g = Waiting("100 menu 40029", "caption \"QXT9 game\"\n");
  EXPECT_FALSE(g->engine->fullScreen);
  EXPECT_FALSE(g->platform->FullScreen());
}

TEST(MenuBar, TheWindowIsTitledWithTheFolderUntilTheCaption) {
  auto g = std::make_unique<Game>();
  g->Script("*define\ngame\n*start\nwait 100\nend\n");
  g->Run();
  // Before a caption is set, the title is a fixed prefix and the last component of the game
  // folder's path. A caption replaces the whole title, prefix included.
  EXPECT_EQ(g->platform->Caption(),
            "Miravel - " + std::filesystem::path(g->dir.path()).filename().string());
  auto titled = Waiting("", "caption \"物語\"\n");
  EXPECT_EQ(titled->platform->Caption(), "物語");
}

TEST(MenuBar, ClosingAsksAndNoKeepsTheGameGoing) {
  // The answer has the same time as the close and follows it in the list, so it is ready for the
  // question that the close opens.
  auto kept = Waiting("100 close\n100 answer no");
  ASSERT_EQ(kept->result.kind, RunResult::End) << Error(*kept);
  EXPECT_EQ(kept->Num(1), 1) << "the game went on";
  EXPECT_EQ(Shown(*kept, "終了確認", "終了しますか？"), 1);

  auto closed = Waiting("100 close\n100 answer yes");
  EXPECT_EQ(closed->result.kind, RunResult::Close);
  // %1 is still 0: the script was stopped inside its wait and did not run on to the next line.
  EXPECT_EQ(closed->Num(1), 0);
  EXPECT_TRUE(closed->engine->quitting);
  EXPECT_TRUE(std::filesystem::exists(closed->dir.path() + "/envdata")) << "the settings are saved";

  // The menu's 終了 asks the same question.
  auto ended = Waiting("100 menu 40001\n100 answer yes");
  EXPECT_EQ(ended->result.kind, RunResult::Close);
  EXPECT_EQ(Shown(*ended, "終了確認", "終了しますか？"), 1);
}

TEST(MenuBar, ALoopThatNeverWaitsAsksToo) {
  auto g = std::make_unique<Game>();
  // The script has no wait and no end command, so the Close result can only come from the question
  // being answered yes.
  g->Script("*define\ngame\n*start\n*l\ninc %0\ngoto *l\n");
  g->Events("1000 close\n1000 answer no\n1500 close\n1500 answer yes");
  EXPECT_EQ(g->Run(3000).kind, RunResult::Close);
  EXPECT_EQ(g->platform->Now(), 1500u) << "the first close was answered no";
  EXPECT_EQ(Shown(*g, "終了確認", "終了しますか？"), 2);
}

TEST(MenuBar, ResetAsksAndYesStartsTheGameAgain) {
  auto reset = Waiting("100 menu 40028\n100 answer yes");
  ASSERT_EQ(reset->result.kind, RunResult::End) << Error(*reset);
  EXPECT_EQ(Shown(*reset, "リセット確認", "リセットしますか？"), 1);
  // %300 keeps its value over the reset. A variable that the reset clears would read 1 here,
  // however often the game began.
  EXPECT_EQ(reset->Num(300), 2) << "the game began twice";

  auto kept = Waiting("100 menu 40028\n100 answer no");
  EXPECT_EQ(kept->Num(300), 1);
}

TEST(MenuBar, VersionBoxOrTheDebugVariableDialog) {
  auto g = Waiting("100 menu 40005", "versionstr \"物語 1.0\",\"作者\"\n");
  // The two strings of versionstr become one message, joined by a newline.
  EXPECT_EQ(Shown(*g, "バージョン情報", "物語 1.0\n作者"), 1);

  auto debug = std::make_unique<Game>();
  // An empty trace.872 in the game folder is enough to make the version command ask for numbers
  // instead. It has to be there before Run.
  debug->dir.Write("trace.872", "");
  debug->Script("*define\ngame\n*start\nwait 1000\nend\n");
  // Each command asks twice, first for the variable's number and then for its value: 7 and -42 set
  // %7 to -42. The number 4096 is still followed by the second question, which makes four boxes in
  // all.
  debug->Events("100 menu 40005\n100 answer 7\n100 answer -42\n"
                "200 menu 40005\n200 answer 4096\n200 answer 5");
  debug->Run();
  EXPECT_EQ(debug->Num(7), -42);
  EXPECT_EQ(Shown(*debug, "数値入力", ""), 4);
  EXPECT_EQ(Shown(*debug, "バージョン情報", "Miravel Version 2.72\nCopyright (C) the Miravel developers"), 0);
}

TEST(MenuBar, FontItemsChooseTheFaceAndMoveTheCheckMark) {
  // A face's id depends on the faces installed, so a first game is run just to look it up. The id
  // holds for the later games because the same machine gives the same list.
  auto probe = Waiting("");
  host::ListFonts(*probe->engine);
  int gothic = -1;
  for (const MenuEntry& f : probe->platform->MenuBar()[1].items)
    if (f.label == "IPAGothic") gothic = f.id;
  ASSERT_GE(gothic, 0);
  // The script starts from another face, so that choosing IPAGothic is a real change and the
  // default item has something to return to.
  auto g = Waiting("100 menu " + std::to_string(gothic), "defaultfont \"ＭＳ 明朝\"\n");
  EXPECT_EQ(g->engine->text.window.defaultFontFace, "IPAGothic");
  EXPECT_TRUE(Checked(*g, gothic));
  EXPECT_FALSE(Checked(*g, host::kMenuDefaultFont));

  auto back = Waiting("100 menu " + std::to_string(gothic) + "\n200 menu 40004", "defaultfont \"ＭＳ 明朝\"\n");
  // The face name is stored in Shift_JIS. IPAGothic is plain ASCII and compares directly, but this
  // name has to be converted first.
  EXPECT_EQ(SjisToUtf8(back->engine->text.window.defaultFontFace), "ＭＳ 明朝");
  EXPECT_TRUE(Checked(*back, host::kMenuDefaultFont));
  EXPECT_FALSE(Checked(*back, gothic));
}

TEST(MenuBar, TheSavedFontFaceChecksItsFontItem) {
  auto probe = Waiting("");
  host::ListFonts(*probe->engine);
  int gothic = -1;
  for (const MenuEntry& f : probe->platform->MenuBar()[1].items)
    if (f.label == "IPAGothic") gothic = f.id;
  ASSERT_GE(gothic, 0);
  // The next run of the same game finds the face in its envdata.
  auto g = std::make_unique<Game>();
  g->Script("*define\ngame\n*start\nwait 1000\nend\n");
  // Only the face differs from a default environment, so the check mark can come from nothing
  // else. The file must be written before Run, and the iterator pair keeps zero bytes in the
  // encoded data.
  persist::Environment env;
  env.fontFace = "IPAGothic";
  const std::vector<uint8_t> bytes = persist::EncodeEnvironment(env);
  g->dir.Write("envdata", std::string(bytes.begin(), bytes.end()));
  g->Run();
  EXPECT_TRUE(Checked(*g, gothic));
  EXPECT_FALSE(Checked(*g, host::kMenuDefaultFont));
  EXPECT_EQ(g->engine->text.window.defaultFontFace, "IPAGothic");
}

TEST(SettingsDialogs, VolumeSlidersApplyTheAttenuations) {
  // The three numbers go to voice, effects and music in that order. The music value is stored
  // twice, as the current and as the base attenuation.
  auto g = Waiting("100 menu 40024\n100 answer 10 20 30", "automode\n");
  EXPECT_EQ(Shown(*g, "ボリュームの設定", ""), 1);
  const snd::SoundState& s = g->engine->sound;
  EXPECT_EQ(s.voiceAttenuation, 10);
  EXPECT_EQ(s.effectAttenuation, 20);
  EXPECT_EQ(s.musicAttenuation.load(), 30);
  EXPECT_EQ(s.baseMusicAttenuation.load(), 30);

  // Without the music slider the music keeps its volume; menu_dwavvol opens the same dialog.
  auto narrow = std::make_unique<Game>();
  narrow->Script("*define\ndelbgmvol\ngame\n*start\nmenu_dwavvol\nend\n");
  // The third number has no slider to go to, as delbgmvol took it away: 50 reaches the effects, 60
  // is dropped and the music stays at 0. Commas separate the answers as well as spaces do.
  narrow->Events("0 answer 40,50,60");
  narrow->Run();
  ASSERT_EQ(narrow->result.kind, RunResult::End) << Error(*narrow);
  EXPECT_EQ(narrow->engine->sound.effectAttenuation, 50);
  EXPECT_EQ(narrow->engine->sound.musicAttenuation.load(), 0);
}

TEST(SettingsDialogs, SpeedSlidersClampAndStore) {
  auto text = Waiting("100 menu 40030\n100 answer 55", "resetmenu\ninsertmenu \"速度\",\"textspeed\"\n");
  EXPECT_EQ(Shown(*text, "文字表示設定", "表示速度"), 1);
  // The chosen speed is stored in two places, the window's own speed and the first entry of the
  // speed table, and both must agree.
  EXPECT_EQ(text->engine->text.window.speed, 55);
  EXPECT_EQ(text->engine->text.speedTable[0], 55);
  // Out of range answers are held to the slider's range.
  auto clamped = Waiting("100 menu 40031\n100 answer 5000");
  EXPECT_EQ(Shown(*clamped, "オートモード速度設定", "オートモード速度"), 1);
  EXPECT_EQ(clamped->engine->text.wait.autoModeDelay, 1000);
  // Left as it stands, the dialog keeps the value held into its range.
  auto kept = Waiting("100 menu 40030\n100 answer ok", "");
  EXPECT_EQ(kept->engine->text.window.speed, 20);
}

TEST(SettingsDialogs, CdDriveListsTheTrackFolder) {
  struct Case {
    const char* answer;
    const char* drive;
  };
  // Each case first chooses cd/ and then opens the dialog again. Choosing it again keeps it, the
  // default item clears it to an empty string, and cancel leaves the earlier choice alone.
  for (const Case& c : {Case{"cd/", "cd/"}, Case{"デフォルト", ""}, Case{"cancel", "cd/"}}) {
    SCOPED_TRACE(c.answer);
    auto g = std::make_unique<Game>();
    // Writing a file below cd/ gives the game folder the subfolder that the answers name.
    g->dir.Write("cd/readme.txt", "");
    g->Script("*define\ngame\n*start\nwait 1000\nend\n");
    g->Events(std::string("100 menu 40020\n100 answer cd/\n200 menu 40020\n200 answer ") + c.answer);
    g->Run();
    EXPECT_EQ(g->engine->sound.cdDrive, c.drive);
    EXPECT_EQ(Shown(*g, "ＣＤドライブ選択", ""), 2);
  }
}

TEST(CustomMenu, InsertmenuBuildsTheBarInReverseOrder) {
  // Each insertmenu puts its item in front of those already at its level. A third argument of 1
  // places it inside the pop-up at the front of the bar, and leaving it out means 0. 高速 and then
  // 普通 thus give 文字[普通,高速], and 書体, inserted last, comes first. Upper and lower case in the
  // command names make no difference.
  auto g = Waiting("300 menu 40016",
                   "resetmenu\ninsertmenu \"終了\",\"END\"\ninsertmenu \"文字\",\"sub\"\n"
                   "insertmenu \"高速\",\"textfast\",1\ninsertmenu \"普通\",\"TextMiddle\",1\n"
                   "insertmenu \"書体\",\"font\",0\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  std::string outline = Outline(g->platform->MenuBar());
  // The font pop-up comes first; its faces stand before its default item.
  const size_t fontsEnd = outline.find("デフォルト]");
  ASSERT_NE(fontsEnd, std::string::npos) << outline;
  // The two characters take three bytes each in UTF-8, so with the bracket the head is 7 bytes
  // long. The faces between head and tail depend on the machine and are not compared.
  EXPECT_EQ(outline.substr(0, 7), "書体[");
  EXPECT_EQ(outline.substr(fontsEnd), "デフォルト],文字[普通,高速],終了");
  // The game's settings put the check marks, and the items move them.
  EXPECT_TRUE(Checked(*g, 40016));
  EXPECT_FALSE(Checked(*g, 40015));
  EXPECT_TRUE(Checked(*g, host::kMenuDefaultFont));
}

TEST(CustomMenu, KillmenuAndDeletemenu) {
  // Entry 0 is the screen menu, so the font menu moves to the front. 99 names no entry and removes
  // nothing.
  auto killed = Waiting("", "killmenu 0\nkillmenu 99\n");
  EXPECT_EQ(killed->platform->MenuBar().front().label, "フォント");
  // Commands are handled by their id, so they work even with no bar to choose them from.
  auto deleted = Waiting("100 menu 40002", "deletemenu\n");
  EXPECT_TRUE(deleted->platform->MenuBar().empty());
  EXPECT_TRUE(deleted->engine->fullScreen) << "its commands still work";
}

TEST(CustomMenu, Errors) {
  struct Case {
    const char* define;
    const char* message;
  };
  // The rules in turn: resetmenu has to come before insertmenu, the command name must be a known
  // one, and resetmenu may be used once.
  const Case cases[] = {
      {"insertmenu \"終了\",\"end\"\n", "resetmenuを使わないとメニューをカスタムできません。"},
      {"resetmenu\ninsertmenu \"x\",\"nothing\"\n", "メニューカスタマイズ指定が間違っています。"},
      {"resetmenu\nresetmenu\n", "resetmenuは一度だけしか使えません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.define);
    auto g = Waiting("", c.define);
    ASSERT_EQ(g->result.kind, RunResult::Error);
    EXPECT_THAT(g->result.errorMessage, ::testing::StartsWith(c.message));
  }
}

TEST(MenuCommands, MenuCommandsOfTheScript) {
  // Settings are switched and then switched back, except for auto mode, which stays on. Seven menu
  // commands run, so at 100 ms each the clock must reach 700.
  auto g = RunScript("*define\ngame\n*start\nmenu_full\nmov %1,%0\nmenu_click_page\nmenu_cd_off\n"
                     "menu_automode\nmov %2,1\nmenu_window\nmenu_click_def\nmenu_cd_on\nend\n");
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_FALSE(g->engine->fullScreen);
  EXPECT_TRUE(Checked(*g, 40003));
  EXPECT_FALSE(g->engine->text.pageAtATime);
  EXPECT_TRUE(g->engine->sound.cdOn);
  EXPECT_TRUE(g->engine->input.autoMode);
  // Each pumps 50 events 2 ms apart: 100 ms.
  EXPECT_GE(g->platform->Now(), 700u);

  auto ended = std::make_unique<Game>();
  ended->Script("*define\ngame\n*start\nmenu_end\nmov %1,1\nend\n");
  ended->Events("0 answer yes");
  ended->Run();
  EXPECT_EQ(ended->result.kind, RunResult::Close);
  // The script stopped at menu_end; the assignment after it was not reached.
  EXPECT_EQ(ended->Num(1), 0);
}

TEST(EditField, TypedTextEndsWithEnterOrTab) {
  struct Case {
    const char* events;
    const char* text;
    int ret;
  };
  // Backspace removes the whole character 前 and not one byte of it. Escape empties a field that
  // has text and leaves it open, so ん can still be typed; on an empty field it ends the input.
  // Enter and that last Escape return 0, Tab returns 1.
  const Case cases[] = {
      {"100 text あい\n150 text う\n200 key Return", "前あいう", 0},
      {"100 key Backspace\n150 text x\n200 key Tab", "x", 1},
      {"100 key Escape\n150 text ん\n200 key Return", "ん", 0},
      {"100 key Escape\n200 key Escape", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.events);
    auto g = std::make_unique<Game>();
    g->Script("*define\ngame\n*start\nmov $0,\"前\"\ntextfield $0,10,20,210,44,20,10,0\n"
              "getret %1\nend\n");
    g->Events(c.events);
    g->Run();
    ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
    EXPECT_EQ(g->Str(0), c.text);
    EXPECT_EQ(g->Num(1), c.ret);
    EXPECT_EQ(g->platform->ShownEditField(), nullptr) << "the field is gone";
  }
}

TEST(EditField, FullWidthRefusesHalfWidthAndTheFieldStays) {
  auto g = std::make_unique<Game>();
  g->Script("*define\ngame\n*start\ntextfield $0,10,20,210,44,20,10,1\nend\n");
  // Return at 150 is refused because of "ab", and the box is answered at 160. The field still
  // holds both letters, so two Backspaces are needed before 全角 is typed and the second Return is
  // accepted.
  g->Events("100 text ab\n150 key Return\n160 answer ok\n200 key Backspace\n210 key Backspace\n220 text 全角\n"
            "300 key Return");
  g->Run();
  ASSERT_EQ(g->result.kind, RunResult::End) << Error(*g);
  EXPECT_EQ(g->Str(0), "全角");
  EXPECT_EQ(Shown(*g, "文字列入力", "全て全角文字で入力してください。"), 1);

  // The first argument must be a string variable; the numeric %0 ends the run with an error.
  auto wrong = RunScript("*define\ngame\n*start\ntextfield %0,1,1,2,2,1,1,0\nend\n");
  EXPECT_THAT(wrong->result.errorMessage, ::testing::StartsWith("textfield命令の第一引数は文字列変数です"));
}

}  // namespace mrv::test
