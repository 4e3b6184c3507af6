#include "core/Naming/NamingUsageEvents.hpp"

namespace tallowmere {

TallowmereEvent NamingUsageEvents::speakerNamed(NamingMethod method) { return TallowmereEvent::speakerNamed(method); }

TallowmereEvent NamingUsageEvents::voicesNamed(std::int64_t named, std::int64_t remembered, std::int64_t left) {
  return TallowmereEvent::voicesNamed(named, remembered, left);
}

TallowmereEvent NamingUsageEvents::turnReassigned(ReassignTarget to, bool voiceMade) {
  return TallowmereEvent::turnReassigned(to, voiceMade);
}

TallowmereEvent NamingUsageEvents::speakersReset(std::int64_t before, std::int64_t after) {
  return TallowmereEvent::speakersReset(before, after);
}

TallowmereEvent NamingUsageEvents::transcriptJumped(bool fromStrip) {
  return TallowmereEvent::transcriptJumped(fromStrip ? usage::JumpSource::strip : usage::JumpSource::speakersView);
}

TallowmereEvent NamingUsageEvents::markChanged() {
  return TallowmereEvent::featureUsed(usage::UsedFeature::markChanged, usage::EntryMethod::app);
}

}  // namespace tallowmere
