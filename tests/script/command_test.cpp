// The command rows' syntax lines: the rules a row must follow to build, and
// the items a reader of the row gets.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dispatch.h"
#include "script/command.h"

namespace mrv::test {

// A row whose line breaks a rule does not build; these are the rules.
static_assert(SyntaxFault("ld {l|c|r}, tag:picture, effect [, duration [, mask:picture]]").empty());
static_assert(SyntaxFault("mov %n, value | ?a[...], value | $n, text:string").empty());
static_assert(SyntaxFault("dim ?a[m1][m2]...").empty());
static_assert(SyntaxFault("movie file:movie [, ({pos|position}, x, y, w, h | {click})]... | {stop}").empty());
static_assert(SyntaxFault("end").empty());
static_assert(!SyntaxFault("lsp n, tag:image").empty());      // no such kind
static_assert(!SyntaxFault("lsp n, $tag:picture").empty());   // a kind after a sigil
static_assert(!SyntaxFault("lsp n [, alpha").empty());        // a bracket left open
static_assert(!SyntaxFault("lsp n, (x, y]").empty());         // brackets that do not match
static_assert(!SyntaxFault("lsp n, , x").empty());            // nothing between commas
static_assert(!SyntaxFault("lsp ... n").empty());             // nothing to repeat
static_assert(!SyntaxFault("bg tag:picture |").empty());      // a form missing
static_assert(!SyntaxFault("kinsoku {on|off").empty());       // a word list left open
static_assert(!SyntaxFault("for %n = start").empty());        // "=" is written {=}
static_assert(!SyntaxFault("skip []").empty());               // an empty bracket

TEST(CommandRows, TheReaderGivesEachItemWithItsKind) {
  SyntaxReader r("ld {l|c|r}, tag:picture, effect [, duration]...");
  std::vector<std::string> items;
  for (SyntaxItem i = r.Next(); i.type != SyntaxItem::End; i = r.Next()) {
    if (i.type == SyntaxItem::Argument)
      items.push_back(std::string(ArgKindName(i.kind)) + " " + std::string(i.name));
    else
      items.push_back(std::to_string(i.type));
  }
  const std::vector<std::string> want = {
      "word l|c|r", std::to_string(SyntaxItem::Comma), "picture tag", std::to_string(SyntaxItem::Comma),
      "number effect", std::to_string(SyntaxItem::Open), std::to_string(SyntaxItem::Comma),
      "number duration", std::to_string(SyntaxItem::Close), std::to_string(SyntaxItem::Repeat)};
  EXPECT_EQ(items, want);
}

// Every row's arguments have names, so the reference and the lint can speak
// of them.
TEST(CommandRows, EveryArgumentOfEveryRowHasAName) {
  CommandTable table;
  RegisterAllCommands(table);
  size_t arguments = 0;
  for (const CommandEntry& c : table.Entries()) {
    SyntaxReader r(c.syntax);
    for (SyntaxItem i = r.Next(); i.type != SyntaxItem::End; i = r.Next()) {
      ASSERT_NE(i.type, SyntaxItem::Bad) << c.name;
      if (i.type == SyntaxItem::Argument) {
        EXPECT_FALSE(i.name.empty()) << c.name;
        ++arguments;
      }
    }
  }
  EXPECT_GT(arguments, table.Entries().size());
}

}  // namespace mrv::test
