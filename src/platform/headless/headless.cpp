/*
 * Runs the engine without window or sound device, driven by a script of timed events and a virtual
 * clock. ParseEventScript turns the text into queued events, and AddEvents hands them to the
 * platform. Time passes through Advance, which also ends the run on a signal or at the time limit
 * and mixes the sound due. PumpOne, TakePendingIf and NextAnswer draw on the one queue: each calls
 * Resolve first, because a time after an "input" line depends on when the game waited.
 * FinishOutputs belongs after the last picture and sound, since it closes the recordings at the
 * present virtual time.
 */
#include "platform/headless/headless.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

namespace mrv {

// ---------------------------------------------------------------------------
// Event scripts
// ---------------------------------------------------------------------------

static bool ParseInt(const std::string& s, long long* v) {
  // strtoll reads an empty string as 0 with nothing left over, so it has to be refused here.
  if (s.empty()) return false;
  char* end = nullptr;
  *v = std::strtoll(s.c_str(), &end, 10);
  // The whole string must be the number: "12" passes, "12x" does not. A value out of range does
  // not fail but comes back as the nearest long long.
  return end && *end == '\0';
}

// Each line becomes one or more events with the same line number and text. Up to the first "input"
// line times are worked out here; from there on they are left for HeadlessPlatform::Resolve. On
// failure the events of the earlier lines stay in *out.
bool ParseEventScript(const std::string& text, std::vector<ScriptedEvent>* out,
                      std::string* error) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  long long last = 0;
  bool waits = false;  // an "input" time came before: later times follow it
  // -1 means unknown, so the first click at an ordinary position gets a move before it.
  int px = -1, py = -1;  // where the scripted pointer is
  auto fail = [&](const std::string& what) {
    *error = "events line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // getline leaves the carriage return of a CRLF file, which would otherwise end up in the last
    // argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream words(line.substr(start));
    std::string when, verb;
    words >> when >> verb;
    if (verb.empty()) return fail("expected \"<ms>|+<ms>|input <verb> [args]\"");
    ScriptedEvent se;
    se.line = lineNo;
    long long t = 0;
    if (when == "input") {
      se.timing = ScriptedEvent::kInput;
      waits = true;
    } else {
      bool relative = when[0] == '+';
      if (!ParseInt(relative ? when.substr(1) : when, &t) || t < 0)
        return fail("bad time \"" + when + "\"");
      // Before any "input" line, "+50" after a line at 100 becomes 150, and an equal time is
      // allowed. After one, t stays the bare number, as there is no known time to add it to or
      // compare it with.
      if (!waits) {
        t = relative ? last + t : t;
        if (t < last) return fail("time goes backwards");
      }
      // kNotYet is the largest uint32_t and marks an unknown time, so a real time must stay below
      // it.
      if (t >= ScriptedEvent::kNotYet) return fail("time too large");
      se.timing = relative ? ScriptedEvent::kRelative : ScriptedEvent::kAbsolute;
      se.ms = static_cast<uint32_t>(t);
    }
    if (!waits) last = t;
    std::string rest;
    std::getline(words, rest);
    size_t r = rest.find_first_not_of(" \t");
    rest = r == std::string::npos ? "" : rest.substr(r);
    se.text = verb + (rest.empty() ? "" : " " + rest);
    // Known now, or once the game has waited.
    se.at = waits ? ScriptedEvent::kNotYet : static_cast<uint32_t>(t);
    if (!waits) se.timing = ScriptedEvent::kAbsolute;
    // The events after the first of a line come with it.
    const size_t first = out->size();
    // The destructor runs at the end of every pass of the loop, whichever verb was read. For
    // "input lclick 10 20" the move keeps kInput, while the press and release become kRelative
    // with 0 ms; otherwise each would need a wait of the game to itself.
    struct LineEnd {
      std::vector<ScriptedEvent>* out;
      size_t first;
      ~LineEnd() {
        for (size_t i = first + 1; i < out->size(); ++i)
          if ((*out)[i].at == ScriptedEvent::kNotYet) {
            (*out)[i].timing = ScriptedEvent::kRelative;
            (*out)[i].ms = 0;
          }
      }
    } lineEnd{out, first};

    Event& e = se.event;
    auto readXY = [&](int* x, int* y) {
      std::istringstream a(rest);
      long long vx, vy;
      std::string sx, sy, extra;
      a >> sx >> sy >> extra;
      if (!ParseInt(sx, &vx) || !ParseInt(sy, &vy) || !extra.empty()) return false;
      *x = static_cast<int>(vx);
      *y = static_cast<int>(vy);
      return true;
    };
    if (verb == "lclick" || verb == "rclick" || verb == "move") {
      int x, y;
      if (!readXY(&x, &y)) return fail(verb + " needs X Y");
      // A click elsewhere than the last scripted position is preceded by a move, as from a real
      // mouse. A second click on the same spot adds only the press and release.
      if (verb != "move" && (x != px || y != py)) {
        ScriptedEvent mv = se;
        mv.event.type = EventType::MouseMove;
        mv.event.x = x;
        mv.event.y = y;
        out->push_back(mv);
      }
      px = x;
      py = y;
      e.x = x;
      e.y = y;
      if (verb == "move") {
        e.type = EventType::MouseMove;
        out->push_back(se);
      } else {
        e.button = verb == "lclick" ? kButtonLeft : kButtonRight;
        e.type = EventType::MouseDown;
        // e refers into se and push_back copies, so the same se can be changed to MouseUp and
        // queued again.
        out->push_back(se);
        e.type = EventType::MouseUp;
        out->push_back(se);
      }
    } else if (verb == "wheel") {
      long long n;
      if (!ParseInt(rest, &n)) return fail("wheel needs N");
      e.type = EventType::Wheel;
      e.delta = static_cast<int>(n);
      // The script gives no position for the wheel; it turns where the last move or click left the
      // pointer.
      e.x = px;
      e.y = py;
      out->push_back(se);
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
      Key k = KeyFromName(rest);
      if (k == kKeyNone) return fail("unknown key \"" + rest + "\"");
      e.key = k;
      // "key" passes both this test and the next, giving a press and a release; "keydown" and
      // "keyup" pass one each.
      if (verb != "keyup") {
        e.type = EventType::KeyDown;
        out->push_back(se);
      }
      if (verb != "keydown") {
        e.type = EventType::KeyUp;
        out->push_back(se);
      }
    } else if (verb == "text") {
      e.type = EventType::Text;
      e.text = rest;
      out->push_back(se);
    } else if (verb == "menu") {
      long long id;
      if (!ParseInt(rest, &id)) return fail("menu needs ID");
      e.type = EventType::Menu;
      e.id = static_cast<int>(id);
      out->push_back(se);
    } else if (verb == "answer") {
      if (rest.empty()) return fail("answer needs yes|no|ok|cancel|TEXT");
      se.isAnswer = true;
      se.answer = rest;
      out->push_back(se);
    } else if (verb == "debugstep" || verb == "debugclose") {
      if (verb == "debugclose" ? !rest.empty() : rest != "on" && rest != "off")
        return fail(verb == "debugclose" ? "debugclose takes nothing" : "debugstep needs on|off");
      se.debug = verb == "debugclose" ? ScriptedEvent::kDebugClose
                 : rest == "on"       ? ScriptedEvent::kDebugStepOn
                                      : ScriptedEvent::kDebugStepOff;
      out->push_back(se);
    } else if (verb == "close") {
      e.type = EventType::Close;
      out->push_back(se);
    } else if (verb == "choose" || verb == "button") {
      long long n;
      // A button can be named by number alone, while a choice may also be given by its text.
      // Whether the target exists is not known until the event is due, when Aim looks it up.
      if (rest.empty() || (verb == "button" && !ParseInt(rest, &n)))
        return fail(verb == "choose" ? "choose needs N or TEXT" : "button needs N");
      se.aim = verb == "choose" ? ScriptedEvent::kChoose : ScriptedEvent::kButton;
      se.target = rest;
      out->push_back(se);
      // Back to unknown, so the next click brings its own move even if it repeats the earlier
      // position.
      px = py = -1;  // the pointer goes where the target is
    } else {
      return fail("unknown verb \"" + verb + "\"");
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// The platform
// ---------------------------------------------------------------------------

// Set by the signal handler of EndRunOnSignals: 1 when a signal came, 2 once
// the run has been told. A signal handler can reach no object, so this is
// the platform's one global.
static volatile sig_atomic_t gSignalled = 0;

// A value of 2 is kept, so a signal of another kind that arrives on the way out does not make
// Advance throw a second time.
static void OnSignal(int) { gSignalled = gSignalled ? gSignalled : 1; }

void HeadlessPlatform::EndRunOnSignals() {
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sa.sa_flags = SA_RESETHAND;  // the second one takes the default action
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &sa, nullptr);
}

// options_ is declared before frames_ and so is initialised first; frames_ must read the folder
// from the member, as the parameter has been moved from.
HeadlessPlatform::HeadlessPlatform(HeadlessOptions options)
    : options_(std::move(options)), frames_(options_.framesDir) {
  // Rows of 24-bit pixels are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (120 +
  // 31) / 32 * 4 gives 16.
  stride_ = ((24 * width_ + 31) / 32) * 4;
  if (!options_.videoOut.empty()) video_ = std::make_unique<VideoWriter>(options_.videoOut);
}

bool HeadlessPlatform::FinishOutputs(std::string* error) {
  // Closing the sound comes first because it writes the final header, and a failure there must
  // show in wavFailed_ before it is read.
  CloseAudio();
  bool ok = !wavFailed_;
  if (wavFailed_) *error = "the sound " + options_.audioOut + " could not be written whole";
  if (frames_.On()) {
    frames_.Flush();
    if (int failed = frames_.Failures()) {
      *error += (error->empty() ? "" : "; ") + std::to_string(failed) +
                " frame files could not be written in " + options_.framesDir;
      ok = false;
    }
  }
  if (video_) {
    // Brings the video up to the present with the last picture, which may have been standing since
    // long before the end.
    video_->Advance(now_, picture_.empty() ? nullptr : picture_.data(), width_, height_, stride_);
    std::string why;
    if (!video_->Finish(now_, &why)) {
      *error += (error->empty() ? "" : "; ") + why;
      ok = false;
    }
    // A later call finds no video and does not finish it twice.
    video_.reset();
  }
  return ok;
}

// Covers a run that ends without FinishOutputs. After it this does nothing, as wav_ is already
// null.
HeadlessPlatform::~HeadlessPlatform() { CloseAudio(); }

void HeadlessPlatform::AddEvents(const std::vector<ScriptedEvent>& events) {
  // The sort below is stable because the move, press and release of one click share a time and
  // must keep their order.
  for (const auto& e : events) queue_.push_back(e);
  // Times that follow the game's waits keep their order.
  if (std::all_of(queue_.begin(), queue_.end(),
                  [](const ScriptedEvent& e) { return e.at != ScriptedEvent::kNotYet; }))
    std::stable_sort(queue_.begin(), queue_.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.at < b.at; });
}

// Walks the queue with the time of the event before, starting from the last one delivered, and
// stops at an "input" time it cannot settle yet. If the last event came at 500 and the game waits
// at 800, "input" becomes 800 and a "+50" after it 850.
void HeadlessPlatform::Resolve(bool withInput) {
  uint64_t before = lastAt_;
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (it->at == ScriptedEvent::kNotYet) {
      uint64_t at = before;
      switch (it->timing) {
        // An absolute time that has already passed moves up to the event before it, so the order
        // of the script holds.
        case ScriptedEvent::kAbsolute: at = std::max<uint64_t>(it->ms, before); break;
        case ScriptedEvent::kRelative: at = before + it->ms; break;
        case ScriptedEvent::kInput:
          // After the event before it has come, once the game waits.
          if (!withInput || it != queue_.begin() || !Waiting()) return;
          at = std::max(before, now_);
          break;
      }
      // Kept one below kNotYet, or a very late event would count as unknown again.
      it->at = static_cast<uint32_t>(std::min<uint64_t>(at, ScriptedEvent::kNotYet - 1));
    }
    before = it->at;
  }
}

