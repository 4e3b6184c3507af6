#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marlowgate {

// A version, build or commit text as it may enter a diagnostics file: 1-64 bytes of ASCII
// letters, digits, "+", "-" and ".". A text that fails is refused whole, never shortened.
class VersionText {
 public:
  static std::optional<VersionText> make(std::string_view text);

  const std::string& text() const { return text_; }
  bool operator==(const VersionText&) const = default;

 private:
  explicit VersionText(std::string_view text) : text_(text) {}
  std::string text_;
};

}  // namespace marlowgate
