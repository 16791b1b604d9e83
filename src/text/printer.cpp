// Printing text: the line interpreter with its inline controls, line
// breaking with the kinsoku rule, automatic waits, the text-gosub handshake
// and redrawing text buttons; and the printing commands, their rows at the
// end. (Over 800 lines: the line interpreter and the commands that set its
// speed, breaking and waits are one concern.)

#include <algorithm>
#include <cstring>

#include "script/context.h"
#include "graphics/graphics.h"
#include "host/host.h"
#include "text/text.h"
#include "persist/persist.h"
#include "input/input.h"
#include "script/error.h"
#include "script/args.h"
#include "script/sjis.h"
#include "platform/platform.h"
#include "text/draw.h"
#include "glyph/glyph.h"
#include "text/internal.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// Positions and lines
// ---------------------------------------------------------------------------

// Lines per page and characters per line, by the writing direction.
static int LineLimit(const TextWindow& w) { return w.vertical ? w.columns : w.rows; }
// w.row counts lines and w.column the characters along a line in both directions, so the limits
// swap instead of the counters. A window of 20 columns and 8 rows holds 8 lines of 20 characters,
// or 20 lines of 8 when vertical.
static int CharLimit(const TextWindow& w) { return w.vertical ? w.rows : w.columns; }

void PenPosition(const Engine& e, int* x, int* y) {
  const TextWindow& w = e.text.window;
  if (w.vertical) {
    *x = (w.columns - w.row - 1) * w.pitchX + w.left;
    *y = w.pitchY * w.column + w.top;
  } else {
    *x = w.pitchX * w.column + w.left;
    *y = w.pitchY * w.row + w.top;
  }
}

// The pen of the next cell, with the room ruby needs when it is on.
static void Pen(const Engine& e, int* x, int* y) {
  // Ruby needs the gap between lines on its own side of the glyph. Horizontally the pen drops by
  // that gap: a pitch of 36 and a height of 24 move it 12 pixels down. Vertically it moves left,
  // leaving the gap at the right, where DrawRuby draws.
  const TextWindow& w = e.text.window;
  PenPosition(e, x, y);
  if (!e.text.rubyOn) return;
  if (w.vertical) *x += w.charWidth - w.pitchX;
  else *y += w.pitchY - w.charHeight;
}

void NewLine(Engine& e) {
  TextWindow& w = e.text.window;
  LogByte(e, '\n');
  ++w.row;
  w.column = 0;
  // Compared after the step: with 8 lines, rows 0 to 7 are good and the step to row 8 is reported
  // at once.
  if (w.row == LineLimit(w)) ErrorReport(e, "エラー！", "文字が枠をはみ出してしまいました。");
}

// An automatic wrap: the next line, indented. Running past the last line
// is reported when a character is drawn there.
static void WrapLine(Engine& e) {
  TextWindow& w = e.text.window;
  ++w.row;
  w.column = w.indent;
  // The indent is logged as full-width blanks so that the stored page reads as it looks. The wrap
  // itself logs no line feed, unlike NewLine.
  for (int i = 0; i < w.indent; ++i) {
    LogByte(e, '\x81');
    LogByte(e, '\x40');  // "　"
  }
}

// Milliseconds per character now.
static int32_t CurrentSpeed(const TextState& t) {
  // -1 stands for the player's choice; any other value is the script's own speed and wins over it.
  if (t.window.speed != -1) return t.window.speed;
  // The choice is held to 0 to 2, the three entries `defaultspeed` fills; a stored 5 would read
  // entry 2.
  return t.speedTable[std::clamp(t.speedChoice, 0, 2)];
}

// `textspeeddefault` and "!sd": the player's choice, or the first speed once
// the customised menu has its own speed item.
int32_t DefaultSpeed(const Engine& e) {
  // The result goes into window.speed, where -1 makes CurrentSpeed look up the player's choice
  // each time it is asked.
  return host::SpeedMenuReplaced(e) ? e.text.speedTable[0] : -1;
}

// What a drawn cell shows, as UTF-8: a two-byte character, or each half of
// a pair (a blank for a blank, nothing for a byte that is no character).
static std::string CellText(const char* p, size_t bytes) {
  // Two bytes may also be a pair of single-byte characters sharing a cell; the lead-byte test
  // tells the two apart, and a pair falls through to the loop below.
  if (bytes == 2 && IsSjisLead(static_cast<uint8_t>(p[0]))) {
    if (SjisCharToUnicode(SjisCode(p)) == 0) return "";
    return SjisToUtf8(std::string_view(p, 2));
  }
  std::string out;
  for (size_t k = 0; k < bytes; ++k) {
    auto b = static_cast<uint8_t>(p[k]);
    // A tab counts as a blank. Other control codes, and 0x7F, add nothing to the text.
    if (b == ' ' || b == '\t') out += ' ';
    else if (b > ' ' && b != 0x7F && SjisCharToUnicode(b) != 0) out += SjisToUtf8(std::string_view(p + k, 1));
  }
  return out;
}

// ---------------------------------------------------------------------------
// The printer
// ---------------------------------------------------------------------------

namespace {

// The two-byte characters ahead of the one just drawn.
struct LookAhead {
  // Reading letters of ruby are left out, since they take no cell of the line.
  std::vector<uint16_t> chars;
  bool waitFirst = false;  // "@" or "\" comes before the next character
};

// One object prints one line. Run walks p_ over the bytes and hands the markup to the other
// methods, while window settings such as colour, speed and column are changed in the shared window
// and outlast the object. The line is held by reference, so it must outlive the printer.
class Printer {
 public:
  // The size is taken before the new entry is added, so it is that entry's index: with 3 lines
  // kept, shown_ is 3.
  Printer(Engine& e, const std::string& line)
      : e_(e), t_(e.text), w_(e.text.window), line_(line), shown_(e.shownLines.size()) {
    if (e.keepLines) e.shownLines.emplace_back();
  }

  void Run();

 private:
  // Past the end this gives '\0', so the methods can peek several bytes ahead without testing the
  // length, and Run takes it as the end of the line.
  char At(size_t q) const { return q < line_.size() ? line_[q] : '\0'; }
  // Character by character, the frames keep the line's own time.
  void Present() {
    // An instant line is shown in a single step, without the pacing of frames.
    if (instant_) return PresentScreen(e_);
    gfx::PacedFrames paced(e_);
    PresentScreen(e_);
  }
  int32_t ReadNumberAt();
  LookAhead Scan(size_t from) const;
  bool Mark(bool page, int32_t handOverAt);
  void HandOver(bool page, int32_t at);
  int32_t SourceAfter(size_t index) const;
  bool Character();
  void CharacterDelay(uint32_t t0);
  void RubyOpen();
  void RubySeparator();
  void RubyClose();
  void ButtonOpen();
  void ButtonClose();
  void Assignments();

