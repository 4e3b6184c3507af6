#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Library/OpenRecord.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/Naming/RecordPerson.hpp"
#include "core/Naming/VoiceStates.hpp"

namespace tallowmere::app {

// The words of the record heading, worked out from the open record alone.
namespace HeadingTexts {

// The facts line: the length (with the videos kept, or as an imported file's), then the merge,
// the people and the turns, then the state's words when they tell something.
struct Facts {
  std::string lead;
  std::vector<std::string> parts;
  std::optional<std::string> state;
  bool stateNeedsYou = false;  // a failed, missing or unreachable record
  bool operator==(const Facts&) const = default;
};
Facts facts(const L10n::Strings& strings, const OpenRecord& open);

// When the record was made, merged from how many, from whom it came and who took part.
std::string details(const L10n::Strings& strings, const OpenRecord& open, const std::vector<RecordPerson>& people,
                    const std::optional<std::string>& receivedFrom);

// The link to the voices still to name; none unless the record waits for names. The model's
// counts, or the state's own count while the model counts nothing.
std::optional<std::string> voicesToName(const L10n::Strings& strings, const OpenRecord& open, NamingCounts counts);

// The link to the record's images; none without images.
std::optional<std::string> images(const L10n::Strings& strings, const OpenRecord& open);

}  // namespace HeadingTexts

}  // namespace tallowmere::app
