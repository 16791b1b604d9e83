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
    {"deletemenu", PhaseGroup::Define, "system menu and dialogs"},
    {"insertmenu", PhaseGroup::Define, "system menu and dialogs"},
    {"killmenu", PhaseGroup::Define, "system menu and dialogs"},
    {"resetmenu", PhaseGroup::Define, "system menu and dialogs"},
    {"menu_automode", PhaseGroup::Game, "system menu and dialogs"},
    {"menu_cd_off", PhaseGroup::Game, "system menu and dialogs"},
    {"menu_cd_on", PhaseGroup::Game, "system menu and dialogs"},
    {"menu_click_def", PhaseGroup::Game, "system menu and dialogs"},
    {"menu_click_page", PhaseGroup::Game, "system menu and dialogs"},
    {"menu_dwavvol", PhaseGroup::Game, "system menu and dialogs"},
    {"menu_end", PhaseGroup::Game, "system menu and dialogs"},
    {"menu_full", PhaseGroup::Game, "system menu and dialogs"},
    {"menu_window", PhaseGroup::Game, "system menu and dialogs"},
    {"textfield", PhaseGroup::Game, "system menu and dialogs"},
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
