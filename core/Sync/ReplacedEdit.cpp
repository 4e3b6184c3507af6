/*
 * Writes the lost version's device and stamp as a small JSON object into a document and reads them
 * back, leaving the placing and finding of the member to `CarriedMember`.
 */
#include "core/Sync/ReplacedEdit.hpp"

#include "core/Account/LowerIDText.hpp"
#include "core/Sync/CarriedMember.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

namespace {

constexpr const char* replacedDeviceMember = "device";
constexpr const char* replacedUpdatedAtMember = "updatedAt";

}  // namespace

base::Bytes ReplacedEdit::carriedIn(base::ByteView document) const {
  marlowgate::JSONObject replaced;
  replaced.emplace(replacedDeviceMember, marlowgate::JSONValue(lowerIDText(device)));
  replaced.emplace(replacedUpdatedAtMember, marlowgate::JSONValue(updatedAt));
  return CarriedMember::carriedIn(document, member, marlowgate::JSONValue(std::move(replaced)));
}

ReplacedEdit::Taken ReplacedEdit::takenFrom(base::ByteView received) {
  auto carried = CarriedMember::takenFrom(received, member);
  // Filled first, so each early return below still hands over the document, with no edit named: a
  // bad member costs the note and not the document.
  Taken taken{std::move(carried.document), std::nullopt};
  if (!carried.value) return taken;
  const auto* device = carried.value->member(replacedDeviceMember);
  const auto* updatedAt = carried.value->member(replacedUpdatedAtMember);
  if (!device || !device->string() || !updatedAt || !updatedAt->string()) return taken;
  auto id = base::UUID::fromText(*device->string());
  // A stamp is only ever compared with this computer's own, but it must read as one.
  if (!id || !marlowgate::Timestamp::fromText(*updatedAt->string())) return taken;
  // The stamp goes on as the text received, not rewritten from the parsed value.
  taken.replaced = ReplacedEdit{*id, *updatedAt->string()};
  return taken;
}

}  // namespace tallowmere
