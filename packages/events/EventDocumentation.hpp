#pragma once

#include <string>
#include <variant>
#include <vector>

#include "packages/events/EventDefinition.hpp"

namespace marlowgate {

// The written description of one usage event: what it means and, for each property, its meaning,
// its type and the words it allows. The vocabulary documents are printed from these.
struct EventDocumentation {
  // The words a token property may carry, in order; an empty list leaves the words to each
  // application.
  struct OneOf {
    std::vector<std::string> words;
    bool operator==(const OneOf&) const = default;
  };
  struct Count {
    bool operator==(const Count&) const = default;
  };
  struct Flag {
    bool operator==(const Flag&) const = default;
  };
  struct UUIDType {
    bool operator==(const UUIDType&) const = default;
  };
  using PropertyType = std::variant<OneOf, Count, Flag, UUIDType>;

  struct Property {
    std::string name;
    PropertyType type;
    std::string meaning;
    bool operator==(const Property&) const = default;
  };

  std::string name;
  std::string meaning;
  std::vector<Property> properties;

  // Whether this describes the event: the same name, the same property names in the same order,
  // and each value of the documented kind (a token among the listed words, letter case included).
  // Meanings are not compared.
  template <EventDefinition Event>
  bool describes(const Event& event) const {
    return describes(event.name(), event.properties());
  }
  bool describes(EventToken eventName, const EventProperties& eventProperties) const;

  bool operator==(const EventDocumentation&) const = default;
};

}  // namespace marlowgate
