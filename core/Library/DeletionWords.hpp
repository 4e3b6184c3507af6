#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Library/DeleteSharing.hpp"

namespace tallowmere::L10n {
class Strings;
}

namespace tallowmere {

// The message of the question asked before records are deleted: what goes and what stays, what
// the deletion does to the record's sharing, and that a synced record goes from the person's other
// computers too. Lines are joined by single spaces.
namespace DeletionWords {

struct OneRecord {
  DeleteSharing sharing;
  std::optional<std::string> copyFolder;  // the folder of its Markdown copy, when it has one
  bool synced = false;                    // record sync is on for the signed-in account
};
std::string oneRecord(const L10n::Strings& strings, const OneRecord& record);

struct ManyRecords {
  std::int64_t count = 0;               // the records that are deleted
  bool anyCopy = false;                 // one of them has a Markdown copy
  bool recordingStays = false;          // a record asked about is being recorded and stays
  std::vector<std::string> sharedWith;  // each person once, in the order first met
  bool synced = false;
};
std::string manyRecords(const L10n::Strings& strings, const ManyRecords& records);

}  // namespace DeletionWords
}  // namespace tallowmere
