#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Service/ReportRecords.hpp"
#include "core/ServiceRules/DoubleRecords.hpp"
#include "core/ServiceRules/IntakeWindow.hpp"
#include "core/ServiceRules/KeptTable.hpp"
#include "core/ServiceRules/SharedBytes.hpp"

namespace tallowmere {

// The problem reports the double holds, and the transcription allowance it counts.

struct DoubleReportAttachment {
  base::UUID id;
  ReportAttachmentDeclared declared;
  std::int64_t ordinal = 0;         // per kind, from 1 in request order
  std::optional<SharedBytes> data;  // set once completed against its size and digest
  // `tokenDigest` of the token of its upload address, the last one handed out: the report's ids
  // alone put nothing.
  std::string uploadDigest = {};
  bool operator==(const DoubleReportAttachment&) const = default;
};

struct DoubleReportMessage {
  base::UUID id;
  base::UUID clientID;
  bool byPerson = false;  // written by the report's owner; false: by the maker's staff
  std::string body;
  DoubleMoment at;
  bool operator==(const DoubleReportMessage&) const = default;
};

struct DoubleReportChange {
  ReportStatus status = ReportStatus::received;
  bool byPerson = false;
  DoubleMoment at;
  bool operator==(const DoubleReportChange&) const = default;
};

struct DoubleReport {
  base::UUID id;
  base::UUID accountID;
  base::UUID clientID;
  std::int64_t number = 0;  // shown as "TM-<number>"
  ReportRequest request;
  DoubleMoment createdAt;
  ReportStatus status = ReportStatus::received;
  std::vector<DoubleReportAttachment> attachments;
  std::string transcriptState = "none";  // "none", "pending", "attached", "unavailable"
  std::optional<std::string> transcriptText;
  std::vector<DoubleReportMessage> messages;
  std::vector<DoubleReportChange> history;
  std::optional<DoubleMoment> changedAt;  // the latest staff action
  std::optional<ReportChange> change;
  std::optional<DoubleMoment> seenAt;
  std::optional<ReportFix> fix;
  bool operator==(const DoubleReport&) const = default;

  // A staff action the owner has not seen since.
  bool isChanged() const { return changedAt && (!seenAt || *changedAt > *seenAt); }
};

// What one read address of a stored attachment opens: only that attachment, only while the report
// belongs to the account it was handed to.
struct DoubleReportRead {
  base::UUID accountID;
  base::UUID attachmentID;
  bool operator==(const DoubleReportRead&) const = default;
};

struct DoubleReportTables {
  KeptTable<base::UUID, DoubleReport> reportsByID;
  std::int64_t reportNumber = 1000;                      // the last number handed out
  KeptTable<base::UUID, SharedBytes> reportUploads;      // attachment id → bytes waiting for completion
  KeptTable<std::string, DoubleReportRead> reportReads;  // `tokenDigest` of its token → what it reads
  KeptTable<base::UUID, bool> reportEmailsByAccount;
  KeptTable<base::UUID, std::int64_t> transcriptionSecondsUsed;
  // The end of the month the seconds above count (seconds since 1970); 0 before the first count.
  // A part or allowance read after it starts the new month at nothing used.
  std::int64_t transcriptionMonthEnds = 0;
  // The intake of the last hour by address, which bounds what anyone may send (not kept).
  IntakeWindow intakeWindow;
  bool operator==(const DoubleReportTables&) const = default;
};

}  // namespace tallowmere
