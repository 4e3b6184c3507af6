/*
 * Lands a record's present marks on its result's voices; without a result it returns nothing,
 * which differs from a landing that is empty.
 */
#include "core/Naming/NamingContext.hpp"

namespace tallowmere {

std::optional<MarkLanding::Landing> NamingContext::land(const RecordingDetails& details,
                                                        const std::optional<TranscriptionResult>& result) {
  if (!result) return std::nullopt;
  return MarkLanding::compute(details.presentMarks(), details.presentAttendees(), *result, details.length.value,
                              details.cuts);
}

}  // namespace tallowmere
