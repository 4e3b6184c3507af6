#include "core/Reports/ReportDraft.hpp"

#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

namespace {

bool reportDraftIsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The same members read and written, in the document's order.
template <typename Coder, typename Recording>
void codeReportRecording(Coder& coder, Recording& recording) {
  coder.field("seconds", recording.seconds);
}
template <typename Coder, typename Image>
void codeReportImage(Coder& coder, Image& image) {
  coder.field("id", image.id);
  coder.field("file", image.file);
  coder.field("name", image.name);
  coder.field("source", image.source);
  coder.field("contentType", image.contentType);
  coder.field("bytes", image.bytes);
}
template <typename Coder, typename Sent>
void codeReportSent(Coder& coder, Sent& sent) {
  coder.field("id", sent.id);
  coder.field("supportID", sent.supportID);
}
template <typename Coder, typename Attachment>
void codeReportAttachment(Coder& coder, Attachment& attachment) {
  coder.field("localID", attachment.localID);
  coder.field("kind", attachment.kind);
  coder.field("attachmentID", attachment.attachmentID);
  coder.field("bytes", attachment.bytes);
  coder.field("md5", attachment.md5);
  coder.field("stored", attachment.stored);
}
template <typename Coder, typename Draft>
void codeReportDraft(Coder& coder, Draft& draft) {
  coder.field("clientID", draft.clientID);
  coder.field("createdAt", draft.createdAt);
  coder.field("updatedAt", draft.updatedAt);
  coder.field("state", draft.state);
  coder.field("accountID", draft.accountID);
  coder.field("text", draft.text);
  coder.field("recording", draft.recording);
  coder.field("images", draft.images);
  coder.field("wordsVersion", draft.wordsVersion);
  coder.field("build", draft.build);
  coder.field("appVersion", draft.appVersion);
  coder.field("deviceModel", draft.deviceModel);
  coder.field("osVersion", draft.osVersion);
  coder.field("report", draft.report);
  coder.field("attachments", draft.attachments);
  coder.field("transcript", draft.transcript);
  coder.field("transcriptAttempts", draft.transcriptAttempts);
  coder.field("sendAttempts", draft.sendAttempts);
  coder.field("lastFailureCode", draft.lastFailureCode);
  coder.field("ledgerWritten", draft.ledgerWritten);
}

}  // namespace

std::string reportTrimmed(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && reportDraftIsSpace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && reportDraftIsSpace(static_cast<unsigned char>(text[last - 1]))) --last;
  return std::string(text.substr(first, last - first));
}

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
