// Every built-in command: the rows of each subsystem's command table, then
// the names not built yet. A name is in exactly one of them.
#include "engine/commands.h"
#include "engine/dispatch.h"
#include "graphics/graphics.h"
#include "resource/resource.h"
#include "sound/sound.h"
#include "text/text.h"

namespace mrv {

// The commands still to be built, by what they belong to. A name leaves this
// list when its row lands in its subsystem's table.
static const PlannedCommand kPlannedCommands[] = {
};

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
  table.BeginSection("Planned");
  table.Plan(kPlannedCommands);
}

}  // namespace mrv
