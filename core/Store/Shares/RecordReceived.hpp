#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Store/Rows/DetailsChoices.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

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
