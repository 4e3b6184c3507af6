#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Store/Rows/DetailsChoices.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// One image of a record, mirrored from its details file. Never a pixel.
struct ImageRow {
  base::UUID id;  // the image's id in the details file
  marlowgate::Timestamp createdAt;
  marlowgate::Timestamp updatedAt;
  std::optional<marlowgate::Timestamp> deletedAt;
  base::UUID deviceID;
  base::UUID recordID;
  ImageKind kind = ImageKind::screenshot;
  std::string fileName;
  std::optional<double> time;  // recording time; absent for an image added later
  std::int64_t bytes = 0;
  std::int64_t pixelWidth = 0;
  std::int64_t pixelHeight = 0;
  std::optional<std::int64_t> namesRead;   // attendee screenshots only
  std::optional<std::int64_t> namesAdded;  // attendee screenshots only

  bool operator==(const ImageRow&) const = default;
};

}  // namespace tallowmere
