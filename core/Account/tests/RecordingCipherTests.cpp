/*
 * Computes the sizes and byte ranges of a recording sealed in parts, then seals, opens and alters
 * files to pin those numbers down. A sealed file is a 76-byte header followed by parts, each 28
 * bytes longer than its plaintext. Opening goes in order: openHeader needs the account key and
 * yields the header, whose sizes give range its positions, and openPart then needs that header and
 * the binding. Parts of 64 bytes let short plaintexts span several of them.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/Account/AccountKey.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/Account/RecordingCipher.hpp"
#include "core/Account/RecordingFileID.hpp"

namespace {

using namespace tallowmere;
namespace RC = RecordingCipher;

constexpr std::int64_t mebi8 = 8'388'608;

RecordingBinding recordingBinding() {
  auto record = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");
  return {*base::UUID::fromText("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"), record,
          RecordingFileID::make(record, "audio", "microphone.caf"), "audio"};
}

// Since 7 is odd, the byte values repeat only after 256 positions, so neighbouring 64-byte parts
// differ: the first three start with 3, 195 and 131. Misplaced parts then cannot pass as equal
// plaintext.
base::Bytes recordingPlaintext(std::size_t count) {
  base::Bytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(RecordingFileID, KnownAnswersAndCaseRules) {
  auto record = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");
  EXPECT_EQ(lowerIDText(RecordingFileID::make(record, "audio", "microphone.caf")),
            "26663eae-35a5-5aa3-a61b-f8b523d5ea9c");
  EXPECT_EQ(lowerIDText(RecordingFileID::make(record, "screen", "screen.mp4")), "3602e8de-85f7-5270-896d-d8282d290d49");
  EXPECT_NE(RecordingFileID::make(record, "Audio", "microphone.caf"),
            RecordingFileID::make(record, "audio", "microphone.caf"));
  EXPECT_NE(RecordingFileID::make(record, "audio", "Microphone.caf"),
            RecordingFileID::make(record, "audio", "microphone.caf"));
  auto id = lowerIDText(RecordingFileID::make(base::UUID::random(), "camera", "camera.mp4"));
  // Position 14 holds the UUID's version digit and position 19 its variant digit, which is one of
  // 8, 9, a or b. A random record shows that this holds beyond the known answers.
  EXPECT_EQ(id[14], '5');
  EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
}

TEST(RecordingBinding, AssociatedDataCarriesSizesAndPositions) {
  auto binding = recordingBinding();
  auto prefix =
      "v1|aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee|11111111-2222-4333-8444-555555555555|"
      "26663eae-35a5-5aa3-a61b-f8b523d5ea9c|audio";
  EXPECT_EQ(base::textOf(binding.headerData(mebi8, 0)), std::string(prefix) + "|8388608|0");
  // The three numbers are index, part count and a flag for the last part. Part 1 of 1 gives 1|1|1
  // but part 1 of 2 gives 1|2|0, so a shorter file's last part is not bound like a part of a
  // longer one.
  EXPECT_EQ(base::textOf(binding.partData(1, 1)), std::string(prefix) + "|1|1|1");
  EXPECT_EQ(base::textOf(binding.partData(1, 2)), std::string(prefix) + "|1|2|0");
  EXPECT_EQ(base::textOf(binding.partData(2, 2)), std::string(prefix) + "|2|2|1");
}

TEST(RecordingCipher, SizesOfTheStandardPartSize) {
  // Uploads and ranges differ for part 1: the first upload carries the 76-byte header as well,
  // while the range starts after it. For 8388609 bytes the uploads are 76 + 8388608 + 28 = 8388712
  // and 1 + 28 = 29, and part 2 lies from 8388712 to 8388741.
  struct Case {
    // Length 0 still counts as one part, holding only a nonce and a tag, so its file is 76 + 28 =
    // 104 bytes.
    std::int64_t length;
    std::int64_t parts;
    std::int64_t sealed;
    std::vector<std::int64_t> uploads;
    ByteRange lastRange;
  } cases[] = {
      {0, 1, 104, {104}, {76, 104}},
      {mebi8, 1, 8'388'712, {8'388'712}, {76, 8'388'712}},
      {mebi8 + 1, 2, 8'388'741, {8'388'712, 29}, {8'388'712, 8'388'741}},
      {3 * mebi8, 3, 25'165'984, {8'388'712, 8'388'636, 8'388'636}, {16'777'348, 25'165'984}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(RC::partCount(c.length, RC::partSize), c.parts);
    EXPECT_EQ(RC::objectSize(c.length, RC::partSize), c.sealed);
    EXPECT_EQ(RC::uploadPartSizes(c.length, RC::partSize), c.uploads);
    EXPECT_EQ(RC::range(c.parts, c.length, RC::partSize), c.lastRange);
  }
  EXPECT_EQ(RC::plainCount(1, mebi8 + 1, RC::partSize), mebi8);
  EXPECT_EQ(RC::plainCount(2, mebi8 + 1, RC::partSize), 1);
  EXPECT_EQ(RC::plainCount(3, mebi8 + 1, RC::partSize), 0);
}

// Sizes may come from a downloaded header: what cannot be computed is none, never an overflow.
TEST(RecordingCipher, SizesRefuseRatherThanOverflow) {
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(RC::partCount(most, 1), most);
  // With 2^32 - 1 as the largest part size, the division gives 2^31 and leaves a remainder, hence
  // the + 1. Rounding up by first adding partSize - 1 to the length would overflow here.
  EXPECT_EQ(RC::partCount(most, RC::largestPartSize), most / RC::largestPartSize + 1);
  EXPECT_FALSE(RC::objectSize(most, 1));
  EXPECT_FALSE(RC::objectSize(most - 100, RC::largestPartSize));
  EXPECT_FALSE(RC::uploadPartSizes(most, 1));
  EXPECT_FALSE(RC::range(most, most, RC::largestPartSize));
  // An index far past the end yields 0 and not none, though (index - 1) * partSize would not fit
  // in 64 bits. Index 0, checked last, yields none.
  EXPECT_EQ(RC::plainCount(most, 10, RC::largestPartSize), 0);
  const std::pair<std::int64_t, std::int64_t> refused[] = {{-1, 8}, {10, 0}, {10, -8}, {10, RC::largestPartSize + 1}};
  for (auto [length, partSize] : refused) {
    SCOPED_TRACE(std::to_string(length) + " in parts of " + std::to_string(partSize));
    EXPECT_FALSE(RC::partCount(length, partSize));
    EXPECT_FALSE(RC::objectSize(length, partSize));
    EXPECT_FALSE(RC::plainCount(1, length, partSize));
  }
  EXPECT_FALSE(RC::plainCount(0, 10, 8));
}

TEST(RecordingCipher, WholeFilesOpenBackAcrossPartBoundaries) {
  auto accountKey = AccountKey::make();
  // The lengths sit around the 64-byte boundary. 65 needs two parts and seals to 76 + 92 + 29 =
  // 197 bytes, while 192 makes exactly three parts with no empty one after them, 352 bytes in all.
  for (std::size_t length : {0u, 1u, 63u, 64u, 65u, 64u * 3}) {
    SCOPED_TRACE(length);
    auto plaintext = recordingPlaintext(length);
    auto sealed = RC::seal(plaintext, recordingBinding(), accountKey, 64, SymmetricKey::make(), AESGCM::randomNonce());
    ASSERT_TRUE(sealed);
    EXPECT_EQ(static_cast<std::int64_t>(sealed->size()), RC::objectSize(static_cast<std::int64_t>(length), 64));
    EXPECT_EQ(RC::open(*sealed, recordingBinding(), accountKey), plaintext);

    // Header alone, or the whole file: the same header. Each part opens on its own by its range.
    auto header = RC::openHeader(base::ByteView(*sealed).first(76), recordingBinding(), accountKey);
    ASSERT_TRUE(header);
    EXPECT_EQ(RC::openHeader(*sealed, recordingBinding(), accountKey), header);
    EXPECT_EQ(header->partSize, 64);
    EXPECT_EQ(header->length, static_cast<std::int64_t>(length));
    base::Bytes joined;
    for (std::int64_t index = 1; index <= *header->partCount(); ++index) {
      auto where = *RC::range(index, header->length, header->partSize);
      auto part = RC::openPart(base::ByteView(*sealed).subspan(where.lower, where.upper - where.lower), index, *header,
                               recordingBinding());
      ASSERT_TRUE(part);
      joined.insert(joined.end(), part->begin(), part->end());
    }
    EXPECT_EQ(joined, plaintext);
  }
}

TEST(RecordingCipher, GivenNoncesMakeSealingDeterministic) {
  auto accountKey = AccountKey::make();
  auto fileKey = SymmetricKey::make();
  std::vector<AESGCM::Nonce> nonces(4);
  for (std::size_t i = 0; i < nonces.size(); ++i) nonces[i].fill(static_cast<std::uint8_t>(i + 1));
  auto plaintext = recordingPlaintext(150);  // three parts; the fourth nonce is not used
  // The list serves the parts in order, so nonces[0], filled with 1, starts part 1 at byte 76. The
  // header takes its own nonce, random here, which is why the comparison below begins after the 76
  // header bytes.
  auto first = RC::seal(plaintext, recordingBinding(), accountKey, 64, fileKey, AESGCM::randomNonce(), nonces);
  auto header = RC::sealHeader(fileKey, 150, 64, recordingBinding(), accountKey, AESGCM::randomNonce());
  ASSERT_TRUE(first && header);
  // The parts are the part seals of the same slices with the same nonces.
  base::Bytes expected;
  for (std::int64_t index = 1; index <= 3; ++index) {
    // The slices are 64, 64 and 22 bytes at offsets 0, 64 and 128. plainCount shortens the last
    // one, as a fixed 64 would run past the 150 bytes.
    auto slice = base::ByteView(plaintext).subspan((index - 1) * 64, *RC::plainCount(index, 150, 64));
    auto part = RC::sealPart(slice, index, 3, recordingBinding(), fileKey, nonces[index - 1]);
    expected.insert(expected.end(), part->begin(), part->end());
  }
  EXPECT_EQ(base::Bytes(first->begin() + 76, first->end()), expected);
  EXPECT_EQ(base::ByteView(*first).subspan(76, 12)[0], 1);
}

TEST(RecordingCipher, SealingRefusesSizesNoHeaderCanHold) {
  using Reason = RecordingSealFailure::Reason;
  auto accountKey = AccountKey::make();
  auto fileKey = SymmetricKey::make();
  std::vector<AESGCM::Nonce> twoNonces(2);
  struct Case {
    const char* name;
    std::expected<base::Bytes, RecordingSealFailure> sealed;
    Reason reason;
  } cases[] = {
      {"part size 0", RC::seal(recordingPlaintext(10), recordingBinding(), accountKey, 0, fileKey, {}),
       Reason::partSizeOutOfRange},
      {"part size 2^32",
       RC::seal(recordingPlaintext(10), recordingBinding(), accountKey, RC::largestPartSize + 1, fileKey, {}),
       Reason::partSizeOutOfRange},
      {"too few nonces", RC::seal(recordingPlaintext(150), recordingBinding(), accountKey, 64, fileKey, {}, twoNonces),
       Reason::tooFewNonces},
      {"header of a negative length", RC::sealHeader(fileKey, -1, 64, recordingBinding(), accountKey, {}),
       Reason::negativeLength},
      {"header with part size 0", RC::sealHeader(fileKey, 10, 0, recordingBinding(), accountKey, {}),
       Reason::partSizeOutOfRange},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.sealed);
    EXPECT_EQ(c.sealed.error().reason, c.reason);
  }
  // The upper limit is itself allowed. Only the header is sealed, so no part of that size has to
  // exist.
  EXPECT_TRUE(RC::sealHeader(fileKey, 10, RC::largestPartSize, recordingBinding(), accountKey, {}));
}

base::Bytes resizedPart(base::Bytes bytes, std::size_t count) {
  bytes.resize(count, 0);
  return bytes;
}

// Writes the lowest count bytes of value, highest first, as the header stores its sizes: 32 in 4
// bytes becomes 00 00 00 20. The caller must leave room, since bytes is not grown.
void putRecordingBigEndian(base::Bytes& bytes, std::size_t offset, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * (count - 1 - i)));
}

// A header whose sizes were changed does not open, plausible or not, and sizes that would
// overflow are refused, not computed.
TEST(RecordingCipher, HeaderChangesAreRefused) {
  auto accountKey = AccountKey::make();
  auto sealed = *RC::seal(recordingPlaintext(100), recordingBinding(), accountKey, 64, SymmetricKey::make(),
                          AESGCM::randomNonce());
  // The offsets follow the header: magic at 0, part size at 4, length at 8, nonce at 16, wrapped
  // key at 28, tag from 60 to 75. Part size 32 and length 99 are possible sizes, so refusing them
  // cannot rest on a range check. With the top bit set, the length would be negative as a signed
  // number.
  struct Case {
    const char* name;
    std::size_t offset;  // where a value is written, or a byte flipped when `count` is 0
    std::uint64_t value;
    int count;
  } cases[] = {
      {"magic", 3, 0, 0},
      {"part size 32", 4, 32, 4},
      {"part size 0", 4, 0, 4},
      {"length 99", 8, 99, 8},
      {"length with the top bit", 8, std::uint64_t{1} << 63 | 100, 8},
      {"largest sizes", 4, 0xFFFFFFFF, 4},
      {"nonce", 16, 0, 0},
      {"wrapped key", 40, 0, 0},
      {"tag", 75, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto altered = sealed;
    if (c.count == 0)
      altered[c.offset] ^= 0x20;
    else
      putRecordingBigEndian(altered, c.offset, c.value, c.count);
    EXPECT_FALSE(RC::openHeader(altered, recordingBinding(), accountKey));
    EXPECT_FALSE(RC::open(altered, recordingBinding(), accountKey));
  }
  EXPECT_FALSE(RC::openHeader(base::ByteView(sealed).first(75), recordingBinding(), accountKey));

  auto otherOwner = recordingBinding();
  otherOwner.owner = base::UUID::random();
  auto otherFile = recordingBinding();
  otherFile.fileID = RecordingFileID::make(otherFile.recordID, "screen", "screen.mp4");
  auto otherKind = recordingBinding();
  otherKind.kind = "camera";
  for (const auto& binding : {otherOwner, otherFile, otherKind})
    EXPECT_FALSE(RC::openHeader(sealed, binding, accountKey));
  EXPECT_FALSE(RC::openHeader(sealed, recordingBinding(), AccountKey::make()));
}

// Parts cannot be reordered, dropped, repeated, cut, or moved to another file or account.
TEST(RecordingCipher, MovedOrChangedPartsAreRefused) {
  auto accountKey = AccountKey::make();
  auto fileKey = SymmetricKey::make();
  auto plaintext = recordingPlaintext(64 * 2 + 10);  // parts of 64, 64 and 10 bytes
  // The sealed parts take 92, 92 and 38 bytes and start at 76, 168 and 260, for 298 bytes in all.
  auto sealed = *RC::seal(plaintext, recordingBinding(), accountKey, 64, fileKey, AESGCM::randomNonce());
  auto header = *RC::openHeader(sealed, recordingBinding(), accountKey);
  auto partBytes = [&](const base::Bytes& file, std::int64_t index) {
    auto where = *RC::range(index, header.length, header.partSize);
    return base::Bytes(file.begin() + where.lower, file.begin() + where.upper);
  };
  auto part1 = partBytes(sealed, 1), part2 = partBytes(sealed, 2), part3 = partBytes(sealed, 3);
  base::Bytes headerBytes(sealed.begin(), sealed.begin() + 76);

  auto joined = [&](std::initializer_list<const base::Bytes*> pieces) {
    base::Bytes out;
    for (auto* piece : pieces) out.insert(out.end(), piece->begin(), piece->end());
    return out;
  };
  auto flipped = [](base::Bytes bytes, std::size_t at) {
    bytes[at] ^= 0x01;
    return bytes;
  };
  auto otherFile = recordingBinding();
  otherFile.fileID = base::UUID::random();
  // The same file key seals both files, so the key alone would not keep their parts apart; the
  // file ID in the associated data has to.
  auto otherSealed = *RC::seal(plaintext, otherFile, accountKey, 64, fileKey, AESGCM::randomNonce());
  auto foreignPart2 = partBytes(otherSealed, 2);
  auto otherAccountSealed =
      *RC::seal(plaintext, recordingBinding(), AccountKey::make(), 64, fileKey, AESGCM::randomNonce());
  // This header wraps the same file key under another account key. The parts placed after it are
  // the unchanged ones, so the refusal must come from the header.
  base::Bytes otherAccountHeader(otherAccountSealed.begin(), otherAccountSealed.begin() + 76);
  auto withExtraByte = sealed;
  withExtraByte.push_back(0);

  // Swapping parts 1 and 2, or repeating part 1, keeps the file at 298 bytes because both are 92
  // long, so the index bound into each part has to catch it. Dropping a part changes the total
  // instead, to 206 or 260 bytes.
  struct Case {
    const char* name;
    base::Bytes file;
  } files[] = {
      {"parts 1 and 2 swapped", joined({&headerBytes, &part2, &part1, &part3})},
      {"part 2 dropped", joined({&headerBytes, &part1, &part3})},
      {"part 1 twice", joined({&headerBytes, &part1, &part1, &part3})},
      {"last part dropped", joined({&headerBytes, &part1, &part2})},
      {"part 2 from another file under the same key", joined({&headerBytes, &part1, &foreignPart2, &part3})},
      {"header from another account", joined({&otherAccountHeader, &part1, &part2, &part3})},
      {"one extra trailing byte", withExtraByte},
      {"last byte removed", base::Bytes(sealed.begin(), sealed.end() - 1)},
      {"part nonce flipped", flipped(sealed, 76)},
      {"part body flipped", flipped(sealed, 76 + 12 + 5)},
      {"part tag flipped", flipped(sealed, 76 + 92 - 1)},
  };
  for (const auto& c : files) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RC::open(c.file, recordingBinding(), accountKey), std::unexpected(KeyCopyRefused{}));
  }

  struct PartCase {
    const char* name;
    base::Bytes part;
    std::int64_t index;
    RecordingBinding binding;
  } parts[] = {
      {"part 2 as index 1", part2, 1, recordingBinding()},
      {"index 0", part1, 0, recordingBinding()},
      {"index n + 1", part3, 4, recordingBinding()},
      {"another file's binding", part2, 2, otherFile},
      {"last part one byte short", base::Bytes(part3.begin(), part3.end() - 1), 3, recordingBinding()},
      {"last part one byte long", resizedPart(part3, part3.size() + 1), 3, recordingBinding()},
  };
  for (const auto& c : parts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RC::openPart(c.part, c.index, header, c.binding), std::unexpected(KeyCopyRefused{}));
  }
  // Part 3 opens when unchanged and in its place, so the refusals above come from the changes and
  // not from the setup.
  EXPECT_TRUE(RC::openPart(part3, 3, header, recordingBinding()));
}

}  // namespace
