// The dialogs: the message boxes and questions of mesbox, yesnobox and
// okcancelbox, and the input dialogs, which ask again until the answer
// fits; and their commands, the rows at the end.

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "script/args.h"
#include "script/error.h"
#include "script/limits.h"
#include "script/sjis.h"
#include "text/internal.h"

namespace mrv::text {

// ---------------------------------------------------------------------------
// The input dialogs
// ---------------------------------------------------------------------------

// Shows the dialog until `problem` finds nothing wrong with the answer
// (CP932), telling the player what is wrong in a message box in between.
template <typename Check>
static bool AskUntil(Engine& e, const char* caption, const std::string& prompt, std::string* text,
                     Check problem) {
  // Converted once, outside the loop: the same string is handed to the dialog on every round, so a
  // refused answer is not replaced by the original text.
  std::string utf8 = SjisToUtf8(*text);
  for (;;) {
    // Cancelling is the only way out without an accepted answer, and it leaves `*text` as the
    // caller gave it.
    if (!e.platform.InputDialog(caption, SjisToUtf8(prompt), &utf8)) return false;
    // The check runs on the CP932 form because that is what gets stored, and lengths are counted
    // in its bytes.
    const std::string answer = Utf8ToSjis(utf8);
    const char* wrong = problem(answer);
    if (!wrong) {
      *text = answer;
      // By now the accepted answer is in `*text`; refused ones never get there.
      return true;
    }
    e.platform.MessageBox(caption, wrong, MessageButtons::Ok, MessageIcon::Warning);
  }
}

// Returns false on cancel with `*value` unchanged. The text in `*value` on entry is what the
// dialog starts with, and it is checked like anything typed if the player just confirms it.
bool AskText(Engine& e, const std::string& prompt, int32_t max, bool fullWidth, std::string* value) {
  return AskUntil(e, "文字列入力", prompt, value, [&](const std::string& s) -> const char* {
    // Two limits apply, the script's own and the engine's for any string. The first comparison is
    // signed, so a negative `max` refuses even an empty answer instead of turning into a huge
    // limit.
    if (static_cast<int64_t>(s.size()) > max || s.size() > static_cast<size_t>(limits::kStringMax))
      return "文字列が長すぎます。";
    // Walks in steps of two bytes, each of which must begin with a lead byte and have a second
    // byte after it. In "あA" the step at 0 passes, the one at 2 finds "A" and the answer is
    // refused. An empty answer passes.
    if (fullWidth)
      for (size_t q = 0; q < s.size(); q += 2)
        if (!IsSjisLead(static_cast<uint8_t>(s[q])) || q + 1 >= s.size())
          return "全て全角文字で入力してください。";
    return nullptr;
  });
}

// The check doubles as the parser: it leaves the number in `n`, and AskUntil returns true only
// right after a check that passed, so `n` then belongs to the accepted answer. On cancel `*value`
// is not written.
bool AskNumber(Engine& e, const std::string& prompt, int32_t* value) {
  std::string text;
  int64_t n = 0;
  // A number the variables cannot hold is refused like any other text.
  auto parse = [&n](const std::string& s) -> const char* {
    // Reading s[0] is defined for an empty string too and gives the terminator, so `q` stays 0 and
    // the next test refuses it. A sign with no digits is refused there as well.
    size_t q = s[0] == '+' || s[0] == '-' ? 1 : 0;
    if (q >= s.size()) return "数値を入力してください。";
    // A refused answer may have left digits in `n`, which is shared between rounds.
    n = 0;
    for (; q < s.size(); ++q) {
      // Only ASCII digits count; spaces, a decimal point and full-width digits are refused.
      if (s[q] < '0' || s[q] > '9') return "数値を入力してください。";
      n = n * 10 + (s[q] - '0');
      // Stops at the first value above 2147483648, so the 64-bit sum cannot overflow however many
      // digits are typed. That value itself must pass here, since with a minus sign it is the
      // smallest 32-bit number.
      if (n > int64_t{1} << 31) return "数値を入力してください。";
    }
    if (s[0] == '-') n = -n;
    // Settles the case left open in the loop: "-2147483648" is accepted, while "2147483648"
    // without the minus is one too large.
    return n > INT32_MAX ? "数値を入力してください。" : nullptr;
  };
  if (!AskUntil(e, "数値入力", prompt, &text, parse)) return false;
  *value = static_cast<int32_t>(n);
  return true;
}

static void CmdMesbox(Engine& e) {
  // Arguments are read from the script one after another, so the order of these reads is the order
  // in which a script must write them.
  const std::string message = ReadStringExpr(e);
  ExpectComma(e);
  const std::string title = ReadStringExpr(e);
  // The script names the message first, while the platform call takes the title first. Both are
  // CP932 and are converted to UTF-8 on the way out.
  e.platform.MessageBox(SjisToUtf8(title), SjisToUtf8(message), MessageButtons::Ok,
                        MessageIcon::None);
}

// The two questions of yesnobox and okcancelbox: 1 in %v when the player
// gives the answer `one`, else 0.
static void AskBox(Engine& e, const char* notNumeric, MessageButtons buttons, MessageResult one) {
  // `v` is the variable's number, not its value. `notNumeric` is passed in because the error text
  // names the command that was used.
  const int v = ReadNumVar(e, notNumeric);
  ExpectComma(e);
  const std::string message = ReadStringExpr(e);
  ExpectComma(e);
  const std::string title = ReadStringExpr(e);
  // The box opens only after every argument has been read, so a faulty line is reported before the
  // player is asked anything.
  const MessageResult r =
      e.platform.MessageBox(SjisToUtf8(title), SjisToUtf8(message), buttons, MessageIcon::Question);
  // Every result other than `one` is stored as 0, so the variable is written whichever way the box
  // ends.
  StoreNumber(e, v, r == one ? 1 : 0);
}
static void CmdYesnobox(Engine& e) {
  AskBox(e, "yesnoboxの引数は数字変数です。", MessageButtons::YesNo, MessageResult::Yes);
}
static void CmdOkcancelbox(Engine& e) {
  AskBox(e, "okcancelboxの引数は数字変数です。", MessageButtons::OkCancel, MessageResult::Ok);
}

// The placement ", x, y, w, h" that may end an input command. The platform
// places its dialogs itself.
static void ReadPlacement(Engine& e) {
  // The placement is all or nothing: once a comma follows, all four numbers are required.
  if (!CommaFollows(e)) return;
  for (int i = 0; i < 4; ++i) {
    ExpectComma(e);
    // The value is dropped, but it must still be read so that the script position ends up behind
    // the whole command.
    ReadNumberExpr(e);
  }
}

// The text dialogs of inputstr and input (which offers a default text).
static void InputText(Engine& e, const char* notString, bool withDefault) {
  const int v = ReadStrVar(e, notString);
  ExpectComma(e);
  const std::string prompt = ReadStringExpr(e);
  std::string value;
  // Without a default, `value` stays empty and so does the field at the start.
  if (withDefault) {
    ExpectComma(e);
    value = ReadStringExpr(e);
  }
  ExpectComma(e);
  const int32_t max = ReadNumberExpr(e);
  ExpectComma(e);
  // Any number other than 0 asks for full-width text, not just 1.
  const bool fullWidth = ReadNumberExpr(e) != 0;
  ReadPlacement(e);
  // The variable is assigned only when an answer was accepted, so after a cancel the script still
  // finds the old text there.
  if (AskText(e, prompt, max, fullWidth, &value)) e.vars.str[v] = value;
}
static void CmdInputstr(Engine& e) { InputText(e, "inputstrの第一引数は文字変数です。", false); }
static void CmdInput(Engine& e) { InputText(e, "inputの第一引数は文字変数です。", true); }

// Takes neither a limit nor a default; the range of a 32-bit variable is the only bound, and
// AskNumber enforces it.
static void CmdInputnum(Engine& e) {
  const int v = ReadNumVar(e, "inputnumの第一引数は数字変数です。");
  ExpectComma(e);
  const std::string prompt = ReadStringExpr(e);
  ReadPlacement(e);
  int32_t n = 0;
  // The 0 in `n` never reaches the variable on a cancel, because the store depends on the result.
  if (AskNumber(e, prompt, &n)) StoreNumber(e, v, n);
}

// Each row ties a command's name to its handler and to the phases it belongs to: the boxes are in
// both groups, the three input commands only in Game. The usage text repeats the order in which
// the handler reads its arguments, so the two must be changed together. Each command also has an
// entry in kDialogDocs under the same name, which quotes the error text its handler passes on.
static const CommandRow kDialogCommands[] = {
    // the dialogs
    {"mesbox", CmdMesbox, PhaseGroup::Both, "mesbox message:string, title:string",
     "shows a message box"},
    {"yesnobox", CmdYesnobox, PhaseGroup::Both, "yesnobox %v, message:string, title:string",
     "asks yes or no; %v is 1 for yes"},
    {"okcancelbox", CmdOkcancelbox, PhaseGroup::Both,
     "okcancelbox %v, message:string, title:string",
     "asks OK or cancel; %v is 1 for OK"},
    {"input", CmdInput, PhaseGroup::Game,
     "input $v, prompt:string, default:string, max, fullWidth [, x, y, w, h]",
     "asks for a text, offering a default"},
    {"inputstr", CmdInputstr, PhaseGroup::Game,
     "inputstr $v, prompt:string, max, fullWidth [, x, y, w, h]",
     "asks for a text"},
    {"inputnum", CmdInputnum, PhaseGroup::Game, "inputnum %v, prompt:string [, x, y, w, h]",
     "asks for a number"},
};

// The reference entries of the dialog commands (see CommandDoc).
static const CommandDoc kDialogDocs[] = {
    {"mesbox",
     "message: the text of the box\n"
     "title: its title",
     "Shows a message box with an OK button, drawn inside the game's window, and waits until "
     "the player closes it. Headless, an `answer` event closes it.",
     "none", "nothing", "mesbox \"The game has been saved.\", \"Notice\""},
    {"yesnobox",
     "%v: set to 1 when the player answers yes, 0 for no\n"
     "message: the question\n"
     "title: the box's title",
     "Asks a question with the buttons yes and no and waits for the answer. Headless, "
     "`answer no` says no and any other answer yes.",
     "`yesnoboxの引数は数字変数です。`: the first argument is not a numeric variable",
     "1 or 0 in %v", "yesnobox %0, \"Start from the beginning?\", \"Question\""},
    {"okcancelbox",
     "%v: set to 1 when the player answers OK, 0 for cancel\n"
     "message: the question\n"
     "title: the box's title",
     "Asks a question with the buttons OK and cancel and waits for the answer. Headless, "
     "`answer cancel` cancels and any other answer is OK.",
     "`okcancelboxの引数は数字変数です。`: the first argument is not a numeric variable",
     "1 or 0 in %v", "okcancelbox %0, \"Delete the saved games?\", \"Question\""},
    {"input",
     "$v: set to the text typed\n"
     "prompt: the line above the field\n"
     "default: the text the field starts with\n"
     "max: the longest answer in bytes (a full-width character is two)\n"
     "fullWidth: 1 accepts only full-width characters, 0 any\n"
     "x: read, but the dialog is placed by the engine\n"
     "y: read, not used\n"
     "w: read, not used\n"
     "h: read, not used",
     "Asks for a line of text in a dialog (typed through the desktop's input method). An "
     "answer that is too long (文字列が長すぎます。) or, with fullWidth 1, holds a half-width "
     "character (全て全角文字で入力してください。) is refused and the dialog asks again. "
     "Headless, `answer TEXT` types the text and `answer ok` keeps the default.",
     "`inputの第一引数は文字変数です。`: the first argument is not a string variable",
     "the text in $v; when the player cancels, $v keeps what it held",
     "input $0, \"Your name?\", \"Aoi\", 10, 1"},
    {"inputstr",
     "$v: set to the text typed\n"
     "prompt: the line above the field\n"
     "max: the longest answer in bytes (a full-width character is two)\n"
     "fullWidth: 1 accepts only full-width characters, 0 any\n"
     "x: read, but the dialog is placed by the engine\n"
     "y: read, not used\n"
     "w: read, not used\n"
     "h: read, not used",
     "As `input`, with the field empty at the start.",
     "`inputstrの第一引数は文字変数です。`: the first argument is not a string variable",
     "the text in $v; when the player cancels, $v keeps what it held",
     "inputstr $0, \"Your name?\", 16, 0"},
    {"inputnum",
     "%v: set to the number typed\n"
     "prompt: the line above the field\n"
     "x: read, but the dialog is placed by the engine\n"
     "y: read, not used\n"
     "w: read, not used\n"
     "h: read, not used",
     "Asks for a whole number, with a sign if wanted, in a dialog. An answer that is not one, "
     "or does not fit a variable (−2147483648 to 2147483647), is refused with "
     "数値を入力してください。 and the dialog asks again.",
     "`inputnumの第一引数は数字変数です。`: the first argument is not a numeric variable",
     "the number in %v; when the player cancels, %v keeps what it held",
     "inputnum %0, \"How many?\""},
};

// The handlers above are static, so this call is how the rest of the program gets at them. Rows
// and reference entries are handed over together under one section title.
void RegisterDialogCommands(CommandTable& table) {
  table.Register("Dialog boxes and input", kDialogCommands, kDialogDocs);
}

}  // namespace mrv::text
