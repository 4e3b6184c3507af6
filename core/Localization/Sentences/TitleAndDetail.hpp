#pragma once

#include <string>

namespace tallowmere::L10n {

// The two texts of a question: its title and the sentence under it.
struct TitleAndDetail {
  std::string title;
  std::string detail;
  bool operator==(const TitleAndDetail&) const = default;
};

}  // namespace tallowmere::L10n