  Engine& e_;
  TextState& t_;
  TextWindow& w_;
  const std::string& line_;
  size_t shown_;                  // this line's entry in e_.shownLines (kept lines)
  size_t p_ = 0;
  // The corner of the next cell. It is moved along with w_.column and worked out again by Pen
  // after a wrap or a new page; the padding of ruby shifts it off the plain grid.
  int penX_ = 0, penY_ = 0;
  bool instant_ = false;
  bool drew_ = false;             // instant mode presents at the end
  bool delaysOff_ = false;        // a click ended the character delays of this line
  bool pageJustCleared_ = false;
  bool noAutoWait_ = false;       // "_": the next character has no automatic wait
  // ruby
  bool inRuby_ = false, inRubyText_ = false;
  // rubyX_ and rubyY_ are the pen at the "(", before padding; rubyPad_ is how many pixels the
  // reading is longer than the base, rubySpan_ the length the reading is spread over, and
  // rubyBase_ the number of base cells.
  int rubyX_ = 0, rubyY_ = 0, rubyPad_ = 0, rubySpan_ = 0, rubyBase_ = 0;
  std::string rubyText_;
  // text button
  bool inButton_ = false;
  int buttonIndex_ = -1;          // in t_.buttons, -1 when it was not recorded
  int32_t savedRed_ = 0, savedGreen_ = 0, savedBlue_ = 0;
};

// Returns early when a wait hands over or is interrupted; the closing steps at the line's end,
// such as NewLine, are then not run.
void Printer::Run() {
  t_.wait.lastLineBytes = static_cast<int>(line_.size());
  // The direction changes on an empty page alone, because rows and columns already used would be
  // measured along the wrong axes. This has to come before Pen, which reads it.
  if (w_.column == 0 && w_.row == 0) w_.vertical = w_.verticalNext;
  Pen(e_, &penX_, &penY_);
  int fl = std::max(w_.frameLeft, 0), ft = std::max(w_.frameTop, 0);
  int fr = std::min(w_.frameRight, e_.screenWidth - 1);
  int fb = std::min(w_.frameBottom, e_.screenHeight - 1);
  // No part of the frame lies on the screen, so the line is dropped without being drawn or logged.
  if (fl > fr || ft > fb) return;
  if (!e_.gfx.window.visible) ShowTextWindow(e_);
  // Fixed for the whole line. A later "!s" changes the delay between characters but not this:
  // after "!s0" the rest of the line is still presented cell by cell, merely without waiting.
  instant_ = CurrentSpeed(t_) == 0;

  // Each case must move p_ forward or return, or the loop would never end.
  for (;;) {
    char c = At(p_);
    switch (c) {
      case '\0':
        if (inButton_) ButtonClose();  // a "<" the line never closed
        // Column 0 means a wrap has just moved on, so another step would leave an empty row. After
        // a page wait the text stays at the top of the new page for the same reason.
        if (!pageJustCleared_ && w_.column != 0) NewLine(e_);
        if (instant_ && drew_) Present();
        return;
      case ' ': case '\t': case '\r':
        ++p_;
        break;
      case '@':
      case '\\':
        ++p_;
        // A written mark hands over at the script cursor; the automatic wait in Character has to
        // work out its position with SourceAfter.
        if (!Mark(c == '\\', e_.cursor)) return;
        break;
      case '_':
        // Drops a mark that follows directly and disarms the automatic wait of the next character:
        // in "_@。" the "@" is passed over, and "。" does not wait even when it is in clickChars.
        noAutoWait_ = true;
        ++p_;
        if (At(p_) == '@' || At(p_) == '\\') ++p_;
        break;
      case '/':
        // Three readings, tried in order: the divider of an open ruby, an error in the middle of a
        // line, and at the very end a line that stops without NewLine, so the next text goes on in
        // the same row.
        if (inRuby_ && !inRubyText_) {
          RubySeparator();
          break;
        }
        if (At(p_ + 1) != '\0')
          ErrorReport(e_, "構文エラー", "表示文中の、/の次は改行文字でなければなりません。");
        if (inButton_) ButtonClose();
        if (instant_ && drew_) Present();
        return;
      case '!': {
        char k = At(p_ + 1);
        if (k == 'w' || k == 'd') {
          p_ += 2;
          int32_t ms = ReadNumberAt();
          // What was drawn so far has not been shown yet in instant mode; without this the pause
          // would run before the text appears.
          if (instant_) Present();
          TimedWait(e_, ms, k == 'd');
        } else if (k == 's' && At(p_ + 2) == 'd') {
          p_ += 3;
          w_.speed = DefaultSpeed(e_);
        } else if (k == 's') {
          p_ += 2;
          w_.speed = ReadNumberAt();
        } else {
          // A "!" without a known letter is swallowed, and the character after it is printed as
          // usual.
          ++p_;
        }
        break;
      }
      case '#': {
        int32_t colour = ParseColour(e_, line_.c_str() + p_ + 1);
        // The "#" and its six digits. The colour is split into channels, so #FF8000 gives 255, 128
        // and 0.
        p_ += 7;
        w_.textRed = colour >> 16 & 0xFF;
        w_.textGreen = colour >> 8 & 0xFF;
        w_.textBlue = colour & 0xFF;
        break;
      }
      case '&': {
        ++p_;
        int pos = static_cast<int>(p_);
        int32_t n = ParseDigits(e_, line_.c_str(), &pos);
        p_ = static_cast<size_t>(pos);
        // A number outside 0 to 255 has no entry in the table and leaves the colour as it is.
        if (n >= 0 && n <= 255) {
          int32_t colour = w_.colorTable[n];
          w_.textRed = colour >> 16 & 0xFF;
          w_.textGreen = colour >> 8 & 0xFF;
          w_.textBlue = colour & 0xFF;
        }
        break;
      }
      case '(':
        // A second "(" inside an open ruby is passed over, as is a ")" with no reading before it;
        // neither is printed.
        if (!inRuby_) RubyOpen();
        else ++p_;
        break;
      case ')':
        if (inRubyText_) RubyClose();
        else ++p_;
        break;
      case '<':
        ButtonOpen();
        break;
      case '>':
        ButtonClose();
        break;
      case '{':
        Assignments();
        break;
      default:
        if (!Character()) return;
        break;
    }
  }
}

// Decimal digits at the cursor, or "%" and a variable number: its value.
int32_t Printer::ReadNumberAt() {
  bool variable = At(p_) == '%';
  if (variable) ++p_;
  int pos = static_cast<int>(p_);
  int32_t n = ParseDigits(e_, line_.c_str(), &pos);
  p_ = static_cast<size_t>(pos);
  if (!variable) return n;
  // "%5" yields what variable 5 holds. The number goes through CheckVariableNumber before it is
  // used as an index.
  return e_.vars.num[CheckVariableNumber(e_, n)];
}

// The look-ahead of the line-breaking rule, over at most 128 units from
// `from`: the two-byte characters that will be drawn, and whether a wait
// comes first.
LookAhead Printer::Scan(size_t from) const {
  // Works on its own index q and changes nothing in the printer. It has to follow the same markup
  // as Run: an inline control added there needs a case here, or its bytes would be counted as
  // characters.
  LookAhead la;
  // Starting inside the base of a ruby, the next "/" must begin a skipped reading just as if the
  // "(" had been seen here.
  bool inParen = inRuby_ && !inRubyText_, skipping = inRubyText_, inBraces = false;
  size_t q = from;
  auto skipNumber = [&] {
    if (At(q) == '%') ++q;
    while (At(q) >= '0' && At(q) <= '9') ++q;
  };
  // A pass of the loop is a unit, so markup uses up the allowance as well as characters do.
  for (int units = 0; units < limits::kKinsokuLookAhead && At(q) != '\0'; ++units) {
    auto c = static_cast<uint8_t>(At(q));
    if (inBraces) {
      inBraces = c != '}';
      ++q;
      continue;
    }
    switch (c) {
      case ' ': case '\t': case '\r': case '>': ++q; break;
      case '{': inBraces = true; ++q; break;
      case '(': inParen = true; ++q; break;
      // Outside a bracket a "/" skips nothing; inside one, the characters up to the ")" are the
      // reading.
      case '/': skipping = inParen; ++q; break;
      case ')': inParen = skipping = false; ++q; break;
      case '@': case '\\':
        // A mark after the first character says nothing about the next one, so it no longer
        // counts.
        if (la.chars.empty()) la.waitFirst = true;
        ++q;
        break;
      case '_':
        // Run swallows a mark behind "_", so it must not set waitFirst either.
        ++q;
        if (At(q) == '@' || At(q) == '\\') ++q;
        break;
      case '#':
        ++q;
        for (int k = 0; k < 6 && At(q) != '\0'; ++k) ++q;
        break;
      case '!':
        ++q;
        if (At(q) == 'w' || At(q) == 'd') {
          ++q;
          skipNumber();
        } else if (At(q) == 's') {
          ++q;
          if (At(q) == 'd') ++q;
          else skipNumber();
        }
        break;
      case '&': case '<':
        ++q;
        while (At(q) >= '0' && At(q) <= '9') ++q;
        break;
      default: {
        // A cell, as Character takes it: a two-byte character or a pair.
        const char* at = line_.c_str() + q;
        // CellCode and CellBytes split the line here as in Character, so both agree on where the
        // next cell begins.
        if (!skipping) la.chars.push_back(CellCode(at, line_.size() - q));
        q += CellBytes(at, line_.size() - q);
        break;
      }
    }
  }
  return la;
}

// A click wait ("@") or a page wait ("\"). False when the line stops.
bool Printer::Mark(bool page, int32_t handOverAt) {
  if (page) {
    // A page mark is where skipping to the page's end stops. This is done before the textMode
    // test, so it holds with text display off too.
    t_.skippingToPageEnd = false;
    w_.vertical = w_.verticalNext;
    if (!w_.textMode) return true;
  } else if (t_.skippingToPageEnd || t_.pageAtATime || !w_.textMode) {
    return true;
  }
  if (instant_) Present();
  // With a text routine set, printing stops here for good. The rest of the text is reached again
  // through the script offset handed over, not by this object.
  if (e_.hooks.text) {
    HandOver(page, handOverAt);
    return false;
  }
  // An interrupted wait leaves before the page is committed, so the page and its position stay as
  // they are.
  if (ClickWait(e_, page ? 1 : 0, penX_, penY_) == WaitEnd::Interrupted) return false;
  if (page) {
    // The page goes into the backlog before it is cleared. The clear also moves the writing
    // position, so the pen is read again afterwards.
    CommitPage(e_);
    ClearTextPage(e_);
    Pen(e_, &penX_, &penY_);
    pageJustCleared_ = true;
  }
  return true;
}

// The text-gosub handshake: the routine runs the wait and ends with `texec`
// and `return`, which comes back to `at`.
void Printer::HandOver(bool page, int32_t at) {
  // CmdTexec and CmdIspage read these fields, so they are filled in before the routine is called.
  t_.pendingTextWait = true;
  t_.pendingWaitIsPage = page;
  char next = e_.At(at);
  // Run returns after the handover and never reaches its own NewLine; this flag lets CmdTexec do
  // it. A page wait needs none, as the page is cleared instead.
  t_.waitAtLineEnd = !page && (next == '\n' || next == '\r' || next == '\0');
  e_.persist.savePointPending = false;
  CallTextGosub(e_, at);
}

// The script offset just after the character that ends at `index` of the
// line: the line's own bytes when nothing was expanded before it, else the
// same occurrence of that character in the script text of the line.
int32_t Printer::SourceAfter(size_t index) const {
  int32_t start = t_.lineStart, end = e_.cursor;
  // `puttext` sets lineStart to -1 because its string is not a script line; the answer is then the
  // cursor. An index below 2 cannot hold the two-byte character looked for below.
  if (start < 0 || start > end || index < 2) return end;
  // The bytes up to index equal the script's, so nothing was replaced before this point and the
  // offset carries over directly: start 500 and index 12 give 512.
  if (static_cast<size_t>(end - start) >= index &&
      std::memcmp(e_.script.text.data() + start, line_.data(), index) == 0)
    return start + static_cast<int32_t>(index);
  // Otherwise the character is found by counting: if it is the third "。" of the printed line, the
  // answer is just behind the third "。" of the script line.
  uint16_t code = SjisCode(line_.c_str() + index - 2);
  int occurrence = 0;
  for (size_t q = 0; q < index;) {
    uint16_t c = SjisCode(line_.c_str() + q);
    // Steps over whole characters, so the second byte of one is not taken for the start of
    // another.
    q += c > 0xFF ? 2 : 1;
    if (c == code) ++occurrence;
  }
  for (int32_t q = start; q < end;) {
    uint16_t c = SjisCode(e_.script.text.c_str() + q);
    q += c > 0xFF ? 2 : 1;
    if (c == code && --occurrence == 0) return q;
  }
  // The script text holds fewer of them than the printed line, so printing goes on after the line.
  return end;
}

// Waits out the character's time from t0, unless skipping; a click, the
// skip key or Enter ends the delays of the rest of the line.
void Printer::CharacterDelay(uint32_t t0) {
  input::InputState& in = e_.input;
  if (in.skipMode || delaysOff_ || t_.skippingToPageEnd) return;
  // More than a test: it records the click in delaysOff_, which keeps later characters of the line
  // from waiting. With skipPageOnClick the hurry also lasts beyond the line, until Mark meets a
  // page mark.
  auto hurried = [&] {
    if (!in.advance && !input::IsSkipKeyDown(e_)) return false;
    delaysOff_ = true;
    if (t_.skipPageOnClick) t_.skippingToPageEnd = true;
    return true;
  };
  // A negative speed counts as 0, since it would turn into a huge number in the unsigned type.
  uint32_t delay = static_cast<uint32_t>(std::max(0, CurrentSpeed(t_)));
  while (!hurried() && !e_.quitting) {
    // The unsigned difference stays right when the clock wraps round. t0 was taken before drawing,
    // so that time counts: of 40 ms, 15 spent drawing leave 25.
    uint32_t spent = e_.platform.Ticks() - t0;
    if (spent >= delay) break;
    // Short slices of at most 5 ms let a click or key be noticed soon, even with a long delay.
    input::PumpOne(e_, std::min<uint32_t>(5, delay - spent));
    WaitTick(e_);
  }
}

// Draws the character at the cursor, breaks the line and runs its automatic
// wait. False when the line stops.
bool Printer::Character() {
  const char* at = line_.c_str() + p_;
  const uint16_t code = CellCode(at, line_.size() - p_);
  const size_t bytes = CellBytes(at, line_.size() - p_);
  // Letters of a reading are gathered here and drawn together by RubyClose. The log takes every
  // byte, while the text to draw stops at the limit.
  if (inRubyText_) {
    for (size_t k = 0; k < bytes; ++k) {
      LogByte(e_, At(p_ + k));
      if (rubyText_.size() < static_cast<size_t>(limits::kRubyBytes)) rubyText_.push_back(At(p_ + k));
    }
    p_ += bytes;
    return true;
  }
  if (!w_.textMode) ErrorReport(e_, "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。");
  // A wrap past the last line is caught here, so a page filled exactly to its end is no error
  // until more text comes.
  if (w_.row >= LineLimit(w_)) ErrorReport(e_, "エラー！", "文字が枠をはみ出してしまいました。");
  const int x = penX_, y = penY_;
  // The far edges are strict: on a screen 640 wide, a cell of 24 may start at x = 615 at most,
  // since 616 + 24 reaches 640. Both screen and frame must hold the cell.
  if (x < 0 || y < 0 || x + w_.charWidth >= e_.screenWidth || y + w_.charHeight >= e_.screenHeight ||
      x < w_.frameLeft || y < w_.frameTop || x + w_.charWidth >= w_.frameRight ||
      y + w_.charHeight >= w_.frameBottom)
    ErrorReport(e_, "エラー！", "文字がウィンドウからはみ出ました");
  for (size_t k = 0; k < bytes; ++k) LogByte(e_, At(p_ + k));
  // Taken before drawing, so CharacterDelay can count the time the drawing took.
  uint32_t t0 = e_.platform.Ticks();
  DrawGlyph(e_, x, y, code);
  if (e_.keepLines) e_.shownLines[shown_] += CellText(at, bytes);
  drew_ = true;
  if (!instant_) {
    Present();
    CharacterDelay(t0);
  }
  p_ += bytes;

  // Line breaking: the characters that may not be parted from this one's
  // line stay on it, or all move to the next line together.
  LookAhead ahead = Scan(p_);
  // The pen and the column move together. The column is what decides on the wrap below, the pen is
  // where the next glyph goes.
  if (w_.vertical) penY_ += w_.pitchY;
  else penX_ += w_.pitchX;
  ++w_.column;
  int extra = 0;
  if (!t_.kinsokuOff) {
    // Each step ties the next character to the one after it, when the first may not end a line or
    // the second may not begin one. The test for two more characters keeps both indices inside the
    // list.
    while (ahead.chars.size() >= static_cast<size_t>(extra) + 2 &&
           (KinsokuEnd(t_, ahead.chars[extra]) || KinsokuStart(t_, ahead.chars[extra + 1])))
      ++extra;
  }
  // Example with 20 characters a line: after the 19th, one cell is free. If the next two are "A。",
  // extra is 1 and 19 + 1 reaches 20, so the line breaks now and "A。" begins the next one, instead
  // of "。" alone.
  if (w_.column + extra >= CharLimit(w_)) {
    WrapLine(e_);
    Pen(e_, &penX_, &penY_);
  }

  // The automatic wait after a `clickstr` character, unless the next one is
  // one too or a wait follows anyway.
  bool autoWait = !noAutoWait_ && InSjisSet(t_.clickChars, code) && !ahead.waitFirst &&
                  !(!ahead.chars.empty() && InSjisSet(t_.clickChars, ahead.chars[0]));
  // "_" holds for a single character, and any drawn character means the page is no longer fresh.
  noAutoWait_ = false;
  pageJustCleared_ = false;
  if (autoWait) {
    // The row is read after a possible wrap. With 8 lines and linePage2Lines = 2, rows 6 and 7
    // give a page wait; with 0, it takes row 8, when the page is full.
    bool page = w_.row >= LineLimit(w_) - t_.linePage2Lines;
    if (!Mark(page, SourceAfter(p_))) return false;
  }
  return true;
}

// "(" base "/" ruby ")": the base is centred under a wider ruby.
void Printer::RubyOpen() {
  // A pass ahead that counts cells and changes nothing, so a "(" that turns out to open no ruby
  // leaves no trace but the skipped byte.
  size_t q = p_ + 1;
  int base = 0, ruby = 0;
  bool slash = false, close = false;
  // The cells of base and reading, taken as Character takes them, so a
  // "/" or ")" that a single-byte character pairs with is no mark.
  while (At(q) != '\0') {
    char c = At(q);
    // A ")" before the "/" counts as a base cell, because the bracket can close only after the
    // divider.
    if (c == ')' && slash) { close = true; break; }
    if (c == '/' && !slash) { slash = true; ++q; continue; }
    if (c == ' ' || c == '\t') { ++q; continue; }
    ++(slash ? ruby : base);
    q += CellBytes(line_.c_str() + q, line_.size() - q);
  }
  if (!close) {  // no ruby after all: the "(" is passed over
    ++p_;
    return;
  }
  // The same fallback as in DrawRuby; if the two differed, the padding would not fit the letters
  // drawn.
  int rw = t_.rubyWidth > 0 ? t_.rubyWidth : w_.charWidth / 2;
  int rh = t_.rubyHeight > 0 ? t_.rubyHeight : w_.charHeight / 2;
  inRuby_ = true;
  rubyText_.clear();
  // Kept before the padding moves the pen, since the reading starts at the left or upper edge of
  // the whole group.
  rubyX_ = penX_;
  rubyY_ = penY_;
  rubyBase_ = base;
  int baseSize = base * (w_.vertical ? w_.charHeight : w_.charWidth);
  int rubySize = ruby * (w_.vertical ? rh : rw);
  // Two base characters of 24 are 48 pixels, five reading letters of 12 are 60. The padding is 12,
  // and the base starts 6 pixels later, centred under the reading.
  rubyPad_ = rubySize > baseSize ? rubySize - baseSize : 0;
  (w_.vertical ? penY_ : penX_) += rubyPad_ / 2;
  LogByte(e_, '(');
  ++p_;
}

void Printer::RubySeparator() {
  // Measured in pitches, not character sizes: two base cells at a pitch of 26 with a padding of 12
  // give 64.
  rubySpan_ = rubyBase_ * (w_.vertical ? w_.pitchY : w_.pitchX) + rubyPad_;
  inRubyText_ = true;
  LogByte(e_, '/');
  ++p_;
}

void Printer::RubyClose() {
  int pitch = w_.vertical ? w_.pitchY : w_.pitchX;
  // Whole pitches of padding count as used columns, so that the line breaks in time: 60 pixels at
  // a pitch of 26 add 2, while 12 add none. The pen then takes the half not yet applied; of an odd
  // 13, 6 came before the base and 7 follow.
  if (pitch > 0) w_.column += rubyPad_ / pitch;
  (w_.vertical ? penY_ : penX_) += rubyPad_ - rubyPad_ / 2;
  // The colour is the one in force at the ")", so a colour change inside the brackets reaches the
  // reading too.
  DrawRuby(e_, rubyX_, rubyY_, rubyText_, rubySpan_, TextColour(w_));
  drew_ = true;
  if (!instant_) Present();
  LogByte(e_, ')');
  inRuby_ = inRubyText_ = false;
  ++p_;
}

// "<" [number] text ">": a text button drawn in the link colour.
void Printer::ButtonOpen() {
  ++p_;
  int32_t number;
  if (At(p_) >= '0' && At(p_) <= '9') {
    int pos = static_cast<int>(p_);
    number = ParseDigits(e_, line_.c_str(), &pos);
    p_ = static_cast<size_t>(pos);
    // Numbering goes on from an explicit number: after "<5A>", a plain "<B>" becomes button 6.
    t_.nextTextButton = number + 1;
  } else {
    number = t_.nextTextButton++;
  }
  std::string text;
  // The label is copied ahead of printing so that RedrawTextButton can draw it again later; the
  // characters themselves are still printed by Run.
  for (size_t q = p_; At(q) != '\0' && At(q) != '>'; ++q)
    if (text.size() < static_cast<size_t>(limits::kTextButtonBytes)) text.push_back(At(q));
  buttonIndex_ = -1;
  // When the table is full the text is still printed in the link colour, but buttonIndex_ stays -1
  // and there is nothing to click.
  if (static_cast<int>(t_.buttons.size()) < limits::kTextButtons) {
    // lastX is 0 for now; ButtonClose fills it in when the end of the text is known.
    t_.buttons.push_back(TextButton{number, penX_, penY_, 0, text, ""});
    buttonIndex_ = static_cast<int>(t_.buttons.size()) - 1;
  }
  inButton_ = true;
  // Saved so that ButtonClose can put them back. A colour set inside the button is therefore lost
  // when it closes.
  savedRed_ = w_.textRed;
  savedGreen_ = w_.textGreen;
  savedBlue_ = w_.textBlue;
  w_.textRed = w_.linkColor >> 16 & 0xFF;
  w_.textGreen = w_.linkColor >> 8 & 0xFF;
  w_.textBlue = w_.linkColor & 0xFF;
}

void Printer::ButtonClose() {
  // Run also calls this at the end of a line whose button was left open, where no ">" stands. A
  // ">" without an open button is just passed over.
  if (At(p_) == '>') ++p_;
  if (!inButton_) return;
  inButton_ = false;
  if (buttonIndex_ >= 0) {
    TextButton& b = t_.buttons[static_cast<size_t>(buttonIndex_)];
    // At column 0 the last character has wrapped and the pen is already on the next line, so the
    // window's right edge is used: left 10, pitch 26 and 20 columns give 529.
    b.lastX = w_.column == 0 ? w_.left + w_.pitchX * w_.columns - 1 : penX_ - 1;
    b.extra.clear();
  }
  w_.textRed = savedRed_;
  w_.textGreen = savedGreen_;
  w_.textBlue = savedBlue_;
}

// "{" %n,value / $n,text ... "}": stores into variables, prints nothing.
void Printer::Assignments() {
  auto fail = [&] { ErrorReport(e_, "構文エラー", "表示文中の{}の指定が間違っています。"); };
  auto skipBlanks = [&] {
    while (At(p_) == ' ' || At(p_) == '\t' || At(p_) == '\n' || At(p_) == '\r') ++p_;
  };
  auto digits = [&]() {
    // A digit is required before ParseDigits is called, so "{%,5}" is reported as an error.
    if (At(p_) < '0' || At(p_) > '9') fail();
    int pos = static_cast<int>(p_);
    int32_t n = ParseDigits(e_, line_.c_str(), &pos);
    p_ = static_cast<size_t>(pos);
    return n;
  };
  ++p_;
  for (;;) {
    skipBlanks();
    char c = At(p_);
    if (c == '}') {
      ++p_;
      return;
    }
    if (c != '%' && c != '$') fail();
    ++p_;
    int n = CheckVariableNumber(e_, digits());
    skipBlanks();
    if (At(p_) != ',') fail();
    ++p_;
    skipBlanks();
    if (c == '%') {
      bool negative = At(p_) == '-';
      if (negative) ++p_;
      int32_t v = digits();
      // Negated as unsigned, because negating the smallest 32-bit number as signed would be
      // undefined.
      StoreNumber(e_, n, negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v);
    } else {
      std::string text;
      while (At(p_) != '\0' && At(p_) != ',' && At(p_) != '}') {
        // The second byte of a two-byte character can have the value of "}", so such characters
        // are copied whole. The text cannot contain a comma, which ends it.
        size_t k = IsSjisLead(static_cast<uint8_t>(At(p_))) && At(p_ + 1) != '\0' ? 2 : 1;
        text.append(line_, p_, k);
        p_ += k;
      }
      e_.vars.str[n] = text;
    }
    skipBlanks();
    // A comma leads to the next assignment, or directly to the "}", so "{%1,5,}" is accepted.
    if (At(p_) == ',') ++p_;
    else if (At(p_) != '}') fail();
  }
}

}  // namespace

