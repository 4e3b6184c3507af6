#pragma once

#include "base/Bytes.hpp"
#include "packages/formats/Codec.hpp"

namespace tallowmere {

// Byte members of the account's coded records (sealed values, salts) as standard base64 text.
const marlowgate::Codec<base::Bytes>& base64BytesCodec();

}  // namespace tallowmere
