#pragma once

// Small helpers shared by the store's tests: a scratch folder, and store files of older versions
// built from an independent account of what each version held.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/SQLite/SQLiteConnection.hpp"

namespace tallowmere::testing {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  std::vector<std::string> names() const;

 private:
  std::filesystem::path path_;
};

// Every table's PRAGMA table_info rows (name, type, notnull, default, pk), plus the named indexes,
// so two files can be compared for shape.
using FileShape = std::map<std::string, std::vector<std::string>>;
FileShape shapeOf(SQLiteConnection& db);

// A file as this program wrote it at `version` (1 to 12), with a store row for `deviceID` and one
// record. Built from what each version is known to have held, not from the upgrade steps.
void writeStoreFileOfVersion(const std::filesystem::path& path, std::int32_t version, const std::string& deviceID);
// The full-text table as files before version 15 have it: holding its lines itself.
extern const std::string oldTurnIndex;

std::string fileBytes(const std::filesystem::path& path);

}  // namespace tallowmere::testing