void PrintLine(Engine& e, const std::string& line) {
  Printer printer(e, line);
  printer.Run();
  // The start belongs to this line alone; cleared, it cannot mislead SourceAfter for a later text
  // that has no place in the script.
  e.text.lineStart = -1;
}

// ---------------------------------------------------------------------------
// Text buttons
// ---------------------------------------------------------------------------

void RedrawLayerText(Engine& e, int x, int y, int right, const std::string& text, int32_t colour) {
  TextWindow& w = e.text.window;
  right = std::min(right, e.screenWidth - 1);
  int bottom = std::min(y + w.charHeight - 1, e.screenHeight - 1);
  // The old glyphs must go first: LayerCell would blend the new ones over them, and the former
  // colour would show at the soft edges.
  ClearLayerArea(e, x, y, right, bottom);
  int px = x;
  // Drawing ends once the pen is past the right edge, so a label that wrapped in the window is
  // redrawn for its first row only.
  for (size_t q = 0; q < text.size() && px <= right;) {
    if (text[q] == ' ' || text[q] == '\t') {  // blanks take no cell, as in the printer
      ++q;
      continue;
    }
    uint16_t code = CellCode(text.c_str() + q, text.size() - q);
    q += CellBytes(text.c_str() + q, text.size() - q);
    const uint8_t* cov =
        glyph::SmoothedGlyph(w.fontFace, w.charWidth, w.charHeight, w.bold != 0, w.vertical != 0, code);
    LayerCell(e, px, y, cov, w.charWidth, w.charHeight, colour);
    px += w.pitchX;
  }
  // LayerCell writes to the layer and not to the screen, so this rebuild is what makes the new
  // colour visible.
  RecomposeArea(e, x, y, right + 1, bottom + 1);
}

