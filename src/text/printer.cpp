// Printing text: the line interpreter with its inline controls, line
// breaking, automatic waits, the text-gosub handshake and the commands of
// the printer.

#include "engine/engine.h"
#include "engine/error.h"
#include "engine/reader.h"
#include "text/internal.h"

namespace mrv::text {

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

void PrintLine(Engine&, const std::string&) {}

void RegisterPrinterCommands(CommandTable&) {}

}  // namespace mrv::text
