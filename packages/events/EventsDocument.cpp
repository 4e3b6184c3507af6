/*
 * Builds the vocabulary document as Markdown by collecting lines in one list and joining them at
 * the end. The title, introduction and envelope table come first, then the application's events,
 * the extra sections and the shared events. The shared events are taken from
 * `SharedEvent::documentation()`, the rest from the caller. Every event passes through the same
 * section writer, which words its property types with `markdownTypeText`.
 */
#include "packages/events/EventsDocument.hpp"

#include "base/Overloaded.hpp"
#include "packages/events/SharedEvent.hpp"

namespace marlowgate {

namespace {

std::string markdownTypeText(const EventDocumentation::PropertyType& type) {
  // There is one handler for each alternative and no catch-all, so a new property type will not
  // compile until it is given a wording here.
  return std::visit(base::Overloaded{
                        [](const EventDocumentation::OneOf& oneOf) {
                          // Without this case an empty list would give a sentence that breaks off
                          // after "one of".
                          if (oneOf.words.empty()) return std::string("one of the app's own words");
                          std::string text = "one of ";
                          for (std::size_t i = 0; i < oneOf.words.size(); ++i) {
                            // The comma goes before every word but the first: `a` and `b` give
                            // "one of `a`, `b`".
                            if (i > 0) text += ", ";
                            text += "`" + oneOf.words[i] + "`";
                          }
                          return text;
                        },
                        [](const EventDocumentation::Count&) { return std::string("count"); },
                        [](const EventDocumentation::Flag&) { return std::string("yes or no"); },
                        [](const EventDocumentation::UUIDType&) { return std::string("an id the app made"); },
                    },
                    type);
}

// Both ways out leave an empty line at the end, which callers rely on to separate the next
// heading.
void appendEventSection(std::vector<std::string>& lines, const EventDocumentation& event) {
  lines.push_back("### `" + event.name + "`");
  lines.emplace_back();
  lines.push_back(event.meaning);
  lines.emplace_back();
  // Returns early so that no table head is printed without rows.
  if (event.properties.empty()) {
    lines.emplace_back("No properties.");
    lines.emplace_back();
    return;
  }
  lines.emplace_back("| Property | Type | Meaning |");
  lines.emplace_back("|---|---|---|");
  for (const auto& property : event.properties)
    lines.push_back("| `" + property.name + "` | " + markdownTypeText(property.type) + " | " + property.meaning + " |");
  lines.emplace_back();
}

}  // namespace

std::string EventsDocument::render(const std::string& title, const std::string& introduction,
                                   const std::string& appEventsHeading,
                                   const std::vector<EventDocumentation>& appEvents,
                                   const std::string& sharedEventsHeading, const std::string& sharedIntroduction,
                                   const std::vector<std::pair<std::string, std::string>>& envelope,
                                   const std::vector<Section>& sections) {
  // The list ends with the table's delimiter row, so the envelope rows must follow directly; an
  // empty line between them would end the table.
  std::vector<std::string> lines{"# " + title,
                                 "",
                                 introduction,
                                 "",
                                 "## The envelope",
                                 "",
                                 "Every event carries these beside its own properties.",
                                 "",
                                 "| Field | Meaning |",
                                 "|---|---|"};
  for (const auto& [field, meaning] : envelope) lines.push_back("| `" + field + "` | " + meaning + " |");
  lines.emplace_back();
  lines.push_back("## " + appEventsHeading);
  lines.emplace_back();
  for (const auto& event : appEvents) appendEventSection(lines, event);
  for (const auto& section : sections) {
    lines.push_back("## " + section.heading);
    lines.emplace_back();
    lines.push_back(section.introduction);
    lines.emplace_back();
    for (const auto& event : section.events) appendEventSection(lines, event);
  }
  lines.push_back("## " + sharedEventsHeading);
  lines.emplace_back();
  lines.push_back(sharedIntroduction);
  lines.emplace_back();
  for (const auto& event : SharedEvent::documentation()) appendEventSection(lines, event);

  std::string text;
  // Newlines go only between lines. As the last line collected is always an empty one, the text
  // still ends with a newline.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

}  // namespace marlowgate
