#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/Bytes.hpp"

namespace tallowmere {

// Bytes the double took in once and hands around without copying: a body PUT to storage is the
// same buffer in the staging table, the list of accepted bodies and the stored object, and a
// recording's parts are joined into its object without a copy. Immutable; equal when the bytes
// are equal.
class SharedBytes {
 public:
  SharedBytes() = default;
  SharedBytes(base::Bytes bytes);  // NOLINT(google-explicit-constructor): bytes are bytes
  // The pieces one after the other, sharing their buffers.
  static SharedBytes joined(const std::vector<SharedBytes>& pieces);

  std::size_t size() const { return size_; }
  base::Bytes copy() const { return copy(0, size_); }
  // The bytes from `from` up to, not including, `to`; both within the size.
  base::Bytes copy(std::size_t from, std::size_t to) const;

  // The buffers nothing else holds, handed over whole for bytes of the same sizes to come; the
  // buffers still shared are let go. Empty afterwards.
  std::vector<base::Bytes> release() &&;

  bool operator==(const SharedBytes& other) const;
  bool operator==(const base::Bytes& other) const { return *this == SharedBytes::view(other); }

 private:
  static SharedBytes view(const base::Bytes& bytes);

  // Every buffer made here is a mutable one seen through a const pointer, so a sole holder may
  // hand it on; only the borrowed view of a comparison is truly const, and it is never released.
  std::vector<std::shared_ptr<const base::Bytes>> pieces_;
  std::vector<std::size_t> ends_;  // where each piece ends in the whole
  std::size_t size_ = 0;
};

}  // namespace tallowmere
