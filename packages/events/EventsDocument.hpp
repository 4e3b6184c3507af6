#pragma once

#include <string>
#include <utility>
#include <vector>

#include "packages/events/EventDocumentation.hpp"

namespace marlowgate {

// The Markdown description of an application's usage events for the people who read the collected
// data: the envelope, the application's own events, further sections, and always the events every
// one of the maker's applications shares. Nothing is escaped: texts are copied as they are.
namespace EventsDocument {

struct Section {
  std::string heading;
  std::string introduction;
  std::vector<EventDocumentation> events;
};

// Envelope rows are (field, meaning). Lines end with a line feed; the text ends with one.
std::string render(const std::string& title, const std::string& introduction, const std::string& appEventsHeading,
                   const std::vector<EventDocumentation>& appEvents, const std::string& sharedEventsHeading,
                   const std::string& sharedIntroduction,
                   const std::vector<std::pair<std::string, std::string>>& envelope,
                   const std::vector<Section>& sections);

}  // namespace EventsDocument

}  // namespace marlowgate
