#pragma once

#include <optional>
#include <string>
#include <vector>

#include "packages/formats/JSONValue.hpp"

namespace marlowgate {

// One top-level member of a diagnostics file: its name and its value, or nothing when the value
// could not be encoded.
struct DiagnosticsItem {
  std::string name;
  std::optional<JSONValue> value;
};

// The text layout of a diagnostics file: one JSON object whose top-level members come in the
// order the caller gives (the opening members, then the sections), each value pretty-printed
// with its keys sorted. A value that cannot be printed reads "null"; the others are unaffected.
namespace DiagnosticsLayout {

std::string text(const std::vector<DiagnosticsItem>& opening, const std::vector<DiagnosticsItem>& sections);

}  // namespace DiagnosticsLayout

}  // namespace marlowgate
