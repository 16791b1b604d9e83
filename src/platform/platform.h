// The one interface between the engine and the machine.
//
// Everything the engine needs from the operating system goes through a
// Platform handed to the Engine at construction: the millisecond clock and
// sleeping, one-event pumping, the window and its backing picture, pointer
// and key state, message boxes and input dialogs, the audio device, dynamic
// libraries, starting programs and opening documents, and registry lookups.
// Two implementations exist: the SDL2 one (a real window) and the headless
// one (a virtual clock and scripted input, for tests and automation).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mrv {

// ---------------------------------------------------------------------------
// Input events
// ---------------------------------------------------------------------------

enum class EventType : uint8_t {
  None,
  MouseMove,   // x, y
  MouseDown,   // x, y, button
  MouseUp,     // x, y, button
  Wheel,       // delta (positive = away from the player)
  KeyDown,     // key, repeat
  KeyUp,       // key
  Text,        // text (UTF-8)
  Menu,        // id (menu command 40001..)
  Timer,       // the 30 ms engine timer (timer 1)
  Close,       // the player asked to close the window (asked to confirm)
  Quit,        // the system asked the program to end (a signal): no question
  FocusLost,
  FocusGained,
};

enum MouseButton : uint8_t { kButtonLeft = 1, kButtonMiddle = 2, kButtonRight = 3 };

// Keys the engine distinguishes. Letters and digits use their ASCII upper
// case / digit code; everything else is listed here.
enum Key : int {
  kKeyNone = 0,
  kKeyBackspace = 8, kKeyTab = 9, kKeyReturn = 13, kKeyEscape = 27, kKeySpace = 32,
  kKeyLeft = 0x100, kKeyUp, kKeyRight, kKeyDown, kKeyPageUp, kKeyPageDown,
  kKeyHome, kKeyEnd, kKeyInsert, kKeyDelete,
  kKeyShift, kKeyControl, kKeyAlt,
  kKeyF1, kKeyF2, kKeyF3, kKeyF4, kKeyF5, kKeyF6, kKeyF7, kKeyF8, kKeyF9, kKeyF10,
  kKeyF11, kKeyF12,
  kKeyCount
};

// Maps an SDL key name ("Return", "Left Ctrl", "A", "F1") to a Key; kKeyNone if unknown.
Key KeyFromName(const std::string& name);

struct Event {
  EventType type = EventType::None;
  int x = 0, y = 0;         // pointer position in picture pixels
  int button = 0;           // MouseButton
  int delta = 0;            // wheel
  int key = kKeyNone;       // Key
  bool repeat = false;      // key auto-repeat
  int id = 0;               // menu command
  std::string text;         // text input, UTF-8
};

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------

