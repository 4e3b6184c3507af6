/*
 * Keeps a secret in one heap block that is overwritten before it is freed, and that moves pass on
 * instead of copying.
 */
#include "base/SecretBytes.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <utility>

namespace base {

void wipe(std::span<std::uint8_t> bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

SecretBytes::SecretBytes(ByteView bytes)
    : bytes_(bytes.empty() ? nullptr : std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size())),
      size_(bytes.size()) {
  std::ranges::copy(bytes, bytes_.get());
}

SecretBytes SecretBytes::takingOver(Bytes& bytes) {
  SecretBytes taken{ByteView(bytes)};
  // Wiped before the clear: afterwards the span would be empty and nothing would be overwritten.
  base::wipe(bytes);
  bytes.clear();
  return taken;
}

SecretBytes::~SecretBytes() { wipe(); }

// Moving the pointer nulls it but leaves the size, so the size is zeroed by hand.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : bytes_(std::move(other.bytes_)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    // The old secret must be overwritten before the next line frees its block.
    wipe();
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void SecretBytes::wipe() {
  if (bytes_) base::wipe({bytes_.get(), size_});
}

}  // namespace base
