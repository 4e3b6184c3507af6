#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlowgate {

// Reads the format documentation (Markdown) and compares it with the field paths in code. Used by
// checks of the documentation, never by the running application.
//
// A kind is a "# name" heading (or, while no "# " heading named it, a "## name" heading); its
// versions are "## Version N" or "### Version N" headings; inside the wanted version, the first cell
// of each table row is a field path (header rows "Field", separator rows and empty cells aside).
namespace FormatDocument {

// The documented paths in document order, or nothing when no section of that kind and version exists.
std::optional<std::vector<std::string>> fieldPaths(std::string_view markdown, std::string_view kind,
                                                   std::int64_t version);

struct Drift {
  std::vector<std::string> undocumented;     // in code, not documented
  std::vector<std::string> notInCode;        // documented, not in code
  std::vector<std::string> documentedTwice;  // documented more than once
  bool operator==(const Drift&) const = default;
};

// Each list sorted ascending and without repeats.
Drift drift(const std::vector<std::string>& documented, const std::vector<std::string>& inCode);

}  // namespace FormatDocument

}  // namespace marlowgate
