// The recipients the share sheet offers for the open record, and what goes with a link.
#include <map>

#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/ShareCandidate.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

// Builds the recipient list for the share sheet from the snapshot's people and the open record's
// links, and answers what goes with a link: how many images the open record has, and whether a
// person already shares every meeting. The list is put together afresh on each call, while the
// every-meeting answer is kept per person in the sharing memo.
std::vector<ShareCandidate> ShareCandidate::of(const std::vector<PersonRow>& people,
                                               const std::vector<RecordPersonLink>& links) {
  // The map points into `people`, so it must not outlive that vector. Links to a deleted or
  // unknown person find nothing here and drop out below.
  std::map<base::UUID, const PersonRow*> byID;
  for (const auto& person : people)
    if (!person.deletedAt) byID.try_emplace(person.id, &person);
  std::vector<ShareCandidate> candidates;
  std::set<base::UUID> offered;
  for (const auto& link : links) {
    if (link.role == RecordPersonLink::Role::user || link.deletedAt) continue;
    auto person = byID.find(link.personID);
    // The insert is tested last, so a person counts as offered only after passing the other tests.
    // Someone linked twice appears once, at the place of the first link.
    if (person == byID.end() || person->second->isUser || !offered.insert(link.personID).second) continue;
    candidates.push_back({link.personID, person->second->name});
  }
  return candidates;
}

std::vector<ShareCandidate> LibrarySharing::shareCandidates() {
  if (!model_.open() || !sharingStore()) return {};
  // The snapshot holds the live people and links as the store last published them: no store
  // read while the sheet redraws.
  const auto& snapshot = model_.app().storeSnapshot();
  std::vector<RecordPersonLink> links;
  for (const auto& link : snapshot.links)
    if (link.recordID == model_.open()->id) links.push_back(link);
  return ShareCandidate::of(snapshot.people, links);
}

std::int64_t LibrarySharing::sharePictures() const {
  return model_.open() ? std::int64_t(model_.open()->images.size()) : 0;
}

bool LibrarySharing::sharesEveryMeeting(const base::UUID& personID) {
  auto store = sharingStore();
  if (!store) return false;
  auto& memo = checkedSharingMemo();
  auto kept = memo.everyMeetingOn.find(personID);
  if (kept == memo.everyMeetingOn.end()) {
    auto sharing = store->shares().sharing(personID);
    // A person without a sharing row is kept as false too, so the store is not asked again until
    // the memo is emptied.
    kept = memo.everyMeetingOn.emplace(personID, sharing && sharing->sharingState == SharingState::on).first;
  }
  return kept->second;
}

}  // namespace tallowmere
