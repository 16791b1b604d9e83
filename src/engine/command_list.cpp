// Every built-in command: the rows of each subsystem's command table.
#include "engine/commands.h"
#include "engine/dispatch.h"
#include "graphics/graphics.h"
#include "resource/resource.h"
#include "sound/sound.h"
#include "text/text.h"

namespace mrv {

void RegisterEngineCommands(CommandTable& table) {
  RegisterFlowCommands(table);
  RegisterDataCommands(table);
  RegisterSaveCommands(table);
  RegisterFileCommands(table);
  RegisterWindowCommands(table);
}

void RegisterAllCommands(CommandTable& table) {
  // The section titles head the command reference's groups.
  table.BeginSection("Script engine: flow, variables, files");
  RegisterEngineCommands(table);
  table.BeginSection("Text and interaction");
  text::RegisterCommands(table);
  table.BeginSection("Graphics");
  gfx::RegisterCommands(table);
  table.BeginSection("Sound");
  snd::RegisterCommands(table);
  table.BeginSection("Resources and archives");
  res::RegisterCommands(table);
  table.BeginSection("Host window");
  host::RegisterCommands(table);
}

}  // namespace mrv
