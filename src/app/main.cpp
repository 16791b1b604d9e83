// miravel [options] [GAME_DIR]: plays a game in a window, or headless for
// tests and automation.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "script/limits.h"
#include "platform/files.h"
#include "engine/engine.h"
#include "script/script.h"
#include "script/sjis.h"
#include "platform/headless/headless.h"
#include "platform/png_writer.h"
#include "platform/window.h"
#include "app/tools/tools.h"
#include "app/tools/version.h"

namespace fs = std::filesystem;
using namespace mrv;

namespace {

// `--help` prints this text to stdout. Its exit status paragraph describes the values `Run`
// returns, and its option list the names `ParseArgs` accepts, so a change to either belongs here
// as well.
const char kUsage[] =
    "usage: miravel [options] [GAME_DIR]\n"
    "       miravel check [--json] [--strict] [--stats] GAME_DIR\n"
    "       miravel new [--shift-jis] DIR\n"
    "       miravel --list-commands [--html | --man] | --help | --version\n"
    "\n"
    "Plays the game in GAME_DIR (the current folder if it holds a script,\n"
    "otherwise the bundled demo).\n"
    "\n"
    "Options:\n"
    "  --headless          no window or sound device; a virtual clock\n"
    "  --events FILE       scripted input, one \"<time> <verb> [args]\" a line (headless);\n"
    "                      <time>: <ms>, +<ms>, or input (the game's next wait)\n"
    "  --dump FILE         at exit write the run's state as JSON\n"
    "  --screenshot FILE   at exit write what the window shows as PNG\n"
    "  --frames DIR        write every presented frame as PNG\n"
    "  --audio-out FILE    write the mixed sound as a WAV file\n"
    "  --video FILE        write the run as a video with its sound (headless):\n"
    "                      .mp4 (H.264, AAC), .webm (VP9, Opus), .mkv (lossless)\n"
    "  --max-ms N          stop after N virtual milliseconds (headless)\n"
    "  --list-commands     print the command reference (markdown) and exit;\n"
    "                      with --html as one HTML page, with --man as a man page\n"
    "  -h, --help          print this help and exit\n"
    "  --version           print the version and exit\n"
    "\n"
    "Tools:\n"
    "  miravel check [--json] [--strict] [--stats] GAME_DIR\n"
    "                      check a game's script without running it: arguments,\n"
    "                      labels, commands, phases, files, loops and routines,\n"
    "                      text that does not fit; exit 0 clean (warnings aside,\n"
    "                      unless --strict), 1 faults found, 2 the game cannot be\n"
    "                      read; --stats adds the script's statistics\n"
    "  miravel new [--shift-jis] DIR\n"
    "                      write a small working game to start from into DIR\n"
    "                      (its script UTF-8, or Shift-JIS)\n"
    "  miravel-pack create|list|extract|web|dist ...\n"
    "                      make, list and unpack arc.mra archives; publish a game\n"
    "                      for browsers, or as a folder players unpack and play\n"
    "  miravel-scramble pack|unpack ...\n"
    "                      write the script as one scrambled mrscene.dat/.zat file\n"
    "\n"
    "Exit status of a headless run: 0 at the end or a close, 1 after a script\n"
    "error, 3 after --max-ms; 2 for a usage error, a folder without a script or\n"
    "an output that cannot be written; 4 when an output failed during the run.\n"
    "Saved games and settings are written in the game folder (or the folder\n"
    "the script names with `savedir`); when the game folder cannot be written,\n"
    "in $XDG_DATA_HOME/miravel/<game folder name>.\n";

// Filled by `ParseArgs`. An empty string means the option was not given, and `CheckOutputs` later
// replaces the given output paths with absolute ones in place.
struct Options {
  bool headless = false;
  std::string events, dump, screenshot, frames, audioOut, video, game;
  // -1 stands for "not given". 0 is a value the user may pass, so `Run` tests for `maxMs >= 0`
  // when it asks for `--headless`.
  long long maxMs = -1;
};

// Every file and folder a run writes, by its option. All are checked before
// the game starts, so that a run never plays to its end for nothing.
struct Output {
  const char* option;
  // Points into the caller's `Options`, so that `CheckOutputs` can rewrite the path there; a row
  // must not outlive that object.
  std::string* path;  // empty: not asked for
  bool folder;
  // What the output's own writer asks of its path beside that (its kind), or null.
  bool (*check)(const std::string& path, std::string* error);
};
// Takes the options by non-const reference because the rows point at their strings. A new output
// option needs a row here, or its path is neither made absolute nor checked before the run.
std::vector<Output> Outputs(Options& o) {
  return {{"--dump", &o.dump, false, nullptr},
          {"--screenshot", &o.screenshot, false, nullptr},
          {"--frames", &o.frames, true, nullptr},
          {"--audio-out", &o.audioOut, false, nullptr},
          {"--video", &o.video, false, VideoWriter::Check}};
}

// Makes every output path absolute and checks that it can be written;
// false after telling which cannot.
bool CheckOutputs(Options& o) {
  for (const Output& out : Outputs(o)) {
    // Skipping here leaves the path empty, which `Run` goes on reading as "not asked for".
    if (out.path->empty()) continue;
    *out.path = fs::absolute(*out.path).lexically_normal().string();
    std::string error;
    // The writer's own check comes first, so a path of the wrong kind is reported in the writer's
    // words before the path is tested for writing.
    if (out.check && !out.check(*out.path, &error)) {
      std::fprintf(stderr, "miravel: %s\n", error.c_str());
      return false;
    }
    // Both helpers return the reason as text; an empty string means the path can be written.
    const std::string problem = out.folder ? OutputFolderProblem(*out.path) : OutputFileProblem(*out.path);
    if (problem.empty()) continue;
    std::fprintf(stderr, "miravel: cannot write %s %s: %s\n", out.option, out.path->c_str(), problem.c_str());
    return false;
  }
  return true;
}

// Ends the process with status 2 through `std::exit`, which does not destroy the callers' locals.
// `Run` and `ParseArgs` call it before a platform or an engine exists.
[[noreturn]] void UsageError(const std::string& what) {
  std::fprintf(stderr, "miravel: %s (see miravel --help)\n", what.c_str());
  std::exit(2);
}

// Reads the arguments from left to right, and the first one that prints or fails ends the program.
// `--help --bogus` therefore prints the help, while `--bogus --help` is a usage error. When an
// option is repeated, its last value stays.
Options ParseArgs(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Captures `i` by reference and steps it, so the loop does not see the value again as an
    // option. The next argument is taken whatever it looks like: `--dump --headless` names a dump
    // file "--headless" and leaves headless mode off.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) UsageError(a + " needs a value");
      return argv[++i];
    };
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "--version") {
      tools::PrintVersion("miravel");
      std::exit(0);
    } else if (a == "--list-commands") {
      tools::ReferenceFormat format = tools::ReferenceFormat::Markdown;
      // Only the argument right after `--list-commands` is looked at, without stepping `i`, since
      // the program exits below anyway.
      if (i + 1 < argc && std::strcmp(argv[i + 1], "--html") == 0) format = tools::ReferenceFormat::Html;
      if (i + 1 < argc && std::strcmp(argv[i + 1], "--man") == 0) format = tools::ReferenceFormat::Man;
      std::fputs(tools::CommandReference(format).c_str(), stdout);
      std::exit(0);
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--events") {
      o.events = value();
    } else if (a == "--dump") {
      o.dump = value();
    } else if (a == "--screenshot") {
      o.screenshot = value();
    } else if (a == "--frames") {
      o.frames = value();
    } else if (a == "--audio-out") {
      o.audioOut = value();
    } else if (a == "--video") {
      o.video = value();
    } else if (a == "--max-ms") {
      std::string v = value();
      char* end = nullptr;
      o.maxMs = std::strtoll(v.c_str(), &end, 10);
      // The whole value must be used up: "600" ends at the terminator and passes, "12x" stops at
      // the "x" and is refused, and "-5" is refused as negative.
      if (!end || *end || o.maxMs < 0) UsageError("--max-ms needs a number of milliseconds");
    } else if (a.size() > 1 && a[0] == '-') {
      // The size test lets a lone "-" through, which is then taken as GAME_DIR.
      UsageError("unknown option " + a);
    } else if (o.game.empty()) {
      o.game = a;
    } else {
      UsageError("only one GAME_DIR may be given");
    }
  }
  return o;
}

