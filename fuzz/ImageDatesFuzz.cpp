// The date texts of image metadata over any text: every moment read is one the clock counts,
// whether the text carries its own offset or is read in a fixed zone.
#include <chrono>
#include <string>

#include "core/Library/Media/ImageCaptureTime.hpp"
#include "fuzz/FuzzTarget.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tallowmere;
  using fuzz::require;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto zone = TimeZone::fixed(-12 * 3600);
  auto inReach = [](const std::optional<ImageCaptureTime::Date>& date) {
    if (!date) return true;
    const double seconds = std::chrono::duration<double>(date->time_since_epoch()).count();
    return seconds > -9.2201e9 && seconds < 9.2201e9;  // an overflowed conversion lands beyond
  };
  const auto split = text.find('|');  // "date|offset" gives the EXIF offset too
  std::optional<std::string_view> offset;
  if (split != std::string::npos) offset = std::string_view(text).substr(split + 1);
  const std::string_view date = std::string_view(text).substr(0, split);
  require(inReach(ImageCaptureTime::exifDate(date, offset, zone)), "an EXIF date the clock counts");
  require(inReach(ImageCaptureTime::isoDate(date, zone)), "an XMP date the clock counts");
  (void)ImageCaptureTime::zone(text);
  return 0;
}
