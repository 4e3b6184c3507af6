#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Store/RecordRow.hpp"

namespace tallowmere {

// What the records list keeps between reads, so that a snapshot in which one record changed
// rebuilds the names and images of that record's row only. Every entry carries the inputs it was
// made from and is used only while they are equal.
struct LibraryRowsKept {
  // One person linked to a record.
  struct PersonKey {
    base::UUID id;
    std::string name;
    bool isUser = false;
    bool operator==(const PersonKey&) const = default;
    auto operator<=>(const PersonKey&) const = default;
  };
  struct Entry {
    RecordRow row;
    std::vector<PersonKey> keys;  // sorted by id, duplicates removed
    std::vector<std::string> people;
    std::vector<std::filesystem::path> stack;
  };

  std::map<base::UUID, Entry> byRecord;
  // The sender names, read once per store snapshot.
  std::optional<std::int64_t> namesVersion;
  std::map<base::UUID, std::string> receivedNames;
};

}  // namespace tallowmere
