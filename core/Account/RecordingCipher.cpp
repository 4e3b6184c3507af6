/*
 * Seals a recording file as a header and separately sealed parts, and does the size arithmetic
 * that both directions share. The header wraps the file key under the account key and carries part
 * size and length; from those two numbers the part count, each part's plaintext length and its
 * place in the sealed file are worked out again when opening. Each part is sealed under the file
 * key with its index and the count as associated data, so opening a part needs the opened header
 * first.
 */
#include "core/Account/RecordingCipher.hpp"

#include <algorithm>
#include <string>

#include "core/Account/AccountKey.hpp"
#include "core/Account/LargeOutput.hpp"
#include "core/Account/LowerIDText.hpp"

namespace tallowmere {

namespace {

// The start that header and part data share; a change here makes files sealed before it
// unopenable.
std::string recordingPrefix(const RecordingBinding& binding) {
  return "v1|" + lowerIDText(binding.owner) + "|" + lowerIDText(binding.recordID) + "|" + lowerIDText(binding.fileID) +
         "|" + binding.kind;
}

// The upper bound is the largest number the header's four bytes for the part size can hold.
bool recordingSizesValid(std::int64_t length, std::int64_t partSize) {
  return length >= 0 && partSize >= 1 && partSize <= RecordingCipher::largestPartSize;
}

// Writes the lowest `count` bytes, highest first: a count of 4 shifts by 24, 16, 8 and 0. Higher
// bytes are dropped silently, so callers check the range beforehand.
void recordingPutBigEndian(base::Bytes& out, std::uint64_t value, int count) {
  for (int shift = (count - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Takes at most 8 bytes; with more, the first ones would be shifted out. The bytes 00 80 00 00
// read as 8,388,608.
std::uint64_t recordingReadBigEndian(base::ByteView bytes) {
  std::uint64_t value = 0;
  for (auto byte : bytes) value = value << 8 | byte;
  return value;
}

// Opens sealed part `index` of `count` and appends its plaintext; the part's length is checked
// against the header's sizes before anything is decrypted.
bool openRecordingPartAppending(base::ByteView part, std::int64_t index, std::int64_t count,
                                const RecordingHeader& header, const RecordingBinding& binding, base::Bytes& out) {
  // Needed besides the length check: `plainCount` answers 0 for a part past the end, so a bare
  // 28-byte part would match in length.
  if (index < 1 || index > count) return false;
  auto plain = RecordingCipher::plainCount(index, header.length, header.partSize);
  // An exact match also keeps the slices below inside `part`, which then has at least 28 bytes.
  if (!plain || static_cast<std::int64_t>(part.size()) != *plain + RecordingCipher::partOverhead) return false;
  return AESGCM::openAppending(header.fileKey.view(), part.first(AESGCM::nonceCount), binding.partData(index, count),
                               part.subspan(AESGCM::nonceCount, static_cast<std::size_t>(*plain)),
                               part.last(AESGCM::tagCount), out);
}

}  // namespace

base::Bytes RecordingBinding::headerData(std::int64_t partSize, std::int64_t length) const {
  // Part size comes before length, the reverse of the order in `sealHeader` and the size
  // functions; both are plain integers, so the compiler does not notice a swap.
  return base::bytesOf(recordingPrefix(*this) + "|" + std::to_string(partSize) + "|" + std::to_string(length));
}

// With three parts, the second ends in "|2|3|0" and the third in "|3|3|1".
base::Bytes RecordingBinding::partData(std::int64_t index, std::int64_t count) const {
  return base::bytesOf(recordingPrefix(*this) + "|" + std::to_string(index) + "|" + std::to_string(count) + "|" +
                       (index == count ? "1" : "0"));
}

std::optional<std::int64_t> RecordingHeader::partCount() const { return RecordingCipher::partCount(length, partSize); }

namespace RecordingCipher {

std::optional<std::int64_t> partCount(std::int64_t length, std::int64_t partSize) {
  if (!recordingSizesValid(length, partSize)) return std::nullopt;
  // ⌈L / P⌉ without forming L + P − 1, which could overflow.
  auto count = length / partSize + (length % partSize != 0 ? 1 : 0);
  // An empty file still gets one part, with no plaintext, so that it too has a sealed last part.
  return std::max<std::int64_t>(count, 1);
}

// With length 20 and part size 8, parts 1 to 3 hold 8, 8 and 4 bytes; part 4 would give 20 − 24 =
// −4, clamped to 0.
std::optional<std::int64_t> plainCount(std::int64_t ofPart, std::int64_t length, std::int64_t partSize) {
  if (!recordingSizesValid(length, partSize) || ofPart < 1) return std::nullopt;
  std::int64_t before = 0;
  if (__builtin_mul_overflow(ofPart - 1, partSize, &before)) return 0;  // starts past any length
  return std::clamp<std::int64_t>(length - before, 0, partSize);
}

// The end is exclusive. With length 20 and part size 8, part 3 starts at 76 + 2 · 36 = 148 and
// ends at 148 + 4 + 28 = 180. The index is not held against the part count: a part past the end
// gets a range of 28 bytes.
std::optional<ByteRange> range(std::int64_t ofPart, std::int64_t length, std::int64_t partSize) {
  auto plain = plainCount(ofPart, length, partSize);
  std::int64_t before = 0, start = 0, end = 0;
  if (!plain || __builtin_mul_overflow(ofPart - 1, partSize + partOverhead, &before) ||
      __builtin_add_overflow(before, headerCount, &start) || __builtin_add_overflow(start, *plain + partOverhead, &end))
    return std::nullopt;
  return ByteRange{start, end};
}

// Length 20 in parts of 8 gives 20 + 3 · 28 + 76 = 180, which is where `range` ends the last part.
std::optional<std::int64_t> objectSize(std::int64_t length, std::int64_t partSize) {
  auto count = partCount(length, partSize);
  std::int64_t overheads = 0, size = 0;
  if (!count || __builtin_mul_overflow(*count, partOverhead, &overheads) ||
      __builtin_add_overflow(length, overheads, &size) || __builtin_add_overflow(size, headerCount, &size))
    return std::nullopt;
  return size;
}

std::optional<std::vector<std::int64_t>> uploadPartSizes(std::int64_t length, std::int64_t partSize) {
  auto count = partCount(length, partSize);
  // `objectSize` is asked only whether the total fits in 64 bits; the entries add up to it, as in
  // 112 + 36 + 32 = 180.
  if (!count || !objectSize(length, partSize)) return std::nullopt;
  std::vector<std::int64_t> sizes;
  sizes.reserve(static_cast<std::size_t>(*count));
  for (std::int64_t part = 1; part <= *count; ++part)
    sizes.push_back(*plainCount(part, length, partSize) + partOverhead + (part == 1 ? headerCount : 0));
  return sizes;
}

std::expected<base::Bytes, RecordingSealFailure> sealHeader(const SymmetricKey& fileKey, std::int64_t length,
                                                            std::int64_t partSize, const RecordingBinding& binding,
                                                            const AccountKey& accountKey, const AESGCM::Nonce& nonce) {
  using Reason = RecordingSealFailure::Reason;
  // Both sizes are checked before they are written, as the writer below would cut a larger part
  // size to four bytes.
  if (partSize < 1 || partSize > largestPartSize)
    return std::unexpected(RecordingSealFailure{Reason::partSizeOutOfRange});
  if (length < 0) return std::unexpected(RecordingSealFailure{Reason::negativeLength});
  base::Bytes out;
  out.reserve(headerCount);
  out.insert(out.end(), magic.begin(), magic.end());
  recordingPutBigEndian(out, static_cast<std::uint64_t>(partSize), 4);
  recordingPutBigEndian(out, static_cast<std::uint64_t>(length), 8);
  out.insert(out.end(), nonce.begin(), nonce.end());
  // Part size and length stand readable in the header, but as associated data they are covered by
  // its tag.
  auto sealed =
      AESGCM::sealAppending(accountKey.bytes(), nonce, binding.headerData(partSize, length), fileKey.view(), out);
  if (!sealed) return std::unexpected(RecordingSealFailure{Reason::primitive, sealed.error().code});
  return out;
}

std::expected<RecordingHeader, KeyCopyRefused> openHeader(base::ByteView header, const RecordingBinding& binding,
                                                          const AccountKey& accountKey) {
  // Only a minimum, so that `open` can hand in the whole sealed file.
  if (header.size() < static_cast<std::size_t>(headerCount) || !std::equal(magic.begin(), magic.end(), header.begin()))
    return std::unexpected(KeyCopyRefused{});
  // Four bytes cannot exceed `largestPartSize`, which leaves 0 as the one value to refuse.
  auto partSize = static_cast<std::int64_t>(recordingReadBigEndian(header.subspan(4, 4)));
  auto length = recordingReadBigEndian(header.subspan(8, 8));
  // A length with the top bit set would be negative: no file is that long.
  if (partSize == 0 || length >> 63 != 0) return std::unexpected(KeyCopyRefused{});
  RecordingHeader opened{partSize, static_cast<std::int64_t>(length), {}};
  base::Bytes fileKey;
  // The sizes are used before they are authenticated, because the associated data is rebuilt from
  // them. If either was changed, the tag does not match and the header is refused.
  if (!AESGCM::openAppending(accountKey.bytes(), header.subspan(16, AESGCM::nonceCount),
                             binding.headerData(opened.partSize, opened.length),
                             header.subspan(28, SymmetricKey::byteCount), header.subspan(60, AESGCM::tagCount),
                             fileKey))
    return std::unexpected(KeyCopyRefused{});
  // GCM plaintext is as long as its ciphertext, so `fileKey` holds exactly `byteCount` bytes here.
  opened.fileKey = *SymmetricKey::fromBytes(fileKey);
  return opened;
}

// Index, count and part length are taken as given. They must agree with `partCount` and
// `plainCount` for the header's sizes, or `openPart` refuses the result.
std::expected<base::Bytes, SealingFailure> sealPart(base::ByteView part, std::int64_t index, std::int64_t count,
                                                    const RecordingBinding& binding, const SymmetricKey& fileKey,
                                                    const AESGCM::Nonce& nonce) {
  base::Bytes out;
  reserveLargeOutput(out, part.size() + static_cast<std::size_t>(partOverhead));
  out.insert(out.end(), nonce.begin(), nonce.end());
  auto sealed = AESGCM::sealAppending(fileKey.view(), nonce, binding.partData(index, count), part, out);
  if (!sealed) return std::unexpected(sealed.error());
  return out;
}

std::expected<base::Bytes, KeyCopyRefused> openPart(base::ByteView part, std::int64_t index,
                                                    const RecordingHeader& header, const RecordingBinding& binding) {
  // The count comes from the opened header, not from the caller, so it is the one the header's tag
  // vouches for.
  auto count = header.partCount();
  base::Bytes out;
  if (!count || !openRecordingPartAppending(part, index, *count, header, binding, out))
    return std::unexpected(KeyCopyRefused{});
  return out;
}

std::expected<base::Bytes, RecordingSealFailure> seal(base::ByteView plaintext, const RecordingBinding& binding,
                                                      const AccountKey& accountKey, std::int64_t partSize,
                                                      const SymmetricKey& fileKey, const AESGCM::Nonce& headerNonce,
                                                      std::optional<std::span<const AESGCM::Nonce>> partNonces) {
  using Reason = RecordingSealFailure::Reason;
  const auto length = static_cast<std::int64_t>(plaintext.size());
  // The sealed header becomes the output buffer, and the parts are appended to it.
  auto out = sealHeader(fileKey, length, partSize, binding, accountKey, headerNonce);
  if (!out) return out;
  auto count = partCount(length, partSize);
  auto size = objectSize(length, partSize);
  // `sealHeader` has already refused bad sizes, so what remains is a total that overflows.
  if (!count || !size) return std::unexpected(RecordingSealFailure{Reason::tooLarge});
  // Checked before the loop, which indexes the list unchecked; surplus nonces are ignored.
  if (partNonces && static_cast<std::int64_t>(partNonces->size()) < *count)
    return std::unexpected(RecordingSealFailure{Reason::tooFewNonces});
  // The 76 header bytes are already in `out`, so only the rest is asked for.
  reserveLargeOutput(*out, static_cast<std::size_t>(*size) - out->size());
  for (std::int64_t index = 1; index <= *count; ++index) {
    auto offset = static_cast<std::size_t>((index - 1) * partSize);
    auto slice = plaintext.subspan(offset, static_cast<std::size_t>(*plainCount(index, length, partSize)));
    // All parts share the file key, and GCM must not see a nonce twice under one key, so a given
    // list must not repeat any.
    auto nonce = partNonces ? (*partNonces)[static_cast<std::size_t>(index - 1)] : AESGCM::randomNonce();
    out->insert(out->end(), nonce.begin(), nonce.end());
    auto sealed = AESGCM::sealAppending(fileKey.view(), nonce, binding.partData(index, *count), slice, *out);
    if (!sealed) return std::unexpected(RecordingSealFailure{Reason::primitive, sealed.error().code});
  }
  return out;
}

std::expected<base::Bytes, KeyCopyRefused> open(base::ByteView sealed, const RecordingBinding& binding,
                                                const AccountKey& accountKey) {
  auto header = openHeader(sealed, binding, accountKey);
  if (!header) return std::unexpected(header.error());
  auto count = header->partCount();
  auto size = objectSize(header->length, header->partSize);
  // An exact total refuses missing or extra bytes and keeps each range below inside `sealed`.
  if (!count || !size || static_cast<std::int64_t>(sealed.size()) != *size) return std::unexpected(KeyCopyRefused{});
  base::Bytes out;
  reserveLargeOutput(out, static_cast<std::size_t>(header->length));
  for (std::int64_t index = 1; index <= *count; ++index) {
    // Has a value for each index up to the count, since the end of the last part is the size just
    // computed.
    auto where = *range(index, header->length, header->partSize);
    auto part =
        sealed.subspan(static_cast<std::size_t>(where.lower), static_cast<std::size_t>(where.upper - where.lower));
    // One failed part refuses the file; the plaintext gathered so far is not returned.
    if (!openRecordingPartAppending(part, index, *count, *header, binding, out))
      return std::unexpected(KeyCopyRefused{});
  }
  return out;
}

}  // namespace RecordingCipher

}  // namespace tallowmere
