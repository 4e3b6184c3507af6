#include "core/Localization/Sentences/KillSwitchWords.hpp"

#include <algorithm>
#include <cctype>

#include "core/Localization/Keys.hpp"

namespace tallowmere::L10n {

bool isHttpsAddress(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  if (address.size() <= scheme.size()) return false;
  const bool schemeMatches = std::equal(scheme.begin(), scheme.end(), address.begin(), [](char wanted, char given) {
    return wanted == std::tolower(static_cast<unsigned char>(given));
  });
  if (!schemeMatches) return false;
  const auto host = address.substr(scheme.size());
  if (host.empty() || host.front() == '/') return false;
  return std::all_of(address.begin(), address.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F;
  });
}

KillSwitchWords killSwitchWords(const Strings& strings, std::optional<Key> lead, std::string_view message,
                                const std::optional<std::string>& link) {
  KillSwitchWords words;
  if (lead) words.text = strings.words(*lead) + " ";
  words.text += message;
  if (link && isHttpsAddress(*link)) words.link = KillSwitchWords::Link{strings.words(killSwitchReadMore), *link};
  return words;
}

}  // namespace tallowmere::L10n