enum class MessageButtons : uint8_t { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon : uint8_t { None, Error, Warning, Information, Question };
enum class MessageResult : uint8_t { Ok, Cancel, Yes, No };

// One slider of a settings dialog.
struct DialogSlider {
  std::string label;               // the caption above it (UTF-8)
  int min = 0, max = 100, value = 0;
  bool vertical = false;           // vertical: `max` at the top
  bool shown = true;               // false: left out of the dialog
};

// A modal settings dialog: sliders, or a drop-down list with OK and Cancel.
struct DialogSpec {
  std::string caption;             // UTF-8
  std::string text;                // a line above the controls, or empty
  std::string leftLabel, rightLabel;  // the ends of horizontal sliders ("速い", "遅い")
  std::vector<DialogSlider> sliders;
  std::vector<std::string> choices;   // the list's entries (UTF-8); empty: no list
  int choice = 0;                  // the entry selected
};

// The menu bar: top-level entries, each a command item or a pop-up.
struct MenuEntry {
  std::string label;               // UTF-8
  int id = -1;                     // the command an item posts (font items count from 0)
  bool popup = false;              // a pop-up holding `items`
  bool checked = false;            // the item carries a check mark
  std::vector<MenuEntry> items;
};

// A one-line edit field over the picture; the engine keeps its text and
// feeds it the player's keys, the platform draws it (with the input
// method's text being composed at its end).
struct EditField {
  int x = 0, y = 0, width = 0, height = 0;  // picture pixels
  int fontHeight = 16;
  std::string text;                // UTF-8
};

// ---------------------------------------------------------------------------
// Audio
// ---------------------------------------------------------------------------

// Fills `frames` stereo frames of signed 16-bit samples (interleaved L R).
// Runs on the audio thread in the SDL platform and on the main thread,
// driven by the virtual clock, in the headless one. Never blocks.
using AudioCallback = std::function<void(int16_t* out, int frames)>;

// What the engine waits for the player to do, told to the platform for as
// long as it waits: scripted input can wait for it (headless, the "input"
// time of an event) and aim at what it offers.
struct PlayerWait {
  enum class Kind : uint8_t {
    Click,       // a click or page wait, the backlog, a left-or-right click
    TimedClick,  // a timed wait that a click ends
    Choice,      // a selection: targets are its items, numbered from 1
    Buttons,     // a button wait: targets are its buttons by number
  };
  struct Target {
    int number = 0;      // the item's place from 1, or the button's number
    std::string text;    // the item as the player reads it (UTF-8); empty for buttons
    int x = 0, y = 0;    // where a click on it goes (picture pixels)
  };
  Kind kind = Kind::Click;
  std::vector<Target> targets;
  // A button wait of a custom selection (csel): its items whose buttons
  // can be pressed, as a selection's targets (numbered from 1 in its list).
  std::vector<Target> items;
};

struct DateTime {
  int year, month, day;        // 2026, 1..12, 1..31
  int weekday;                 // 0 = Sunday
  int hour, minute, second;
};

// ---------------------------------------------------------------------------
// The interface
// ---------------------------------------------------------------------------

// The host runs threads. The browser build has none: work meant for a
// thread of its own runs where the host calls the engine (the audio
// callback, the statement loop).
#ifdef __EMSCRIPTEN__
inline constexpr bool kHostThreads = false;
#else
inline constexpr bool kHostThreads = true;
#endif

// Where MIDI is rendered: by FluidSynth (a library loaded on the desktop),
// or in the browser, which has none, by the engine's own soundfont
// synthesizer.
#ifdef __EMSCRIPTEN__
inline constexpr bool kHostFluidSynth = false;
#else
inline constexpr bool kHostFluidSynth = true;
#endif

// Commands the engine runs between two calls of Platform::Busy: about a
// millisecond at most, so that a close request is seen at once; the engine
// tells the platform they took kBusyCommandsMs.
inline constexpr int kBusyCommands = 1024;
inline constexpr uint32_t kBusyCommandsMs = 1;

// The time a real frame takes, in ms: what a frame the script shows without
// waiting costs the engine (gfx::PacedFrames says which frames those are).
inline constexpr uint32_t kFrameMs = 16;

// Work that neither waits nor shows a frame (clearing the text window,
// filling the screen, decoding a picture or a sound, reading or writing a
// file) takes time too. The engine's thread adds up what it does in bytes
// (AddWork); once that comes to a frame's time (kFrameMs of
// kWorkBytesPerMs each) the engine tells the platform it was busy that
// long (Platform::Busy), so that on the virtual clock a loop of such
// commands ends at its time limit. A wait, and a frame shown, covers the
// work done before it: then the work is forgotten (ForgetWork). The costs,
// in bytes:
inline constexpr uint64_t kWorkBytesPerMs = uint64_t{1} << 20;    // a millisecond of work
inline constexpr uint64_t kWorkPixelByte = 1;                     // a byte of pixels filled or drawn
inline constexpr uint64_t kWorkDataByte = 1;                      // a byte read or written
inline constexpr uint64_t kWorkDecodedByte = 4;                   // a byte of a picture or a sound decoded (into new memory)
inline constexpr uint64_t kWorkFileOpen = uint64_t{16} << 10;     // a file looked up or opened
inline constexpr uint64_t kWorkDecoderOpen = uint64_t{4} << 20;   // a sound decoder opened (its format probed)
inline constexpr uint64_t kWorkFileSync = uint64_t{16} << 20;     // a file written through to the disk

namespace detail {
inline constinit thread_local uint64_t workDone = 0;  // bytes of work not yet charged or covered
}
inline void AddWork(uint64_t bytes) { detail::workDone += bytes; }
inline uint64_t WorkDone() { return detail::workDone; }
inline void ForgetWork() { detail::workDone = 0; }

class Platform {
 public:
  virtual ~Platform() = default;

