// The headless platform: no window, no sound device, a virtual clock that
// jumps ahead when the engine sleeps, and input read from an event script.
// Every run with the same game and events is the same run.
#pragma once

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "platform/posix.h"
#include "platform/video.h"

namespace mrv {

struct HeadlessOptions {
  std::string framesDir;      // write every presented frame here as PNG (empty: off)
  std::string audioOut;       // write the mixed sound here as WAV (empty: off)
  int64_t maxMs = -1;         // stop after this many virtual ms (-1: never)
  std::string videoOut;       // write the run here as a video with its sound (empty: off)
  std::string eventsName = "events";  // the events file, as messages name it
};

// One event of an event script. Its time is known at once, or only once the
// events before it have come (after a time field "input", which waits for
// the game to wait for the player).
struct ScriptedEvent {
  static constexpr uint32_t kNotYet = 0xFFFFFFFFu;
  uint32_t at = 0;           // virtual ms; kNotYet until its time is known
  enum Timing : uint8_t { kAbsolute, kRelative, kInput };
  Timing timing = kAbsolute; // how `at` follows when it is not known yet
  uint32_t ms = 0;           // kAbsolute: the time; kRelative: ms after the event before
  int line = 0;              // the line of the events file it comes from
  std::string text;          // that line without its time, for messages
  Event event;
  bool isAnswer = false;     // an answer to the next message box / input dialog
  std::string answer;        // yes | no | ok | cancel | text
  enum DebugAction : uint8_t { kNoDebug, kDebugStepOn, kDebugStepOff, kDebugClose };
  DebugAction debug = kNoDebug;  // a click in the debug window instead of an event
  enum Aim : uint8_t { kNoAim, kChoose, kButton };
  Aim aim = kNoAim;          // a click on an item of the selection or a button of the wait
  std::string target;        // kChoose: the item's number from 1 or its text; kButton: the number
};

// Parses an event script. On a malformed line returns false and describes
// it in *error ("events line N: ...").
bool ParseEventScript(const std::string& text, std::vector<ScriptedEvent>* out,
                      std::string* error);

// A message box or dialog the headless platform was asked to show.
struct ShownMessage {
  std::string caption, text;  // UTF-8
};

class HeadlessPlatform : public PosixPlatform {
 public:
  explicit HeadlessPlatform(HeadlessOptions options = {});
  ~HeadlessPlatform() override;
  // From now on SIGTERM, SIGINT and SIGHUP end the run as a close does (the
  // temporary folder and the lock are removed on the way out); a second
  // signal ends the process at once. For the program, once: a test that
  // makes platforms keeps the default actions.
  static void EndRunOnSignals();

  void AddEvents(const std::vector<ScriptedEvent>& events);
  // What OpenDocument was asked to open, in order: a headless run opens
  // nothing on the desktop.
  const std::vector<std::string>& OpenedDocuments() const { return opened_; }
  bool OpenDocument(const std::string& target) override {
    opened_.push_back(target);
    return true;
  }
  // Permissions: asked with an answer event ("yes" allows), kept for this
  // run only, so that an automated run never changes the player's answers.
  bool AskPermission(const std::string& text) override;
  bool RememberedPermission(const std::string& game, const std::string& what,
                            bool* allowed) override;
  void RememberPermission(const std::string& game, const std::string& what, bool allowed) override;
  const std::vector<ShownMessage>& Messages() const { return messages_; }
  // Virtual milliseconds since the start.
  uint64_t Now() const { return now_; }
  // Returns when every frame presented so far has its file (--frames).
  void FlushFrames() { frames_.Flush(); }
  // Writes what is still owed at the end of the run: the last frames
  // (--frames) and the end of the video (--video) at the present virtual
  // time. False when a file could not be written whole; *error says which.
  bool FinishOutputs(std::string* error) override;

  uint32_t Ticks() override { return static_cast<uint32_t>(now_); }
  // 2027-01-01 00:00:00 (a Friday) plus the virtual clock, so runs repeat.
  DateTime LocalTime() override;
  void Sleep(uint32_t ms) override;
  bool Busy(uint32_t ms) override;
  bool IsHeadless() const override { return true; }

  void SetPictureSize(int width, int height) override;
  void SetCaption(const std::string& utf8) override { caption_ = utf8; }
  void ShowWindow(bool show) override { shown_ = show; }
  void MinimizeWindow() override { minimized_ = true; }
  int ScreenDepth() override { return 32; }
  void ScreenSize(int* width, int* height) override { *width = 1920; *height = 1080; }
  void Present(const uint8_t* pixels, int width, int height, int stride) override;
  std::vector<uint8_t> CurrentPicture(int* width, int* height) override;
  void* NativeWindow() override { return nullptr; }

  bool PumpOne(Event* out) override;
  bool IsKeyDown(int key) override;
  void PointerPos(int* x, int* y) override { *x = pointerX_; *y = pointerY_; }
  void WarpPointer(int x, int y) override { pointerX_ = x; pointerY_ = y; }

