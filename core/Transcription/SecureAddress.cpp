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

std::string appendingPath(std::string_view base, std::string_view path) {
  std::string joined(base);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (joined.empty() || joined.back() != '/') joined += '/';
  joined += path;
  return joined;
}

}  // namespace tallowmere