// The demo installed with the program (bin/../share/miravel/demo).
fs::path InstalledDemo() {
  std::error_code ec;
  // The link gives the program's real place, whatever the current folder is. With `ec` passed, a
  // failed read yields an empty path instead of an exception.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Folding the ".." parts gives the same form as `Run` gives the game folder, which it compares
  // with this path.
  return (exe.parent_path() / MIRAVEL_DEMO_DIR).lexically_normal();
}

// A GAME_DIR that was given is returned even if it holds no script, so the demo never takes its
// place. The searches below run only when none was given.
std::string FindGame(const Options& o) {
  // A script file given (as a file manager hands one over) names its folder.
  std::error_code ec;
  // A path that does not exist gives false here without throwing, is returned unchanged below, and
  // is then refused by `Run` as not a folder.
  if (!o.game.empty() && fs::is_regular_file(o.game, ec))
    return fs::absolute(o.game).parent_path().string();
  if (!o.game.empty()) return o.game;
  // The folder the program was started in (made absolute by the caller).
  if (FolderHasScript(".")) return ".";
  // The bundled demo: installed beside the program (bin/../share/miravel/demo),
  // or above the program's build folder in a checkout.
  fs::path installed = InstalledDemo();
  if (FolderHasScript(installed.string())) return installed.string();
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Climbs from the program's own folder and stops before the root. For /src/build/app/miravel it
  // tries /src/build/app, /src/build and then /src. An empty `exe` from a failed read ends the
  // loop at once.
  for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path()) {
    if (FolderHasScript((dir / "examples" / "demo").string())) return (dir / "examples" / "demo").string();
  }
  // Nothing was found: the current folder is returned so that `Run` can name it in its "no script"
  // message.
  return ".";
}