  MessageResult MessageBox(const std::string& caption, const std::string& text,
                           MessageButtons buttons, MessageIcon icon) override;
  bool InputDialog(const std::string& caption, const std::string& prompt,
                   std::string* text) override;
  // Answered by "answer ok" (as it stands), "answer cancel", the sliders'
  // positions in order ("answer 10 20 30"), or the list entry's text.
  bool RunDialog(DialogSpec* dialog,
                 const std::function<void(const DialogSpec&)>& changed) override;

  void SetMenuBar(const std::vector<MenuEntry>& bar) override { menuBar_ = bar; }
  void SetFullScreen(bool on) override { fullScreen_ = on; }
  void ShowEditField(const EditField* field) override;
  const std::vector<MenuEntry>& MenuBar() const { return menuBar_; }
  bool FullScreen() const { return fullScreen_; }
  // The edit field as last shown; empty optional when none is shown.
  const EditField* ShownEditField() const { return editShown_ ? &edit_ : nullptr; }
  // Recorded (without the note); the run ends without waiting for an answer.
  void ShowFinalMessage(const std::string& caption, const std::string& text,
                        MessageIcon icon, const std::string& note = "") override;

  bool OpenAudio(AudioCallback callback) override;
  void CloseAudio() override;
  void LockAudio() override {}
  void UnlockAudio() override {}

  // Waits for the program in real time, and moves the virtual clock as far.
  int ProgramReply(int handle, uint32_t ms) override;

  bool OpenDebugWindow(int x, int y) override;
  void CloseDebugWindow() override { debugOpen_ = false; }
  bool DebugWindowOpen() override;
  void SetDebugText(const std::string& utf8) override { debugText_ = utf8; }
  bool DebugStepChecked() override;
  // The debug window's text as last set.
  const std::string& DebugText() const { return debugText_; }

  bool TakePendingIf(const std::function<bool(const Event&)>& match, Event* out) override;
  void SetPlayerWait(const PlayerWait* wait) override { wait_ = wait; }
  void SetPointerImage(const uint8_t* rgba, int width, int height, int hotX, int hotY) override;

  const std::string& Caption() const { return caption_; }
  bool Minimized() const { return minimized_; }
  // The pointer image last set: width x height RGBA, empty for the arrow.
  const std::vector<uint8_t>& PointerImage() const { return pointerImage_; }

 private:
  // Moves the virtual clock, mixing sound up to it; a wait (not the time
  // the engine was busy) forgets the work done before it.
  void Advance(uint64_t ms, bool waited = true);
  void Apply(const Event& e);      // updates key and pointer state for a delivered event
  ScriptedEvent NextAnswer();      // waits for the answer to a dialog
  void ApplyDebugEvents();          // the player's due clicks in the debug window
  void FailWav();                  // the --audio-out file cannot be written
  // Finds the times that can be known now: after the events already come,
  // and (withInput) the "input" time of the first event while the game waits.
  void Resolve(bool withInput);
  void Taken(std::deque<ScriptedEvent>::iterator it);  // removes a delivered event
  bool Waiting() const { return wait_ || editShown_; }
  std::string WaitState() const;   // what the game waits for, for messages
  [[noreturn]] void Fail(const ScriptedEvent& e, const std::string& why) const;
  void Aim(std::deque<ScriptedEvent>::iterator it);  // a choose or button event into its click

  HeadlessOptions options_;
  uint64_t now_ = 0;               // virtual clock
  uint64_t nextTimer_ = 30;        // due time of the next 30 ms timer event
  std::deque<ScriptedEvent> queue_;// scripted events not yet delivered, in time order
  uint64_t lastAt_ = 0;            // the time of the last event delivered
  const PlayerWait* wait_ = nullptr;  // what the game waits for the player to do, or null
  std::vector<bool> keys_ = std::vector<bool>(kKeyCount, false);
  int pointerX_ = 0, pointerY_ = 0;
  int width_ = 640, height_ = 480;
  ZeroedBlock picture_;            // last presented picture: bottom-up BGR rows (none yet: black)
  int stride_ = 640 * 3;           // bytes of one of its rows
  FrameWriter frames_;             // --frames
  std::unique_ptr<VideoWriter> video_;  // --video
  std::string caption_;
  bool toldWaiting_ = false;       // the wait for a missing answer was reported
  bool shown_ = false;
  bool minimized_ = false;         // MinimizeWindow was called
  std::vector<ShownMessage> messages_;
  std::vector<std::string> opened_;  // the documents and addresses asked to be opened
  std::map<std::pair<std::string, std::string>, bool> permissions_;  // (game, what) -> allowed
  std::vector<MenuEntry> menuBar_;     // the menu bar as last set
  bool fullScreen_ = false;
  EditField edit_;                     // the edit field, while editShown_
  bool editShown_ = false;
  std::vector<uint8_t> pointerImage_;  // the custom pointer, empty: the arrow
  bool debugOpen_ = false;         // the debug window
  bool debugStep_ = false;         // its step-execution box
  std::string debugText_;
  AudioCallback audio_;            // the mixer, pulled on the virtual clock
  uint64_t audioFrames_ = 0;       // frames mixed so far
  FILE* wav_ = nullptr;            // --audio-out file
  uint64_t wavBytes_ = 0;
  bool wavFailed_ = false;         // a write of it failed (told once)
};

}  // namespace mrv
