/*
 * Gives a report draft its content checks, its file kind and the field lists by which it is read
 * and written as a document.
 */
#include "core/Reports/ReportDraft.hpp"

#include "base/Text.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

std::string reportTrimmed(std::string_view text) { return std::string(base::trimmed(text, base::asciiWhiteSpace)); }

ReportDraft::ReportDraft(const base::UUID& clientID, const marlowgate::Timestamp& at)
    : clientID(clientID), createdAt(at), updatedAt(at) {}

// Built on the first call and shared by all callers after that.
const marlowgate::FileKind<ReportDraft>& ReportDraft::kind() {
  static const marlowgate::FileKind<ReportDraft> draftKind{"report-draft", 1};
  return draftKind;
}

bool ReportDraft::hasContent() const { return !reportTrimmed(text).empty() || recording || !images.empty(); }

// Without a report on the service the answer is false, whatever the attachments say. With one, an
// empty attachment list counts as all stored.
bool ReportDraft::allStored() const {
  if (!report) return false;
  for (const auto& attachment : attachments)
    if (!attachment.stored) return false;
  return true;
}

bool ReportDraft::isPlainImageFile(const Image& image) {
  // The whole name is compared, so a folder part or another spelling such as ".PNG" or ".jpeg"
  // does not pass.
  const std::string stem = image.id.text();
  return image.file == stem + ".png" || image.file == stem + ".jpg";
}

// The same members read and written, in the document's order.
MARLOWGATE_CODED_FIELDS(ReportDraft::Recording, seconds)
MARLOWGATE_CODED_FIELDS(ReportDraft::Image, id, file, name, source, contentType, bytes)
MARLOWGATE_CODED_FIELDS(ReportDraft::Sent, id, supportID)
MARLOWGATE_CODED_FIELDS(ReportDraft::Attachment, localID, kind, attachmentID, bytes, md5, stored)
MARLOWGATE_CODED_FIELDS(ReportDraft, clientID, createdAt, updatedAt, state, accountID, text, recording, images,
                        wordsVersion, build, appVersion, deviceModel, osVersion, report, attachments, transcript,
                        transcriptAttempts, sendAttempts, lastFailureCode, ledgerWritten)

std::vector<std::string> ReportDraft::fieldPaths() { return marlowgate::listedPaths<ReportDraft>(); }

}  // namespace tallowmere
