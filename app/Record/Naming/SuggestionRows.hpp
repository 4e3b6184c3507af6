#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Localization/StringsDeclaration.hpp"
#include "core/Naming/Suggestions.hpp"

namespace tallowmere::app {

// The rows of the card that floats by the naming field, top to bottom: the kill switch's notice,
// the names this record offers, the library's people, the new-person entry, the lines that say
// more matched or invite typing, and the not-a-participant entry. Each name row knows its place in
// the model's flattened list, which the highlight counts through.
struct SuggestionRow {
  enum class Kind { heading, line, divider, name, notParticipant };
  Kind kind = Kind::line;
  std::string words;
  std::string note;    // a name's note words
  std::string spoken;  // what a screen reader hears for the row
  bool newPerson = false;
  bool highlighted = false;
  std::optional<NameSuggestion> suggestion;
  bool operator==(const SuggestionRow&) const = default;
};

struct SuggestionRowsInput {
  Suggestions::Result suggestions;
  std::optional<std::int64_t> highlight;  // none while the model shows no highlight
  bool invitesTyping = false;
  bool namesSwitchedOff = false;
  bool offersNotParticipant = false;
};

std::vector<SuggestionRow> suggestionRows(const L10n::Strings& strings, const SuggestionRowsInput& input);

}  // namespace tallowmere::app