void RedrawTextButton(Engine& e, int index, int32_t colour) {
  TextState& t = e.text;
  // An index outside the table, -1 included, does nothing.
  if (index < 0 || index >= static_cast<int>(t.buttons.size())) return;
  const TextButton& b = t.buttons[static_cast<size_t>(index)];
  RedrawLayerText(e, b.x, b.y, b.lastX, b.text, colour);
}

// ---------------------------------------------------------------------------
// Printing
// ---------------------------------------------------------------------------

static void CmdPuttext(Engine& e) {
  std::string s = ReadStringExpr(e);
  // The string is no part of the script text, so a wait inside it must resume at the cursor and
  // not search the script line.
  e.text.lineStart = -1;
  PrintLine(e, s);
  // A reset asked for during the text's waits is carried out here, after PrintLine has finished
  // with the window.
  if (e.systemResetRequested) e.upcalls.resetGame(e);
}

static void CmdBr(Engine& e) { NewLine(e); }

static void CmdTextclear(Engine& e) {
  // Commit first, as in Mark: after the clear there would be no page left to store.
  CommitPage(e);
  ClearTextPage(e);
}

static void CmdTextcommit(Engine& e) { CommitPage(e); }

static void CmdTextspeed(Engine& e) { e.text.window.speed = ReadNumberExpr(e); }

