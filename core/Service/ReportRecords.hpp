#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Service/WireFields.hpp"

namespace tallowmere {

// The problem reports the maker's service holds, as the program speaks of them. They know nothing
// of JSON: `ProblemReportWire` turns them into and out of the bodies of the report calls.

using ReportMoment = std::chrono::system_clock::time_point;

// Where a report stands in the maker's handling.
enum class ReportStatus { received, acknowledged, waiting, inSprint, fixed, notABug, closed };

enum class ReportAttachmentKind { audio, image, diagnostics };

enum class ReportAuthor { you, tallowmere };

enum class ReportChange { reply, status };

// Whether the service holds an attachment's bytes yet.
enum class ReportAttachmentState { stored, pending };

// How the person's report transcript is given: attached, or not to be had.
enum class ReportTranscriptGiven { attached, unavailable };

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::ReportStatus> {
  using S = tallowmere::ReportStatus;
  static constexpr std::array<std::pair<S, std::string_view>, 7> cases{{{S::received, "received"},
                                                                        {S::acknowledged, "acknowledged"},
                                                                        {S::waiting, "waiting"},
                                                                        {S::inSprint, "in_sprint"},
                                                                        {S::fixed, "fixed"},
                                                                        {S::notABug, "not_a_bug"},
                                                                        {S::closed, "closed"}}};
};
template <>
struct base::EnumTexts<tallowmere::ReportAttachmentKind> {
  using K = tallowmere::ReportAttachmentKind;
  static constexpr std::array<std::pair<K, std::string_view>, 3> cases{
      {{K::audio, "audio"}, {K::image, "image"}, {K::diagnostics, "diagnostics"}}};
};
template <>
struct base::EnumTexts<tallowmere::ReportAuthor> {
  using A = tallowmere::ReportAuthor;
  static constexpr std::array<std::pair<A, std::string_view>, 2> cases{
      {{A::you, "you"}, {A::tallowmere, "tallowmere"}}};
};
template <>
struct base::EnumTexts<tallowmere::ReportAttachmentState> {
  using S = tallowmere::ReportAttachmentState;
  static constexpr std::array<std::pair<S, std::string_view>, 2> cases{
      {{S::stored, "stored"}, {S::pending, "pending"}}};
};
template <>
struct base::EnumTexts<tallowmere::ReportTranscriptGiven> {
  using S = tallowmere::ReportTranscriptGiven;
  static constexpr std::array<std::pair<S, std::string_view>, 2> cases{
      {{S::attached, "attached"}, {S::unavailable, "unavailable"}}};
};
template <>
struct base::EnumTexts<tallowmere::ReportChange> {
  using C = tallowmere::ReportChange;
  static constexpr std::array<std::pair<C, std::string_view>, 2> cases{{{C::reply, "reply"}, {C::status, "status"}}};
};

namespace tallowmere {

// One attachment announced when a report is created.
struct ReportAttachmentDeclared {
  using Kind = ReportAttachmentKind;
  Kind kind = Kind::image;
  std::string contentType;
  std::int64_t bytes = 0;
  std::string md5;  // `ReportChecksum::md5` of exactly those bytes
  bool operator==(const ReportAttachmentDeclared&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("kind", &ReportAttachmentDeclared::kind),
                                         Wire::wireField("contentType", &ReportAttachmentDeclared::contentType),
                                         Wire::wireField("bytes", &ReportAttachmentDeclared::bytes),
                                         Wire::wireField("md5", &ReportAttachmentDeclared::md5)};
};

// Everything that report creation sends.
struct ReportRequest {
  base::UUID clientID;  // the draft's id
  std::string text;
  std::int64_t build = 0;
  std::string appVersion;
  std::string deviceModel;
  std::string osVersion;
  std::int64_t wordsVersion = 0;
  bool transcriptExpected = false;
  // Matched to the answer by ordinal: the n-th attachment of a kind is that kind's ordinal n.
  std::vector<ReportAttachmentDeclared> attachments;
  bool operator==(const ReportRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("clientId", &ReportRequest::clientID),
                                         Wire::wireField("text", &ReportRequest::text),
                                         Wire::wireField("build", &ReportRequest::build),
                                         Wire::wireField("appVersion", &ReportRequest::appVersion),
                                         Wire::wireField("deviceModel", &ReportRequest::deviceModel),
                                         Wire::wireField("osVersion", &ReportRequest::osVersion),
                                         Wire::wireField("wordsVersion", &ReportRequest::wordsVersion),
                                         Wire::wireField("transcriptExpected", &ReportRequest::transcriptExpected),
                                         Wire::wireField("attachments", &ReportRequest::attachments)};
};

// The service's answer to report creation.
struct ReportCreated {
  struct Upload {
    std::string url;  // https only: the wire reading refuses anything else
    std::map<std::string, std::string> headers;
    bool operator==(const Upload&) const = default;
  };
  struct Attachment {
    base::UUID id;
    ReportAttachmentKind kind = ReportAttachmentKind::image;
    std::int64_t ordinal = 0;
    bool stored = false;  // the service holds the bytes already: nothing to upload
    std::optional<Upload> upload;
    bool operator==(const Attachment&) const = default;
  };
  base::UUID id;
  std::string supportID;
  ReportStatus status = ReportStatus::received;
  std::vector<Attachment> attachments;
  bool operator==(const ReportCreated&) const = default;
};

// The build that fixes a report.
struct ReportFix {
  std::int64_t build = 0;
  std::optional<std::string> version;
  std::optional<std::string> notes;
  bool operator==(const ReportFix&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("build", &ReportFix::build),
                                         Wire::wireField("version", &ReportFix::version),
                                         Wire::wireField("notes", &ReportFix::notes)};
};

// One row of the person's report list.
struct ReportSummary {
  using Fix = ReportFix;
  base::UUID id;
  std::string supportID;
  ReportMoment createdAt;
  std::optional<std::string> firstWords;
  bool hasAudio = false;
  ReportStatus status = ReportStatus::received;
  std::optional<Fix> fixed;
  bool changed = false;  // a reply or status change the person has not seen
  bool operator==(const ReportSummary&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("id", &ReportSummary::id),
                                         Wire::wireField("supportId", &ReportSummary::supportID),
                                         Wire::wireField("createdAt", &ReportSummary::createdAt),
                                         Wire::wireField("firstWords", &ReportSummary::firstWords),
                                         Wire::wireField("hasAudio", &ReportSummary::hasAudio),
                                         Wire::wireField("status", &ReportSummary::status),
                                         Wire::wireField("fixed", &ReportSummary::fixed),
                                         Wire::wireField("changed", &ReportSummary::changed)};
};

// One message of a report's conversation.
struct ReportMessage {
  using Author = ReportAuthor;
  base::UUID id;
  Author author = Author::tallowmere;
  std::string body;
  ReportMoment at;
  bool operator==(const ReportMessage&) const = default;

