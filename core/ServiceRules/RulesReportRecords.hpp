#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Service/ReportRecords.hpp"
#include "core/ServiceRules/IntakeWindow.hpp"
#include "core/ServiceRules/KeptTable.hpp"
#include "core/ServiceRules/RulesRecords.hpp"
#include "core/ServiceRules/SharedBytes.hpp"

namespace tallowmere {

// The problem reports the double holds, and the transcription allowance it counts.

struct RulesReportAttachment {
  base::UUID id;
  ReportAttachmentDeclared declared;
  std::int64_t ordinal = 0;         // per kind, from 1 in request order
  std::optional<SharedBytes> data;  // set once completed against its size and digest
  // `tokenDigest` of the token of its upload address, the last one handed out: the report's ids
  // alone put nothing.
  std::string uploadDigest = {};
  bool operator==(const RulesReportAttachment&) const = default;
};

struct RulesReportMessage {
  base::UUID id;
  base::UUID clientID;
  bool byPerson = false;  // written by the report's owner; false: by the maker's staff
  std::string body;
  RulesMoment at;
  bool operator==(const RulesReportMessage&) const = default;
};

struct RulesReportChange {
  ReportStatus status = ReportStatus::received;
  bool byPerson = false;
  RulesMoment at;
  bool operator==(const RulesReportChange&) const = default;
};

struct RulesReport {
  base::UUID id;
  base::UUID accountID;
  base::UUID clientID;
  std::int64_t number = 0;  // shown as "TM-<number>"
  ReportRequest request;
  RulesMoment createdAt;
  ReportStatus status = ReportStatus::received;
  std::vector<RulesReportAttachment> attachments;
  std::string transcriptState = "none";  // "none", "pending", "attached", "unavailable"
  std::optional<std::string> transcriptText;
  std::vector<RulesReportMessage> messages;
  std::vector<RulesReportChange> history;
  std::optional<RulesMoment> changedAt;  // the latest staff action
  std::optional<ReportChange> change;
  std::optional<RulesMoment> seenAt;
  std::optional<ReportFix> fix;
  bool operator==(const RulesReport&) const = default;

  // A staff action the owner has not seen since.
  bool isChanged() const { return changedAt && (!seenAt || *changedAt > *seenAt); }
};

// What one read address of a stored attachment opens: only that attachment, only while the report
// belongs to the account it was handed to.
struct RulesReportRead {
  base::UUID accountID;
  base::UUID attachmentID;
  bool operator==(const RulesReportRead&) const = default;
};

struct RulesReportTables {
  KeptTable<base::UUID, RulesReport> reportsByID;
  std::int64_t reportNumber = 1000;                     // the last number handed out
  KeptTable<base::UUID, SharedBytes> reportUploads;     // attachment id → bytes waiting for completion
  KeptTable<std::string, RulesReportRead> reportReads;  // `tokenDigest` of its token → what it reads
  KeptTable<base::UUID, bool> reportEmailsByAccount;
  KeptTable<base::UUID, std::int64_t> transcriptionSecondsUsed;
  // The end of the month the seconds above count (seconds since 1970); 0 before the first count.
  // A part or allowance read after it starts the new month at nothing used.
  std::int64_t transcriptionMonthEnds = 0;
  // The intake of the last hour by address, which bounds what anyone may send (not kept).
  IntakeWindow intakeWindow;
  bool operator==(const RulesReportTables&) const = default;
};

}  // namespace tallowmere
