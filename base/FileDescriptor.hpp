#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>
#include <utility>

#include "base/SystemError.hpp"

namespace base {

// An open file descriptor, closed on every way out of its owner; -1 holds nothing.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) noexcept : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  // Hands the descriptor over; this one holds nothing afterwards.
  int release() { return std::exchange(fd_, -1); }
  // Closes now, for writers that must know: a failed close can mean the data never reached the disk.
  [[nodiscard]] std::expected<void, SystemError> close();

 private:
  int fd_;
};

// Writes every byte at the descriptor's position, going on after interrupted and short writes.
[[nodiscard]] std::expected<void, SystemError> writeAll(int fd, const std::uint8_t* data, std::size_t size);
[[nodiscard]] std::expected<void, SystemError> writeAll(int fd, std::string_view bytes);

}  // namespace base
