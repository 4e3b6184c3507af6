#pragma once

#include "base/Bytes.hpp"

namespace base::digest {

Bytes sha1(ByteView bytes);
Bytes sha256(ByteView bytes);

}  // namespace base::digest
