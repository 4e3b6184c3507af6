#include "base/FileDescriptor.hpp"

#include <unistd.h>

#include <cerrno>

namespace base {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

std::expected<void, SystemError> FileDescriptor::close() {
  // The descriptor is gone whatever close answers: it is never closed twice.
  if (::close(release()) != 0) return std::unexpected(SystemError::last());
  return {};
}

std::expected<void, SystemError> writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return std::unexpected(SystemError::last());
    // Nothing written without an error: the file cannot take more, and asking again would spin.
    if (written == 0) return std::unexpected(SystemError{EIO});
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

std::expected<void, SystemError> writeAll(int fd, std::string_view bytes) {
  return writeAll(fd, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace base
