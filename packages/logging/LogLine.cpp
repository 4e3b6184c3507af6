#include "packages/logging/LogLine.hpp"

#include <charconv>
#include <cmath>

#include "packages/formats/RecordCoding.hpp"

namespace marlowgate {
namespace {

// The shortest digits that read back as the same double; plain notation for everyday
// magnitudes, an exponent only for very large or very small ones.
std::string doubleText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const double magnitude = std::fabs(value);
  const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16);
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string text(buffer, error == std::errc{} ? end : buffer);
  if (plain && text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace

LogLine::LogLine(Timestamp time, LogCategory category, LogLevel level, LogCode code, const LogValues& values)
    : time(time), category(category.text()), level(level), code(code.text()) {
  for (const LogEntry& entry : values)
    this->values.insert_or_assign(std::string(entry.key.text()), entry.value.stored());
}

std::string logValueText(const JSONValue& value) {
  switch (value.type()) {
    case JSONValue::Type::boolean:
      return *value.boolean() ? "true" : "false";
    case JSONValue::Type::integer:
      return std::to_string(*value.integer());
    case JSONValue::Type::floating:
      return doubleText(*value.floating());
    case JSONValue::Type::string:
      return *value.string();
    case JSONValue::Type::array:
    case JSONValue::Type::object:
      return "?";
    case JSONValue::Type::null:
      return "null";
  }
  return "?";
}

std::string LogLine::text() const {
  std::string text = code;
  // The map is ordered by the keys' bytes, which for UTF-8 is code-point order.
  for (const auto& [key, value] : values) text.append(" ").append(key).append("=").append(logValueText(value));
  return text;
}

MARLOWGATE_CODED_FIELDS(LogLine, time, category, level, code, values)

std::vector<std::string> LogLine::fieldPaths() { return listedPaths<LogLine>(); }

}  // namespace marlowgate
