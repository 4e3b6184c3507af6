#pragma once

#include <optional>
#include <string>

#include "core/Environment/ServiceInUse.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere {

// The words that speak of the service the program talks to. On the build's own service they are
// the maker's (codes e-mailed, reports read by the people who build the program); on a service of
// the person's own they say what is true there: it prints each code in its terminal unless its
// owner set up mail, its reports reach its owner, and "the service" is theirs.
struct ServiceWords {
  bool ownService = false;
  bool operator==(const ServiceWords&) const = default;

  static ServiceWords of(const ServiceInUse& inUse) { return {inUse.kind == ServiceInUse::Kind::own}; }

  // The code sheets: where the six-digit code went, and where to look when it does not show.
  L10n::FormatKey codeSentence() const;
  L10n::Key codeNote() const;
  // The sync line while the service does not answer.
  L10n::Key syncWaiting() const;
  // Report a Problem: who reads the report.
  L10n::Key reportSentence() const;
  L10n::Key reportFootLine() const;

  // Where the person's own key goes: the host of the models document's address, or none when it
  // is OpenAI's own (the maker's words name it).
  static std::optional<std::string> keyHostOtherThanOpenAI(const std::string& baseURL);
};

}  // namespace tallowmere
