// The script text, the read position and the label table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/limits.h"
#include "script/names.h"

namespace mrv {

struct Engine;

// The whole script as one byte string. `text` always ends in at least four
// NUL bytes, so a reader may look two bytes ahead of any offset <= length.
struct ScriptBuffer {
  std::string text;                         // CP932 bytes, then NULs
  int32_t length = 0;                       // bytes before the terminating NUL
  int32_t fileEnd[limits::kScriptSlots] = {};// offset of the line feed appended after slot n
  bool fromPlainText = false;               // read from n.txt files (not scrambled)
  std::string scrambledName;                // "mrscene.dat" or "mrscene.zat" when scrambled
  bool slotLoaded[limits::kScriptSlots] = {};        // slot n holds a file
  bool slotFromZeroName[limits::kScriptSlots] = {};  // slot n was read from "0n.txt"
  bool slotUtf8[limits::kScriptSlots] = {};          // slot n was UTF-8, marked or not (converted)

  char At(int32_t offset) const { return text[static_cast<size_t>(offset)]; }
};

struct Label {
  int32_t position;  // where execution continues after a jump
  std::string name;  // lower case, without "*"
};

// Labels in script order, with a hash index for lookup by name.
struct LabelTable {
  std::vector<Label> entries;
  NameIndex index;                           // name -> entry

  void Clear() { entries.clear(); index.clear(); }
  const Label* Find(std::string_view lowerName) const;
};

// The keys of the two scrambled script forms (exclusive-or with every byte).
inline constexpr uint8_t kScrambleKeyDat = 0x84;  // "mrscene.dat"
inline constexpr uint8_t kScrambleKeyZat = 0x5A;  // "mrscene.zat"

// One plain-text script file as the engine reads it: text mode (CR LF reads
// as LF, a byte 0x1A ends the text); a file that begins with the UTF-8
// byte-order mark, or reads as UTF-8 and not as Shift-JIS (GuessEncoding),
// is UTF-8 and is converted to CP932.
struct ScriptFileText {
  bool utf8 = false;         // it was UTF-8 and was converted
  bool neither = false;      // no mark, and neither Shift-JIS nor UTF-8 (from line badLine)
  bool utf16 = false;        // neither, and it begins with a UTF-16 byte-order mark
  int badLine = 0;           // the first line (from 1) that cannot be read; 0: none
  std::string badChar;       // converted: the character CP932 lacks there, UTF-8; empty when
                             // the bytes are not UTF-8
  uint32_t badCodePoint = 0; // its code point; 0 when the bytes are not UTF-8
};
// Decodes the file's bytes at the end of *text, from `start` on, in place:
// afterwards they are its CP932 text (the bytes as they are when `neither`).
ScriptFileText DecodeScriptFile(std::string* text, size_t start);

// Reads the script from the game folder and applies the first-line options.
// A file that cannot be read as text (a UTF-8 character CP932 lacks, bytes
// that are neither Shift-JIS nor UTF-8) is an error naming its file and
// line and what to do; a script file that cannot be opened is skipped with
// a warning on standard error.
void LoadScript(Engine& e);
// The plain-text file of script slot n: "n.txt", or "0n.txt" (slots 0-9).
std::string ScriptFileName(int slot, bool leadingZero);
// Does the folder hold a file LoadScript reads as the script?
bool FolderHasScript(const std::string& folder);
// The game's plain script files joined as the engine reads them (the form a
// scrambled script holds): text mode, UTF-8 files converted to CP932, the
// files in slot order with one line feed after each; missing slots left out.
// False with *error ("FILE:LINE: what") when a file cannot be read as text.
bool JoinScriptFiles(const std::string& folder, int* files, std::string* text, std::string* error);
// The names LoadScript looks for, for messages:
// "0.txt ... 99.txt, 00.txt ... 09.txt, mrscene.zat, mrscene.dat".
std::string ScriptNamesTried();
// Loads script text given directly (used by tools and tests); no options applied.
void SetScriptText(ScriptBuffer* script, std::string text);
// Scans the text for labels. Errors on duplicates and on more than 10000.
void BuildLabelTable(Engine& e);
// Jumps to a label (any case, without "*"); an error when it does not exist.
void GotoLabel(Engine& e, std::string_view name);
bool LabelExists(const Engine& e, std::string_view name);
// Maps a byte offset to (file number, line from 1).
void LocateLine(const Engine& e, int32_t offset, int* fileNumber, int* line);

// Lower-cases ASCII letters in place.
void AsciiLower(std::string* s);

}  // namespace mrv
