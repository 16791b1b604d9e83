// Script errors. ErrorReport composes the message (text, position line and
// the "|"/">" excerpt of the script) and unwinds to the single boundary that
// ends the run (RunEngine), so tests can run the engine in-process.
#pragma once

#include <string>

namespace mrv {

struct Engine;

// The one exception type for script errors; used for nothing else.
struct ScriptError {
  std::string caption;  // UTF-8
  std::string message;  // UTF-8: the whole text the message box shows
};

// Shows a script error and ends the run. Caption and text are UTF-8; script
// bytes inserted into them must be converted with SjisToUtf8 first.
[[noreturn]] void ErrorReport(Engine& e, const std::string& caption, const std::string& text);

// printf-style formatting into a std::string.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace mrv
