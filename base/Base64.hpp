#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"

namespace base::base64 {

enum class Alphabet { standard, urlSafe };
enum class Padding { with, without };

std::string encode(ByteView bytes, Alphabet alphabet = Alphabet::standard, Padding padding = Padding::with);

// Strict: only the given alphabet; padding, where present, must be complete and last.
// Text without padding is accepted for either alphabet; leftover bits must be zero.
std::optional<Bytes> decode(std::string_view text, Alphabet alphabet = Alphabet::standard);

}  // namespace base::base64
