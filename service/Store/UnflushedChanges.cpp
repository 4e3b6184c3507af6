#include "service/Store/UnflushedChanges.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace tallowmere::service {

namespace {

// The tables of uploads not yet committed: what a start, a part address and a storage write change.
constexpr std::array<std::string_view, 5> unflushedUploadTables = {"pendingUploads", "staged", "pendingRecordings",
                                                                   "recordingParts", "partAddressesSigned"};

bool unflushedUploadTable(const std::string& table) {
  return std::ranges::find(unflushedUploadTables, table) != unflushedUploadTables.end();
}

}  // namespace

// Rows written only: a removal lets the bodies of what it removes go from their folder (an upload
// aborted, refused or swept away), and a row that came back after a crash would name a body gone.
bool changeMayWaitForFlush(const ServiceChange& change) {
  return change.removed.empty() &&
         std::ranges::all_of(change.written, [](const ServiceRow& row) { return unflushedUploadTable(row.table); });
}

}  // namespace tallowmere::service