  // Any author but "you" is the maker's.
  static constexpr std::tuple wireFields{
      Wire::wireField("id", &ReportMessage::id),
      Wire::wireField("author", &ReportMessage::author, Wire::UnknownAs{ReportAuthor::tallowmere}),
      Wire::wireField("body", &ReportMessage::body), Wire::wireField("at", &ReportMessage::at)};
};

// A report's page.
struct ReportDetail {
  struct Attachment {
    base::UUID id;
    ReportAttachmentKind kind = ReportAttachmentKind::image;
    std::int64_t ordinal = 0;
    std::string contentType;
    std::int64_t bytes = 0;
    std::optional<std::string> url;  // https only; none when the service gives none
    bool operator==(const Attachment&) const = default;

    // Beside these goes "state": "stored" with an address, else "pending".
    static constexpr std::tuple wireFields{Wire::wireField("id", &Attachment::id),
                                           Wire::wireField("kind", &Attachment::kind),
                                           Wire::wireField("ordinal", &Attachment::ordinal),
                                           Wire::wireField("contentType", &Attachment::contentType),
                                           Wire::wireField("bytes", &Attachment::bytes),
                                           Wire::wireField("url", &Attachment::url, Wire::storageAddressOnly)};
  };
  struct Change {
    ReportStatus status = ReportStatus::received;
    bool byPerson = false;
    ReportMoment at;
    bool operator==(const Change&) const = default;
  };
  base::UUID id;
  std::string supportID;
  ReportMoment createdAt;
  std::int64_t build = 0;
  std::string appVersion;
  std::string text;
  ReportStatus status = ReportStatus::received;
  std::optional<ReportFix> fixed;
  std::vector<Attachment> attachments;
  std::vector<ReportMessage> messages;  // oldest first
  bool olderMessages = false;
  std::vector<Change> history;
  bool canWithdraw = false;
  bool operator==(const ReportDetail&) const = default;