// The iterator is invalid afterwards, so callers copy the event out first. The maximum matters
// because an answer or a matched event can be taken ahead of earlier ones, and lastAt_ must not
// fall back when those follow.
void HeadlessPlatform::Taken(std::deque<ScriptedEvent>::iterator it) {
  lastAt_ = std::max<uint64_t>(lastAt_, it->at);
  queue_.erase(it);
}

// What a selection of these items shows, for messages.
static std::string SelectionShows(const std::vector<PlayerWait::Target>& items) {
  return "the selection shows " + std::to_string(items.size()) + (items.size() == 1 ? " item" : " items");
}

std::string HeadlessPlatform::WaitState() const {
  // A shown edit field goes first, whatever else the game waits for.
  if (editShown_) return "a text field waits for typing";
  if (!wait_) return "the game does not wait for the player";
  switch (wait_->kind) {
    case PlayerWait::Kind::Click: return "the game waits for a click";
    case PlayerWait::Kind::TimedClick: return "the game waits for time to pass or a click";
    case PlayerWait::Kind::Choice: return SelectionShows(wait_->targets);
    case PlayerWait::Kind::Buttons: {
      if (wait_->targets.empty()) return "the button wait has no buttons";
      std::string list;
      for (const PlayerWait::Target& t : wait_->targets)
        list += (list.empty() ? "" : ", ") + std::to_string(t.number);
      return "the button wait has buttons " + list;
    }
  }
  return {};
}