static void CmdTextspeeddefault(Engine& e) { e.text.window.speed = DefaultSpeed(e); }

// The order is that of the menu choice: slow is entry 0, normal 1, fast 2. CurrentSpeed indexes
// the list with it.
static void CmdDefaultspeed(Engine& e) { e.text.speedTable = ReadNumberList<3>(e); }

static void CmdSettextspeed(Engine& e) {
  e.text.speedDialogMin = ReadNumberExpr(e);
  e.text.speedDialogMax = ReadNextNumber(e);
}

static void CmdClickstr(Engine& e) {
  std::string s = ReadStringExpr(e);
  // The limit counts bytes, two for each full-width character.
  if (s.size() > static_cast<size_t>(limits::kClickChars)) s.resize(limits::kClickChars);
  ExpectComma(e);
  e.text.clickChars = s;
  // The same field that `linepage2` sets, so whichever command runs later decides for both.
  e.text.linePage2Lines = ReadNumberExpr(e);
}

static void CmdClickskippage(Engine& e) { e.text.skipPageOnClick = true; }

static void CmdLinepage(Engine& e) { e.text.linePage = true; }

static void CmdLinepage2(Engine& e) {
  e.text.linePage2 = true;
  e.text.linePage2Lines = ReadNumberExpr(e);
}