  // The attachments, messages and history go beside these.
  static constexpr std::tuple wireFields{
      Wire::wireField("id", &ReportDetail::id),
      Wire::wireField("supportId", &ReportDetail::supportID),
      Wire::wireField("createdAt", &ReportDetail::createdAt),
      Wire::wireField("build", &ReportDetail::build),
      Wire::wireField("appVersion", &ReportDetail::appVersion),
      Wire::wireField("text", &ReportDetail::text),
      Wire::wireField("status", &ReportDetail::status),
      Wire::wireField("fixed", &ReportDetail::fixed),
      Wire::wireField("olderMessages", &ReportDetail::olderMessages, Wire::mayBeAbsent),
      Wire::wireField("canWithdraw", &ReportDetail::canWithdraw)};
};

// A message the person adds to a report's conversation.
struct ReportNewMessage {
  base::UUID clientID;
  std::string body;
  bool operator==(const ReportNewMessage&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("clientId", &ReportNewMessage::clientID),
                                         Wire::wireField("body", &ReportNewMessage::body)};
};

// A reply or status change the person has not seen.
struct UnseenReport {
  using Change = ReportChange;
  base::UUID id;
  std::string supportID;
  Change change = Change::reply;
  ReportMoment changedAt;
  bool operator==(const UnseenReport&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("id", &UnseenReport::id), Wire::wireField("supportId", &UnseenReport::supportID),
      Wire::wireField("change", &UnseenReport::change), Wire::wireField("changedAt", &UnseenReport::changedAt)};
};

// A page of the report list, with the service's count of unseen changes beside it.
struct ReportList {
  std::vector<ReportSummary> reports;
  std::int64_t unseen = 0;
  bool operator==(const ReportList&) const = default;
};

// A page of older messages.
struct ReportMessagesPage {
  std::vector<ReportMessage> messages;
  bool older = false;
  bool operator==(const ReportMessagesPage&) const = default;
};

// The wire's rows of the report documents, which carry a few members in their own form: an
// attachment's state as a word, a change's author as the person's or the maker's.

// The transcript sent after a report: its text when attached.
struct ReportTranscriptBody {
  ReportTranscriptGiven state = ReportTranscriptGiven::unavailable;
  std::optional<std::string> text;
  bool operator==(const ReportTranscriptBody&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("state", &ReportTranscriptBody::state),
                                         Wire::wireField("text", &ReportTranscriptBody::text)};
};

// Whether replies to reports are mailed; the answer says the usage-reporting switch beside it.
struct ReportEmailsSetting {
  std::optional<bool> usageReporting;
  bool reportEmails = false;
  bool operator==(const ReportEmailsSetting&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("usageReporting", &ReportEmailsSetting::usageReporting),
                                         Wire::wireField("reportEmails", &ReportEmailsSetting::reportEmails)};
};

// Where a new report's attachment is uploaded; an empty address is no upload.
struct ReportUploadRow {
  std::string url;
  std::map<std::string, std::string> headers;
  bool operator==(const ReportUploadRow&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("url", &ReportUploadRow::url),
                                         Wire::wireField("headers", &ReportUploadRow::headers)};
};

struct ReportCreatedAttachmentRow {
  base::UUID id;
  ReportAttachmentKind kind = ReportAttachmentKind::image;
  std::int64_t ordinal = 0;
  ReportAttachmentState state = ReportAttachmentState::pending;
  std::optional<ReportUploadRow> upload;
  bool operator==(const ReportCreatedAttachmentRow&) const = default;

