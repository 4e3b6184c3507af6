#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marlowgate {

// A machine or system identifier (model, system build, locale, signing identifier, entitlement
// key) as it may enter a diagnostics file: 1-96 bytes of ASCII letters, digits, ".", ",", "_",
// "-", "@" and "=". A text that fails is refused whole, never shortened.
class MachineText {
 public:
  static std::optional<MachineText> make(std::string_view text);

  const std::string& text() const { return text_; }
  bool operator==(const MachineText&) const = default;

 private:
  explicit MachineText(std::string_view text) : text_(text) {}
  std::string text_;
};

}  // namespace marlowgate
