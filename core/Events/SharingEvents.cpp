/*
 * Builds the events that tell of sharing, each from a kind and a list of named values handed to
 * EventMaker::make. Ids go in as UUIDs, choices as tokens, yes-or-no facts as flags and numbers as
 * counts, so no parameter is free text. TallowmereEvent has functions that build the same eight
 * events with the same property names in the same order, so a change to one has to be made in the
 * other.
 */
#include "core/Events/SharingEvents.hpp"

#include "core/Events/EventMaker.hpp"

namespace tallowmere::events {

using marlowgate::EventToken;
using marlowgate::EventValue;
using Kind = TallowmereEvent::Kind;

// The condition chooses between two finished tokens. Bare literals of different lengths would
// decay to const char* inside the conditional and lose their array type.
TallowmereEvent recordShared(const base::UUID& recordID, bool withImages, usage::ShareViaWord via, bool ongoingAsked) {
  return EventMaker::make(
      Kind::recordShared,
      {{"recordID", EventValue::uuid(recordID)},
       {"with", EventValue::token(withImages ? EventToken("transcript_images") : EventToken("transcript"))},
       {"via", EventValue::token(usage::token(via))},
       {"ongoingAsked", EventValue::flag(ongoingAsked)}});
}

TallowmereEvent shareEncrypted(usage::ShareSizeBucket size) {
  return EventMaker::make(Kind::shareEncrypted, {{"sizeBucket", EventValue::token(usage::token(size))}});
}

TallowmereEvent shareWithdrawn(const base::UUID& recordID, usage::ShareKindWord kind) {
  return EventMaker::make(Kind::shareWithdrawn,
                          {{"recordID", EventValue::uuid(recordID)}, {"kind", EventValue::token(usage::token(kind))}});
}

TallowmereEvent standingShareRequested() { return EventMaker::make(Kind::standingShareRequested, {}); }

TallowmereEvent standingShareAgreed() { return EventMaker::make(Kind::standingShareAgreed, {}); }

TallowmereEvent standingSharePaused(usage::SharingBy by) {
  return EventMaker::make(Kind::standingSharePaused, {{"by", EventValue::token(usage::token(by))}});
}

TallowmereEvent standingShareStopped(usage::SharingBy by, bool sharedDeleted) {
  return EventMaker::make(Kind::standingShareStopped, {{"by", EventValue::token(usage::token(by))},
                                                       {"sharedDeleted", EventValue::flag(sharedDeleted)}});
}

TallowmereEvent recordSharedAutomatically(const base::UUID& recordID, std::int64_t recipients) {
  return EventMaker::make(Kind::recordSharedAutomatically,
                          {{"recordID", EventValue::uuid(recordID)}, {"recipients", EventValue::count(recipients)}});
}

}  // namespace tallowmere::events