  // Any state but "stored" is one to upload.
  static constexpr std::tuple wireFields{
      Wire::wireField("id", &ReportCreatedAttachmentRow::id),
      Wire::wireField("kind", &ReportCreatedAttachmentRow::kind),
      Wire::wireField("ordinal", &ReportCreatedAttachmentRow::ordinal),
      Wire::wireField("state", &ReportCreatedAttachmentRow::state, Wire::UnknownAs{ReportAttachmentState::pending}),
      Wire::wireField("upload", &ReportCreatedAttachmentRow::upload)};
};

// A created report as answered; an attachment that does not read leaves the answer unread.
struct ReportCreatedAnswer {
  base::UUID id;
  std::string supportID;
  ReportStatus status = ReportStatus::received;
  std::vector<ReportCreatedAttachmentRow> attachments;
  bool operator==(const ReportCreatedAnswer&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("id", &ReportCreatedAnswer::id),
                                         Wire::wireField("supportId", &ReportCreatedAnswer::supportID),
                                         Wire::wireField("status", &ReportCreatedAnswer::status),
                                         Wire::wireField("attachments", &ReportCreatedAnswer::attachments)};
};

// A report page's attachment with its state ("stored" with an address, else "pending"), and one
// change of its history; a row that does not convert is left out of the page.
struct ReportAttachmentRow {
  ReportDetail::Attachment attachment;
  ReportAttachmentState state = ReportAttachmentState::pending;
  bool operator==(const ReportAttachmentRow&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("attachment", &ReportAttachmentRow::attachment, Wire::flattened),
      Wire::wireField("state", &ReportAttachmentRow::state, Wire::UnknownAs{ReportAttachmentState::pending})};
};

struct ReportChangeRow {
  ReportStatus status = ReportStatus::received;
  ReportAuthor by = ReportAuthor::tallowmere;  // any but "you" is the maker's
  ReportMoment at;
  bool operator==(const ReportChangeRow&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("status", &ReportChangeRow::status),
      Wire::wireField("by", &ReportChangeRow::by, Wire::UnknownAs{ReportAuthor::tallowmere}),
      Wire::wireField("at", &ReportChangeRow::at)};
};

struct ReportDetailAnswer {
  ReportDetail detail;
  std::vector<ReportAttachmentRow> attachments;
  std::vector<ReportMessage> messages;
  std::vector<ReportChangeRow> history;
  bool operator==(const ReportDetailAnswer&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("detail", &ReportDetailAnswer::detail, Wire::flattened),
      Wire::wireField("attachments", &ReportDetailAnswer::attachments, Wire::leftOutWhenUnread),
      Wire::wireField("messages", &ReportDetailAnswer::messages, Wire::leftOutWhenUnread),
      Wire::wireField("history", &ReportDetailAnswer::history, Wire::leftOutWhenUnread)};
};

// The report list's page, a page of older messages, and the unseen changes with their count;
// rows that do not convert are left out.
struct ReportListAnswer {
  std::vector<ReportSummary> reports;
  std::int64_t unseen = 0;
  bool operator==(const ReportListAnswer&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("reports", &ReportListAnswer::reports, Wire::leftOutWhenUnread),
      Wire::wireField("unseen", &ReportListAnswer::unseen)};
};

struct ReportMessagesAnswer {
  std::vector<ReportMessage> messages;
  bool olderMessages = false;
  bool operator==(const ReportMessagesAnswer&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("messages", &ReportMessagesAnswer::messages, Wire::leftOutWhenUnread),
      Wire::wireField("olderMessages", &ReportMessagesAnswer::olderMessages)};
};

struct UnseenReportsAnswer {
  std::int64_t count = 0;
  std::vector<UnseenReport> reports;
  bool operator==(const UnseenReportsAnswer&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("count", &UnseenReportsAnswer::count),
      Wire::wireField("reports", &UnseenReportsAnswer::reports, Wire::leftOutWhenUnread)};
};

// The readable name of a report. The program shows support ids as the service sends them and never
// takes them apart; this is the form for code that makes them from report numbers.
namespace SupportID {
inline constexpr std::string_view prefix = "TM-";
std::string text(std::int64_t number);
}  // namespace SupportID

namespace ReportChecksum {
// The MD5 digest (RFC 1321) as 32 lower-case hexadecimal digits.
std::string md5(base::ByteView bytes);

struct FileSum {
  std::int64_t bytes = 0;
  std::string md5;
  bool operator==(const FileSum&) const = default;
};
// The size and digest of a whole file, read a piece at a time; none when it cannot be read.
std::optional<FileSum> ofFile(const std::string& path);
}  // namespace ReportChecksum

}  // namespace tallowmere