// Ends the run by throwing, so callers need no return after it. A message reads like "events:12:
// choose 3: the selection shows 2 items".
void HeadlessPlatform::Fail(const ScriptedEvent& e, const std::string& why) const {
  throw RunEnd{RunEnd::Events, options_.eventsName + ":" + std::to_string(e.line) + ": " + e.text + ": " + why};
}

// Text as the player reads it: without the blanks (ASCII or full-width) at
// its ends.
static std::string Trimmed(std::string s) {
  // A full-width blank is three bytes in UTF-8. The length is tested first, as size() - 3 would
  // wrap around on a shorter string.
  auto blankAtEnd = [&] {
    return !s.empty() && (s.back() == ' ' || s.back() == '\t' || (s.size() >= 3 && s.compare(s.size() - 3, 3, "\u3000") == 0));
  };
  while (blankAtEnd()) s.erase(s.back() == ' ' || s.back() == '\t' ? s.size() - 1 : s.size() - 3);
  // from can reach size() but not pass it, since three bytes are skipped only when all three
  // matched. At the end compare sees an empty piece, which differs, and the loop stops.
  size_t from = 0;
  for (;;) {
    if (from < s.size() && (s[from] == ' ' || s[from] == '\t')) ++from;
    else if (s.compare(from, 3, "\u3000") == 0) from += 3;
    else break;
  }
  return s.substr(from);
}