  // --- clock ---------------------------------------------------------------
  virtual uint32_t Ticks() = 0;                 // milliseconds, wrapping
  // The local date and time (headless: a fixed start plus the virtual clock).
  virtual DateTime LocalTime() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // The engine worked for about `ms` without waiting (kBusyCommands
  // commands, work done, a frame shown without waiting: kFrameMs). True when the
  // player asked to close the program (the close button, SIGTERM), so that
  // a loop that never waits still ends. Headless, the virtual clock moves
  // that far, so a time limit also ends such a loop, and a due "close"
  // event is seen.
  virtual bool Busy(uint32_t ms) = 0;
  virtual bool IsHeadless() const = 0;

  // --- window and picture -----------------------------------------------------
  // Creates (or resizes) the window for a picture of width x height.
  virtual void SetPictureSize(int width, int height) = 0;
  virtual void SetCaption(const std::string& utf8) = 0;
  virtual void ShowWindow(bool show) = 0;
  // Minimises the window (leaving full screen first).
  virtual void MinimizeWindow() = 0;
  virtual int ScreenDepth() = 0;               // bits per pixel of the display
  virtual void ScreenSize(int* width, int* height) = 0;
  // Shows a picture: 24-bit BGR rows, bottom-up, `stride` bytes a row.
  virtual void Present(const uint8_t* pixels, int width, int height, int stride) = 0;
  // A movie picture that covers the whole picture, shown in its place and
  // scaled to it until the next Present: BeginMoviePicture gives the rows to
  // write it into (width x height, top-down, *stride bytes apart, four
  // bytes a pixel: blue, green, red, unused), ShowMoviePicture shows them.
  // Null where the platform shows only pictures it was given whole
  // (headless, or while it writes --frames): the caller then draws the
  // movie into the picture and presents that.
  virtual uint8_t* BeginMoviePicture(int width, int height, int* stride) {
    (void)width, (void)height, (void)stride;
    return nullptr;
  }
  virtual void ShowMoviePicture() {}
  // What the window shows now, as top-down RGB rows (for screenshots).
  virtual std::vector<uint8_t> CurrentPicture(int* width, int* height) = 0;
  // The window system's handle of the main window for plug-ins (the X11
  // window id), or null.
  virtual void* NativeWindow() = 0;

  // --- input ------------------------------------------------------------------
  // Takes at most one event; false if none is waiting.
  virtual bool PumpOne(Event* out) = 0;
  // Takes the first waiting event of this type out of the queue, if any.
  bool TakePending(EventType type, Event* out) {
    return TakePendingIf([type](const Event& e) { return e.type == type; }, out);
  }
  virtual bool IsKeyDown(int key) = 0;
  virtual void PointerPos(int* x, int* y) = 0;
  virtual void WarpPointer(int x, int y) = 0;

  // --- dialogs ------------------------------------------------------------
  virtual MessageResult MessageBox(const std::string& caption, const std::string& text,
                                   MessageButtons buttons, MessageIcon icon) = 0;
  // Asks for a line of text; false when cancelled. `text` holds the default.
  virtual bool InputDialog(const std::string& caption, const std::string& prompt,
                           std::string* text) = 0;
  // Runs a settings dialog until the player closes it; `changed` is called
  // whenever a slider moves, with the dialog as it stands. False when a list
  // dialog was cancelled (its values then stay as they were given).
  virtual bool RunDialog(DialogSpec* dialog,
                         const std::function<void(const DialogSpec&)>& changed) = 0;

