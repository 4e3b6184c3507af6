#include "core/Account/SecretText.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/SecretBytes.hpp"

namespace tallowmere {

SecretText::SecretText(std::size_t capacity) { text_.reserve(capacity); }

SecretText::~SecretText() { wipe(); }

// A string moved from keeps a short text in its own inner buffer, and move assignment may hand the
// target's old buffer to the source: both sides are wiped.
SecretText::SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    wipe();
    text_ = std::move(other.text_);
    other.wipe();
  }
  return *this;
}

void SecretText::append(std::string_view more) {
  if (text_.size() + more.size() > text_.capacity()) {
    std::string grown;
    grown.reserve(std::max(text_.capacity() * 2, text_.size() + more.size()));
    grown.append(text_);
    wipe();
    text_.swap(grown);
  }
  text_.append(more);
}

void SecretText::wipe() {
  base::wipe({reinterpret_cast<std::uint8_t*>(text_.data()), text_.capacity()});
  text_.clear();
}

}  // namespace tallowmere
