#pragma once

#include <string>
#include <vector>

#include "packages/formats/JSONValue.hpp"
#include "packages/formats/Timestamp.hpp"
#include "packages/logging/LogLevel.hpp"
#include "packages/logging/LogName.hpp"
#include "packages/logging/LogValue.hpp"

namespace marlowgate {

class ObjectReader;
class ObjectWriter;

using LogValues = std::vector<LogEntry>;

// One line of the log: when, which area, how much it matters, what happened (a dotted code) and
// the typed values, already in the JSON form the kept log stores. Lines read back from the kept
// file hold whatever texts the file held.
struct LogLine {
  Timestamp time;
  std::string category;
  LogLevel level = LogLevel::info;
  std::string code;
  JSONObject values;  // keyed by the value names

  LogLine() = default;
  // A later entry with the same key replaces an earlier one.
  LogLine(Timestamp time, LogCategory category, LogLevel level, LogCode code, const LogValues& values);

  // The one-line form for the system log: the code, then " key=value" for each value in key
  // order. Time, category and level are left out: the system log records them itself.
  std::string text() const;

  static std::vector<std::string> fieldPaths();

  bool operator==(const LogLine&) const = default;
};

// The JSON form: exactly "time", "category", "level", "code" and "values", all required.
void decode(ObjectReader& in, LogLine& line);
void encode(ObjectWriter& out, const LogLine& line);

// The text of one stored value as the line's text shows it: numbers in their shortest form that
// reads back (a whole double keeps ".0"), strings bare, "?" for arrays and objects.
std::string logValueText(const JSONValue& value);

}  // namespace marlowgate
