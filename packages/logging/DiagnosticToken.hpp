#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "packages/logging/FixedText.hpp"

namespace marlowgate {

// A word from a fixed vocabulary (a state, a category, a level, a code, a value name) as it may
// enter a diagnostics file: either written in the source, or a run-time text that passes the
// token rule (1-64 bytes of a-z, 0-9, "_" and ".").
class DiagnosticToken {
 public:
  explicit DiagnosticToken(FixedText fixed) : text_(fixed.text()) {}

  static std::optional<DiagnosticToken> kept(std::string_view text);
  static bool admits(std::string_view text);

  const std::string& text() const { return text_; }
  bool operator==(const DiagnosticToken&) const = default;

 private:
  struct Checked {};
  DiagnosticToken(Checked, std::string_view text) : text_(text) {}

  std::string text_;
};

}  // namespace marlowgate
