#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/Clock.hpp"
#include "core/Media/ImageMetadata.hpp"

namespace tallowmere {

// A calendar date and a time of day, in no zone yet.
struct CivilTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
  double second = 0;
  bool operator==(const CivilTime&) const = default;
};

// Turns a calendar date and time into a moment: at a fixed offset, or in the process's local
// zone with its summer time.
class TimeZone {
 public:
  using Date = base::Clock::WallTime;
  static TimeZone fixed(int secondsEastOfUTC);
  static TimeZone local();
  std::optional<Date> moment(const CivilTime& time) const;

 private:
  explicit TimeZone(std::function<std::optional<Date>(const CivilTime&)> rule) : rule_(std::move(rule)) {}
  std::function<std::optional<Date>(const CivilTime&)> rule_;
};

// When an image was taken: its EXIF date, else its XMP dates, else its file's creation date.
namespace ImageCaptureTime {

using Date = base::Clock::WallTime;

// "Z", or a sign and four digits (other characters between them are passed over): seconds east of
// UTC. "+02:00" and "+0200" give 7200, "-05:30" gives -19800; "+2" or "02:00" give nothing.
std::optional<int> zone(std::string_view offset);
// "yyyy:MM:dd HH:mm:ss", in the offset's zone when one is given and reads, else in `timeZone`.
std::optional<Date> exifDate(std::string_view text, std::optional<std::string_view> offset, const TimeZone& timeZone);
// An internet date and time with its own offset (with or without a fraction of a second), else
// "yyyy-MM-ddTHH:mm:ss.SSS", "yyyy-MM-ddTHH:mm:ss" or "yyyy-MM-ddTHH:mm" in `timeZone`.
std::optional<Date> isoDate(std::string_view text, const TimeZone& timeZone);

// The first of: EXIF DateTimeOriginal (with its offset), XMP "xmp:CreateDate", XMP
// "photoshop:DateCreated", the file's creation date when the bytes came from a file.
std::optional<Date> read(base::ByteView data, const std::optional<std::filesystem::path>& file,
                         const TimeZone& timeZone, const ImageMetadata& metadata);

}  // namespace ImageCaptureTime
}  // namespace tallowmere
