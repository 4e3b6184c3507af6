#include "core/Transcription/SecureAddress.hpp"

#include <algorithm>

#include "base/HttpsAddress.hpp"
#include "base/Text.hpp"

namespace tallowmere {

bool isSecureAddress(std::string_view address) {
  // The person types this address, so its scheme is compared ignoring case, as addresses are;
  // the rest keeps the program's one rule.
  constexpr std::size_t schemeLength = std::string_view("https://").size();
  const auto scheme = base::lowerCased(address.substr(0, schemeLength));
  return base::isHttpsAddress(scheme + std::string(address.substr(std::min(schemeLength, address.size()))));
}

}  // namespace tallowmere