// Quotes and escapes a string for JSON. Bytes from 0x80 up pass through unchanged, so the caller
// has to supply UTF-8; script strings go through `SjisToUtf8` first.
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  // Unsigned, because with a signed char the bytes from 0x80 up would be negative and fall under
  // the `c < 0x20` test.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Every item of the menu bar that carries a check mark.
void CheckedItems(const std::vector<MenuEntry>& entries, std::vector<int>* out) {
  // Goes depth first, so the ids come out in menu order. A popup contributes its items but not its
  // own id.
  for (const MenuEntry& m : entries) {
    if (m.popup) CheckedItems(m.items, out);
    else if (m.checked) out->push_back(m.id);
  }
}

// What the menu bar and its dialogs set.
void WriteSettings(std::ostringstream& j, const Engine& e) {
  // Writes one member of the object `WriteDump` has open, ending in a comma, so another member has
  // to follow it.
  auto flag = [](bool b) { return b ? "true" : "false"; };
  const snd::SoundState& s = e.sound;
  const text::TextState& t = e.text;
  j << "  \"settings\": {\"full_screen\": " << flag(e.fullScreen)
    << ", \"text_speed\": " << t.window.speed << ", \"speed_choice\": " << t.speedChoice
    << ", \"page_at_a_time\": " << flag(t.pageAtATime)
    << ", \"auto_mode_delay\": " << t.wait.autoModeDelay
    << ", \"voice_attenuation\": " << s.voiceAttenuation
    << ", \"effect_attenuation\": " << s.effectAttenuation
    << ", \"music_attenuation\": " << s.baseMusicAttenuation.load()
    << ", \"sound_on\": " << flag(s.soundOn) << ", \"cd_on\": " << flag(s.cdOn)
    << ", \"cd_drive\": " << JsonString(SjisToUtf8(s.cdDrive))
    << ", \"stop_skip_at_unread\": " << flag(t.kidokuOn)
    << ", \"font\": " << JsonString(SjisToUtf8(t.window.defaultFontFace)) << ", \"checked\": [";
  std::vector<int> checked;
  CheckedItems(e.host.menuBar, &checked);
  for (size_t i = 0; i < checked.size(); ++i) j << (i ? ", " : "") << checked[i];
  j << "]},\n";
}