static void CmdKinsoku(Engine& e) {
  // Gives the position of the word in the list: 0 for on, 1 for off, negative for anything else.
  const int word = ReadKeyword(e, {"on", "off"});
  if (word < 0) ErrorReport(e, "構文エラー", "kinsoku命令にはonかoffを指定してください。");
  e.text.kinsokuOff = word == 1;
}

// The two character lists of setkinsoku (in place of the lists) and
// addkinsoku (added to them).
static void Kinsoku(Engine& e, bool add) {
  // Both strings are read before the lists change, so arguments built from other values are
  // complete by then. Setting is emptying followed by the same append that adding uses.
  std::string start, end;
  start = ReadStringExpr(e);
  ExpectComma(e);
  end = ReadStringExpr(e);
  if (!add) {
    e.text.kinsokuStart.clear();
    e.text.kinsokuEnd.clear();
  }
  e.text.kinsokuStart += start;
  e.text.kinsokuEnd += end;
}
static void CmdSetkinsoku(Engine& e) { Kinsoku(e, false); }
static void CmdAddkinsoku(Engine& e) { Kinsoku(e, true); }

static void CmdGetnextline(Engine& e) {
  const char* message = "getnextlineの第１，２引数は数字変数です。";
  // ReadNumVar gives the variable's number and not its value, which is what StoreNumber needs.
  int a = ReadNumVar(e, message);
  ExpectComma(e);
  int b = ReadNumVar(e, message);
  const TextWindow& w = e.text.window;
  StoreNumber(e, a, w.left);
  // Row 2 with a pitch of 36 and top 20 gives 3 * 36 + 20 = 128. The shift for ruby that Pen adds
  // is not included.
  StoreNumber(e, b, (w.row + 1) * w.pitchY + w.top);
}