  // --- menu bar, full screen, edit field --------------------------------------
  // Shows `bar` as the window's menu bar (empty: no menu bar). Choosing an
  // item posts a Menu event with its id. Alt+Enter and F11 post 40029.
  virtual void SetMenuBar(const std::vector<MenuEntry>& bar) = 0;
  // Full screen: the picture scaled to the whole screen with its aspect
  // kept (the display mode stays); the menu bar shows while the pointer is
  // in the top rows. Off: the window as before.
  virtual void SetFullScreen(bool on) = 0;
  // Shows the edit field over the picture, or hides it (null).
  virtual void ShowEditField(const EditField* field) = 0;
  // The box that tells why the run ends (a script error, a failed start):
  // an OK button; nothing runs after it. `note`, when given, is a line for
  // players shown apart below the message. Headless, nobody is asked to
  // close it.
  virtual void ShowFinalMessage(const std::string& caption, const std::string& text,
                                MessageIcon icon, const std::string& note = "") {
    MessageBox(caption, note.empty() ? text : text + "\n\n" + note, MessageButtons::Ok, icon);
  }

  // --- waiting for the player -----------------------------------------------
  // The engine waits for the player as `wait` says until the next call; null
  // when it no longer waits. The pointer stays valid until then.
  virtual void SetPlayerWait(const PlayerWait* wait) { (void)wait; }

  // --- outputs ------------------------------------------------------------
  // Writes what is still owed of the files the platform writes as the run
  // goes (--frames; headless also --audio-out and --video), once the run is
  // over. False when one could not be written whole; *error says which.
  virtual bool FinishOutputs(std::string* error) {
    (void)error;
    return true;
  }

  // --- audio --------------------------------------------------------------
  // Opens the device at 44100 Hz, 16-bit stereo. False when there is none.
  virtual bool OpenAudio(AudioCallback callback) = 0;
  virtual void CloseAudio() = 0;
  virtual void LockAudio() = 0;
  virtual void UnlockAudio() = 0;

  // --- dynamic libraries ------------------------------------------------------
  virtual void* LoadLibrary(const std::string& path) = 0;
  virtual void* GetSymbol(void* library, const std::string& name) = 0;

  // --- programs, documents, registry --------------------------------------------
  // Starts a program without a shell, in `folder`. With `reply`, its
  // environment holds MIRAVEL_REPLY, the path of a Unix datagram socket to
  // which it may send one message number as text ("1034" or "0x40a").
  // Returns the program's handle (> 0), or 0 if it could not be started.
  virtual int StartProcess(const std::vector<std::string>& argv, const std::string& folder,
                           bool reply) = 0;
  // Waits at most `ms` for news of a program started with `reply`: the
  // message number it sent, kProgramEnded when it ended without one, 0 when
  // neither happened yet. After a message or the end the handle is spent.
  virtual int ProgramReply(int handle, uint32_t ms) = 0;
  // Opens a document or address with the desktop's default handler.
  virtual bool OpenDocument(const std::string& target) = 0;

  // --- the player's consent ------------------------------------------------------
  // Asks the player whether the game may go on as `text` (UTF-8) says: true
  // only for a yes. Headless, the next answer event must be "yes".
  virtual bool AskPermission(const std::string& text) {
    return MessageBox("確認", text, MessageButtons::YesNo, MessageIcon::Warning) == MessageResult::Yes;
  }
  // The answer remembered for the game (its folder's real path) and `what`
  // (a program or an address): true with *allowed set, false when the
  // player was never asked. Kept in the user's settings, never in the game
  // folder, which the game could fill in itself.
  virtual bool RememberedPermission(const std::string& game, const std::string& what,
                                    bool* allowed) = 0;
  virtual void RememberPermission(const std::string& game, const std::string& what,
                                  bool allowed) = 0;
  // Whether the player lets the game (its folder's real path) go on with
  // `what`: the answer remembered, or else `question` asked and its answer
  // remembered. A refusal is said on standard error.
  bool PlayerAllows(const std::string& game, const std::string& what, const std::string& question);
  // A string value of the per-user registry (UTF-8 key path with "\"
  // between its parts, and value name; both without regard to ASCII case).
  virtual bool RegistryGet(const std::string& key, const std::string& value,
                           std::string* out) = 0;