// A choose or button event becomes the click on its target that a player
// would make: the pointer moved there, the left button pressed and released.
void HeadlessPlatform::Aim(std::deque<ScriptedEvent>::iterator it) {
  // e refers into the queue, so it may be used only until the erase below.
  const ScriptedEvent& e = *it;
  const bool choose = e.aim == ScriptedEvent::kChoose;
  const PlayerWait::Kind kind = choose ? PlayerWait::Kind::Choice : PlayerWait::Kind::Buttons;
  // The button wait of a custom selection offers its items as a selection.
  const bool custom = choose && wait_ && wait_->kind == PlayerWait::Kind::Buttons && !wait_->items.empty();
  if (!wait_ || (wait_->kind != kind && !custom))
    Fail(e, std::string(choose ? "no selection is shown (" : "no button wait runs (") + WaitState() + ")");
  const std::vector<PlayerWait::Target>& targets = custom ? wait_->items : wait_->targets;
  const PlayerWait::Target* target = nullptr;
  long long n = 0;
  // A target that reads as a number is matched by number, even for a selection whose item has that
  // number as its text. Of several matching items the first is taken.
  const bool byNumber = ParseInt(e.target, &n);
  for (const PlayerWait::Target& t : targets)
    if (!target && (byNumber ? t.number == n : Trimmed(t.text) == Trimmed(e.target))) target = &t;
  if (!target && choose && byNumber) Fail(e, SelectionShows(targets));
  if (!target && choose) {
    std::string items;
    for (const PlayerWait::Target& t : targets)
      items += (items.empty() ? "\"" : ", \"") + Trimmed(t.text) + "\"";
    Fail(e, "no item of the selection reads so (" + (items.empty() ? std::string("it has none") : items) + ")");
  }
  if (!target) Fail(e, WaitState());
  // The copy keeps the time, line and text of the event. All three steps are therefore due at
  // once, and messages still name the script line.
  ScriptedEvent click = e;
  click.aim = ScriptedEvent::kNoAim;
  click.event = Event{};
  click.event.x = target->x;
  click.event.y = target->y;
  click.event.button = kButtonLeft;
  std::vector<ScriptedEvent> steps(3, click);
  steps[0].event.type = EventType::MouseMove;
  steps[0].event.button = 0;
  steps[1].event.type = EventType::MouseDown;
  steps[2].event.type = EventType::MouseUp;
  // Erasing and inserting invalidate every iterator into the deque, so the caller has to find its
  // place again.
  it = queue_.erase(it);
  queue_.insert(it, steps.begin(), steps.end());
}

