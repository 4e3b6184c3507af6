#pragma once

#include "core/Reports/ReportImages.hpp"

namespace tallowmere::platform {

// Pictures through Qt's image reader and writer: the size is read from the header first, the
// picture is decoded turned upright by its orientation mark, drawn again onto a plain image (so no
// text, colour or camera metadata of the source travels on) and written as PNG or JPEG at 90.
class QtReportImageCoder final : public ReportImageCoder {
 public:
  std::expected<ReportImages::Encoded, ReportImages::Refusal> recode(base::ByteView bytes) override;
};

}  // namespace tallowmere::platform
