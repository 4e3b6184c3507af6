#include "core/ServiceRules/RecycledBuffers.hpp"

#include <algorithm>
#include <utility>

namespace tallowmere {

void RecycledBuffers::keep(std::vector<base::Bytes> buffers) {
  buffers_ = std::move(buffers);
  keptBytes_ = 0;
  for (const auto& buffer : buffers_) keptBytes_ += buffer.size();
}

std::optional<base::Bytes> RecycledBuffers::take(std::size_t size) {
  auto kept = std::ranges::find_if(buffers_, [&](const base::Bytes& buffer) { return buffer.size() == size; });
  if (kept == buffers_.end() || size == 0) return std::nullopt;
  base::Bytes buffer = std::move(*kept);
  // The last kept buffer fills the gap: the order of kept buffers does not matter.
  if (kept != buffers_.end() - 1) *kept = std::move(buffers_.back());
  buffers_.pop_back();
  keptBytes_ -= buffer.size();
  return buffer;
}

}  // namespace tallowmere
