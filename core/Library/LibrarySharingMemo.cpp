// The sharing cache: what the library's sharing read of the store, kept until the store
// snapshot, the store's sharing revision or the agreements move on.
#include "core/Formats/DetailsStore.hpp"
#include "core/Formatting/StandardCollation.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/LibrarySharingApp.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

LibrarySharing::LibrarySharing(LibraryModel& model, LibraryPartHost& host)
    : LibraryPart(model, host),
      sharesVersion{model.changeNotifier(), 0},
      sentLine{model.changeNotifier()},
      withdrawFailed{model.changeNotifier()} {}

void LibrarySharing::attachSharing(std::shared_ptr<LibrarySharingApp> sharing) {
  sharingObserved_ = {};
  sharing_ = std::move(sharing);
  // Views redraw from this model: new agreements or senders must reach them as a change of it.
  if (sharing_) sharingObserved_ = sharing_->observeSharing([this] { model_.changeNotifier().notifyChanged(); });
}

std::shared_ptr<RecordStore> LibrarySharing::sharingStore() const {
  return sharing_ ? sharing_->recordStore() : nullptr;
}

SharingMemo& LibrarySharing::checkedSharingMemo() {
  if (auto store = sharingStore())
    sharingMemo_.check({.snapshot = model_.app().storeSnapshotVersion(),
                        .sharing = store->shares().sharingRevision(),
                        .agreements = sharing_->sharingAgreementsRevision()});
  return sharingMemo_;
}

// The readers below never check the cache themselves: each operation checks it once on entry,
// so that what it holds of the cache stays valid while it works (the store's sharing revision
// may move on the store's queue at any moment).
SharingMemo::Record& LibrarySharing::sharedRecord(const base::UUID& recordID) {
  auto& memo = sharingMemo_;
  if (auto found = memo.records.find(recordID); found != memo.records.end()) return found->second;
  SharingMemo::Record read;
  if (auto store = sharingStore()) {
    read.row = store->record(recordID);
    read.shares = store->shares().shares(recordID);
    read.received = store->shares().received(recordID);
    read.keptBack = store->shares().isKeptBackFromSharing(recordID);
  }
  return memo.records.emplace(recordID, std::move(read)).first->second;
}

std::optional<std::string> LibrarySharing::detailsSender(SharingMemo::Record& record) {
  if (!record.detailsSender) {
    record.detailsSender.emplace();
    if (record.row)
      if (auto details = DetailsStore::read(record.row->folder());
          details && details->received && !details->received->from.empty())
        *record.detailsSender = details->received->from;
  }
  return *record.detailsSender;
}

const std::map<base::UUID, std::string>& LibrarySharing::personNames() {
  auto& memo = sharingMemo_;
  if (!memo.names) {
    memo.names.emplace();
    for (const auto& person : model_.app().storeSnapshot().people) memo.names->try_emplace(person.id, person.name);
  }
  return *memo.names;
}

const std::set<base::UUID>& LibrarySharing::speakersOf(const base::UUID& recordID) {
  auto& memo = sharingMemo_;
  if (!memo.speakers) {
    memo.speakers.emplace();
    for (const auto& link : model_.app().storeSnapshot().links)
      if (link.role == RecordPersonLink::Role::speaker && !link.deletedAt)
        (*memo.speakers)[link.recordID].insert(link.personID);
  }
  static const std::set<base::UUID> none;
  auto found = memo.speakers->find(recordID);
  return found == memo.speakers->end() ? none : found->second;
}

const std::vector<SharingPartner>& LibrarySharing::partnersKept() {
  auto& memo = sharingMemo_;
  if (!memo.sharingPartners) {
    memo.sharingPartners.emplace();
    if (auto store = sharingStore()) {
      StandardCollation collation(model_.app().collationLocale());
      memo.sharingPartners = SharingPartner::list(model_.app().storeSnapshot().people, store->shares().peopleSharing(),
                                                  sharing_->sharingAgreements(), collation);
    }
  }
  return *memo.sharingPartners;
}

}  // namespace tallowmere