static void CmdIspage(Engine& e) {
  int n = ReadNumVar(e, "ispageの引数は数字変数です。");
  // `texec` clears pendingTextWait but not this flag, so the kind of the last wait can still be
  // read afterwards.
  StoreNumber(e, n, e.text.pendingWaitIsPage ? 1 : 0);
}

static void CmdTexec(Engine& e) {
  TextState& t = e.text;
  if (!t.pendingTextWait) return;
  // Cleared before the work, so a second `texec` in the same routine does nothing.
  t.pendingTextWait = false;
  if (!t.pendingWaitIsPage) {
    // Makes up for the NewLine that Run did not reach. At column 0 the text has already wrapped
    // and needs none.
    if (t.waitAtLineEnd && t.window.column != 0) NewLine(e);
    return;
  }
  t.window.column = t.window.row = 0;
  CommitPage(e);
  ClearTextPage(e);
}


static void CmdRubyon(Engine& e) {
  TextState& t = e.text;
  t.rubyOn = true;
  // -1 leaves the sizes open: RubyOpen and DrawRuby then take half the text's size at that moment,
  // so they follow a later change of it. An empty face falls back to the text's in the same way.
  t.rubyWidth = t.rubyHeight = -1;
  t.rubyFace.clear();
  if (AtArgumentsEnd(e)) return;
  t.rubyWidth = ReadNumberExpr(e);
  t.rubyHeight = ReadNextNumber(e);
  if (CommaFollows(e)) {
    ExpectComma(e);
    t.rubyFace = ReadStringExpr(e);
  }
}

// Sizes and face are left as they were, though the next `rubyon` sets them anew.
static void CmdRubyoff(Engine& e) { e.text.rubyOn = false; }

static void CmdKidokuskip(Engine& e) {
  // The flags start as zeros, one byte for eight units of script length, so 80000 gives 10000
  // bytes; the saved record is loaded into them after that.
  e.text.readFlags.assign(static_cast<size_t>(e.script.length) / 8, 0);
  persist::LoadReadFlags(e, e.text.readFlags);
}

static void CmdKidokumode(Engine& e) { e.text.kidokuOn = ReadNumberExpr(e) != 0; }

static const CommandRow kPrintCommands[] = {
    // printing
    {"puttext", CmdPuttext, PhaseGroup::Game, "puttext text:string",
     "prints a string as a text line"},
    {"br", CmdBr, PhaseGroup::Game, "br", "starts a new line in the text window"},
    {"textclear", CmdTextclear, PhaseGroup::Game, "textclear", "clears the text window's page"},
    {"textcommit", CmdTextcommit, PhaseGroup::Game, "textcommit",
     "stores the current page in the backlog"},
    {"textspeed", CmdTextspeed, PhaseGroup::Game, "textspeed n",
     "sets the milliseconds per character"},
    {"textspeeddefault", CmdTextspeeddefault, PhaseGroup::Game, "textspeeddefault",
     "goes back to the player's text speed"},
    {"defaultspeed", CmdDefaultspeed, PhaseGroup::Define, "defaultspeed slow, normal, fast",
     "sets the three text speeds of the menu"},
    {"settextspeed", CmdSettextspeed, PhaseGroup::Define, "settextspeed min, max",
     "sets the range of the text speed slider"},
    {"clickstr", CmdClickstr, PhaseGroup::Define, "clickstr chars:string, n",
     "waits for a click after these characters (and a page after n lines)"},
    {"clickskippage", CmdClickskippage, PhaseGroup::Define, "clickskippage",
     "a click while text is shown skips to the page's end"},
    {"linepage", CmdLinepage, PhaseGroup::Define, "linepage", "clears the page at every line end"},
    {"linepage2", CmdLinepage2, PhaseGroup::Define, "linepage2 n",
     "waits at every line end and clears the page after n lines"},
    {"kinsoku", CmdKinsoku, PhaseGroup::Game, "kinsoku {on|off}",
     "turns the line-breaking rules on or off"},
    {"setkinsoku", CmdSetkinsoku, PhaseGroup::Define, "setkinsoku start:string, end:string",
     "sets the characters that may not begin or end a line"},
    {"addkinsoku", CmdAddkinsoku, PhaseGroup::Define, "addkinsoku start:string, end:string",
     "adds to the characters that may not begin or end a line"},
    {"getnextline", CmdGetnextline, PhaseGroup::Game, "getnextline %x, %y",
     "reads where the next line of text begins"},
    {"ispage", CmdIspage, PhaseGroup::Game, "ispage %v",
     "sets %v to 1 when the wait handed to textgosub is a page wait"},
    {"texec", CmdTexec, PhaseGroup::Both, "texec",
     "completes the wait handed to the textgosub routine"},
    {"rubyon", CmdRubyon, PhaseGroup::Both, "rubyon [w, h [, face:string]]",
     "shows \"(base/ruby)\" in text as ruby"},
    {"rubyoff", CmdRubyoff, PhaseGroup::Both, "rubyoff", "shows \"(base/ruby)\" as plain text"},
    {"kidokuskip", CmdKidokuskip, PhaseGroup::Define, "kidokuskip",
     "keeps a record of the text already read"},
    {"kidokumode", CmdKidokumode, PhaseGroup::Both, "kidokumode n",
     "stops skipping at unread text (1) or not (0)"},
};

