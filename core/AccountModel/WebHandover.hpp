#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"

namespace tallowmere {

// Where the person asked for the web application, for the usage event.
enum class WebOpenSource { settings, menu, recordMenu, recordView };

// How opening the web application went.
struct WebOpenOutcome {
  enum class Case {
    opened,       // the address was handed to the desktop to open
    refused,      // the service refused the handover; `code` is its code text
    unreachable,  // the handover call failed in any other way
    unavailable,  // opening is not possible here and now; nothing was sent
  };
  Case what = Case::unavailable;
  std::string code;

  // Only the service's failures are worth telling the person.
  bool saysNotOpened() const { return what == Case::refused || what == Case::unreachable; }
  bool operator==(const WebOpenOutcome&) const = default;
};

// The web application's base address: a maker's build's own, or, on a service of the person's
// own, that service's "/web". Only an https address with a host and without a query or fragment
// of its own is taken; anything else turns the web handover off.
namespace WebAddress {
std::optional<std::string> configured(std::optional<std::string_view> address);
// The web side of one's own service at its address ("https://host:port/" → "https://host:port/web").
std::optional<std::string> ofOwnService(std::string_view serviceAddress);
// The base with the path component "from-linux" and the fragment "<code>.<key>"; none when the
// code is not plain address text ([A-Za-z0-9._~-], at least one), so nothing else reaches the fragment.
std::optional<std::string> handover(std::string_view base, std::string_view code, base::ByteView handoverKey);
}  // namespace WebAddress

// The service call that leaves the sealed account key with the service for a short handover code.
// The program's is the service client's own (`ServiceWebHandover`); tests put others in its place.
class WebHandoverCall {
 public:
  virtual ~WebHandoverCall() = default;
  virtual bool isAvailable() const = 0;
  // The sealed key is ciphertext and tag (48 bytes); the nonce 12 bytes.
  [[nodiscard]] virtual ServiceResult<std::string> makeHandover(const std::string& accessToken,
                                                                const base::Bytes& sealedAccountKey,
                                                                const base::Bytes& nonce,
                                                                const std::optional<base::UUID>& recordID) = 0;
};

// The hand-over through the account's service client. Without a service it answers unreachable,
// as every call of such a client does.
class ServiceWebHandover final : public WebHandoverCall {
 public:
  explicit ServiceWebHandover(std::shared_ptr<ServiceClient> service) : service_(std::move(service)) {}
  bool isAvailable() const override { return service_ != nullptr; }
  [[nodiscard]] ServiceResult<std::string> makeHandover(const std::string& accessToken,
                                                        const base::Bytes& sealedAccountKey, const base::Bytes& nonce,
                                                        const std::optional<base::UUID>& recordID) override {
    if (!service_) return std::unexpected(ServiceError{ServiceUnreachable{}});
    return service_->approvals().makeHandover(accessToken, sealedAccountKey, nonce, recordID);
  }

 private:
  std::shared_ptr<ServiceClient> service_;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::WebOpenSource> {
  using S = tallowmere::WebOpenSource;
  static constexpr std::array<std::pair<S, std::string_view>, 4> cases{{
      {S::settings, "settings"},
      {S::menu, "menu"},
      {S::recordMenu, "record_menu"},
      {S::recordView, "record_view"},
  }};
};
