// The small answers the status item, the panel and the library read, and the commands that pass
// straight to the component that owns the work.
#include <algorithm>

#include "core/App/AppModel.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"

namespace tallowmere {

void AppModel::readLoginItem() { set(state_.opensAtLogin, environment_.loginItem->isOn()); }

std::vector<std::string> AppModel::peopleSuggestionNames() {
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

RecordingStore::FolderAccessHold AppModel::holdAccess(const Path& url) { return store_->holdAccess(url); }

void AppModel::chooseEngine(TranscriptionEngine engine) { setup_->chooseEngine(engine); }

}  // namespace tallowmere
