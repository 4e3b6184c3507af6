#include "core/Account/LowerIDText.hpp"

#include <algorithm>
#include <cctype>

namespace tallowmere {

std::string lowerIDText(const base::UUID& id) {
  auto text = id.text();
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace tallowmere
