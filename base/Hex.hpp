#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"

namespace base::hex {

enum class Case { lower, upper };

std::string encode(ByteView bytes, Case letters = Case::lower);
// Accepts either case; refuses odd lengths and any other character.
std::optional<Bytes> decode(std::string_view text);

}  // namespace base::hex
