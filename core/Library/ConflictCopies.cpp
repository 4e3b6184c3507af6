/*
 * Recognises conflict copies in a record folder by their file names and picks the history text for
 * a copy. The folder listing passes each name to the parser, which peels off prefix, suffix,
 * device and stamp and gives up at the first part that does not fit. The flags it sets from the
 * device later decide which text is used. Nothing here opens a copy or reads its contents.
 */
#include "core/Library/ConflictCopies.hpp"

#include <algorithm>

#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::ConflictCopies {
namespace {

bool conflictCopyDigits(std::string_view text) {
  // The empty text is refused by hand, since all_of is true for it; a name ending in a hyphen
  // without a number would pass otherwise.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "20260304T235930Z" as a moment, through the one bounded reading of outside times.
std::optional<marlowgate::Timestamp> conflictCopyStamp(std::string_view stamp) {
  // The length check comes first because it makes the fixed positions below valid.
  if (stamp.size() != 16 || stamp[8] != 'T' || stamp[15] != 'Z') return std::nullopt;
  if (!conflictCopyDigits(stamp.substr(0, 8)) || !conflictCopyDigits(stamp.substr(9, 6))) return std::nullopt;
  // For 20260304T235930Z this builds 2026-03-04T23:59:30.000+00:00.
  const std::string text = std::string(stamp.substr(0, 4)) + "-" + std::string(stamp.substr(4, 2)) + "-" +
                           std::string(stamp.substr(6, 2)) + "T" + std::string(stamp.substr(9, 2)) + ":" +
                           std::string(stamp.substr(11, 2)) + ":" + std::string(stamp.substr(13, 2)) + ".000+00:00";
  return marlowgate::Timestamp::fromText(text);
}

}  // namespace

std::optional<ConflictCopy> of(std::string_view fileName, const base::UUID& thisDevice) {
  ConflictCopy copy;
  std::string_view rest = fileName;
  if (rest.starts_with("details.conflict-")) {
    copy.document = ConflictCopy::Document::details;
    rest.remove_prefix(std::string_view("details.conflict-").size());
  } else if (rest.starts_with("record-transcript.conflict-")) {
    copy.document = ConflictCopy::Document::transcript;
    rest.remove_prefix(std::string_view("record-transcript.conflict-").size());
  } else {
    return std::nullopt;
  }
  if (!rest.ends_with(".json")) return std::nullopt;
  rest.remove_suffix(5);
  // <device, 36 characters>-<stamp>, then "-<n>" for a second copy of the same second.
  if (rest.size() < 36 + 1 + 16 || rest[36] != '-') return std::nullopt;
  const auto device = base::UUID::fromText(rest.substr(0, 36));
  if (!device) return std::nullopt;
  auto stamp = rest.substr(37);
  // The length check above leaves at least 16 characters here. In 20260304T235930Z-2 the hyphen is
  // at 16 and the 2 is checked, then dropped; only the stored file name still carries it.
  if (stamp.size() > 16) {
    if (stamp[16] != '-' || !conflictCopyDigits(stamp.substr(17))) return std::nullopt;
    stamp = stamp.substr(0, 16);
  }
  const auto keptAt = conflictCopyStamp(stamp);
  if (!keptAt) return std::nullopt;
  copy.thisComputersEdit = *device == thisDevice;
  copy.replacedByTakingBack = *device == takenBackOverDevice;
  copy.keptAt = *keptAt;
  copy.fileName = std::string(fileName);
  return copy;
}

std::vector<ConflictCopy> in(const std::filesystem::path& folder, const base::UUID& thisDevice) {
  std::vector<ConflictCopy> copies;
  // A folder that cannot be opened sets this and the loop never runs; an error midway ends the
  // loop, and the copies found so far are still returned.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    if (auto copy = of(entry->path().filename().string(), thisDevice)) copies.push_back(std::move(*copy));
  // Directory order is unspecified and stamps hold whole seconds, so ties are settled by file name
  // to keep the list in a fixed order.
  std::sort(copies.begin(), copies.end(), [](const ConflictCopy& a, const ConflictCopy& b) {
    if (a.keptAt.millisecondsSince1970 != b.keptAt.millisecondsSince1970)
      return a.keptAt.millisecondsSince1970 < b.keptAt.millisecondsSince1970;
    return a.fileName < b.fileName;
  });
  return copies;
}

std::string historyLine(const L10n::Strings& strings, const ConflictCopy& copy) {
  // In the choice below thisComputersEdit is asked first, so it wins if both flags are set.
  const bool details = copy.document == ConflictCopy::Document::details;
  // The copy's file name is the program's own, of no use to a person; the take-back uses it.
  const auto key = copy.thisComputersEdit
                       ? (details ? L10n::historyDetailsReplacedHere : L10n::historyTranscriptReplacedHere)
                   : copy.replacedByTakingBack
                       ? (details ? L10n::historyDetailsTakenBackOver : L10n::historyTranscriptTakenBackOver)
                       : (details ? L10n::historyDetailsKeptFromOther : L10n::historyTranscriptKeptFromOther);
  return strings.words(key);
}

}  // namespace tallowmere::ConflictCopies
