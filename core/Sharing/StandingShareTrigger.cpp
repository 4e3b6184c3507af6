/*
 * Picks the recipients in two stages: the record itself must qualify, then its links are filtered
 * one by one. A single set of account ids, filled first from the standing shares that exist, also
 * catches duplicates among the links.
 */
#include "core/Sharing/StandingShareTrigger.hpp"

#include <filesystem>
#include <set>

#include "base/Files.hpp"
#include "core/Formats/FileHead.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere::StandingShareTrigger {

namespace {

// The row is checked before the transcript is read, so a deleted or unfinished record costs no
// file access. A file that cannot be read or parsed counts as not completed.
bool triggerTakesRecord(const base::UUID& recordID, RecordStore& store) {
  auto record = store.record(recordID);
  if (!record || record->deletedAt) return false;
  if (record->state != RecordRow::State::transcribed && record->state != RecordRow::State::named) return false;
  auto bytes = base::files::readFile(std::filesystem::path(record->folderPath) / TranscriptStore::fileName);
  auto head = bytes ? FileHead::parse(*bytes) : std::nullopt;
  if (!head || !head->completed) return false;
  return !store.shares().isKeptBackFromSharing(recordID) && !store.shares().received(recordID);
}

// Accounts that already hold a standing share of the record, in whatever state.
std::set<base::UUID> triggerTakenAccounts(const base::UUID& recordID, RecordStore& store) {
  std::set<base::UUID> taken;
  for (const auto& share : store.shares().shares(recordID)) {
    if (share.kind != ShareKind::standing || !share.personID) continue;
    if (auto sharing = store.shares().sharing(*share.personID)) taken.insert(sharing->accountID);
  }
  return taken;
}

}  // namespace

std::vector<Recipient> recipients(const base::UUID& recordID, RecordStore& store) {
  if (!triggerTakesRecord(recordID, store)) return {};
  auto taken = triggerTakenAccounts(recordID, store);
  std::vector<Recipient> result;
  for (const auto& link : store.links(recordID)) {
    if (link.role != RecordPersonLink::Role::speaker) continue;
    auto sharing = store.shares().sharing(link.personID);
    if (!sharing || sharing->sharingState != SharingState::on) continue;
    // The insert both tests and marks the account, so of two speakers with the same account the
    // first one wins. It follows the state check, so a link whose sharing is off does not use up
    // the account.
    if (!taken.insert(sharing->accountID).second) continue;
    result.push_back({link.personID, std::move(*sharing)});
  }
  return result;
}

}  // namespace tallowmere::StandingShareTrigger
