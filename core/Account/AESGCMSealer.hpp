#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Bytes.hpp"
#include "core/Account/AESGCM.hpp"

struct evp_cipher_ctx_st;

namespace tallowmere {

// One AES-256-GCM box sealed piece by piece where its bytes lie: a reader puts each piece of a
// file straight into the room of its sealed form and seals it there while it is still in the
// cache, so the plaintext never takes a buffer of its own and no byte is copied twice. The
// library's context is kept from box to box, so a file of many parts pays for one. The bytes it
// makes are exactly `AESGCM::sealAppending`'s.
class AESGCMSealer {
 public:
  AESGCMSealer();
  ~AESGCMSealer();
  AESGCMSealer(const AESGCMSealer&) = delete;
  AESGCMSealer& operator=(const AESGCMSealer&) = delete;

  // Begins a box. A key that is not 32 bytes is a programming error and stops the program.
  [[nodiscard]] bool begin(base::ByteView key, const AESGCM::Nonce& nonce, base::ByteView associatedData);
  // Seals the next `count` bytes of the box in place.
  [[nodiscard]] bool sealInPlace(std::uint8_t* bytes, std::size_t count);
  // Ends the box and writes its 16-byte tag to `tag`.
  [[nodiscard]] bool finish(std::uint8_t* tag);

 private:
  evp_cipher_ctx_st* context_;
};

}  // namespace tallowmere
