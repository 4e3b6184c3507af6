/*
 * Compares three states of a list by entry id: as it is now, as it was before the act, and as the
 * act wrote it. The shared template picks a version of each entry and tags where it came from; the
 * names need that tag for a second pass over voices, while the attendees drop it.
 */
#include "core/People/PeopleListRestore.hpp"

#include <algorithm>
#include <set>

namespace tallowmere::PeopleListRestore {

namespace {

template <typename T>
const T* byID(const std::vector<T>& list, const base::UUID& id) {
  auto found = std::find_if(list.begin(), list.end(), [&](const T& entry) { return entry.id == id; });
  return found == list.end() ? nullptr : &*found;
}

enum class Origin { since, before };

// Each entry of the result, with where it comes from: kept as it is now (changed or added since
// the act), or the copy from before the act.
template <typename T>
std::vector<std::pair<T, Origin>> restored(const std::vector<T>& current, const std::vector<T>& before,
                                           const std::vector<T>& made) {
  std::vector<std::pair<T, Origin>> result;
  // Only the current list is walked, so the result keeps its order, and an entry absent from it is
  // not brought back.
  for (const auto& entry : current) {
    const T* written = byID(made, entry.id);
    if (!written || !(*written == entry)) {
      result.emplace_back(entry, Origin::since);
    } else if (const T* old = byID(before, entry.id)) {
      result.emplace_back(*old, Origin::before);
    }  // else: the act added it and nothing touched it since
  }
  return result;
}

}  // namespace

std::vector<RecordingDetails::Attendee> attendees(const std::vector<RecordingDetails::Attendee>& current,
                                                  const std::vector<RecordingDetails::Attendee>& before,
                                                  const std::optional<std::vector<RecordingDetails::Attendee>>& made) {
  if (!made) return current;
  std::vector<RecordingDetails::Attendee> result;
  for (auto& [entry, origin] : restored(current, before, *made)) result.push_back(std::move(entry));
  return result;
}

std::vector<VoiceName> names(const std::vector<VoiceName>& current, const std::vector<VoiceName>& before,
                             const std::optional<std::vector<VoiceName>>& made) {
  if (!made) return current;
  auto entries = restored(current, before, *made);
  // Collected in a pass of its own, since the newer name may stand after the old entry in the
  // list.
  std::set<base::UUID> namedSince;
  for (const auto& [entry, origin] : entries)
    if (origin == Origin::since && entry.isLive()) namedSince.insert(entry.voiceID);
  std::vector<VoiceName> result;
  for (auto& [entry, origin] : entries) {
    // Say the act ended entry A of a voice and a live entry B was added for that voice later:
    // restoring A would leave two live names, so A stays as it is now. The lookup cannot fail, as
    // restored yields only ids found in current.
    if (origin == Origin::before && entry.isLive() && namedSince.contains(entry.voiceID)) {
      result.push_back(*byID(current, entry.id));
      continue;
    }
    result.push_back(std::move(entry));
  }
  return result;
}

}  // namespace tallowmere::PeopleListRestore
