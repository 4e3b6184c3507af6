#pragma once

#include <cstdint>
#include <string>

namespace tallowmere {

// A newer build that the update feed offers, with its release notes in Markdown.
struct UpdateAvailable {
  std::int64_t build = 0;
  std::string version;
  std::string notesMarkdown;
  bool operator==(const UpdateAvailable&) const = default;
};

}  // namespace tallowmere
