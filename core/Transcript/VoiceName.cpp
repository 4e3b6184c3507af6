/*
 * Records a name choice as history: live entries are marked withdrawn and stay in the list, and a
 * new entry is added only when the choice says something.
 */
#include "core/Transcript/VoiceName.hpp"

#include "core/Transcript/NameText.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

void chooseVoiceName(std::vector<VoiceName>& names, const VoiceChoice& choice, const base::UUID& voiceID,
                     const std::optional<base::UUID>& personID, const marlowgate::Timestamp& at) {
  // Withdrawing must come before appending, or the new entry would be withdrawn as well. Entries
  // withdrawn earlier are passed over and keep their first withdrawal time.
  for (auto& entry : names) {
    if (entry.voiceID == voiceID && entry.isLive()) {
      entry.deletedAt = at;
      entry.updatedAt = at;
    }
  }
  const auto append = [&](std::string name, bool notParticipant, std::optional<base::UUID> person) {
    names.push_back({.id = base::UUID::random(),
                     .createdAt = at,
                     .updatedAt = at,
                     .deletedAt = std::nullopt,
                     .voiceID = voiceID,
                     .name = std::move(name),
                     .notParticipant = notParticipant,
                     .personID = std::move(person)});
  };
  if (std::holds_alternative<VoiceChoice::NotParticipant>(choice.value)) {
    // A person passed along with this choice is dropped, since only a name entry carries one.
    append("", true, std::nullopt);
  } else if (const auto* named = std::get_if<VoiceChoice::Named>(&choice.value)) {
    auto name = NameText::trimmed(named->name);
    if (!name.empty()) append(std::move(name), false, personID);
  }
}

MARLOWGATE_CODED_FIELDS(VoiceName, id, createdAt, updatedAt, deletedAt, voiceID, name, notParticipant, personID)

}  // namespace tallowmere