// Checks the signal and the limit before anything else, so callers must expect RunEnd from any
// call that lets time pass.
void HeadlessPlatform::Advance(uint64_t ms, bool waited) {
  if (gSignalled == 1) {
    gSignalled = 2;  // once: the way out may wait too
    throw RunEnd{RunEnd::Close};
  }
  uint64_t target = now_ + ms;
  // Reaching the limit exactly is allowed. With a limit of 1000 and the clock at 990, 10 ms pass
  // normally, while 11 ms set the clock to 1000 and end the run.
  if (options_.maxMs >= 0 && target > static_cast<uint64_t>(options_.maxMs)) {
    now_ = static_cast<uint64_t>(options_.maxMs);
    throw RunEnd{RunEnd::Timeout};
  }
  now_ = target;
  if (audio_) {
    // Counted from the start of the clock and not per call, so rounding does not add up: 1 ms
    // makes 44 frames due, but ten such steps make 441.
    uint64_t due = now_ * 44100 / 1000;
    int16_t buf[2 * 1024];
    while (audioFrames_ < due) {
      int n = static_cast<int>(std::min<uint64_t>(1024, due - audioFrames_));
      // Cleared for each block, so whatever the mixer leaves unwritten is silence.
      std::memset(buf, 0, sizeof buf);
      audio_(buf, n);
      // audioFrames_ is still the position of the block's first frame here; it must not be raised
      // before this call.
      if (video_) video_->Sound(audioFrames_, buf, n);
      audioFrames_ += n;
      if (wav_) {
        // FailWav sets wav_ to null, so the remaining blocks are still mixed but no longer
        // written. A frame is 4 bytes, two 16-bit samples.
        if (std::fwrite(buf, 4, static_cast<size_t>(n), wav_) != static_cast<size_t>(n)) FailWav();
        else wavBytes_ += static_cast<uint64_t>(n) * 4;
      }
    }
  }
  if (waited && ms) ForgetWork();  // the time waited covers it (and the sound mixed for it)
}

void HeadlessPlatform::Sleep(uint32_t ms) { Advance(ms); }

DateTime HeadlessPlatform::LocalTime() {
  uint64_t s = now_ / 1000;
  uint64_t days = s / 86400;
  // The weekday counts from Sunday as 0, so the first day is 5 and two days later (5 + 2) % 7
  // gives 0.
  DateTime d{2027, 1, 1, static_cast<int>((5 + days) % 7), static_cast<int>(s / 3600 % 24),
             static_cast<int>(s / 60 % 60), static_cast<int>(s % 60)};
  static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Takes off whole years, then whole months. Day 400 leaves 35 after the 365 days of 2027, then 4
  // after January, which is 5 February 2028.
  while (true) {
    bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    uint64_t yearDays = leap ? 366 : 365;
    if (days < yearDays) break;
    days -= yearDays;
    ++d.year;
  }
  for (int m = 0; m < 12; ++m) {
    bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    uint64_t md = kMonthDays[m] + (m == 1 && leap ? 1 : 0);
    if (days < md) {
      d.month = m + 1;
      d.day = static_cast<int>(days) + 1;
      break;
    }
    days -= md;
  }
  return d;
}

// A new size drops the old picture, so CurrentPicture is black until the next Present. The same
// size again keeps it.
void HeadlessPlatform::SetPictureSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  stride_ = ((24 * width + 31) / 32) * 4;
  picture_.Reset(0);
}

void HeadlessPlatform::Present(const uint8_t* pixels, int width, int height, int stride) {
  // The video's frames up to now show the picture presented before this one.
  if (video_) video_->Advance(now_, picture_.empty() ? nullptr : picture_.data(), width_, height_, stride_);
  // Kept as given (bottom-up BGR rows); turned into RGB only when looked at.
  width_ = width;
  height_ = height;
  stride_ = stride;
  const size_t size = static_cast<size_t>(stride) * height;
  if (picture_.size() != size) picture_.Reset(size);
  // Tested again after Reset: without a block of the full size nothing is copied.
  if (picture_.size() == size) CopyBytes(picture_.data(), pixels, size);
  if (frames_.On()) frames_.Write(now_, pixels, width, height, stride);
}

int HeadlessPlatform::ProgramReply(int handle, uint32_t ms) {
  // The reply is fetched before the clock moves, and the clock moves by the full ms whatever the
  // reply was.
  const int reply = PosixPlatform::ProgramReply(handle, ms);
  Advance(ms);
  return reply;
}

std::vector<uint8_t> HeadlessPlatform::CurrentPicture(int* width, int* height) {
  *width = width_;
  *height = height_;
  if (picture_.empty()) return std::vector<uint8_t>(static_cast<size_t>(width_) * height_ * 3, 0);
  return BgrBottomUpToRgb(picture_.data(), width_, height_, stride_);
}

// Called when an event is delivered, not when it falls due, so IsKeyDown and PointerPos agree with
// what the engine has received so far.
void HeadlessPlatform::Apply(const Event& e) {
  switch (e.type) {
    case EventType::MouseMove:
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::Wheel:
      pointerX_ = e.x;
      pointerY_ = e.y;
      break;
    case EventType::KeyDown:
      // Key 0 and numbers outside the table are ignored, as keys_ has kKeyCount entries.
      if (e.key > 0 && e.key < kKeyCount) keys_[e.key] = true;
      break;
    case EventType::KeyUp:
      if (e.key > 0 && e.key < kKeyCount) keys_[e.key] = false;
      break;
    default:
      break;
  }
}

