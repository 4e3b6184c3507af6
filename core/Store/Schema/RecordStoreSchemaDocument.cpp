// The schema rendered as a Markdown page part: tables, indexes, an entity diagram and the
// version history, between a start mark and an end mark so that it can replace the generated part
// of a longer page.
#include <algorithm>
#include <set>

#include "core/Store/Schema/RecordStoreSchema.hpp"

namespace tallowmere {

// page finds the generated part by this exact text. After a change to the wording, a page still
// holding the old mark no longer matches and page answers nothing.
const std::string RecordStoreSchema::generatedStart =
    "<!-- Generated from RecordStoreSchema: everything up to the end mark is written from the schema and must "
    "match it. -->";
const std::string RecordStoreSchema::generatedEnd = "<!-- End of the generated part. -->";
// Version 1 has no upgrade step to carry a summary, so document adds this one as the last
// changelog entry.
const std::string RecordStoreSchema::firstVersionSummary =
    "The store as first made: records, people and the links between them, the tables that later work fills "
    "(series, groups, places, photos, shares), the full-text index and the `store` row.";

// The lines between tables in the diagram, written by hand and not worked out from the columns, so
// a new reference between tables needs an entry here. `ends` is Mermaid's notation for how many
// rows stand on each side: "||--o{" joins exactly one to zero or more.
const std::vector<RecordStoreSchema::Relationship>& RecordStoreSchema::relationships() {
  static const std::vector<Relationship> all{
      {"records", "||--o{", "recordPeople", "has"},
      {"people", "||--o{", "recordPeople", "appears as"},
      {"records", "}o--o|", "series", "belongs to"},
      {"records", "}o--o|", "projects", "belongs to"},
      {"series", "}o--o|", "projects", "belongs to"},
      {"records", "||--o|", "places", "was made at"},
      {"records", "||--o{", "photos", "has"},
      {"records", "||--o{", "shares", "was shared as"},
      {"people", "||--o{", "shares", "received"},
      {"records", "||--o|", "turnRecords", "is numbered in"},
      {"turnRecords", "||--o{", "turns", "was said in"},
      {"turnSpeakers", "||--o{", "turns", "spoke"},
      {"turnWords", "}o--o{", "turns", "is said in"},
      {"turns", "||--||", "turnIndex", "is indexed by"},
      {"turnRecords", "||--o|", "recordWords", "says its words in"},
      {"turnRecords", "||--o|", "wordRecords", "says which words in"},
      {"devices", "||--o{", "records", "made"},
      {"devices", "||--o{", "events", "recorded"},
  };
  return all;
}

namespace {

// Mermaid wants an attribute's type as one word. Four documented types have short forms, such as
// "whole number" to "int"; in others each space becomes an underscore.
std::string diagramType(const std::string& type) {
  if (type == "UUID") return "uuid";
  if (type == "whole number") return "int";
  if (type == "yes or no") return "bool";
  if (type == "one of") return "text";
  std::string word = type;
  std::ranges::replace(word, ' ', '_');
  return word;
}

void diagramLines(const RecordStoreSchema::Table& table, std::vector<std::string>& lines) {
  // These are drawn on `records` alone. Elsewhere a column shows up only when its inDiagram is
  // set.
  static const std::set<std::string> rowFields{"id", "createdAt", "updatedAt", "deletedAt", "deviceID"};
  std::vector<const RecordStoreSchema::Column*> drawn;
  for (const auto& column : table.columns)
    if (column.inDiagram || (table.name == "records" && rowFields.contains(column.name))) drawn.push_back(&column);
  // A table with nothing to draw is named without braces, so it still appears in the diagram.
  if (drawn.empty()) {
    lines.push_back("    " + table.name);
    return;
  }
  lines.push_back("    " + table.name + " {");
  for (const auto* column : drawn) {
    // Being the primary key comes first; otherwise a name ending in "ID" marks a foreign key. The
    // match is by case: `recordID` gets FK, `recordRef` gets no marker.
    std::string marker = column->isPrimary ? " PK" : column->name.ends_with("ID") ? " FK" : "";
    lines.push_back("        " + diagramType(column->type) + " " + column->name + marker);
  }
  lines.push_back("    }");
}

}  // namespace

// Collects the page part line by line and joins the lines at the end. Its first and last lines are
// the two marks, which lets page find and replace the result the next time.
std::string RecordStoreSchema::document() {
  const std::string version = std::to_string(currentVersion);
  std::vector<std::string> lines{generatedStart, "", "## Version " + version, ""};
  lines.push_back("`PRAGMA user_version` is " + version +
                  ". Each table, then each column as `table.column`, in the order the store has them.");
  lines.push_back("");
  for (const auto& table : tables()) {
    lines.push_back("### `" + table.name + "`");
    lines.push_back("");
    lines.push_back(table.meaning);
    lines.push_back("");
    lines.push_back("| Field | Type | Meaning |");
    lines.push_back("|---|---|---|");
    for (const auto& column : table.columns)
      lines.push_back("| `" + table.name + "." + column.name + "` | " + column.type + " | " + column.meaning + " |");
    lines.push_back("");
  }
  std::string indexes;
  for (const auto& statement : indexStatements()) {
    if (!indexes.empty()) indexes += ", ";
    indexes += "`" + statement.substr(std::string("CREATE INDEX ").size()) + "`";
  }
  lines.push_back("Indexes: " + indexes + ".");
  lines.push_back("");
  lines.push_back("## Diagram");
  lines.push_back("");
  lines.push_back(
      "The five row fields (`id`, `createdAt`, `updatedAt`, `deletedAt`, `deviceID`) are drawn once, on `records`; "
      "every table shows the columns that relate it to another or say where something is on disk.");
  lines.push_back("");
  lines.push_back("```mermaid");
  lines.push_back("erDiagram");
  for (const auto& table : tables()) diagramLines(table, lines);
  lines.push_back("");
  for (const auto& r : relationships())
    lines.push_back("    " + r.from + " " + r.ends + " " + r.to + " : \"" + r.words + "\"");
  lines.push_back("```");
  lines.push_back("");
  lines.push_back("## Changelog");
  lines.push_back("");
  lines.push_back(
      "What each version's upgrade step changed, newest first. A store of an earlier version is upgraded through "
      "these steps when it is opened, with a copy kept beside it until the upgraded file has been read.");
  lines.push_back("");
  // A copy, because steps() answers a reference to the shared list, whose ascending order must
  // stay as it is.
  auto ordered = steps();
  // Each step has its own `from`, so the order is fully settled. A step is listed under the
  // version it leads to: the one from 23 comes first, as Version 24.
  std::ranges::sort(ordered, [](const auto& a, const auto& b) { return a.from > b.from; });
  for (const auto& step : ordered)
    lines.push_back("- **Version " + std::to_string(step.from + 1) + ".** " + step.summary);
  lines.push_back("- **Version 1.** " + firstVersionSummary);
  lines.push_back("");
  lines.push_back(generatedEnd);

  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Keeps the text before the start mark and after the end mark and puts a fresh document between
// them. If either mark is absent the answer is nullopt.
std::optional<std::string> RecordStoreSchema::page(std::string_view text) {
  auto start = text.find(generatedStart);
  if (start == std::string_view::npos) return std::nullopt;
  // The search begins behind the start mark, so an end mark that stands earlier in the page is not
  // taken.
  auto end = text.find(generatedEnd, start + generatedStart.size());
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view tail = text.substr(end + generatedEnd.size());
  // document() already ends in a newline, so the one after the old end mark is dropped. Otherwise
  // each regeneration would add a blank line.
  if (tail.starts_with('\n')) tail.remove_prefix(1);
  return std::string(text.substr(0, start)) + document() + std::string(tail);
}

}  // namespace tallowmere
