// The sharing questions asked before records are deleted: who has or waits for the record, and
// stopping that sharing while keeping the record.
#include <algorithm>

#include "core/Library/DeleteSharing.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharing.hpp"

namespace tallowmere {

// Sorts a record's share facts into waiting links, opened links, ongoing shares and the sender,
// then gives one list of names for the question asked before deleting. The question is put for
// exactly one record: with no id or several, the answer is empty and no facts are read.
std::vector<std::string> DeleteSharing::names() const {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    // The linear search keeps the order in which the groups are added. A person with a waiting
    // link and an ongoing share is named once, among the waiting. A share whose person is unknown
    // has an empty name and is left out here, though it stays in its group.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const auto& share : waiting) add(share.name);
  for (const auto& name : opened) add(name);
  for (const auto& share : ongoing) add(share.name);
  if (receivedFrom) add(*receivedFrom);
  return names;
}

DeleteSharing DeleteSharing::of(const std::vector<ShareFact>& facts) {
  DeleteSharing sharing;
  for (const auto& fact : facts) {
    if (const auto* link = std::get_if<ShareFact::LinkWaiting>(&fact.value))
      sharing.waiting.push_back({link->shareID, link->name});
    else if (const auto* opened = std::get_if<ShareFact::Opened>(&fact.value))
      sharing.opened.push_back(opened->name);
    else if (const auto* ongoing = std::get_if<ShareFact::Ongoing>(&fact.value))
      sharing.ongoing.push_back({ongoing->shareID, ongoing->name});
    else if (const auto* received = std::get_if<ShareFact::Received>(&fact.value))
      sharing.receivedFrom = received->name;
  }
  return sharing;
}

DeleteSharing LibrarySharing::deleteSharing(const std::set<base::UUID>& ids) {
  if (ids.size() != 1) return {};
  return DeleteSharing::of(shareFacts(*ids.begin()));
}

}  // namespace tallowmere
