// The resource subsystem's commands: the archive modes and folders.
#include "resource/resource.h"

#include "script/command.h"
#include "script/context.h"
#include "script/error.h"
#include "script/args.h"

namespace mrv::res {

// Leaves the prefix flags alone, so it does not undo an earlier mr2 or mr3.
static void CmdMra(Engine& e) { e.res.archiveMode = true; }

static void CmdMr2(Engine& e) {
  e.res.archiveMode = true;
  // Only adds its flag: with mr3 also given, PrefixLength returns 1 + 2 = 3, in whichever order
  // the two commands ran.
  e.res.prefix1 = true;
}

static void CmdMr3(Engine& e) {
  e.res.archiveMode = true;
  e.res.prefix2 = true;
}

// Directory arguments keep at most this many bytes.
static constexpr size_t kFolderMax = 255;

static std::string ReadFolder(Engine& e) {
  std::string s = ReadStringExpr(e);
  // A longer argument is shortened without an error: of 300 bytes the first 255 remain.
  if (s.size() > kFolderMax) s.resize(kFolderMax);
  return s;
}

static void CmdMradir(Engine& e) {
  // Replaces any earlier folder. It has no effect on lookups once the archive index is built,
  // since the index keeps the paths it was built with.
  e.res.archiveFolder = DropTrailingBackslash(ReadFolder(e));
}

// Kept as given, because ArchiveName drops a trailing backslash when it joins the path. An empty
// string switches the second folder off, as both the search and the index build test for that.
static void CmdAddmradir(Engine& e) { e.res.additionalFolder = ReadFolder(e); }

static void CmdArc(Engine& e) {
  std::string s = ReadStringExpr(e);
  // Tested before adding, so the list can reach the limit exactly and the next arc command is the
  // one reported. Repeated registrations are not merged; each takes a place.
  if (static_cast<int>(e.res.pluginArchives.size()) >= limits::kPluginNames)
    ErrorReport(e, "エラー", "SPI設定が多すぎます。");
  // Lower case lets ExtractToTemp recognise "mrvlunarc.dll" however the script wrote it, and
  // LowerSjis keeps two-byte characters in the archive name intact. The order of registration is
  // the order of the search.
  e.res.pluginArchives.push_back(LowerSjis(s));
}

// Only addmradir is marked for both phase groups; the rest belong to Define. A new command needs a
// row here and its reference entry in kResourceDocs.
static const CommandRow kResourceCommands[] = {
    {"mra", CmdMra, PhaseGroup::Define, "mra",
     "reads pictures and sounds from the archives arc.mra ... arc9.mra"},
    {"mr2", CmdMr2, PhaseGroup::Define, "mr2",
     "reads the archives, each with one extra byte before its header"},
    {"mr3", CmdMr3, PhaseGroup::Define, "mr3",
     "reads the archives, each with two extra bytes before its header"},
    {"mradir", CmdMradir, PhaseGroup::Define, "mradir folder:string",
     "looks for the archives in a folder"},
    {"addmradir", CmdAddmradir, PhaseGroup::Both, "addmradir folder:string",
     "looks in one more folder for files the archives lack"},
    {"arc", CmdArc, PhaseGroup::Define, "arc plugin:string", "reads an archive through a plug-in"},
};

// The reference entries of the archive commands (see CommandDoc).
static const CommandDoc kResourceDocs[] = {
    {"mra", "",
     "Turns the archives on: a picture, sound, movie or data file not found as a loose file "
     "is looked for in `arc.mra`, then `arc1.mra` … `arc9.mra` (up to the first number "
     "missing), in the game folder or the `mradir` folder. `miravel-pack create` makes such "
     "archives. The first archive holding a name wins.",
     "none", "nothing", "mra"},
    {"mr2", "",
     "As `mra`, for archives that begin with one byte to skip before their header "
     "(`miravel-pack create -p 1`). With `mr3` as well, three bytes are skipped.",
     "none", "nothing", "mr2"},
    {"mr3", "",
     "As `mra`, for archives that begin with two bytes to skip before their header "
     "(`miravel-pack create -p 2`).",
     "none", "nothing", "mr3"},
    {"mradir",
     "folder: the folder of the archives, inside the game folder (`\\` or `/` between parts; a "
     "trailing one is dropped); up to 255 bytes",
     "Makes the archives be looked for in that folder instead of the game folder itself.",
     "none", "nothing", "mra\nmradir \"data\""},
    {"addmradir",
     "folder: a second folder of archives, inside the game folder; up to 255 bytes",
     "Makes the archives of a second folder (its `arc.mra` … `arc9.mra`) be searched after "
     "those of the first, say for an added scenario or a patch.",
     "none", "nothing", "*define\nmra\naddmradir \"patch\"\ngame\n*start\nend"},
    {"arc",
     "plugin: the archive, `|`, and the plug-in library that reads it (`\"data.arc|unarc.dll\"`); "
     "the library `mrvlunarc.dll` names the engine's own reader of plain archives, and a "
     "`.dll` name otherwise finds the `.so` of the same name in the game folder",
     "Adds an archive read through a plug-in, searched after the `mra` archives for files "
     "taken out to be read whole (sounds, movies, data). Up to 50.",
     "`エラー` `SPI設定が多すぎます。`: 50 archives are added already", "nothing",
     "arc \"data.arc|mrvlunarc.dll\""},
};

void RegisterCommands(CommandTable& table) {
  // Both tables are static, so pointers to their rows stay valid for the whole run.
  table.Register("Archives", kResourceCommands, kResourceDocs);
}

}  // namespace mrv::res
