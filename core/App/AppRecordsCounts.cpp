// The people the store suggests, and the diagnostics' counters of the library's work: exports,
// speaker resets, merges of records.
#include <algorithm>
#include <limits>

#include "core/App/AppModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/Store/RecordStore.hpp"

namespace tallowmere {

std::vector<std::string> AppRecords::peopleSuggestionNames() {
  if (!recordStore_) return {};
  auto people = recordStore_->people();
  std::erase_if(people, [](const PersonRow& person) { return person.isUser; });
  // Most recently seen first; never seen counts as the distant past. Stable, so equals keep order.
  std::ranges::stable_sort(people, [](const PersonRow& a, const PersonRow& b) {
    const auto at = [](const PersonRow& p) {
      return p.lastAppearedAt ? p.lastAppearedAt->millisecondsSince1970 : std::numeric_limits<std::int64_t>::min();
    };
    return at(a) > at(b);
  });
  std::vector<std::string> names;
  for (const auto& person : people) names.push_back(person.name);
  return names;
}

void AppRecords::countExportWritten(bool withRecording) {
  ++host_.partState().exportsCompleted;
  if (withRecording) ++host_.partState().recordingsIncluded;
  host_.changed();
}

void AppRecords::countExportFailed() {
  ++host_.partState().exportsFailed;
  host_.changed();
}

void AppRecords::countWholeExport(std::optional<std::int64_t> recordsWritten, bool stopped) {
  if (recordsWritten) host_.partState().lastWholeExportRecords = recordsWritten;
  if (stopped) ++host_.partState().wholeExportsStopped;
  host_.changed();
}

void AppRecords::countSpeakerReset() {
  ++host_.partState().speakerResets;
  host_.changed();
}

void AppRecords::countMerge(bool committed) {
  ++(committed ? host_.partState().recordsMerged : host_.partState().mergesFailed);
}

}  // namespace tallowmere
