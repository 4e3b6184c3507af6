/*
 * Puts together the question asked before records are deleted, by collecting sentences in a list
 * and joining them at the end. For one record the sharing decides the opening: received, not
 * shared, or shared with others. For many records the text starts with the count and adds a
 * sentence for each further fact that holds.
 */
#include "core/Library/DeletionWords.hpp"

#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/SharingSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::DeletionWords {
namespace {

using A = L10n::Argument;

std::string deletionWordsJoined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const auto& line : lines) {
    // An empty line is skipped before the space is added, so it leaves no double space: A, empty,
    // B gives A B.
    if (line.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += line;
  }
  return joined;
}

std::vector<std::string> deletionShareNames(const std::vector<DeleteSharing::Share>& shares) {
  std::vector<std::string> names;
  for (const auto& share : shares)
    if (!share.name.empty()) names.push_back(share.name);
  return names;
}

// Who the record was shared with, what becomes of their links and copies, and what the third
// choice would keep instead.
std::vector<std::string> deletionSharingLines(const L10n::Strings& strings, const DeleteSharing& sharing) {
  std::vector<std::string> lines;
  // Shares of nobody the library knows by name say what goes instead of naming no one.
  const auto names = sharing.names();
  // When names is empty, the filtered lists below are empty as well, so the general sentence is
  // the only line.
  lines.push_back(names.empty() ? strings.words(L10n::libraryDeleteDetail) : L10n::deleteSharedLead(strings, names));
  const auto waiting = deletionShareNames(sharing.waiting);
  const auto ongoing = deletionShareNames(sharing.ongoing);
  if (!waiting.empty()) lines.push_back(L10n::deleteSharedWaiting(strings, waiting));
  auto haveIt = sharing.opened;
  // Opened links and ongoing shares go into one sentence: opened Ann and an empty name with
  // ongoing Bo give Ann, Bo. Without the erase, empty names alone would still produce the
  // sentence.
  std::erase(haveIt, std::string());
  haveIt.insert(haveIt.end(), ongoing.begin(), ongoing.end());
  if (!haveIt.empty()) lines.push_back(L10n::deleteSharedOpened(strings, haveIt));
  if (!waiting.empty()) lines.push_back(L10n::deleteSharedKeepMineDetail(strings, waiting));
  if (!ongoing.empty()) lines.push_back(L10n::deleteOngoingKeepMineDetail(strings, ongoing));
  return lines;
}

}  // namespace

std::string oneRecord(const L10n::Strings& strings, const OneRecord& record) {
  const auto& sharing = record.sharing;
  std::vector<std::string> lines;
  // The sender is checked first: for a received record, shares that are also present are not
  // mentioned.
  if (sharing.receivedFrom) {
    lines.push_back(strings.fill(L10n::deleteReceivedLeadFormat, {A::text("name", *sharing.receivedFrom)}));
    lines.push_back(strings.fill(L10n::deleteReceivedDetailFormat, {A::text("name", *sharing.receivedFrom)}));
  } else if (sharing.isEmpty()) {
    // Without sharing the Markdown copy is told in the one sentence.
    lines.push_back(record.copyFolder
                        ? strings.fill(L10n::libraryDeleteDetailWithCopyFormat, {A::text("folder", *record.copyFolder)})
                        : strings.words(L10n::libraryDeleteDetail));
    if (record.synced) lines.push_back(strings.words(L10n::libraryDeleteOtherComputers));
    // Returns here because the sentence above has already named the copy's folder; going on would
    // tell of the copy and the other computers twice.
    return deletionWordsJoined(lines);
  } else {
    lines = deletionSharingLines(strings, sharing);
  }
  if (record.synced) lines.push_back(strings.words(L10n::libraryDeleteOtherComputers));
  if (record.copyFolder)
    lines.push_back(strings.fill(L10n::libraryDeleteCopyStaysFormat, {A::text("folder", *record.copyFolder)}));
  return deletionWordsJoined(lines);
}

std::string manyRecords(const L10n::Strings& strings, const ManyRecords& records) {
  // The lead depends on no flag, so with all flags false and no names it stands alone.
  std::vector<std::string> lines{strings.fill(L10n::libraryDeleteDetailManyFormat, {A::count("count", records.count)})};
  if (records.synced)
    lines.push_back(strings.fill(L10n::libraryDeleteOtherComputersManyFormat, {A::count("count", records.count)}));
  if (records.anyCopy) lines.push_back(strings.words(L10n::libraryDeleteCopiesStay));
  if (records.recordingStays) lines.push_back(strings.words(L10n::libraryDeleteRecordingStays));
  if (!records.sharedWith.empty()) lines.push_back(L10n::libraryDeleteSharedMany(strings, records.sharedWith));
  return deletionWordsJoined(lines);
}

}  // namespace tallowmere::DeletionWords
