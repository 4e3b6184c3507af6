#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "base/Bytes.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Account/ByteRange.hpp"
#include "core/Account/KeyCopyRefused.hpp"
#include "core/Account/RecordingBinding.hpp"
#include "core/Account/SymmetricKey.hpp"

namespace tallowmere {

struct AccountKey;

// An opened header: the file's part size and length and the key of its parts.
struct RecordingHeader {
  std::int64_t partSize = 0;
  std::int64_t length = 0;
  SymmetricKey fileKey;

  // None only for sizes no opened header has (a part size of 0, a negative length).
  std::optional<std::int64_t> partCount() const;

  bool operator==(const RecordingHeader&) const = default;
};

// Why a recording file could not be sealed: sizes that no header can hold, too few nonces for its
// parts, or the primitive's own error.
struct RecordingSealFailure {
  enum class Reason { primitive, partSizeOutOfRange, negativeLength, tooFewNonces, tooLarge };
  Reason reason = Reason::primitive;
  unsigned long code = 0;  // the library's error, for `primitive` only

  bool operator==(const RecordingSealFailure&) const = default;
};

// Seals a recording file as a 76-byte header and parts of a fixed plaintext size, each sealed on
// its own, so that the file uploads in parts that line up with the sealed parts and any part can be
// fetched by its range and opened without the ones before it:
//   header: "TMR1" | part size (u32, big-endian) | length (u64, big-endian) | nonce (12) |
//           file key sealed under the account key (32) | tag (16)
//   part i: nonce (12) | ciphertext of plaintext bytes (i−1)·P … | tag (16)
// The sizes below refuse (answer none) rather than overflow: part size and length may come from a
// downloaded header.
namespace RecordingCipher {

inline constexpr std::array<std::uint8_t, 4> magic{'T', 'M', 'R', '1'};
inline constexpr std::int64_t headerCount = 76;
inline constexpr std::int64_t partOverhead = 28;
inline constexpr std::int64_t partSize = 8'388'608;
inline constexpr std::int64_t largestPartSize = 4'294'967'295;

// ⌈length / part size⌉, and 1 for an empty file.
std::optional<std::int64_t> partCount(std::int64_t length, std::int64_t partSize);
// Plaintext bytes of part `ofPart` (counted from 1).
std::optional<std::int64_t> plainCount(std::int64_t ofPart, std::int64_t length, std::int64_t partSize);
// Where sealed part `ofPart` lies in the sealed file.
std::optional<ByteRange> range(std::int64_t ofPart, std::int64_t length, std::int64_t partSize);
// Bytes of the whole sealed file: length + 28 per part + 76.
std::optional<std::int64_t> objectSize(std::int64_t length, std::int64_t partSize);
// One entry per part; the first carries the header too, so upload part k ends where sealed part k ends.
std::optional<std::vector<std::int64_t>> uploadPartSizes(std::int64_t length, std::int64_t partSize);

[[nodiscard]] std::expected<base::Bytes, RecordingSealFailure> sealHeader(const SymmetricKey& fileKey,
                                                                          std::int64_t length, std::int64_t partSize,
                                                                          const RecordingBinding& binding,
                                                                          const AccountKey& accountKey,
                                                                          const AESGCM::Nonce& nonce);
// Reads the first 76 bytes; later ones are ignored.
[[nodiscard]] std::expected<RecordingHeader, KeyCopyRefused> openHeader(base::ByteView header,
                                                                        const RecordingBinding& binding,
                                                                        const AccountKey& accountKey);

[[nodiscard]] std::expected<base::Bytes, SealingFailure> sealPart(base::ByteView part, std::int64_t index,
                                                                  std::int64_t count, const RecordingBinding& binding,
                                                                  const SymmetricKey& fileKey,
                                                                  const AESGCM::Nonce& nonce);
[[nodiscard]] std::expected<base::Bytes, KeyCopyRefused> openPart(base::ByteView part, std::int64_t index,
                                                                  const RecordingHeader& header,
                                                                  const RecordingBinding& binding);

// The whole file: a header, then every part with the nonce `partNonces` gives for it or, without
// the list, a fresh random one. A given list needs at least one nonce per part.
[[nodiscard]] std::expected<base::Bytes, RecordingSealFailure> seal(
    base::ByteView plaintext, const RecordingBinding& binding, const AccountKey& accountKey, std::int64_t partSize,
    const SymmetricKey& fileKey, const AESGCM::Nonce& headerNonce,
    std::optional<std::span<const AESGCM::Nonce>> partNonces = std::nullopt);
[[nodiscard]] std::expected<base::Bytes, KeyCopyRefused> open(base::ByteView sealed, const RecordingBinding& binding,
                                                              const AccountKey& accountKey);

}  // namespace RecordingCipher

}  // namespace tallowmere
