#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Localization/Key.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::L10n {

// The middle line of a kill-switch notice: an optional lead-in of ours, the service's message as
// it came, and a "read more" link. The message is outside text: the view shows it as plain text.
struct KillSwitchWords {
  std::string text;  // the lead's words and one space, then the message
  struct Link {
    std::string words;    // shown after one more space, underlined
    std::string address;  // an https address
    bool operator==(const Link&) const = default;
  };
  std::optional<Link> link;
  bool operator==(const KillSwitchWords&) const = default;
};

// A link is offered only for an https address (base::isHttpsAddress): the configuration's link is
// outside text, and nothing else may be opened from a notice.
KillSwitchWords killSwitchWords(const Strings& strings, std::optional<Key> lead, std::string_view message,
                                const std::optional<std::string>& link);

}  // namespace tallowmere::L10n
