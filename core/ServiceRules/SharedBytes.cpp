#include "core/ServiceRules/SharedBytes.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tallowmere {

SharedBytes::SharedBytes(base::Bytes bytes) {
  size_ = bytes.size();
  pieces_.push_back(std::make_shared<base::Bytes>(std::move(bytes)));
  ends_.push_back(size_);
}

SharedBytes SharedBytes::joined(const std::vector<SharedBytes>& pieces) {
  SharedBytes whole;
  for (const auto& piece : pieces)
    for (const auto& buffer : piece.pieces_) {
      if (buffer->empty()) continue;
      whole.size_ += buffer->size();
      whole.pieces_.push_back(buffer);
      whole.ends_.push_back(whole.size_);
    }
  return whole;
}

SharedBytes SharedBytes::view(const base::Bytes& bytes) {
  // Borrowed for one comparison only: the deleter does nothing.
  SharedBytes borrowed;
  borrowed.size_ = bytes.size();
  borrowed.pieces_.push_back(std::shared_ptr<const base::Bytes>(&bytes, [](const base::Bytes*) {}));
  borrowed.ends_.push_back(borrowed.size_);
  return borrowed;
}

base::Bytes SharedBytes::copy(std::size_t from, std::size_t to) const {
  to = std::min(to, size_);
  base::Bytes out;
  if (from >= to) return out;
  out.resize(to - from);
  std::size_t written = 0;
  // The first piece that ends after `from`.
  auto piece = std::ranges::upper_bound(ends_, from);
  for (auto index = static_cast<std::size_t>(piece - ends_.begin()); written < out.size(); ++index) {
    const std::size_t start = index == 0 ? 0 : ends_[index - 1];
    const base::Bytes& buffer = *pieces_[index];
    const std::size_t offset = from + written - start;
    const std::size_t count = std::min(buffer.size() - offset, out.size() - written);
    std::memcpy(out.data() + written, buffer.data() + offset, count);
    written += count;
  }
  return out;
}

std::vector<base::Bytes> SharedBytes::release() && {
  std::vector<base::Bytes> buffers;
  for (auto& piece : pieces_)
    if (piece.use_count() == 1) buffers.push_back(std::move(*std::const_pointer_cast<base::Bytes>(piece)));
  pieces_.clear();
  ends_.clear();
  size_ = 0;
  return buffers;
}

bool SharedBytes::operator==(const SharedBytes& other) const {
  if (size_ != other.size_) return false;
  if (pieces_ == other.pieces_) return true;
  return copy() == other.copy();
}

}  // namespace tallowmere
