// The change feed's rows and the sealed objects they point to, over any bytes. A page of changes
// reads back equal once written the service's way, and the times of its tombstones are read only
// where the clock holds them. A sealed object opens only as this account sealed it: any bytes
// sealed open to themselves, the same with one bit changed or under another record open to
// nothing, and bytes that this key never sealed never open.
#include <string>

#include "core/Account/ObjectCipher.hpp"
#include "core/Service/ObjectsWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/RulesObjectsWire.hpp"
#include "core/Sync/DeletionProof.hpp"
#include "fuzz/FuzzSamples.hpp"
#include "fuzz/FuzzTarget.hpp"
#include "packages/formats/OutsideTime.hpp"
#include "packages/formats/Timestamp.hpp"

namespace {

using namespace tallowmere;
using fuzz::require;

base::Bytes changeFeedSealed(base::ByteView plaintext, int record) {
  auto sealed = fuzz::samples::sealedObject(plaintext, record);
  require(sealed.has_value(), "any bytes can be sealed");
  return std::move(*sealed);
}

void changeFeedTombstonesHold(base::ByteView body) {
  const auto page = Wire::changesAnswer(body);
  if (!page) return;
  const auto written = Wire::encode(RulesWire::changesAnswer(*page));
  require(written && Wire::changesAnswer(*written) == page, "a page of changes round-trips");
  for (const auto& row : page->changes) {
    if (!row.isTombstone()) continue;
    (void)marlowgate::Timestamp::fromText(*row.deletedAt);
    const auto claim = DeletionProof::claimOf(row);
    if (claim.sealedAt) (void)marlowgate::OutsideTime::fromText(*claim.sealedAt);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const base::ByteView bytes(data, size);
  changeFeedTombstonesHold(bytes);

  static const base::Bytes sample = changeFeedSealed(base::bytesOf(fuzz::samples::receiptText()), 81);  // a seed
  const auto opened = ObjectCipher::open(bytes, fuzz::samples::objectBinding(81), fuzz::samples::accountKey());
  require(!opened || base::Bytes(bytes.begin(), bytes.end()) == sample, "only what this key sealed opens");

  auto sealed = changeFeedSealed(bytes, 81);
  const auto again = ObjectCipher::open(sealed, fuzz::samples::objectBinding(81), fuzz::samples::accountKey());
  require(again && *again == base::Bytes(bytes.begin(), bytes.end()), "sealed bytes open to themselves");
  require(!ObjectCipher::open(sealed, fuzz::samples::objectBinding(83), fuzz::samples::accountKey()),
          "a sealed object opens for its own row only");
  sealed[size % sealed.size()] ^= std::uint8_t(1u << (size % 8));
  require(!ObjectCipher::open(sealed, fuzz::samples::objectBinding(81), fuzz::samples::accountKey()),
          "a changed seal opens to nothing");
  return 0;
}
