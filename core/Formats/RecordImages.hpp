#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "base/Bytes.hpp"
#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"

// The "images" folder of a record: the picture files that the image entries of its details name.
// Stateless; every operation works on the record folder it is given and blocks until the file
// system answers.
namespace tallowmere::RecordImages {

inline constexpr std::string_view folderName = "images";

// The order in which a record's images are shown: those with a time first, by time, then by the
// moment they were made; then those without a time, by the moment they were made.
std::vector<RecordingDetails::Image> ordered(std::vector<RecordingDetails::Image> images);

struct Unreadable {
  bool operator==(const Unreadable&) const = default;
};
struct FileFailed {
  int code = 0;  // the system's error number
  bool operator==(const FileFailed&) const = default;
};
using Failure = std::variant<Unreadable, FileFailed>;

struct Addition {
  RecordingDetails::Image::Kind kind = RecordingDetails::Image::Kind::screenshot;
  std::optional<double> time;  // seconds on the recording's timeline
  Timestamp createdAt;
  std::optional<std::int64_t> namesRead;
  std::optional<std::int64_t> namesAdded;
};

// The pixel size of image bytes, read from their header; nothing unless both sides are above 0.
struct PixelSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool operator==(const PixelSize&) const = default;
};
std::optional<PixelSize> pixelSize(base::ByteView bytes);

// Keeps image bytes unchanged in the record folder's "images" folder, named by the image id and
// the extension of its format, written atomically. Bytes of no known image format, or whose
// header gives no size, are `Unreadable`.
[[nodiscard]] std::expected<RecordingDetails::Image, Failure> add(base::ByteView bytes, const Addition& addition,
                                                                  const base::files::Path& recordFolder,
                                                                  const base::UUID& id);

// Where an image's file lies: "images" in the record folder and the image's file name, or
// nothing when the file name read from the details is not one plain file name.
std::optional<base::files::Path> fileOf(const RecordingDetails::Image& image, const base::files::Path& recordFolder);

// Whether the image's file is there.
bool isPresent(const RecordingDetails::Image& image, const base::files::Path& recordFolder);

// Deletes the image's file, and nothing else: a folder that took its name is left alone. A
// missing file is no failure.
[[nodiscard]] std::expected<void, FileFailed> remove(const RecordingDetails::Image& image,
                                                     const base::files::Path& recordFolder);

}  // namespace tallowmere::RecordImages
