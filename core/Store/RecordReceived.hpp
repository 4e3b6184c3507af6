#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// How a received record came: through a link, or by every meeting the two are both in.
enum class ReceivedHow { link, ongoing };

// The received-share columns of one record.
struct RecordReceived {
  base::UUID shareID;
  std::optional<base::UUID> fromAccountID;
  marlowgate::Timestamp at;
  ReceivedHow how = ReceivedHow::link;
  std::optional<std::string> from;  // the name the sender shared it under

  bool operator==(const RecordReceived&) const = default;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::ReceivedHow> {
  using E = tallowmere::ReceivedHow;
  static constexpr std::array<std::pair<E, std::string_view>, 2> cases{{
      {E::link, "link"},
      {E::ongoing, "ongoing"},
  }};
};