// Builds the whole JSON text in memory and writes it in one call. Returns false, after telling
// why, when that fails.
bool WriteDump(const std::string& path, const Engine& e, const RunResult& r, uint64_t timeMs,
               const std::vector<ShownMessage>& messages) {
  std::ostringstream j;
  // The last branch also takes every kind not named above it, so a new `RunResult` kind would be
  // dumped as "close" until it gets its own name.
  const char* exitName = r.kind == RunResult::End       ? "end"
                         : r.kind == RunResult::Error   ? "error"
                         : r.kind == RunResult::Timeout ? "timeout"
                         : r.kind == RunResult::Events  ? "events"
                                                        : "close";
  j << "{\n  \"exit\": \"" << exitName << "\",\n";
  if (r.kind == RunResult::Error || r.kind == RunResult::Events)
    j << "  \"error\": {\"caption\": " << JsonString(r.kind == RunResult::Events ? "events" : r.errorCaption)
      << ", \"message\": " << JsonString(r.errorMessage) << "},\n";
  j << "  \"numeric\": {";
  // Zero variables are left out, so the index cannot tell whether a comma is due; this flag does.
  // The lists below reset and reuse it.
  bool first = true;
  for (int i = 0; i < limits::kVariables; ++i) {
    // A reader of the dump has to take a missing number as 0, and a missing string below as empty.
    if (!e.vars.num[i]) continue;
    j << (first ? "" : ", ") << "\"" << i << "\": " << e.vars.num[i];
    first = false;
  }
  j << "},\n  \"string\": {";
  first = true;
  for (int i = 0; i < limits::kVariables; ++i) {
    if (e.vars.str[i].empty()) continue;
    j << (first ? "" : ", ") << "\"" << i << "\": " << JsonString(SjisToUtf8(e.vars.str[i]));
    first = false;
  }
  j << "},\n  \"time_ms\": " << timeMs << ",\n";
  WriteSettings(j, e);
  j << "  \"messages\": [";
  first = true;
  for (const auto& m : messages) {
    j << (first ? "" : ", ") << "{\"caption\": " << JsonString(m.caption)
      << ", \"text\": " << JsonString(m.text) << "}";
    first = false;
  }
  j << "],\n  \"lines\": [";
  first = true;
  for (const auto& l : e.printedLines) {
    j << (first ? "" : ", ") << JsonString(l);
    first = false;
  }
  j << "],\n  \"text\": [";
  first = true;
  for (const auto& l : e.shownLines) {
    j << (first ? "" : ", ") << JsonString(l);
    first = false;
  }
  j << "]\n}\n";
  const std::string text = j.str();
  if (WriteOutputFile(path, text.data(), text.size())) return true;
  std::fprintf(stderr, "miravel: cannot write the dump %s: %s\n", path.c_str(), std::strerror(errno));
  return false;
}

}  // namespace

