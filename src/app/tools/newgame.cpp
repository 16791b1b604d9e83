// `miravel new [--shift-jis] DIR`: a small working game to start from. The
// script is UTF-8 with the byte-order mark, so authors edit it in any
// editor, or Shift-JIS as games have been; the events file plays it to its
// end headless, as a CI job would.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/tools/tools.h"
#include "platform/files.h"
#include "script/sjis.h"

namespace fs = std::filesystem;

namespace mrv::tools {

namespace {

// The script, 0.txt: its first lines, which name its encoding, then the rest.
const char kUtf8Head[] = R"TEMPLATE(;A new Miravel game, made by "miravel new". Play it:   miravel .
;Check it without playing:  miravel check .
;Test it headless (CI):     miravel --headless --events events.txt --max-ms 120000 .
;This file is UTF-8: it begins with the byte-order mark, and the engine
;converts it to Shift-JIS when it loads it. Keep the mark when you edit it.
)TEMPLATE";
const char kSjisHead[] = R"TEMPLATE(;A new Miravel game, made by "miravel new --shift-jis". Play it:   miravel .
;Check it without playing:  miravel check .
;Test it headless (CI):     miravel --headless --events events.txt --max-ms 120000 .
;This file is Shift-JIS (CP932), as the engine reads a script: open it in
;an editor as Shift-JIS (or "Japanese") and save it so.
)TEMPLATE";
const char kScript[] = R"TEMPLATE(;Every command, with its syntax: miravel --list-commands

*define
caption "新しいゲーム"
;The right-click menu: each item is a name and what it does. Saved games go
;to the game folder (save1.dat ...); savenumber sets how many slots it offers.
rmenu "セーブ",save,"ロード",load,"回想",lookback,"ウィンドウを消す",windowerase,"スキップ",skip,"終了",end
savenumber 5
game

*start
;The text window: at (40, 320), 22 characters x 4 lines of 24 x 24 dots,
;20 ms a character, bold and shadowed, on a dark blue frame.
setwindow 40,320,22,4,24,24,2,6,20,1,1,#203050,20,310,619,459
;--- the title menu: three text sprites made into buttons ---
bg #182838,10,500
strsp 10,"はじめから",224,180,8,1,32,32,2,2,1,1,#a0a0a0,#ffff80
strsp 11,"つづきから",224,230,8,1,32,32,2,2,1,1,#a0a0a0,#ffff80
strsp 12,"おわる",256,280,8,1,32,32,2,2,1,1,#a0a0a0,#ffff80
print 10,300
btndef clear
spbtn 10,1
spbtn 11,2
spbtn 12,3
btnwait %0
csp 10
csp 11
csp 12
print 10,300
;"つづきから" opens the load screen: a saved game goes on from where it was
;saved; leaving the screen comes back to the title.
if %0 == 2 systemcall load:goto *start
if %0 == 3 end
if %0 != 1 goto *start

;--- the story: two characters' lines, a background colour per scene ---
;"@" waits for a click, "\" waits and then clears the window.
bg #405878,10,800
#ffd070あおい#ffffff「はじめまして。ここからあなたのゲームが始まります。」@
#80d0ffはな#ffffff「右クリックでメニューが開きます。セーブもロードもそこから。」\

;--- a choice: each item jumps to its label ---
#ffd070あおい#ffffff「どちらへ行きましょうか。」\
select "海へ", *sea, "山へ", *mountain

*sea
bg #3070a0,10,800
波の音がきこえる。@
goto *ending

*mountain
bg #507040,10,800
風が木々をゆらしている。@

;--- the ending ---
*ending
bg black,10,1000
～　おわり　～\
end
)TEMPLATE";

// Scripted input that plays the game to its end.
const char kEvents[] = R"TEMPLATE(# Plays the game to its end headless: miravel --headless --events events.txt .
# Times are virtual milliseconds from the start.
# The title menu: the pointer onto "はじめから", then a click.
1000 move 300 195
1500 lclick 300 195
# At the first click wait: the right-click menu, "セーブ", slot 1, "はい".
4000 rclick 320 240
4500 move 320 167
5000 lclick 320 167
5500 move 300 210
6000 lclick 300 210
6500 move 242 280
7000 lclick 242 280
# Three clicks through the text.
8000 lclick 320 240
10000 lclick 320 240
12000 lclick 320 240
# The choice: "山へ", the second item.
13000 move 65 362
13500 lclick 65 362
# The last page and the ending.
16000 lclick 320 240
19000 lclick 320 240
)TEMPLATE";

const char kUsage[] =
    "usage: miravel new [--shift-jis] DIR\n"
    "Writes a small working game into DIR (made when missing; refused when it\n"
    "holds anything): its script 0.txt and events.txt, which plays it to its\n"
    "end headless. The script is UTF-8 (with the byte-order mark), or with\n"
    "--shift-jis in Shift-JIS (CP932).\n";

bool Write(const fs::path& path, const std::string& bytes) {
  if (WriteWholeFile(path.string(), bytes.data(), bytes.size())) return true;
  std::fprintf(stderr, "miravel new: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int NewGameMain(int argc, char** argv) {
  if (argc == 3 && (std::strcmp(argv[2], "-h") == 0 || std::strcmp(argv[2], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const bool sjis = argc == 4 && std::strcmp(argv[2], "--shift-jis") == 0;
  const char* folder = argv[argc - 1];
  if (!(argc == 3 || sjis) || folder[0] == '-') {
    std::fprintf(stderr, "miravel new: usage: miravel new [--shift-jis] DIR (see miravel new --help)\n");
    return 2;
  }
  const fs::path dir = folder;
  std::error_code ec;
  if (fs::exists(dir, ec) && (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec))) {
    std::fprintf(stderr, "miravel new: %s already exists and is not an empty folder\n", folder);
    return 1;
  }
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "miravel new: cannot make the folder %s: %s\n", folder, ec.message().c_str());
    return 1;
  }
  const std::string script = sjis ? Utf8ToSjis(std::string(kSjisHead) + kScript)
                                  : "\xEF\xBB\xBF" + std::string(kUtf8Head) + kScript;
  if (!Write(dir / "0.txt", script) || !Write(dir / "events.txt", kEvents)) return 1;
  std::printf("A new game is in %s. Play it with\n"
              "  miravel %s\n"
              "check it with\n"
              "  miravel check %s\n"
              "and edit %s to make it yours.\n",
              folder, folder, folder, (dir / "0.txt").c_str());
  return 0;
}

}  // namespace mrv::tools
