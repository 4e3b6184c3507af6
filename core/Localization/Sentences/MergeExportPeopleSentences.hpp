#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Localization/Strings.hpp"
#include "core/Merge/MergeRefusal.hpp"

// Sentences of merging records, exporting the whole library and the people and series screens.
// Names, titles, lengths, sizes, folders and record-count phrases come already formatted.
namespace tallowmere::L10n {

// Progress as numbers written in the locale's digits (never a plural choice).
std::string merging(const Strings& strings, std::int64_t joined, std::int64_t of);
std::string mergeProgressFacts(const Strings& strings, std::int64_t joined, std::int64_t of);
// Why a merge cannot start; nothing where the window says it otherwise (no room, too few records).
std::optional<std::string> mergeRefusal(const Strings& strings, const std::optional<MergeRefusal>& refusal);
// The confirmation of a merge, always ending with the words that it can be undone.
std::string mergeMessage(const Strings& strings, std::string_view title, std::string_view length, std::int64_t count);
std::string exportAllSummary(const Strings& strings, std::int64_t records, std::string_view size);
std::string exportAllDownloading(const Strings& strings, std::string_view title, std::string_view done,
                                 std::string_view total);
// Where a stopped export left its files; with none written, words that name no count.
std::string exportAllStoppedWhere(const Strings& strings, std::int64_t written, std::string_view folder,
                                  std::string_view in);
std::string peopleHeadSharing(const Strings& strings, std::int64_t shown, std::string_view people,
                              std::string_view records);
std::string peopleLineRenamed(const Strings& strings, std::string_view from, std::string_view to,
                              std::string_view records);
std::string peopleLineMerged(const Strings& strings, std::string_view name, std::string_view into,
                             std::string_view records);
std::string peopleLineMergedSeveral(const Strings& strings, std::string_view names, std::string_view into,
                                    std::string_view records);
std::string peopleMergeMessage(const Strings& strings, std::string_view name, std::string_view records,
                               std::string_view into);
std::string peopleMergeMessageSameName(const Strings& strings, std::string_view merged, std::string_view kept,
                                       std::string_view records);
std::string seriesHead(const Strings& strings, std::string_view series, std::string_view inSeries,
                       std::string_view records);

}  // namespace tallowmere::L10n
