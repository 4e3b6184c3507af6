#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tallowmere {

struct AppEnvironment;

// Removes every recording and all of the application's own data from this computer: the record
// folders go to the Trash, the program's files in the data folder, every setting and every
// stored secret are removed. Whatever cannot be removed is left in place and counted.
namespace LocalDataDeletion {

struct Leftovers {
  std::int64_t folders = 0;
  std::int64_t files = 0;
  bool operator==(const Leftovers&) const = default;
};

// The files of the data folder that belong to the program, by name; other entries stay.
bool isOwnDataFile(const std::string& name);

// Moves to the Trash only folders that are recordings: a real folder (no symbolic link) holding a
// "details.json", directly inside one of `recordingsFolders`. Anything else that is given is
// left where it is and not counted: a folder that merely appears in a list is never taken for a
// recording.
Leftovers deleteEverything(const AppEnvironment& environment, const std::vector<std::filesystem::path>& recordFolders,
                           const std::vector<std::filesystem::path>& recordingsFolders);

}  // namespace LocalDataDeletion

}  // namespace tallowmere
