// Kept-back records (held for naming, with partners who would get them once finished) and
// renamed-away shares (sent to someone who is no longer a speaker of the record).
#include <algorithm>

#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/RenamedAway.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

// Answers two questions by comparing a record's speakers with the people it is shared with: who
// would get a held record, and which standing shares reached someone who is not among the speakers
// now. The kept-back line is stored per record in the sharing memo, while the renamed-away lists
// are worked out on each call from memoised shares, speakers and names. The two setters write to
// the store and then bump the shares version.
std::vector<std::string> KeptBackLine::recipients(const std::vector<SharingPartner>& partners,
                                                  const std::set<base::UUID>& speakers) {
  std::vector<std::string> names;
  for (const auto& partner : partners)
    if (speakers.contains(partner.personID) && partner.isIn(SharingState::on)) names.push_back(partner.name);
  return names;
}

std::vector<RenamedAway> RenamedAway::among(const std::vector<ShareRow>& shares, const std::set<base::UUID>& speakers,
                                            const std::map<base::UUID, std::string>& names) {
  std::vector<RenamedAway> away;
  for (const auto& share : shares) {
    // A pending share has not reached anyone, so there is nothing to ask about. Links are passed
    // over below, since they are made for a chosen recipient and not because of a speaker.
    const bool reached = share.state == ShareState::sent || share.state == ShareState::claimed;
    if (share.isDeleted || share.kind != ShareKind::standing || !reached || !share.personID ||
        speakers.contains(*share.personID))
      continue;
    auto name = names.find(*share.personID);
    away.push_back({share.id, name == names.end() ? std::string() : name->second, share.sentAt});
  }
  return away;
}

std::optional<KeptBackLine> LibrarySharing::keptBackLine(const base::UUID& recordID) {
  if (!sharingStore()) return std::nullopt;
  auto& memo = checkedSharingMemo();
  // The kept value may itself be empty, which means that this record has no line. Testing for the
  // entry and not for its value keeps that answer from being worked out again.
  if (auto kept = memo.keptBackLines.find(recordID); kept != memo.keptBackLines.end()) return kept->second;
  std::optional<KeptBackLine> line;
  const auto& record = sharedRecord(recordID);
  if (record.row && record.row->state == RecordRow::State::held && !record.received) {
    auto names = KeptBackLine::recipients(partnersKept(), speakersOf(recordID));
    // The line is made whether or not the record is kept back and carries that flag along. Without
    // a partner who would receive the record there is no line at all.
    if (!names.empty()) line = KeptBackLine{std::move(names), record.keptBack};
  }
  memo.keptBackLines.emplace(recordID, line);
  return line;
}

void LibrarySharing::setKeptBack(bool keptBack, const base::UUID& recordID) {
  // The store's sharing revision moves on a committed write, which empties the cache; a failed
  // write is logged by the store and leaves the line as it was.
  if (auto store = sharingStore()) store->shares().setKeptBackFromSharing(keptBack, recordID);
  // The bump also follows a failed write or a missing store; views then read the same state again.
  bumpShares();
}

std::vector<RenamedAway> LibrarySharing::renamedAway(const base::UUID& recordID) {
  if (!sharingStore()) return {};
  checkedSharingMemo();
  // The reference into the memo stays good because `speakersOf` and `personNames` fill other parts
  // of it and do not check it again.
  const auto& shares = sharedRecord(recordID).shares;
  return RenamedAway::among(shares, speakersOf(recordID), personNames());
}

std::optional<RenamedAway> LibrarySharing::renamedAwayToAsk(const base::UUID& recordID) {
  if (!sharingStore()) return std::nullopt;
  checkedSharingMemo();
  const auto& shares = sharedRecord(recordID).shares;
  // Shares already left with their recipient stay in the full `renamedAway` list and are passed
  // over only for the question. With shares A and B both renamed away and A left, B is the one
  // returned.
  std::set<base::UUID> left;
  for (const auto& share : shares)
    if (share.leftWithThemAt) left.insert(share.id);
  for (auto& away : RenamedAway::among(shares, speakersOf(recordID), personNames()))
    if (!left.contains(away.shareID)) return std::move(away);
  return std::nullopt;
}

void LibrarySharing::leaveRenamedAway(const base::UUID& shareID) {
  if (auto store = sharingStore()) store->shares().leaveWithThem(shareID, host_.now());
  bumpShares();
}

}  // namespace tallowmere
