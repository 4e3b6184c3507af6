#include "packages/logging/DiagnosticValues.hpp"

#include <cmath>

#include "packages/logging/DiagnosticRules.hpp"

namespace marlowgate {
namespace {

bool passes(const JSONValue& value) {
  switch (value.type()) {
    case JSONValue::Type::boolean:
    case JSONValue::Type::integer:
      return true;
    case JSONValue::Type::floating:
      // A number JSON cannot hold (a length that is not a number, kept by a memory-only log)
      // would make the whole section that carries it unwritable: it drops only itself.
      return std::isfinite(*value.floating());
    case JSONValue::Type::string:
      return diagnostic_rules::value(*value.string());
    case JSONValue::Type::array:
    case JSONValue::Type::object:
    case JSONValue::Type::null:
      return false;
  }
  return false;
}

}  // namespace

bool DiagnosticValues::admits(std::string_view text) { return diagnostic_rules::value(text); }

DiagnosticValues DiagnosticValues::kept(const JSONObject& lineValues) {
  DiagnosticValues kept;
  for (const auto& [key, value] : lineValues)
    if (diagnostic_rules::token(key) && passes(value)) kept.values.emplace(key, value);
  return kept;
}

}  // namespace marlowgate
