/*
 * Packs the account's marks into one nested JSON member of a document and reads them back out,
 * leaving the parsing and printing to CarriedMember.
 */
#include "core/Sync/AccountMarks.hpp"

#include "core/Sync/CarriedMember.hpp"

namespace tallowmere {

namespace {

constexpr const char* partnersRevisionMember = "partnersRevision";

}  // namespace

base::Bytes AccountMarks::carriedIn(base::ByteView document) const {
  if (!partnersRevision) return base::Bytes(document.begin(), document.end());
  marlowgate::JSONObject marks;
  marks.emplace(partnersRevisionMember, marlowgate::JSONValue(*partnersRevision));
  return CarriedMember::carriedIn(document, member, marlowgate::JSONValue(std::move(marks)));
}

AccountMarks::Taken AccountMarks::takenFrom(base::ByteView received) {
  auto carried = CarriedMember::takenFrom(received, member);
  Taken taken{std::move(carried.document), {}};
  if (!carried.value) return taken;
  // A revision that is missing, not an integer, or below 1 leaves the mark unset, though the
  // member is still taken out.
  if (const auto* revision = carried.value->member(partnersRevisionMember);
      revision && revision->integer() && *revision->integer() > 0)
    taken.marks.partnersRevision = *revision->integer();
  return taken;
}

}  // namespace tallowmere
