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
// The same at `offset`, leaving the descriptor's position where it was.
[[nodiscard]] std::expected<void, SystemError> writeAllAt(int fd, const std::uint8_t* data, std::size_t size,
                                                          std::int64_t offset);

// Reads `size` bytes into `data` from the descriptor's position (or from `offset`), going on after
// interrupted and short reads. Answers how many arrived: fewer than `size` only where the file
// ends first.
[[nodiscard]] std::expected<std::size_t, SystemError> readAll(int fd, std::uint8_t* data, std::size_t size);
[[nodiscard]] std::expected<std::size_t, SystemError> readAllAt(int fd, std::uint8_t* data, std::size_t size,
                                                                std::int64_t offset);

}  // namespace base
