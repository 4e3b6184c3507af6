#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/Bytes.hpp"

namespace base {

// The bytes of a secret (a key read from the keyring): one block of memory that is wiped when it
// goes. A move hands the block over; a copy is made only when asked for (`copy`), so no stray
// copy is left behind unwiped.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(ByteView bytes);
  // Takes the bytes over and wipes them where they were.
  static SecretBytes takingOver(Bytes& bytes);
  ~SecretBytes();
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  SecretBytes copy() const { return SecretBytes(view()); }
  ByteView view() const { return {bytes_.get(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  void wipe();

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

// Overwrites the bytes so that the compiler cannot leave the store out as one nobody reads.
void wipe(std::span<std::uint8_t> bytes);

}  // namespace base
