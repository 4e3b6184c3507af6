/*
 * Each function hands its arguments to a builder in `events` and returns the event it gives. No
 * state is kept, so what becomes of the event is up to the caller.
 */
#include "core/Naming/NamingUsageEvents.hpp"

#include "core/Events/LibraryEvents.hpp"
#include "core/Events/ProgramEvents.hpp"

namespace tallowmere {

TallowmereEvent NamingUsageEvents::speakerNamed(NamingMethod method) { return events::speakerNamed(method); }

TallowmereEvent NamingUsageEvents::voicesNamed(std::int64_t named, std::int64_t remembered, std::int64_t left) {
  return events::voicesNamed(named, remembered, left);
}

TallowmereEvent NamingUsageEvents::turnReassigned(ReassignTarget to, bool voiceMade) {
  return events::turnReassigned(to, voiceMade);
}

TallowmereEvent NamingUsageEvents::speakersReset(std::int64_t before, std::int64_t after) {
  return events::speakersReset(before, after);
}

TallowmereEvent NamingUsageEvents::transcriptJumped(bool fromStrip) {
  // The flag can tell just two places apart: true gives `strip`, false `speakersView`. A third
  // place to jump from would need another parameter type.
  return events::transcriptJumped(fromStrip ? usage::JumpSource::strip : usage::JumpSource::speakersView);
}

TallowmereEvent NamingUsageEvents::markChanged() {
  return events::featureUsed(usage::UsedFeature::markChanged, usage::EntryMethod::app);
}

}  // namespace tallowmere
