/*
 * Checks and builds the web application's addresses, answering none when a part does not fit.
 * ofOwnService puts both the service address and the joined result through configured; handover
 * repeats those checks on its base, so it does not rely on the caller having done so.
 */
#include <string>
#include <string_view>

#include "base/AddressPath.hpp"
#include "base/Base64.hpp"
#include "base/HttpsAddress.hpp"
#include "core/AccountModel/WebHandover.hpp"

namespace tallowmere::WebAddress {

namespace {

// A dot in the code is harmless: URL-safe base64 has none, so the last dot of the fragment still
// divides code from key.
bool isPlainAddressText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                 c == '~' || c == '-';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> configured(std::optional<std::string_view> address) {
  if (!address || !base::isHttpsAddress(*address)) return std::nullopt;
  // The handover appends a path and a fragment of its own: a base carrying either would be changed.
  if (address->find_first_of("?#") != std::string_view::npos) return std::nullopt;
  return std::string(*address);
}

std::optional<std::string> ofOwnService(std::string_view serviceAddress) {
  if (!configured(serviceAddress)) return std::nullopt;
  return configured(base::appendingPath(serviceAddress, "web"));
}

std::optional<std::string> handover(std::string_view base, std::string_view code, base::ByteView handoverKey) {
  if (!isPlainAddressText(code) || !base::isHttpsAddress(base) || base.find_first_of("?#") != std::string_view::npos)
    return std::nullopt;
  std::string address(base);
  if (address.back() != '/') address += '/';
  address += "from-linux#";
  address += code;
  address += '.';
  address += base::base64::encode(handoverKey, base::base64::Alphabet::urlSafe, base::base64::Padding::without);
  return address;
}

}  // namespace tallowmere::WebAddress