// Only looks for a due close; the event stays queued for PumpOne to deliver. The clock moves
// without counting as a wait, so the work done is not forgotten.
bool HeadlessPlatform::Busy(uint32_t ms) {
  Advance(ms, false);
  for (auto it = queue_.begin(); it != queue_.end() && it->at <= now_; ++it)
    if (!it->isAnswer && it->event.type == EventType::Close) return true;
  return false;
}

bool HeadlessPlatform::PumpOne(Event* out) {
  // The game is asking for input here, so an "input" event at the front may get its time if a wait
  // is set.
  Resolve(true);
  ApplyDebugEvents();
  for (auto it = queue_.begin(); it != queue_.end() && it->at <= now_; ++it) {
    // Answers stay in the queue for the dialog they belong to.
    if (it->isAnswer) continue;
    if (it->aim != ScriptedEvent::kNoAim) {
      Aim(it);
      // Aim made the iterator invalid. Everything before the aim was an answer, so skipping
      // answers from the front leads to the new move; the press and release follow on later calls.
      it = queue_.begin();
      while (it->isAnswer) ++it;  // the click is where the aim was
    }
    *out = it->event;
    Taken(it);
    Apply(*out);
    return true;
  }
  // Like a window-system timer: one tick when due and nothing else waits.
  if (now_ >= nextTimer_) {
    // Counted from now and not from the time missed: a tick due at 30 but pumped at 100 puts the
    // next at 130, with no burst after a long sleep.
    nextTimer_ = now_ + 30;
    *out = Event{};
    out->type = EventType::Timer;
    return true;
  }
  return false;
}

// The debug window's clicks take effect when their time has come, whether
// or not the engine is pumping (its statement loop asks for the box).
void HeadlessPlatform::ApplyDebugEvents() {
  for (auto it = queue_.begin(); it != queue_.end() && it->at <= now_;) {
    if (it->debug == ScriptedEvent::kNoDebug) {
      ++it;
      continue;
    }
    // A click that comes due while the debug window is closed is dropped without effect.
    if (debugOpen_) {
      if (it->debug == ScriptedEvent::kDebugClose) debugOpen_ = false;
      else debugStep_ = it->debug == ScriptedEvent::kDebugStepOn;
    }
    // Does what Taken does, but keeps the iterator that erase returns so the loop can go on.
    lastAt_ = std::max<uint64_t>(lastAt_, it->at);
    it = queue_.erase(it);
  }
}

bool HeadlessPlatform::OpenDebugWindow(int, int) {
  debugOpen_ = true;
  // Opening again starts afresh, with the box unchecked and the text empty.
  debugStep_ = false;
  debugText_.clear();
  return true;
}

bool HeadlessPlatform::DebugWindowOpen() {
  ApplyDebugEvents();
  return debugOpen_;
}

bool HeadlessPlatform::DebugStepChecked() {
  ApplyDebugEvents();
  // Closing leaves debugStep_ as it was, so the box counts only while the window is open.
  return debugOpen_ && debugStep_;
}

bool HeadlessPlatform::TakePendingIf(const std::function<bool(const Event&)>& match,
                                     Event* out) {
  // Looking for a pending event is not a wait of the game, so an "input" event is not given its
  // time here.
  Resolve(false);
  ApplyDebugEvents();
  for (auto it = queue_.begin(); it != queue_.end() && it->at <= now_; ++it) {
    // Events that do not match keep their place, so a later one can be taken ahead of them. A
    // choose or button event is left for PumpOne, which turns it into a click.
    if (it->isAnswer || it->aim != ScriptedEvent::kNoAim || !match(it->event)) continue;
    *out = it->event;
    Taken(it);
    Apply(*out);
    return true;
  }
  return false;
}

void HeadlessPlatform::SetPointerImage(const uint8_t* rgba, int width, int height, int, int) {
  // No image or an empty size means the ordinary arrow, which PointerImage reports as an empty
  // vector.
  if (!rgba || width <= 0 || height <= 0) {
    pointerImage_.clear();
    return;
  }
  pointerImage_.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
}

bool HeadlessPlatform::IsKeyDown(int key) {
  return key > 0 && key < kKeyCount && keys_[key];
}

