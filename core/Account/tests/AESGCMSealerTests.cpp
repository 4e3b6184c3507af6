#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/Account/AESGCM.hpp"
#include "core/Account/AESGCMSealer.hpp"

namespace {

using namespace tallowmere;

base::Bytes sealerCountingBytes(std::size_t count) {
  base::Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 509);
  return bytes;
}

// `plaintext` sealed in place by one sealer, piece by piece in the given lengths (the last piece
// takes the rest), followed by its tag.
base::Bytes sealedInPieces(AESGCMSealer& sealer, base::ByteView key, const AESGCM::Nonce& nonce,
                           base::ByteView associatedData, const base::Bytes& plaintext,
                           const std::vector<std::size_t>& pieces) {
  base::Bytes box(plaintext.begin(), plaintext.end());
  box.resize(plaintext.size() + AESGCM::tagCount);
  EXPECT_TRUE(sealer.begin(key, nonce, associatedData));
  std::size_t done = 0;
  for (auto piece : pieces) {
    const auto count = std::min(piece, plaintext.size() - done);
    EXPECT_TRUE(sealer.sealInPlace(box.data() + done, count));
    done += count;
  }
  EXPECT_TRUE(sealer.sealInPlace(box.data() + done, plaintext.size() - done));
  EXPECT_TRUE(sealer.finish(box.data() + plaintext.size()));
  return box;
}

// Whatever the pieces, a box sealed in place is byte for byte the one `sealAppending` makes, so
// what is sealed this way opens where every other box of the account opens; one sealer seals box
// after box with nothing of the last one left in it.
TEST(AESGCMSealer, BoxesSealedInPlaceInAnyPiecesAreTheBoxesOfOneSeal) {
  struct Case {
    const char* name;
    std::size_t length;
    std::vector<std::size_t> pieces;
  };
  const Case cases[] = {
      {"empty", 0, {}},
      {"one byte", 1, {1}},
      {"within a block", 15, {7}},
      {"pieces off the block boundaries", 1000, {1, 15, 17, 333}},
      {"whole", 4096, {4096}},
      {"slices of a quarter megabyte and a rest", (600 << 10) + 5, {256 << 10, 256 << 10}},
  };
  const base::Bytes key(AESGCM::keyCount, 0x5a);
  const base::Bytes associatedData = base::bytesOf("v1|part|3|7|0");
  AESGCMSealer sealer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto nonce = AESGCM::randomNonce();
    const auto plaintext = sealerCountingBytes(c.length);
    base::Bytes expected;
    ASSERT_TRUE(AESGCM::sealAppending(key, nonce, associatedData, plaintext, expected));
    const auto box = sealedInPieces(sealer, key, nonce, associatedData, plaintext, c.pieces);
    EXPECT_EQ(box, expected);

    base::Bytes opened;
    ASSERT_TRUE(AESGCM::openAppending(key, nonce, associatedData, base::ByteView(box).first(c.length),
                                      base::ByteView(box).last(AESGCM::tagCount), opened));
    EXPECT_EQ(opened, plaintext);
  }
}

// The associated data binds the box as it does for `sealAppending`: another text, another tag.
TEST(AESGCMSealer, TheAssociatedDataIsBoundIntoTheTag) {
  const base::Bytes key(AESGCM::keyCount, 0x11);
  const auto nonce = AESGCM::randomNonce();
  const auto plaintext = sealerCountingBytes(100);
  AESGCMSealer sealer;
  const auto first = sealedInPieces(sealer, key, nonce, base::bytesOf("v1|part|1|2|0"), plaintext, {});
  base::Bytes opened;
  EXPECT_FALSE(AESGCM::openAppending(key, nonce, base::bytesOf("v1|part|2|2|1"), base::ByteView(first).first(100),
                                     base::ByteView(first).last(AESGCM::tagCount), opened));
  EXPECT_TRUE(opened.empty());
}

}  // namespace
