#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/Recordings/RecordingStore.hpp"

namespace tallowmere {

class PeopleRecordFiles;

// The folder access holds of one people act or undo: each folder held once, however it is
// spelled. Made on the main thread, then used on the file-writer queue only.
class PeopleHolds {
 public:
  void take(const std::vector<std::filesystem::path>& folders, PeopleRecordFiles& files);
  void endAll();
  std::size_t count() const { return holds_.size(); }

 private:
  std::map<std::string, RecordingStore::FolderAccessHold> holds_;
};

// The folder's path made plain ("a/b/" and "a/./b" are "a/b"), by which folders are compared.
std::string folderKey(const std::filesystem::path& folder);

}  // namespace tallowmere