  // --- folders and instance lock -------------------------------------------------
  // Takes the single-instance lock for the game folder; false if another
  // instance holds it. One lock per user and per folder (its device and
  // inode: other spellings of its path and bind mounts meet the same lock),
  // in a folder only the user can write.
  virtual bool AcquireInstanceLock(const std::string& gameFolder) = 0;
  virtual void ReleaseInstanceLock() = 0;
  // Makes the private temporary folder; returns its path ending in "/". The
  // first call also removes the temporary folders of this user's runs that
  // have ended (killed, or crashed).
  virtual std::string MakeTempFolder() = 0;
  virtual void RemoveTempFolder(const std::string& path) = 0;

  // --- the debug window ---------------------------------------------------------
  // A second, small window for script authors: a read-only text box and a
  // "ステップ実行" (step execution) check box. Opens it with its top-left
  // corner at (x, y) from the main window's top-left corner; false when it
  // cannot be made. The player closes it with its close box.
  virtual bool OpenDebugWindow(int x, int y) = 0;
  virtual void CloseDebugWindow() = 0;
  virtual bool DebugWindowOpen() = 0;
  // Replaces the text box's text (UTF-8, lines end in "\r\n").
  virtual void SetDebugText(const std::string& utf8) = 0;
  // The step-execution box is ticked.
  virtual bool DebugStepChecked() = 0;

  // --- text: waiting for the player ---------------------------------------------
  // Takes the first waiting event that `match` accepts out of the queue, if
  // any; key and pointer state still follow it.
  virtual bool TakePendingIf(const std::function<bool(const Event&)>& match, Event* out) = 0;
  // Shows a pointer image over the window: `rgba` holds width x height pixels
  // (R, G, B, A, top-down rows), (hotX, hotY) is its hot spot. A null image
  // brings back the platform's arrow.
  virtual void SetPointerImage(const uint8_t* rgba, int width, int height, int hotX,
                               int hotY) = 0;
};

}  // namespace mrv

namespace mrv {

// Thrown by a platform (or the engine) to end the run without a script
// error: the script's `end`, the window closed, the headless time limit, a
// scripted event that cannot apply to what the game shows.
struct RunEnd {
  enum Kind { End, Close, Timeout, Events } kind;
  std::string why = {};  // Events: the scripted input that could not apply, and why
};

// What ProgramReply gives once a started program has ended without a message.
inline constexpr int kProgramEnded = -1;

class PngWriter;

// Writes the presented pictures into a folder, one file for each picture
// that differs from the one before it: "NNNNNN_<ms>ms.png" for a picture
// presented once, "NNNNNN_<first>ms-<last>ms.png" for one presented again
// unchanged until <last> (NNNNNN counts the files from 1). Each picture is
// coded as it is presented, against the one before (platform/png_writer.h);
// its file is written once the next different picture (or Flush) closes its
// span. A file that cannot be written is reported on stderr and counted
// (Failures).
class FrameWriter {
 public:
  explicit FrameWriter(std::string folder);
  ~FrameWriter();
  FrameWriter(const FrameWriter&) = delete;
  FrameWriter& operator=(const FrameWriter&) = delete;
  bool On() const { return !folder_.empty(); }
  // A bottom-up BGR picture.
  void Write(uint64_t ms, const uint8_t* pixels, int width, int height, int stride);
  // Writes the open span's file.
  void Flush();
  // Files that could not be written so far.
  int Failures() const { return failures_; }

 private:
  void Close();                      // writes the open span's file
  std::string folder_;
  std::unique_ptr<PngWriter> png_;
  int number_ = 0;                   // files named so far
  bool open_ = false;                // a picture whose span is not yet closed
  uint64_t first_ = 0, last_ = 0;    // its first and last presentation, in ms
  std::span<const uint8_t> file_;    // its file, held by png_
  int failures_ = 0;
};

// Converts a bottom-up BGR picture with the given stride to top-down RGB.
std::vector<uint8_t> BgrBottomUpToRgb(const uint8_t* pixels, int width, int height, int stride);

}  // namespace mrv
