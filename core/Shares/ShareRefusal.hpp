#pragma once

#include <array>
#include <expected>
#include <string_view>
#include <utility>
#include <variant>

#include "base/EnumText.hpp"
#include "core/Service/ServiceError.hpp"

namespace tallowmere {

// Why a share or an agreement operation was not made. `unreadable` also stands for every
// key, seal or sealed file that does not open: the sharing code never says more than that.
enum class ShareRefusal { notAllowed, transcriptNotFinal, unreadable, tooLarge };

// The one failure of the pass and of its actions: the service's own error, passed on unchanged
// so that callers can branch on a refusal's code, or a refusal of this side.
using SharesFailure = std::variant<ServiceError, ShareRefusal>;
template <typename T>
using SharesResult = std::expected<T, SharesFailure>;
using SharesDone = std::expected<void, SharesFailure>;

// True when the failure is the service being out of reach (no answer, or a status of 500 on).
bool isUnreachable(const SharesFailure& failure);
// The refusal's status and code when the service turned the request down. The answer points into
// the failure given, so a temporary is refused.
const ServiceRefused* refusalOf(const SharesFailure& failure);
const ServiceRefused* refusalOf(const ServiceError& error);
const ServiceRefused* refusalOf(SharesFailure&&) = delete;
const ServiceRefused* refusalOf(ServiceError&&) = delete;

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::ShareRefusal> {
  using E = tallowmere::ShareRefusal;
  static constexpr std::array<std::pair<E, std::string_view>, 4> cases{{
      {E::notAllowed, "notAllowed"},
      {E::transcriptNotFinal, "transcriptNotFinal"},
      {E::unreadable, "unreadable"},
      {E::tooLarge, "tooLarge"},
  }};
};
