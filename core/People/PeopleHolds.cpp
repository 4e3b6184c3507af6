/*
 * Keys each hold by the folder's normalized path; taking a folder again adds nothing, and endAll
 * empties the map after releasing, so a second call releases nothing twice.
 */
#include "core/People/PeopleHolds.hpp"

#include "core/People/PeopleRecordFiles.hpp"

namespace tallowmere {

std::string folderKey(const std::filesystem::path& folder) {
  auto plain = folder.lexically_normal().string();
  while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
  return plain;
}

void PeopleHolds::take(const std::vector<std::filesystem::path>& folders, PeopleRecordFiles& files) {
  for (const auto& folder : folders) {
    auto key = folderKey(folder);
    // The key is looked up first because emplace's argument would call holdAccess even for a
    // folder already held.
    if (!holds_.contains(key)) holds_.emplace(std::move(key), files.holdAccess(folder));
  }
}

void PeopleHolds::endAll() {
  for (auto& [key, hold] : holds_)
    if (hold.release) hold.release();
  holds_.clear();
}

}  // namespace tallowmere
