/*
 * Decides whether an event fits its written description, comparing the event's name, the number
 * and order of its properties, and last the kind of each value.
 */
#include "packages/events/EventDocumentation.hpp"

#include <algorithm>

#include "base/Overloaded.hpp"

namespace marlowgate {

namespace {

bool documentedTypeAdmits(const EventDocumentation::PropertyType& type, const EventValue& value) {
  return std::visit(base::Overloaded{
                        [&](const EventDocumentation::OneOf& oneOf) {
                          // The pointer is null when the value holds a count, a flag or a UUID, so
                          // it is tested before its text is read.
                          const EventToken* token = value.asToken();
                          return token && std::ranges::find(oneOf.words, token->text()) != oneOf.words.end();
                        },
                        [&](const EventDocumentation::Count&) { return value.asCount() != nullptr; },
                        [&](const EventDocumentation::Flag&) { return value.asFlag() != nullptr; },
                        [&](const EventDocumentation::UUIDType&) { return value.asUUID() != nullptr; },
                    },
                    type);
}

}  // namespace

bool EventDocumentation::describes(EventToken eventName, const EventProperties& eventProperties) const {
  if (eventName.text() != name) return false;
  // Equal sizes let both loops below share one index; without this test a shorter event would be
  // read past its end.
  if (eventProperties.size() != properties.size()) return false;
  for (std::size_t i = 0; i < properties.size(); ++i)
    if (eventProperties[i].name.text() != properties[i].name) return false;
  for (std::size_t i = 0; i < properties.size(); ++i)
    if (!documentedTypeAdmits(properties[i].type, eventProperties[i].value)) return false;
  return true;
}

}  // namespace marlowgate
