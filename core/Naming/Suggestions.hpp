#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/UUID.hpp"
#include "core/Store/Rows/PersonRow.hpp"

namespace tallowmere {

// One name offered while a voice is being named.
struct NameSuggestion {
  // Why the name is offered; shown beside it.
  struct Note {
    struct Speaker {  // the name of another voice of this record
      std::int64_t number = 0;
      bool operator==(const Speaker&) const = default;
    };
    struct LastIn {  // a library person, with the title of the record they last took part in
      std::string title;
      bool operator==(const LastIn&) const = default;
    };
    struct Attendee {
      bool operator==(const Attendee&) const = default;
    };
    struct You {
      bool operator==(const You&) const = default;
    };
    struct Proposed {  // the name the landed speaker marks propose for this voice
      bool operator==(const Proposed&) const = default;
    };
    struct NewPerson {  // the typed text itself, matching nobody known
      bool operator==(const NewPerson&) const = default;
    };
    std::variant<Speaker, LastIn, Attendee, You, Proposed, NewPerson> value;
    bool operator==(const Note&) const = default;
  };
  enum class Group { thisRecord, library };

  std::string name;
  Note note;
  Group group = Group::thisRecord;
  std::optional<base::UUID> personID;

  // The entry's identity in a list: the name's comparison key.
  std::string id() const;
  bool operator==(const NameSuggestion&) const = default;
};

// The name suggestions for the voice being named: the names this record offers, then (once
// something is typed) people of the library, at most `most` of both together, and a new-person
// entry for typed text that matches nobody known.
namespace Suggestions {

inline constexpr std::size_t most = 8;

struct Result {
  std::vector<NameSuggestion> thisRecord;
  std::vector<NameSuggestion> library;
  bool more = false;  // more entries matched than the lists hold
  std::optional<NameSuggestion> newPerson;

  // Both lists, then the new-person entry: the rows a highlight index counts through.
  std::vector<NameSuggestion> all() const;
  bool newPersonLeads() const { return newPerson && thisRecord.empty() && library.empty(); }
  bool operator==(const Result&) const = default;
};

struct NamedVoice {
  std::int64_t number = 0;
  std::string name;
  std::optional<base::UUID> personID;
};

struct LibraryPerson {
  PersonRow person;
  std::optional<std::string> lastTitle;
};

// Whether the name starts with the typed text, or one of its words (split at spaces only) does,
// both cleaned and with letter case and accents folded away, whole characters compared. Empty
// typed text matches every name.
bool matches(std::string_view name, std::string_view typed);

Result compute(std::string_view typed, const std::vector<std::string>& attendees, std::string_view userName,
               const std::vector<NamedVoice>& named, const std::optional<std::string>& proposed,
               const std::vector<LibraryPerson>& people);

}  // namespace Suggestions
}  // namespace tallowmere
