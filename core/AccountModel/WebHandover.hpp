#pragma once

#include <array>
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

// The web application's base address, from the build. Only an https address with a host and
// without a query or fragment of its own is taken; anything else turns the web handover off.
namespace WebAddress {
std::optional<std::string> configured(std::optional<std::string_view> address);
// The base with the path component "from-linux" and the fragment "<code>.<key>"; none when the
// code is not plain address text ([A-Za-z0-9._~-], at least one), so nothing else reaches the fragment.
std::optional<std::string> handover(std::string_view base, std::string_view code, base::ByteView handoverKey);
}  // namespace WebAddress

// The service call that leaves the sealed account key with the service for a short handover code.
// It belongs to device approval, which is not built yet: until then the program has
// `NoWebHandover`, and the web application cannot be opened.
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

class NoWebHandover final : public WebHandoverCall {
 public:
  bool isAvailable() const override { return false; }
  [[nodiscard]] ServiceResult<std::string> makeHandover(const std::string&, const base::Bytes&, const base::Bytes&,
                                                        const std::optional<base::UUID>&) override {
    return std::unexpected(ServiceError{ServiceUnreachable{}});
  }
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
