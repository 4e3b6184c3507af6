#pragma once

#include <cstdint>
#include <vector>

#include "packages/logging/LogLevel.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere {

// One value of a store log line: the store writes counts, flags and SQLite status codes only.
struct StoreLogValue {
  enum class Kind { count, flag, status };
  Kind kind = Kind::count;
  std::int64_t value = 0;

  static StoreLogValue count(std::int64_t value) { return {Kind::count, value}; }
  static StoreLogValue flag(bool value) { return {Kind::flag, value ? 1 : 0}; }
  static StoreLogValue status(std::int32_t value) { return {Kind::status, value}; }
  bool operator==(const StoreLogValue&) const = default;
};

// One named value. An aggregate, so that the key is checked against the source where it is written.
struct StoreLogEntry {
  marlowgate::LogKey key;
  StoreLogValue value;
};

// One coded line in the category "storage"; never a path, a title or a name.
struct StoreLogLine {
  marlowgate::LogLevel level;
  marlowgate::LogCode code;
  std::vector<StoreLogEntry> values;
};

// Where the store's lines go; the application hands the store the process's log behind this.
class StoreLog {
 public:
  virtual ~StoreLog() = default;
  // Never fails towards the store; called from whichever thread the store is on.
  virtual void record(const StoreLogLine& line) = 0;
};

}  // namespace tallowmere
