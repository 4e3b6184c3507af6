#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// What the people screen shows when two people of the same name were merged, so that the person
// can tell which was which.
struct SameNamePeople {
  std::int64_t mergedRecords = 0;
  std::int64_t keptRecords = 0;
  std::optional<marlowgate::Timestamp> mergedLast;
  std::optional<marlowgate::Timestamp> keptLast;
  // With as many records each, the two are told apart by their last dates.
  bool byDate() const { return mergedRecords == keptRecords; }
  bool operator==(const SameNamePeople&) const = default;
};

// The result line of the last people act on the people screen. `records` is the number of
// records the act changed.
struct PeopleLine {
  struct Renamed {
    std::string from, to;
    std::int64_t records = 0;
    bool operator==(const Renamed&) const = default;
  };
  struct Deleted {
    std::string name;
    std::int64_t records = 0;
    bool operator==(const Deleted&) const = default;
  };
  struct Merged {
    std::string name, into;
    std::int64_t records = 0;
    bool intoYou = false;
    std::optional<SameNamePeople> sameName;
    bool operator==(const Merged&) const = default;
  };
  struct MergedSeveral {
    std::vector<std::string> names;
    std::string into;
    std::int64_t records = 0;
    bool intoYou = false;
    bool operator==(const MergedSeveral&) const = default;
  };
  // The act could not be completed. `filesChanged` tells whether some record files were left as
  // the act made them (a put-back that could not write); otherwise every file is as before.
  struct Failed {
    bool filesChanged = false;
    bool operator==(const Failed&) const = default;
  };
  using Kind = std::variant<Renamed, Deleted, Merged, MergedSeveral, Failed>;

  Kind kind;
  bool canUndo = false;
  bool operator==(const PeopleLine&) const = default;
};

}  // namespace tallowmere
