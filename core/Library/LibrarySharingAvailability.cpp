// Whether a record can be shared now, and the consent to sharing asked before the share sheet.
#include "core/Consent/LegalDocuments.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/FileHead.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/LibrarySharingApp.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace tallowmere {

namespace {

bool transcriptCompleteIn(const std::filesystem::path& folder) {
  auto local = FileHead::readLocal(folder / "record-transcript.json");
  const auto* head = std::get_if<FileHead>(&local);
  return head && head->completed;
}

}  // namespace

ShareAvailability LibrarySharing::shareAvailability() {
  if (model_.openRecord().selectedRecords->size() > 1 || !model_.open()) return ShareAvailability::selection;
  return shareAvailability(model_.open()->id);
}

ShareAvailability LibrarySharing::shareAvailability(const base::UUID& recordID) {
  if (!sharing_ || !sharing_->sharesPass()) return ShareAvailability::signedOut;
  if (!sharingStore()) return ShareAvailability::notFinal;
  checkedSharingMemo();
  auto& record = sharedRecord(recordID);
  if (!record.row || record.row->isDeleted() || record.row->state == RecordRow::State::waiting ||
      record.row->state == RecordRow::State::transcribing)
    return ShareAvailability::notFinal;
  // A new transcript is a new store row, so a new snapshot: the head is read once per snapshot.
  if (!record.transcriptComplete) record.transcriptComplete = transcriptCompleteIn(record.row->folder());
  return *record.transcriptComplete ? ShareAvailability::available : ShareAvailability::notFinal;
}

void LibrarySharing::requestShare() {
  if (shareAvailability() != ShareAvailability::available) return;
  const auto& ledger = model_.app().environment().consentLedger;
  if (ledger && ledger->allows(purposeID(TallowmerePurpose::sharing)))
    shareRequested.notify();
  else
    shareAskRequested.notify();
}

void LibrarySharing::decideSharing(bool yes) {
  const AppEnvironment& environment = model_.app().environment();
  if (environment.consentLedger) {
    marlowgate::ConsentRecord record{
        .purpose = purposeID(TallowmerePurpose::sharing),
        .state = yes ? marlowgate::ConsentState::granted : marlowgate::ConsentState::declined,
        .at = host_.now(),
        .policyVersion = LegalDocuments::policyVersion,
        .appVersion = environment.appInfo.version,
        .by = marlowgate::ChangedBy::person,
        .wordsVersion = std::nullopt};
    // A failed write is the ledger's to report; the answer still holds for this sheet.
    (void)environment.consentLedger->record(record);
  }
  if (yes) shareRequested.notify();
}

}  // namespace tallowmere
