// The resource subsystem's commands: the archive modes and folders.
#include "resource/resource.h"

#include "script/command.h"
#include "script/context.h"
#include "script/error.h"
#include "script/args.h"

namespace mrv::res {

static void CmdMra(Engine& e) { e.res.archiveMode = true; }

static void CmdMr2(Engine& e) {
  e.res.archiveMode = true;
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
  if (s.size() > kFolderMax) s.resize(kFolderMax);
  return s;
}

static void CmdMradir(Engine& e) {
  e.res.archiveFolder = DropTrailingBackslash(ReadFolder(e));
}

static void CmdAddmradir(Engine& e) { e.res.additionalFolder = ReadFolder(e); }

static void CmdArc(Engine& e) {
  std::string s = ReadStringExpr(e);
  if (static_cast<int>(e.res.pluginArchives.size()) >= limits::kPluginNames)
    ErrorReport(e, "エラー", "SPI設定が多すぎます。");
  e.res.pluginArchives.push_back(LowerSjis(s));
}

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

void RegisterCommands(CommandTable& table) { table.Register("Archives", kResourceCommands); }

}  // namespace mrv::res
