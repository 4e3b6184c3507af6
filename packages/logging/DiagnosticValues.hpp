#pragma once

#include <string_view>

#include "packages/formats/JSONValue.hpp"

namespace marlowgate {

// The values of a kept log line that may enter a diagnostics file. A key must pass the token
// rule; numbers and flags pass (but not a double that is not finite: JSON has no form for it);
// a string passes only when it is 1-64 bytes of ASCII letters, digits, ".", "_", ":", "+" and
// "-" (identifiers, times and source words do, a person's words and paths do not); arrays,
// objects and nulls never pass. A refused entry is simply absent.
struct DiagnosticValues {
  JSONObject values;

  static DiagnosticValues kept(const JSONObject& lineValues);
  static bool admits(std::string_view text);
  bool isEmpty() const { return values.empty(); }

  bool operator==(const DiagnosticValues&) const = default;
};

}  // namespace marlowgate
