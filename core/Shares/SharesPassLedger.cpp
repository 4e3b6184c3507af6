/*
 * Builds the consent record of one standing share and hands it to setup_.shareRecorded, on the
 * pass's actor.
 */
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Store/RecordStore.hpp"

namespace tallowmere {

namespace {

std::string sharesRecipientName(RecordStore& store, const std::optional<base::UUID>& personID) {
  if (!personID) return {};
  for (const auto& person : store.people())
    if (person.id == *personID) return person.name;
  return {};
}

// Gives 0 when the share carries no images, the record is not found or its details cannot be read,
// so the share still gets its entry.
std::int64_t sharesImageCount(RecordStore& store, const ShareRow& share) {
  if (!share.withImages) return 0;
  const auto record = store.record(share.recordID);
  if (!record) return 0;
  const auto details = DetailsStore::read(record->folder());
  return details ? static_cast<std::int64_t>(details->images.size()) : 0;
}

}  // namespace

void SharesPass::recordStandingShare(const ShareRow& share, std::optional<std::int64_t> images) {
  onActor([&] {
    auto& store = *setup_.store;
    marlowgate::ShareRecord record;
    record.purpose = purposeID(TallowmerePurpose::standingSharing);
    record.recipient = sharesRecipientName(store, share.personID);
    // An images value of 0 is taken as given; only an absent one makes sharesImageCount read the
    // record's details.
    record.sent = {{"transcript", 1}, {"details", 1}, {"images", images ? *images : sharesImageCount(store, share)}};
    record.at = nowStamp();
    setup_.shareRecorded(record);
  });
}

}  // namespace tallowmere