// The reference entries of the printing commands (see CommandDoc).
static const CommandDoc kPrintDocs[] = {
    {"puttext", "text: the text to print",
     "Prints the string in the text window as if it were a text line of the script, its "
     "markup (`@`, `\\`, `!w` ...) included; a line that begins with an ASCII letter can only "
     "be shown this way (or after a backquote `` ` ``).",
     "none", "nothing", "puttext \"Hello, world.@\""},
    {"br", "", "Ends the text window's current row and goes on at the start of the next.",
     "none", "nothing", "`First rows@\nbr\n`Second rows\\"},
    {"textclear", "",
     "Stores the page in the backlog and empties the text window at once, without waiting for "
     "a click.",
     "none", "nothing", "`A line.\ntextclear"},
    {"textspeed", "n: milliseconds for each character; 0 shows a line at once",
     "Sets the text speed for the text that follows, until `textspeeddefault` or the player's "
     "menu choice.",
     "none", "nothing", "textspeed 0\n`Shown at once!@"},
    {"clickstr",
     "chars: the characters (full-width, up to 127) after which text waits for a click, as if "
     "`@` followed them\n"
     "n: on the last n rows of the window the wait is a page wait (`\\`) instead; 0 for never",
     "Makes text wait by itself at the ends of sentences. Characters that follow in a run of "
     "them wait once, after the last.",
     "none", "nothing", "clickstr \"。！？\", 1"},
    {"textcommit", "",
     "Puts the page shown so far into the backlog, without clearing it, so that the player can "
     "read it back even before the page ends.",
     "none", "nothing", "一行目です。@\ntextcommit"},
    {"textspeeddefault", "",
     "Gives the text speed back to the player: the speed chosen under 文字速度 in the menu "
     "bar (see `defaultspeed`), after `textspeed` set one of the script's own.",
     "none", "nothing", "textspeed 0\n速く。@\ntextspeeddefault"},
    {"defaultspeed",
     "slow: milliseconds for each character at 遅い (40 at the start)\n"
     "normal: at 普通 (10)\n"
     "fast: at 速い (0: a line at once)",
     "Sets the three text speeds the player chooses from under 文字速度 in the menu bar.",
     "none", "nothing", "defaultspeed 60, 30, 0"},
    {"settextspeed",
     "min: the slider's fast end, in milliseconds for each character (0 at the start)\n"
     "max: its slow end (100)",
     "Sets the range of the slider in the text speed dialog (文字表示設定) of the menu bar.",
     "none", "nothing", "settextspeed 0, 200"},
    {"clickskippage", "",
     "Makes a click while the text is appearing show the rest of the page at once, up to its "
     "page wait, instead of only the rest of the sentence.",
     "none", "nothing", "clickskippage"},
    {"linepage", "",
     "Ends every line of text with a page wait, as if each ended with `\\`: each line is a page "
     "of its own.",
     "none", "nothing", "linepage"},
    {"linepage2",
     "n: how many rows at the bottom of the window end in a page wait; 0 only the last row's "
     "end clears the window",
     "Ends every line of text with a click wait (`@`), and with a page wait (`\\`) once the "
     "text has come down to the last n rows (n 0: once the window is full).",
     "none", "nothing", "linepage2 1"},
    {"kinsoku",
     "{on|off}: `on` (the start) keeps the line-breaking rules, `off` breaks a line at any "
     "character",
     "Turns the rules on or off for the text that follows: with them a line does not begin "
     "with a closing mark (`、。」` …) or end with an opening one (`「（` …); the characters "
     "are pulled onto the line before or pushed to the next.",
     "`kinsoku命令にはonかoffを指定してください。`: the word is neither `on` nor `off`",
     "nothing", "kinsoku off\nkinsoku on"},
    {"setkinsoku",
     "start: the full-width characters that may not begin a line, in place of the list "
     "`、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』`\n"
     "end: those that may not end a line, in place of `（［｛「『`",
     "Replaces both lists of the line-breaking rules.",
     "none", "nothing", "setkinsoku \"、。」』）\", \"「『（\""},
    {"addkinsoku",
     "start: full-width characters added to those that may not begin a line\n"
     "end: those added to the ones that may not end a line",
     "Adds to the lists of the line-breaking rules, keeping what they hold.",
     "none", "nothing", "addkinsoku \"…\", \"\""},
    {"getnextline",
     "%x: set to the x of the window's first column, in pixels on the screen\n"
     "%y: set to the y of the row below the current one",
     "Reads where the next line of text will begin, to put a picture (a name, an icon) beside "
     "it.",
     "`getnextlineの第１，２引数は数字変数です。`: an argument is not a numeric variable",
     "the position in %x and %y", "getnextline %0, %1\nlsp 5, \"aoi.png\", %0, %1"},
    {"ispage",
     "%v: set to 1 when the wait is a page wait (`\\`), 0 for a click wait (`@`)",
     "In the routine `textgosub` names, tells which kind of wait called it. Outside one it "
     "gives the kind of the last.",
     "`ispageの引数は数字変数です。`: the argument is not a numeric variable", "1 or 0 in %v",
     "*define\ntextgosub *tw\ngame\n*start\n台詞です。@\nend\n"
     "*tw\nispage %0\nclick\ntexec\nreturn"},
    {"texec", "",
     "In the routine `textgosub` names, finishes the wait it was called for, as the text would "
     "have: after a page wait it clears the page into the backlog; after a click wait at a "
     "line's end it starts a new line. Does nothing when no wait is pending.",
     "none", "nothing",
     "*define\ntextgosub *tw\ngame\n*start\n台詞です。\\\nend\n*tw\nclick\ntexec\nreturn"},
    {"rubyon",
     "w: the ruby characters' width in pixels; left out, half the text's\n"
     "h: their height; left out, half the text's\n"
     "face: the ruby's font face; left out, the text's",
     "Shows `(base/reading)` in text with the reading in small letters above the base, from "
     "the next text on; a base narrower than its reading is centred under it.",
     "none", "nothing", "rubyon\n(漢字/かんじ)を読みます。@"},
    {"rubyoff", "",
     "Shows `(base/reading)` as the plain characters again, brackets and slash as written.",
     "none", "nothing", "rubyoff"},
    {"kidokuskip", "",
     "Keeps a record of the text read, in `kidoku.dat`, kept across runs. Skipping (N, or "
     "選択肢まで進む) then starts only on text read before and stops at text not read yet, "
     "unless `kidokumode 0` or the player's menu setting says otherwise.",
     "none", "nothing", "kidokuskip"},
    {"kidokumode",
     "n: 1 (the start) stops skipping at text not read yet; 0 skips over any text",
     "Sets, after `kidokuskip`, whether skipping keeps to the text read before. With 0 the text "
     "passed is not marked as read. The player's menu item sets the same, kept in `envdata`.",
     "none", "nothing", "kidokumode 0"},
};

void RegisterPrintCommands(CommandTable& table) {
  table.Register("Text", kPrintCommands, kPrintDocs);
}

}  // namespace mrv::text
