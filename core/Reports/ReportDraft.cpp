#include "core/Reports/ReportDraft.hpp"

#include "base/Text.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

namespace {

// The same members read and written, in the document's order.
template <typename Coder, typename Recording>
void codeReportRecording(Coder& coder, Recording& recording) {
  MARLOWGATE_FIELDS(coder, recording, seconds);
}
template <typename Coder, typename Image>
void codeReportImage(Coder& coder, Image& image) {
  MARLOWGATE_FIELDS(coder, image, id, file, name, source, contentType, bytes);
}
template <typename Coder, typename Sent>
void codeReportSent(Coder& coder, Sent& sent) {
  MARLOWGATE_FIELDS(coder, sent, id, supportID);
}
template <typename Coder, typename Attachment>
void codeReportAttachment(Coder& coder, Attachment& attachment) {
  MARLOWGATE_FIELDS(coder, attachment, localID, kind, attachmentID, bytes, md5, stored);
}
template <typename Coder, typename Draft>
void codeReportDraft(Coder& coder, Draft& draft) {
  MARLOWGATE_FIELDS(coder, draft, clientID, createdAt, updatedAt, state, accountID, text, recording, images,
                    wordsVersion, build, appVersion, deviceModel, osVersion, report, attachments, transcript,
                    transcriptAttempts, sendAttempts, lastFailureCode, ledgerWritten);
}

}  // namespace

std::string reportTrimmed(std::string_view text) { return std::string(base::trimmed(text, base::asciiWhiteSpace)); }

ReportDraft::ReportDraft(const base::UUID& clientID, const marlowgate::Timestamp& at)
    : clientID(clientID), createdAt(at), updatedAt(at) {}

const marlowgate::FileKind<ReportDraft>& ReportDraft::kind() {
  static const marlowgate::FileKind<ReportDraft> draftKind{"report-draft", 1};
  return draftKind;
}

bool ReportDraft::hasContent() const { return !reportTrimmed(text).empty() || recording || !images.empty(); }

bool ReportDraft::allStored() const {
  if (!report) return false;
  for (const auto& attachment : attachments)
    if (!attachment.stored) return false;
  return true;
}

bool ReportDraft::isPlainImageFile(const Image& image) {
  const std::string stem = image.id.text();
  return image.file == stem + ".png" || image.file == stem + ".jpg";
}

MARLOWGATE_CODED_BY(ReportDraft::Recording, codeReportRecording)
MARLOWGATE_CODED_BY(ReportDraft::Image, codeReportImage)
MARLOWGATE_CODED_BY(ReportDraft::Sent, codeReportSent)
MARLOWGATE_CODED_BY(ReportDraft::Attachment, codeReportAttachment)
MARLOWGATE_CODED_BY(ReportDraft, codeReportDraft)

std::vector<std::string> ReportDraft::fieldPaths() { return marlowgate::listedPaths<ReportDraft>(); }

}  // namespace tallowmere
