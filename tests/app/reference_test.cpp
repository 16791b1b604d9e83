// The command reference: its files are what the program makes, every entry
// has every part, and every example passes the lint.
#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/tools/tools.h"
#include "engine/dispatch.h"
#include "support/folder.h"

namespace mrv::test {

TEST(CommandReference, DocsFilesAreUpToDate) {
  const struct {
    const char* file;
    tools::ReferenceFormat format;
    const char* option;
  } files[] = {{"commands.md", tools::ReferenceFormat::Markdown, ""},
               {"commands.html", tools::ReferenceFormat::Html, " --html"},
               {"miravel-commands.7", tools::ReferenceFormat::Man, " --man"}};
  for (const auto& f : files)
    EXPECT_TRUE(ReadAll(std::string(MIRAVEL_SOURCE_DIR) + "/docs/" + f.file) ==
                tools::CommandReference(f.format))
        << "docs/" << f.file << " is out of date: regenerate it with\n  build/miravel --list-commands"
        << f.option << " > docs/" << f.file;
}

// The argument names of a syntax line, as its entry names them: "n",
// "%v", "*label", "{l|c|r}"; each once. A single word ("{to}") is written
// as it stands and needs no description.
static std::set<std::string> ArgumentNames(const char* syntax) {
  std::set<std::string> names;
  SyntaxReader r(syntax);
  for (SyntaxItem i = r.Next(); i.type != SyntaxItem::End; i = r.Next()) {
    if (i.type != SyntaxItem::Argument) continue;
    if (i.kind == ArgKind::Keyword && i.name.find('|') == std::string_view::npos) continue;
    const char* sigil = i.kind == ArgKind::NumVar  ? "%"
                        : i.kind == ArgKind::StrVar ? "$"
                        : i.kind == ArgKind::Array  ? "?"
                        : i.kind == ArgKind::Label  ? "*"
                        : i.kind == ArgKind::Colour ? "#"
                                                    : "";
    names.insert(i.kind == ArgKind::Keyword ? "{" + std::string(i.name) + "}"
                                            : sigil + std::string(i.name));
  }
  return names;
}

TEST(CommandReference, EveryEntryHasEveryPart) {
  CommandTable table;
  RegisterAllCommands(table);
  size_t entries = 0;
  for (const CommandEntry& c : table.Entries()) {
    const CommandDoc* d = c.doc;
    if (!d) continue;
    ++entries;
    for (const char* part : {d->effect, d->errors, d->result, d->example})
      EXPECT_TRUE(part && part[0]) << c.name << ": an empty part";
    // One line for each argument of the syntax, and none for another.
    std::set<std::string> described;
    for (std::string_view rest = d->arguments; !rest.empty();) {
      const std::string_view line = rest.substr(0, rest.find('\n'));
      rest.remove_prefix(std::min(rest.size(), line.size() + 1));
      const size_t colon = line.find(": ");
      ASSERT_NE(colon, std::string_view::npos) << c.name << ": \"" << line << "\" names no argument";
      EXPECT_TRUE(described.insert(std::string(line.substr(0, colon))).second)
          << c.name << ": " << line.substr(0, colon) << " described twice";
    }
    EXPECT_EQ(described, ArgumentNames(c.syntax)) << c.name;
  }
  EXPECT_GT(entries, 0u);
}

// The files the examples name (see the reference's introduction).
constexpr const char* kExampleFiles[] = {"bg.png", "aoi.png", "mask.png", "button.png",
                                         "se.wav", "bgm.ogg", "op.mpg"};

TEST(CommandReference, EveryExamplePassesTheLint) {
  CommandTable table;
  RegisterAllCommands(table);
  for (const CommandEntry& c : table.Entries()) {
    if (!c.doc) continue;
    TempDir game;
    for (const char* f : kExampleFiles) game.Write(f, "");
    // A whole script, or lines of the phase the command belongs to.
    const std::string example = c.doc->example;
    const std::string script = example.rfind("*define\n", 0) == 0 ? example + "\n"
                               : c.group == PhaseGroup::Define
                                   ? "*define\n" + example + "\ngame\n*start\nend\n"
                                   : "*define\ngame\n*start\n" + example + "\nend\n";
    game.Write("0.txt", "\xEF\xBB\xBF" + script);
    const std::string cmd = std::string(MIRAVEL_BINARY) + " check " + game.path() + " >" +
                            game.path() + "/report 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << c.name << "'s example:\n" << example << "\n" << game.Read("report");
  }
}

// The HTML page links every command from its index to its entry, and
// escapes what HTML would read.
TEST(CommandReference, HtmlPageLinksEveryCommand) {
  const std::string html = tools::CommandReference(tools::ReferenceFormat::Html);
  CommandTable table;
  RegisterAllCommands(table);
  for (const CommandEntry& c : table.Entries()) {
    const std::string name = c.name;
    EXPECT_NE(html.find("<a href=\"#" + name + "\">"), std::string::npos) << name;
    EXPECT_NE(html.find("<h4 id=\"" + name + "\">"), std::string::npos) << name;
  }
  EXPECT_EQ(html.find("<script"), std::string::npos);  // one static page
  EXPECT_NE(html.find("if cond:condition [{&amp;&amp;} cond:condition]"), std::string::npos);
}

TEST(CommandReference, ManPageEscapesRoff) {
  const std::string man = tools::CommandReference(tools::ReferenceFormat::Man);
  EXPECT_EQ(man.rfind(".TH MIRAVEL-COMMANDS 7 ", 0), 0u);
  EXPECT_NE(man.find(".B mode_tovi\n"), std::string::npos);
  // A hyphen is a minus sign to roff only when escaped; a backslash is an escape.
  EXPECT_NE(man.find("(\\-1: all)"), std::string::npos);
}

}  // namespace mrv::test
