/*
 * Picks each sentence by the one flag ownService, and cuts the host out of an address so that the
 * words can name where the person's own key goes.
 */
#include "core/App/ServiceWords.hpp"

namespace tallowmere {

L10n::FormatKey ServiceWords::codeSentence() const {
  return ownService ? L10n::accountCodeSentenceOwnFormat : L10n::accountCodeSentenceFormat;
}

L10n::Key ServiceWords::codeNote() const { return ownService ? L10n::accountCodeInTerminal : L10n::accountCodeSpam; }

L10n::Key ServiceWords::syncWaiting() const { return ownService ? L10n::syncWaitingOwn : L10n::syncWaiting; }

L10n::Key ServiceWords::reportSentence() const { return ownService ? L10n::reportSentenceOwn : L10n::reportSentence; }

L10n::Key ServiceWords::reportFootLine() const { return ownService ? L10n::reportFootLineOwn : L10n::reportFootLine; }

std::optional<std::string> ServiceWords::keyHostOtherThanOpenAI(const std::string& baseURL) {
  const auto rest = baseURL.substr(baseURL.starts_with("https://") ? 8 : 0);
  // An IPv6 host stands in brackets, its colons not a port's.
  const auto end = rest.starts_with("[") ? rest.find(']') + 1 : rest.find_first_of("/:?#");
  // A rest of "host:8443/v1" ends at the colon and gives "host"; with no delimiter the whole rest
  // is the host.
  const auto host = rest.substr(0, end);
  if (host.empty() || host == "api.openai.com") return std::nullopt;
  return host;
}

}  // namespace tallowmere