// A dialog waits for the player: the next answer in the queue, taken at its
// time. Other events stay queued for after the dialog, except a close, which
// ends the run there. With no answer left it waits until the time limit.
ScriptedEvent HeadlessPlatform::NextAnswer() {
  for (;;) {
    Resolve(false);
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      // A choose or button event carries its click in aim and not in event, so its event type must
      // not be read as a close.
      const bool answers = it->isAnswer || (it->event.type == EventType::Close && it->aim == ScriptedEvent::kNoAim);
      if (it->at == ScriptedEvent::kNotYet) {
        // The dialog is what the game waits for: the next "input" event
        // answers it, or cannot apply.
        if (!answers) Fail(*it, "a dialog waits for an answer");
        // The dialog stands in for the wait that Resolve would look for. The second Resolve then
        // gives times to the events that follow this one.
        it->at = static_cast<uint32_t>(std::max(now_, lastAt_));
        Resolve(false);
      }
      if (!answers) continue;
      // Jumps to the answer's time. Events passed over on the way are late by then and are
      // delivered once the dialog is over.
      if (it->at > now_) Advance(it->at - now_);
      if (!it->isAnswer) throw RunEnd{RunEnd::Close};
      ScriptedEvent a = *it;
      Taken(it);
      return a;
    }
    if (!toldWaiting_) {
      toldWaiting_ = true;
      std::fprintf(stderr, "miravel: a dialog waits for an answer and no answer event is left\n");
    }
    // With a limit, steps one past it so that Advance ends the run: at 2000 with a limit of 5000
    // it asks for 3001. Without one it goes on in steps of a second, and a signal can still end
    // it, as Advance checks for one each time.
    Advance(options_.maxMs >= 0 && static_cast<uint64_t>(options_.maxMs) > now_
                ? static_cast<uint64_t>(options_.maxMs) - now_ + 1
                : 1000);
  }
}

MessageResult HeadlessPlatform::MessageBox(const std::string& caption, const std::string& text,
                                           MessageButtons buttons, MessageIcon) {
  messages_.push_back({caption, text});
  // Even a box with just an OK button uses up an answer from the script.
  const std::string ans = NextAnswer().answer;
  // Any text other than the words tested here counts as the affirmative button, so "cancel" on a
  // yes/no box gives Yes.
  switch (buttons) {
    case MessageButtons::Ok:
      return MessageResult::Ok;
    case MessageButtons::OkCancel:
      return ans == "cancel" ? MessageResult::Cancel : MessageResult::Ok;
    case MessageButtons::YesNo:
      return ans == "no" ? MessageResult::No : MessageResult::Yes;
    case MessageButtons::YesNoCancel:
      return ans == "no" ? MessageResult::No
             : ans == "cancel" ? MessageResult::Cancel
                               : MessageResult::Yes;
  }
  return MessageResult::Ok;
}

bool HeadlessPlatform::AskPermission(const std::string& text) {
  messages_.push_back({"確認", text});
  // Stricter than MessageBox: everything except "yes" refuses.
  return NextAnswer().answer == "yes";
}

bool HeadlessPlatform::RememberedPermission(const std::string& game, const std::string& what,
                                            bool* allowed) {
  auto it = permissions_.find({game, what});
  // Not found means the question was not answered in this run; *allowed is left untouched.
  if (it == permissions_.end()) return false;
  *allowed = it->second;
  return true;
}

void HeadlessPlatform::RememberPermission(const std::string& game, const std::string& what,
                                          bool allowed) {
  permissions_[{game, what}] = allowed;
}

void HeadlessPlatform::ShowFinalMessage(const std::string& caption, const std::string& text,
                                        MessageIcon, const std::string&) {
  messages_.push_back({caption, text});
}

bool HeadlessPlatform::InputDialog(const std::string& caption, const std::string& prompt,
                                   std::string* text) {
  messages_.push_back({caption, prompt});
  const ScriptedEvent a = NextAnswer();
  // "cancel" and "ok" are taken as the buttons, and "ok" keeps the text the caller passed in.
  // Anything else replaces it.
  if (a.answer == "cancel") return false;
  if (a.answer != "ok") *text = a.answer;
  return true;
}

bool HeadlessPlatform::RunDialog(DialogSpec* dialog,
                                 const std::function<void(const DialogSpec&)>& changed) {
  messages_.push_back({dialog->caption, dialog->text});
  const ScriptedEvent a = NextAnswer();
  if (a.answer == "ok") return true;
  // With a list this returns false. Without one it returns true and leaves the sliders where they
  // are.
  if (a.answer == "cancel") return dialog->choices.empty();
  if (!dialog->choices.empty()) {
    // The text must match an entry exactly. If none does, the choice stays as it was and the
    // dialog is still accepted.
    for (size_t i = 0; i < dialog->choices.size(); ++i)
      if (dialog->choices[i] == a.answer) dialog->choice = static_cast<int>(i);
    return true;
  }
  // The sliders' positions, blanks or commas between them.
  std::string list = a.answer;
  std::replace(list.begin(), list.end(), ',', ' ');
  std::istringstream in(list);
  // A number is read before the slider is tested, so a hidden slider uses one up: for "10 20 30"
  // with the second hidden, the third gets 30. When the numbers run out, the remaining sliders
  // keep their values.
  for (DialogSlider& s : dialog->sliders) {
    int v;
    if (!(in >> v)) break;
    if (!s.shown) continue;
    // A slider may run from high to low, and std::clamp needs its lower bound first.
    s.value = std::clamp(v, std::min(s.min, s.max), std::max(s.min, s.max));
    changed(*dialog);
  }
  return true;
}

