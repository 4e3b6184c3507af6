#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Localization/Strings.hpp"
#include "core/Store/Shares/ShareRow.hpp"
#include "core/Sync/HeldDeletionQuestion.hpp"

// Sentences of the questions before shared records are deleted, of the records that stop being
// shared, of the route a share took and of deletions held back. Names are joined as the locale
// joins a list ("Ann, Bo, and Cy").
namespace tallowmere::L10n {

struct TitleAndBody {
  std::string title;
  std::string body;
  bool operator==(const TitleAndBody&) const = default;
};

std::string deleteSharedLead(const Strings& strings, const std::vector<std::string>& names);
std::string libraryDeleteSharedMany(const Strings& strings, const std::vector<std::string>& names);
// Each has words for exactly one person and words for any other number of people.
std::string deleteSharedWaiting(const Strings& strings, const std::vector<std::string>& names);
std::string deleteSharedOpened(const Strings& strings, const std::vector<std::string>& names);
std::string deleteSharedKeepMineDetail(const Strings& strings, const std::vector<std::string>& names);
std::string deleteOngoingKeepMineDetail(const Strings& strings, const std::vector<std::string>& names);
// Records in all, one's own and the other person's, each count choosing its own words.
std::string sharingStopRecords(const Strings& strings, std::int64_t total, std::int64_t mine, std::int64_t theirs);
std::string shareVia(const Strings& strings, ShareSentVia via);
TitleAndBody deletionAlert(const Strings& strings, const HeldDeletionQuestion& question);

}  // namespace tallowmere::L10n
