#pragma once

#include "base/Bytes.hpp"
#include "packages/formats/Codec.hpp"

namespace marlowgate {

// Byte members (sealed values, salts, bookmarks) as standard base64 text with padding; a text that
// is not such base64 reads as the wrong type.
const Codec<base::Bytes>& base64Codec();

}  // namespace marlowgate
