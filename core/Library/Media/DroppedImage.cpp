#include "core/Library/Media/DroppedImage.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/FileDescriptor.hpp"

namespace tallowmere {

std::expected<DroppedImage, DroppedImage::Refusal> DroppedImage::fromFile(const std::filesystem::path& file) {
  // Opening without waiting: a pipe would otherwise block until something writes to it.
  const base::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.isOpen()) return std::unexpected(Refusal::unreadable);
  struct stat facts {};
  if (::fstat(fd.get(), &facts) != 0) return std::unexpected(Refusal::unreadable);
  if (!S_ISREG(facts.st_mode)) return std::unexpected(Refusal::notARegularFile);
  if (facts.st_size > largestFile) return std::unexpected(Refusal::tooLarge);
  DroppedImage image;
  image.fileURL = file;
  image.data.resize(std::size_t(facts.st_size));
  // A file that shrank while it was read is as unreadable as one that failed.
  const auto got = base::readAll(fd.get(), image.data.data(), image.data.size());
  if (!got || *got != image.data.size()) return std::unexpected(Refusal::unreadable);
  return image;
}

}  // namespace tallowmere
