/*
 * Closes owned descriptors and carries reads and writes through system calls that may do only part
 * of the work. The loops share one pattern: repeat after EINTR, return any other error at once,
 * otherwise advance by the count. A count of zero is an EIO failure for writers but the end of the
 * file for readers. After an error some bytes may already have been moved, and the result doesn't
 * say how many.
 */
#include "base/FileDescriptor.hpp"

#include <unistd.h>

#include <cerrno>

namespace base {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this check a self-move would close the descriptor and go on holding its dead number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

// With nothing held, release() gives -1 and the call fails with EBADF.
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
    // After 4 of 10 bytes, the next call starts at data + 4 with 6 left.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

std::expected<void, SystemError> writeAll(int fd, std::string_view bytes) {
  return writeAll(fd, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::expected<void, SystemError> writeAllAt(int fd, const std::uint8_t* data, std::size_t size, std::int64_t offset) {
  for (std::size_t done = 0; done < size;) {
    // `done` shifts buffer and file position together: at offset 100 with 4 bytes written, the
    // next call puts data + 4 at 104.
    const ssize_t written = ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset) + off_t(done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return std::unexpected(SystemError::last());
    if (written == 0) return std::unexpected(SystemError{EIO});  // as in writeAll: asking again would spin
    done += static_cast<std::size_t>(written);
  }
  return {};
}

std::expected<std::size_t, SystemError> readAll(int fd, std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, data + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(SystemError::last());
    // With 5 bytes left and a size of 8, the calls give 5, then 0, and the answer is 5.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::expected<std::size_t, SystemError> readAllAt(int fd, std::uint8_t* data, std::size_t size, std::int64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    // pread leaves the descriptor's position alone, so reads at different offsets can share one
    // descriptor.
    const ssize_t got = ::pread(fd, data + done, size - done, static_cast<off_t>(offset) + off_t(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(SystemError::last());
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace base
