#include "core/Library/Media/DroppedImage.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tallowmere {

std::expected<DroppedImage, DroppedImage::Refusal> DroppedImage::fromFile(const std::filesystem::path& file) {
  // Opening without waiting: a pipe would otherwise block until something writes to it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::unexpected(Refusal::unreadable);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat facts {};
  if (::fstat(fd, &facts) != 0) return std::unexpected(Refusal::unreadable);
  if (!S_ISREG(facts.st_mode)) return std::unexpected(Refusal::notARegularFile);
  if (facts.st_size > largestFile) return std::unexpected(Refusal::tooLarge);
  DroppedImage image;
  image.fileURL = file;
  image.data.resize(std::size_t(facts.st_size));
  std::size_t done = 0;
  while (done < image.data.size()) {
    const auto got = ::read(fd, image.data.data() + done, image.data.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::unexpected(Refusal::unreadable);
    done += std::size_t(got);
  }
  return image;
}

}  // namespace tallowmere
