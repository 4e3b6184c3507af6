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

bool changeMayWaitForFlush(const ServiceChange& change) {
  return std::ranges::all_of(change.written, [](const ServiceRow& row) { return unflushedUploadTable(row.table); }) &&
         std::ranges::all_of(change.removed,
                             [](const ServiceRowPlace& place) { return unflushedUploadTable(place.table); });
}

}  // namespace tallowmere::service
