/*
 * Gives the debug log switch its default value; the three menu functions do nothing.
 */
#include "host/host.h"

#include "script/context.h"

namespace mrv::host {

void InitDefaults(Engine& e) { e.host.debugLogOn = HostState{}.debugLogOn; }

void RemoveMenuForGame(Engine&) {}

void SyncCustomMenu(Engine&) {}

void RemoveAutomodeItems(Engine&) {}

}  // namespace mrv::host
