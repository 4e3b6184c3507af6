#pragma once

#include <cstdint>
#include <variant>

#include "base/UUID.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/LocalDateTime.hpp"
#include "packages/formats/Timestamp.hpp"
#include "packages/logging/LogName.hpp"

namespace marlowgate {

// One typed value of a log line. Only numbers, flags, identifiers, times and words written in
// the source can be values: there is no case for free text.
class LogValue {
 public:
  struct Count {
    std::int64_t value;
    bool operator==(const Count&) const = default;
  };
  struct Seconds {  // a length of time
    double value;
    bool operator==(const Seconds&) const = default;
  };
  struct Bytes {  // a size
    std::int64_t value;
    bool operator==(const Bytes&) const = default;
  };
  struct Flag {
    bool value;
    bool operator==(const Flag&) const = default;
  };
  struct ID {
    base::UUID value;
    bool operator==(const ID&) const = default;
  };
  struct Status {  // a status or result code
    std::int32_t value;
    bool operator==(const Status&) const = default;
  };
  struct Level {  // a measured level or ratio
    double value;
    bool operator==(const Level&) const = default;
  };
  struct Moment {
    Timestamp value;
    bool operator==(const Moment&) const = default;
  };
  struct LocalTime {
    LocalDateTime value;
    bool operator==(const LocalTime&) const = default;
  };
  struct Token {
    LogToken value;
    bool operator==(const Token&) const = default;
  };
  using Storage = std::variant<Count, Seconds, Bytes, Flag, ID, Status, Level, Moment, LocalTime, Token>;

  static LogValue count(std::int64_t value) { return LogValue(Count{value}); }
  static LogValue seconds(double value) { return LogValue(Seconds{value}); }
  static LogValue bytes(std::int64_t value) { return LogValue(Bytes{value}); }
  static LogValue flag(bool value) { return LogValue(Flag{value}); }
  static LogValue id(const base::UUID& value) { return LogValue(ID{value}); }
  static LogValue status(std::int32_t value) { return LogValue(Status{value}); }
  static LogValue level(double value) { return LogValue(Level{value}); }
  static LogValue moment(const Timestamp& value) { return LogValue(Moment{value}); }
  static LogValue localTime(const LocalDateTime& value) { return LogValue(LocalTime{value}); }
  static LogValue token(LogToken value) { return LogValue(Token{value}); }

  const Storage& storage() const { return storage_; }

  // The JSON value a line stores: seconds held to the millisecond, levels to one decimal (and
  // -999 when not finite, so that a broken measurement never makes a line unwritable),
  // identifiers and times as their texts, tokens as their words.
  JSONValue stored() const;

  bool operator==(const LogValue&) const = default;

 private:
  explicit LogValue(Storage storage) : storage_(storage) {}
  Storage storage_;
};

// One named value of a line. An aggregate, so that `{"kind", LogValue::token("kept_log")}`
// checks the key against the source where it is written.
struct LogEntry {
  LogKey key;
  LogValue value;
};

}  // namespace marlowgate