// The program: the tools it carries, or a game played.
static int Run(int argc, char** argv) {
  // The tools the program carries answer --version as the program does.
  if (argc == 3 && std::strcmp(argv[2], "--version") == 0 &&
      (std::strcmp(argv[1], "check") == 0 || std::strcmp(argv[1], "new") == 0)) {
    tools::PrintVersion((std::string("miravel ") + argv[1]).c_str());
    return 0;
  }
  // The tool names count only as the first argument; a game folder called "check" can be given as
  // ./check.
  if (argc > 1 && std::strcmp(argv[1], "check") == 0) return tools::CheckMain(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "new") == 0) return tools::NewGameMain(argc, argv);
  Options o = ParseArgs(argc, argv);
  if (!o.headless && (!o.events.empty() || o.maxMs >= 0 || !o.audioOut.empty() || !o.video.empty()))
    UsageError("--events, --max-ms, --audio-out and --video need --headless");
  std::string game = fs::absolute(FindGame(o)).lexically_normal().string();
  if (!fs::is_directory(game)) {
    std::fprintf(stderr, "miravel: %s is not a folder\n", game.c_str());
    return 2;
  }
  // Must come before the platform is made, because the paths handed to it are the absolute ones
  // this call stores in `o`.
  if (!CheckOutputs(o)) return 2;
  const bool noScript = !FolderHasScript(game);
  const std::string noScriptMessage =
      "no script in " + game + " (looked for " + ScriptNamesTried() + ")";
  if (noScript) std::fprintf(stderr, "miravel: %s\n", noScriptMessage.c_str());
  // A headless run stops here. A windowed one goes on to open its window, so that the message can
  // be shown there too.
  if (noScript && o.headless) return 2;

  std::unique_ptr<Platform> platform;
  // Does not own the object: `platform` does. Null in a windowed run, which is how the dump code
  // below tells the two apart.
  HeadlessPlatform* headless = nullptr;
  if (o.headless) {
    HeadlessOptions ho;
    ho.eventsName = o.events;
    ho.framesDir = o.frames;
    ho.audioOut = o.audioOut;
    ho.videoOut = o.video;
    ho.maxMs = o.maxMs;
    auto h = std::make_unique<HeadlessPlatform>(ho);
    HeadlessPlatform::EndRunOnSignals();
    if (!o.events.empty()) {
      std::vector<uint8_t> bytes;
      if (!ReadWholeFile(o.events, &bytes, limits::kFileBytes)) {
        std::fprintf(stderr, "miravel: cannot read the events file %s\n", o.events.c_str());
        return 2;
      }
      std::vector<ScriptedEvent> events;
      std::string error;
      // The whole file is parsed before any event is added, so a faulty line means that no run
      // starts.
      if (!ParseEventScript(std::string(bytes.begin(), bytes.end()), &events, &error)) {
        std::fprintf(stderr, "miravel: %s: %s\n", o.events.c_str(), error.c_str());
        return 2;
      }
      h->AddEvents(events);
    }
    // Taken before the move, which leaves `h` null.
    headless = h.get();
    platform = std::move(h);
  } else {
    platform = OpenWindowPlatform(o.frames);
    if (!platform) return noScript ? 2 : 1;
    if (noScript) {
      platform->ShowFinalMessage("Miravel", noScriptMessage, MessageIcon::Error);
      return 2;
    }
  }

  // Built on `*platform` and declared after it, so it is destroyed first.
  auto engine = std::make_unique<GameEngine>(*platform);
  engine->keepLines = !o.dump.empty();
  // The installed demo belongs to the system, even where the player (root)
  // could write into it: its saves and settings go to the player's folder.
  if (fs::path(game) == InstalledDemo()) {
    engine->persist.dataFolder = JoinPath(UserDataFolder(), "miravel/demo");
    MakeFolders(engine->persist.dataFolder);
  }
  RunResult r = RunEngine(*engine, game);

  if (r.kind == RunResult::Error)
    std::fprintf(stderr, "%s\n%s\n", r.errorCaption.c_str(), r.errorMessage.c_str());
  if (r.kind == RunResult::Events) std::fprintf(stderr, "miravel: %s\n", r.errorMessage.c_str());
  // Every output is written (or tried) whatever failed before it.
  std::string error;
  // `written` collects the failures from here on; none of them returns early.
  bool written = platform->FinishOutputs(&error);
  if (!written) std::fprintf(stderr, "miravel: %s\n", error.c_str());
  if (!o.screenshot.empty()) {
    int w, h;
    std::vector<uint8_t> rgb = platform->CurrentPicture(&w, &h);
    if (!WritePng(o.screenshot, rgb.data(), w, h)) {
      std::fprintf(stderr, "miravel: cannot write the screenshot %s: %s\n", o.screenshot.c_str(),
                   std::strerror(errno));
      written = false;
    }
  }
  if (!o.dump.empty()) {
    // Virtual time for a headless run, the window platform's ticks otherwise. Only a headless run
    // has messages to list.
    uint64_t t = headless ? headless->Now() : platform->Ticks();
    static const std::vector<ShownMessage> none;
    // `&=` evaluates its right side even when `written` is already false; `&&` would skip the dump
    // after an earlier failure.
    written &= WriteDump(o.dump, *engine, r, t, headless ? headless->Messages() : none);
  }
  // A script or events error outranks a failed output: with both, the status is 1. A timeout gives
  // 3, or 4 when an output failed.
  switch (r.kind) {
    case RunResult::Error:
    case RunResult::Events: return 1;
    case RunResult::Timeout: return written ? 3 : 4;
    default: return written ? 0 : 4;
  }
}

int main(int argc, char** argv) {
  // `Run` has returned by the time the program exits, so its engine and platform are already
  // destroyed; `std::exit` called inside it would skip that.
  const int status = Run(argc, argv);
#ifdef __EMSCRIPTEN__
  // In the browser a run that waited (for the browser's turn, for a file to
  // reach IndexedDB) returned to the page at its first wait: this late
  // return ends nothing there, so the program ends itself.
  std::exit(status);
#endif
  return status;
}
