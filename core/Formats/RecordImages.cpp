/*
 * Stores, finds and deletes the picture files behind a record's image entries, and sorts those
 * entries. `add` writes the file and returns the matching entry, leaving it to the caller to put
 * that into the details. `isPresent` and `remove` go through `fileOf`, so a file name that is not
 * plain never reaches the file system.
 */
#include "core/Formats/RecordImages.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "core/Formats/ImageHeader.hpp"
#include "core/Formats/PlainFileName.hpp"

namespace tallowmere::RecordImages {

std::vector<RecordingDetails::Image> ordered(std::vector<RecordingDetails::Image> images) {
  // Tuples compare from left to right and false sorts before true, so timed images lead. The 0.0
  // only fills the slot: images at 5 s, untimed and 2 s come out as 2 s, 5 s, untimed.
  auto key = [](const RecordingDetails::Image& image) {
    bool untimed = !image.time.has_value();
    return std::tuple(untimed, untimed ? 0.0 : image.time->value, image.createdAt.millisecondsSince1970);
  };
  // A stable sort keeps images with equal keys in the order they were given.
  std::stable_sort(images.begin(), images.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
  return images;
}

}  // namespace tallowmere::RecordImages

namespace tallowmere::RecordImages {

std::optional<PixelSize> pixelSize(base::ByteView bytes) {
  const auto facts = ImageHeader::read(bytes);
  if (!facts) return std::nullopt;
  return PixelSize{facts->pixelWidth, facts->pixelHeight};
}

std::expected<RecordingDetails::Image, Failure> add(base::ByteView bytes, const Addition& addition,
                                                    const base::files::Path& recordFolder, const base::UUID& id) {
  const auto facts = ImageHeader::read(bytes);
  // The header is read before any folder is made, so unreadable bytes leave nothing on disk.
  if (!facts) return std::unexpected(Unreadable{});
  const std::string fileName = id.text() + "." + std::string(ImageHeader::extension(facts->format));
  const base::files::Path folder = recordFolder / folderName;
  if (auto made = base::files::makeFolders(folder); !made) return std::unexpected(FileFailed{made.error().code});
  if (auto written = base::files::writeAtomically(folder / fileName, bytes); !written)
    return std::unexpected(FileFailed{written.error().code});
  RecordingDetails::Image image;
  image.id = id;
  image.kind = addition.kind;
  image.fileName = fileName;
  if (addition.time) image.time = Seconds(*addition.time);
  image.createdAt = addition.createdAt;
  image.bytes = std::int64_t(bytes.size());
  image.pixelWidth = facts->pixelWidth;
  image.pixelHeight = facts->pixelHeight;
  image.namesRead = addition.namesRead;
  image.namesAdded = addition.namesAdded;
  return image;
}

std::optional<base::files::Path> fileOf(const RecordingDetails::Image& image, const base::files::Path& recordFolder) {
  if (!isPlainFileName(image.fileName)) return std::nullopt;
  return recordFolder / folderName / image.fileName;
}

bool isPresent(const RecordingDetails::Image& image, const base::files::Path& recordFolder) {
  const auto file = fileOf(image, recordFolder);
  return file && base::files::exists(*file);
}

std::expected<void, FileFailed> remove(const RecordingDetails::Image& image, const base::files::Path& recordFolder) {
  const auto file = fileOf(image, recordFolder);
  if (!file) return {};  // nothing of ours to delete
  // `unlink` refuses a directory, which then comes back as `FileFailed`. ENOENT counts as success,
  // so removing the same image twice is harmless.
  if (::unlink(file->c_str()) != 0 && errno != ENOENT) return std::unexpected(FileFailed{errno});
  return {};
}

}  // namespace tallowmere::RecordImages
