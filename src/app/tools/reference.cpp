// The command reference, made from the command table's rows and the entries
// kept beside them, so that it can never disagree with what the engine runs.
// One walk over the table feeds three writers: markdown, a static HTML page
// and a man page.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/tools/tools.h"
#include "engine/dispatch.h"

namespace mrv::tools {

namespace {

const char* PhaseText(PhaseGroup g) {
  switch (g) {
    case PhaseGroup::Define: return "define block";
    case PhaseGroup::Game: return "game";
    default: return "both phases";
  }
}

// The commands of one row table, under their subsystem's title.
struct Group {
  std::string section, concern;
  std::vector<const CommandEntry*> commands;
};

std::vector<Group> Groups(const CommandTable& table) {
  std::vector<Group> groups;
  for (const CommandEntry& c : table.Entries()) {
    if (groups.empty() || groups.back().section != c.section || groups.back().concern != c.concern)
      groups.push_back({c.section, c.concern, {}});
    groups.back().commands.push_back(&c);
  }
  return groups;
}

// The lines of a text ("a\nb": "a", "b"); none for an empty one.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// An argument line "name: meaning": the name and the meaning.
std::pair<std::string_view, std::string_view> SplitArgument(std::string_view line) {
  const size_t colon = line.find(": ");
  if (colon == std::string_view::npos) return {{}, line};
  return {line.substr(0, colon), line.substr(colon + 2)};
}

// A heading's anchor as markdown renderers make it: lower case, blanks to
// "-", other punctuation dropped.
std::string Anchor(std::string_view title) {
  std::string out;
  for (char c : title) {
    if (c == ' ') out += '-';
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') out += c;
    else if (c >= 'A' && c <= 'Z') out += static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

const char kIntroduction[] =
    "Every script command the engine knows, grouped by subsystem and, inside one, by concern.\n"
    "Each command shows its syntax, where it may be used and what it does; a command with a\n"
    "full entry also gives each argument's meaning, range and default, when its effect is\n"
    "seen, the errors it stops the script with, what it gives back and an example.\n"
    "\n"
    "Where: \"define block\" commands run between `*define` and `game`, \"game\" commands\n"
    "after `game`, \"both phases\" anywhere; a command used in the other phase is a script\n"
    "error.\n"
    "In the syntax every argument shows its kind: a bare name is a number, `name:kind` an\n"
    "argument of another kind (`string`; `value`, a number or a string; `name`, a bare name;\n"
    "`picture`, an image tag such as `\":a;art/aoi.bmp\"`; `sound`, `music`, `movie`, `pointer`\n"
    "and `data`, a string naming such a file; `var`, any variable; `param`, a getparam target;\n"
    "`condition`; `statement`, the rest of the line), `%n` a numeric and `$n` a string\n"
    "variable, `?a[...]` an array element, `*label` a label and `#colour` a colour\n"
    "(`#rrggbb`). `{l|c|r}` is one of those words, written as it stands; `[...]` is\n"
    "optional, `(...)` a group, `a | b` one of the forms, and `...` repeats what stands\n"
    "before it. Numbers and strings may be expressions.\n"
    "\n"
    "Besides the errors an entry lists, any command stops the script when an argument is\n"
    "missing or of the wrong kind. An example is a whole script when it begins with\n"
    "`*define`, otherwise lines of the game (or of the define block, for a command that\n"
    "belongs there); the files they name are `bg.png`, `aoi.png`, `mask.png`, `button.png`,\n"
    "`se.wav`, `bgm.ogg` and `op.mpg` in the game folder.\n";

// --- markdown ----------------------------------------------------------------

std::string Markdown(const std::vector<Group>& groups) {
  std::ostringstream md;
  md << "# Miravel command reference\n\n" << kIntroduction
     << "\nThis file is made by the engine from its command table; do not edit it by hand,\n"
        "regenerate it with `build/miravel --list-commands > docs/commands.md` (the same as\n"
        "one HTML page: `--list-commands --html`; as miravel-commands(7): `--list-commands --man`).\n"
        "\n## Index\n";
  std::string section;
  for (const Group& g : groups) {
    if (section != g.section) md << "\n**" << (section = g.section) << "**\n\n";
    md << "- [" << g.concern << "](#" << Anchor(g.concern) << "):";
    for (const CommandEntry* c : g.commands) md << " [`" << c->name << "`](#" << c->name << ")";
    md << "\n";
  }
  section.clear();
  for (const Group& g : groups) {
    if (section != g.section) md << "\n## " << (section = g.section) << "\n";
    md << "\n### " << g.concern << "\n";
    for (const CommandEntry* c : g.commands) {
      md << "\n#### " << c->name << "\n\n`" << c->syntax << "` (" << PhaseText(c->group) << "): "
         << c->summary << ".\n";
      const CommandDoc* d = c->doc;
      if (!d) continue;
      if (d->arguments[0]) {
        md << "\nArguments:\n\n";
        for (std::string_view line : Lines(d->arguments)) {
          auto [name, meaning] = SplitArgument(line);
          md << "- `" << name << "`: " << meaning << "\n";
        }
      }
      md << "\nWhat it does: " << d->effect << "\n\nErrors:";
      const auto errors = Lines(d->errors);
      if (errors.size() == 1 && errors[0] == "none") md << " none of its own.\n";
      else {
        md << "\n\n";
        for (std::string_view line : errors) md << "- " << line << "\n";
      }
      md << "\nReturns: " << d->result << "\n\nExample:\n\n```\n" << d->example << "\n```\n";
    }
  }
  return md.str();
}

// --- HTML --------------------------------------------------------------------

std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Prose with `code` spans, as HTML.
std::string HtmlProse(std::string_view text) {
  std::string out;
  bool code = false;
  size_t from = 0;
  for (size_t at; (at = text.find('`', from)) != std::string_view::npos; from = at + 1) {
    out += Html(text.substr(from, at - from));
    out += code ? "</code>" : "<code>";
    code = !code;
  }
  out += Html(text.substr(from));
  if (code) out += "</code>";
  return out;
}

const char kStyle[] =
    "body{font:15px/1.5 sans-serif;max-width:60em;margin:0 auto;padding:0 1em 4em;color:#222}"
    "h1{margin-top:1em}h2{border-bottom:2px solid #888;margin-top:2.5em}"
    "h3{margin-top:2em;color:#235}h4{font:bold 17px monospace;margin:1.8em 0 .2em}"
    "code,pre{font-family:monospace;background:#f3f3f0}pre{padding:.5em 1em;overflow:auto}"
    ".syntax{font-weight:bold}.where{color:#666}dt{font-family:monospace;font-weight:bold}"
    "dd{margin:0 0 .3em 2em}nav p{margin:.2em 0 .2em 1em}nav a{margin-right:.4em}"
    "nav p>a:first-child{margin-right:0}.part{font-weight:bold}";

std::string HtmlPage(const std::vector<Group>& groups) {
  std::ostringstream h;
  h << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<title>Miravel command reference</title>\n<style>"
    << kStyle << "</style>\n</head>\n<body>\n<h1>Miravel command reference</h1>\n";
  h << "<p>";
  for (std::string_view line : Lines(kIntroduction))
    h << (line.empty() ? "</p>\n<p>" : HtmlProse(line) + "\n");
  h << "</p>\n";
  h << "<nav>\n<h2 id=\"index\">Index</h2>\n";
  std::string section;
  for (const Group& g : groups) {
    if (section != g.section) h << "<h3>" << Html(section = g.section) << "</h3>\n";
    h << "<p><a href=\"#" << Anchor(g.concern) << "\"><b>" << Html(g.concern) << "</b></a>:";
    for (const CommandEntry* c : g.commands)
      h << " <a href=\"#" << c->name << "\"><code>" << c->name << "</code></a>";
    h << "</p>\n";
  }
  h << "</nav>\n";
  section.clear();
  for (const Group& g : groups) {
    if (section != g.section)
      h << "<h2 id=\"" << Anchor(g.section) << "\">" << Html(section = g.section) << "</h2>\n";
    h << "<h3 id=\"" << Anchor(g.concern) << "\">" << Html(g.concern) << "</h3>\n";
    for (const CommandEntry* c : g.commands) {
      h << "<h4 id=\"" << c->name << "\">" << c->name << "</h4>\n<p><code class=\"syntax\">"
        << Html(c->syntax) << "</code> <span class=\"where\">(" << PhaseText(c->group)
        << ")</span>: " << Html(c->summary) << ".</p>\n";
      const CommandDoc* d = c->doc;
      if (!d) continue;
      if (d->arguments[0]) {
        h << "<dl>\n";
        for (std::string_view line : Lines(d->arguments)) {
          auto [name, meaning] = SplitArgument(line);
          h << "<dt>" << Html(name) << "</dt><dd>" << HtmlProse(meaning) << "</dd>\n";
        }
        h << "</dl>\n";
      }
      h << "<p><span class=\"part\">What it does:</span> " << HtmlProse(d->effect) << "</p>\n"
        << "<p><span class=\"part\">Errors:</span>";
      const auto errors = Lines(d->errors);
      if (errors.size() == 1 && errors[0] == "none") h << " none of its own.</p>\n";
      else {
        h << "</p>\n<ul>\n";
        for (std::string_view line : errors) h << "<li>" << HtmlProse(line) << "</li>\n";
        h << "</ul>\n";
      }
      h << "<p><span class=\"part\">Returns:</span> " << HtmlProse(d->result) << "</p>\n"
        << "<pre>" << Html(d->example) << "</pre>\n";
    }
  }
  h << "</body>\n</html>\n";
  return h.str();
}

// --- man page ----------------------------------------------------------------

// Text for roff: backslashes and hyphens escaped, `code` in bold, and a
// line that would begin with a control character guarded.
std::string Roff(std::string_view text, bool prose) {
  std::string out;
  bool code = false;
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    lineStart = c == '\n';
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else if (c == '`' && prose) {
      out += code ? "\\fR" : "\\fB";
      code = !code;
    } else out += c;
  }
  if (code) out += "\\fR";
  return out;
}

std::string ManPage(const std::vector<Group>& groups) {
  std::ostringstream m;
  m << ".TH MIRAVEL-COMMANDS 7 \"\" \"Miravel\" \"Miravel Manual\"\n"
       ".SH NAME\nmiravel\\-commands \\- the script commands of the Miravel engine\n"
       ".SH DESCRIPTION\n";
  for (std::string_view para : Lines(kIntroduction))
    m << (para.empty() ? ".PP" : Roff(para, true)) << "\n";
  std::string section;
  for (const Group& g : groups) {
    if (section != g.section) m << ".SH \"" << Roff(section = g.section, false) << "\"\n";
    m << ".SS \"" << Roff(g.concern, false) << "\"\n";
    for (const CommandEntry* c : g.commands) {
      m << ".TP\n.B " << Roff(c->name, false) << "\n" << Roff(c->syntax, false) << " ("
        << PhaseText(c->group) << "): " << Roff(c->summary, true) << ".\n";
      const CommandDoc* d = c->doc;
      if (!d) continue;
      m << ".RS\n";
      for (std::string_view line : Lines(d->arguments)) {
        auto [name, meaning] = SplitArgument(line);
        m << ".TP\n.B " << Roff(name, false) << "\n" << Roff(meaning, true) << "\n";
      }
      m << ".PP\nWhat it does: " << Roff(d->effect, true) << "\n.PP\nErrors:";
      const auto errors = Lines(d->errors);
      if (errors.size() == 1 && errors[0] == "none") m << " none of its own.\n";
      else {
        m << "\n";
        for (std::string_view line : errors) m << ".br\n" << Roff(line, true) << "\n";
      }
      m << ".PP\nReturns: " << Roff(d->result, true) << "\n.PP\nExample:\n.PP\n.RS\n.nf\n"
        << Roff(d->example, false) << "\n.fi\n.RE\n.RE\n";
    }
  }
  m << ".SH SEE ALSO\n.BR miravel (1)\n";
  return m.str();
}

}  // namespace

std::string CommandReference(ReferenceFormat format) {
  CommandTable table;
  RegisterAllCommands(table);
  const std::vector<Group> groups = Groups(table);
  switch (format) {
    case ReferenceFormat::Html: return HtmlPage(groups);
    case ReferenceFormat::Man: return ManPage(groups);
    default: return Markdown(groups);
  }
}

}  // namespace mrv::tools
