// Share facts of a record: its links waiting and opened, the every-meeting shares that carried
// it, and where it came from.
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharing.hpp"

namespace tallowmere {

// Turns share rows into the facts shown for a record, and keeps the finished list per record in
// the sharing memo. Links give a waiting or opened fact, other shares an ongoing one, and a
// received record adds its sender at the end. Deleted and withdrawn shares give no fact.
std::optional<ShareFact> ShareFact::ofShare(const ShareRow& row, std::string name) {
  if (row.isDeleted) return std::nullopt;
  if (row.kind == ShareKind::link) {
    switch (row.state) {
      case ShareState::pending:
        // A pending link has no sending time to show yet, so its creation time is used and the
        // last field marks it as pending.
        return ShareFact{LinkWaiting{row.id, std::move(name), row.createdAt, row.sentVia, true}};
      case ShareState::sent:
        return ShareFact{LinkWaiting{row.id, std::move(name), row.sentAt, row.sentVia, false}};
      case ShareState::claimed:
        return ShareFact{Opened{std::move(name), row.claimedAt}};
      case ShareState::withdrawn:
      case ShareState::deleted:
        return std::nullopt;
    }
    return std::nullopt;
  }
  // An every-meeting share counts only once it was sent. While pending it gives no fact, unlike a
  // pending link.
  if (row.state == ShareState::sent || row.state == ShareState::claimed)
    return ShareFact{Ongoing{row.id, std::move(name), row.sentAt}};
  return std::nullopt;
}

std::vector<ShareFact> LibrarySharing::shareFacts(const base::UUID& recordID) {
  if (!sharingStore()) return {};
  auto& memo = checkedSharingMemo();
  if (auto kept = memo.shareFacts.find(recordID); kept != memo.shareFacts.end()) return kept->second;

  const auto& names = personNames();
  auto& record = sharedRecord(recordID);
  std::vector<ShareFact> facts;
  for (const auto& row : record.shares) {
    // A row without a person, or with one missing from the snapshot, still gives its fact, with an
    // empty name.
    auto name = row.personID ? names.find(*row.personID) : names.end();
    if (auto fact = ShareFact::ofShare(row, name == names.end() ? std::string() : name->second))
      facts.push_back(std::move(*fact));
  }
  if (record.received) {
    std::optional<std::string> sender = record.received->from;
    // The details file is consulted only if the claim carries no name; with neither, no received
    // fact is added.
    if (!sender) sender = detailsSender(record);
    if (sender) facts.push_back(ShareFact{ShareFact::Received{*sender, record.received->at, record.received->how}});
  }
  return memo.shareFacts.emplace(recordID, std::move(facts)).first->second;
}

}  // namespace tallowmere