void HeadlessPlatform::ShowEditField(const EditField* field) {
  // editShown_ also makes Waiting() true, so a shown field lets an "input" event come. The field
  // is copied, so the caller's may go away.
  editShown_ = field != nullptr;
  if (field) edit_ = *field;
}

// Writes the lowest byte first, whatever the byte order of the machine: 44100 is 0xAC44 and
// becomes 44 AC 00 00.
static void PutLE(FILE* f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc((v >> (8 * i)) & 0xFF, f);
}

static void WriteWavHeader(FILE* f, uint32_t dataBytes) {
  std::fwrite("RIFF", 1, 4, f);
  // The header is 44 bytes, and this size leaves out the first 8, hence 36 more than the data.
  PutLE(f, 36 + dataBytes, 4);
  std::fwrite("WAVEfmt ", 1, 8, f);
  PutLE(f, 16, 4);
  PutLE(f, 1, 2);          // PCM
  PutLE(f, 2, 2);          // stereo
  PutLE(f, 44100, 4);
  // Bytes per second, at 4 bytes a frame; the two fields after it are the bytes of a frame and the
  // bits of a sample.
  PutLE(f, 44100 * 4, 4);
  PutLE(f, 4, 2);
  PutLE(f, 16, 2);
  std::fwrite("data", 1, 4, f);
  PutLE(f, dataBytes, 4);
}

// The sound file cannot be written: told once, and written no more.
void HeadlessPlatform::FailWav() {
  if (!wavFailed_)
    std::fprintf(stderr, "miravel: cannot write the sound %s: %s\n", options_.audioOut.c_str(),
                 std::strerror(errno));
  // Stays set for the rest of the run: it stops OpenAudio from opening the file again and makes
  // FinishOutputs report the failure.
  wavFailed_ = true;
  if (wav_) std::fclose(wav_);
  wav_ = nullptr;
}

bool HeadlessPlatform::OpenAudio(AudioCallback callback) {
  audio_ = std::move(callback);
  // Mixing starts at the present time; without this the next Advance would ask the mixer for
  // everything since the clock began.
  audioFrames_ = now_ * 44100 / 1000;
  if (!options_.audioOut.empty() && !wav_ && !wavFailed_) {
    wav_ = std::fopen(options_.audioOut.c_str(), "wb");
    if (!wav_) {
      FailWav();
      // Sound still counts as opened, so the mixer is pulled as usual and the run goes the same
      // way without the file.
      return true;
    }
    // Holds the place with a length of 0; CloseAudio writes over it once the length is known.
    WriteWavHeader(wav_, 0);
    // Silence up to now, so the file's time matches the virtual clock.
    std::vector<uint8_t> zero(static_cast<size_t>(audioFrames_) * 4, 0);
    // Sound opened at 2000 ms gets 88200 silent frames, or 352800 bytes.
    if (!zero.empty() && std::fwrite(zero.data(), 1, zero.size(), wav_) != zero.size()) FailWav();
    wavBytes_ = zero.size();
  }
  return true;
}

void HeadlessPlatform::CloseAudio() {
  audio_ = nullptr;
  if (!wav_) return;
  // The header, now that the length is known; a data chunk over 4 GiB keeps the largest length it can say.
  std::fflush(wav_);
  // The stream's error flag stays set once a write fails, so this also catches failures in PutLE
  // and WriteWavHeader, which do not check their writes.
  bool ok = !std::ferror(wav_) && std::fseek(wav_, 0, SEEK_SET) == 0;
  if (ok) WriteWavHeader(wav_, static_cast<uint32_t>(std::min<uint64_t>(wavBytes_, 0xFFFFFFF0u)));
  ok = ok && std::fflush(wav_) == 0 && !std::ferror(wav_);
  // FailWav closes the file itself, so the fclose below must not be reached.
  if (!ok) return FailWav();
  if (std::fclose(wav_) != 0) {
    // fclose gives up the stream even when it fails, so the pointer is cleared first to keep
    // FailWav from closing it again.
    wav_ = nullptr;
    FailWav();
  }
  wav_ = nullptr;
}


}  // namespace mrv
