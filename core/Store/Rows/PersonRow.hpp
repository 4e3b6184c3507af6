#pragma once

#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// One person, shared across records; one of them is the user.
struct PersonRow {
  base::UUID id;
  marlowgate::Timestamp createdAt;
  marlowgate::Timestamp updatedAt;
  std::optional<marlowgate::Timestamp> deletedAt;
  base::UUID deviceID;
  std::string name;
  std::string nameKey;  // how two names are found to be one person
  bool isUser = false;
  std::optional<base::UUID> voiceProfileID;
  std::optional<marlowgate::Timestamp> lastAppearedAt;
  std::optional<base::UUID> mergedIntoID;  // set, with deletedAt, on a person merged into another

  bool operator==(const PersonRow&) const = default;
};

}  // namespace tallowmere
