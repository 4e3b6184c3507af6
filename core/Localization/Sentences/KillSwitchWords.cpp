/*
 * Joins an optional lead, the service's message and a checked link into one notice.
 */
#include "core/Localization/Sentences/KillSwitchWords.hpp"

#include "base/HttpsAddress.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::L10n {

KillSwitchWords killSwitchWords(const Strings& strings, std::optional<Key> lead, std::string_view message,
                                const std::optional<std::string>& link) {
  KillSwitchWords words;
  // The blank belongs to the lead, so a message alone starts without one.
  if (lead) words.text = strings.words(*lead) + " ";
  words.text += message;
  // A refused link leaves the text unchanged.
  if (link && base::isHttpsAddress(*link)) words.link = KillSwitchWords::Link{strings.words(killSwitchReadMore), *link};
  return words;
}

}  // namespace tallowmere::L10n
