#include "core/Naming/NamingUsageEvents.hpp"

#include <string>

namespace tallowmere {

marlowgate::LogToken logToken(NamingMethod method) {
  switch (method) {
    case NamingMethod::typed: return "typed";
    case NamingMethod::chosenFromRecord: return "chosen_from_record";
    case NamingMethod::chosenFromLibrary: return "chosen_from_library";
    case NamingMethod::proposal: return "proposal";
    case NamingMethod::merged: return "merged";
    case NamingMethod::notParticipant: return "not_participant";
    case NamingMethod::speakersView: return "speakers_view";
    case NamingMethod::confirmedSuggestion: return "confirmed_suggestion";
    case NamingMethod::voiceLine: return "voice_line";
  }
  return "typed";
}

UsageEvent NamingUsageEvents::speakerNamed(NamingMethod method) {
  return {"speaker_named", {{"method", std::string(logToken(method).text())}}};
}

UsageEvent NamingUsageEvents::voicesNamed(std::int64_t named, std::int64_t remembered, std::int64_t left) {
  return {"voices_named", {{"named", named}, {"remembered", remembered}, {"left", left}}};
}

UsageEvent NamingUsageEvents::turnReassigned(ReassignTarget to, bool voiceMade) {
  const char* target = to == ReassignTarget::user ? "user" : to == ReassignTarget::named ? "named" : "unnamed";
  return {"turn_reassigned", {{"to", std::string(target)}, {"voiceMade", voiceMade}}};
}

UsageEvent NamingUsageEvents::speakersReset(std::int64_t before, std::int64_t after) {
  return {"speakers_reset", {{"before", before}, {"after", after}}};
}

UsageEvent NamingUsageEvents::transcriptJumped(bool fromStrip) {
  return {"transcript_jumped", {{"from", std::string(fromStrip ? "strip" : "speakers_view")}}};
}

UsageEvent NamingUsageEvents::markChanged() {
  return {"feature_used", {{"feature", std::string("mark_changed")}, {"entry", std::string("app")}}};
}

}  // namespace tallowmere
