#pragma once

#include <cstdint>

#include "base/UUID.hpp"
#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"

// What usage events tell of sharing: links sent, copies encrypted, shares withdrawn, and
// sharing every meeting asked, agreed, paused, stopped and carried out.
// Each function builds the one event of its name, in the order the vocabulary documents list them.
namespace tallowmere::events {

TallowmereEvent recordShared(const base::UUID& recordID, bool withImages, usage::ShareViaWord via, bool ongoingAsked);
TallowmereEvent shareEncrypted(usage::ShareSizeBucket size);
TallowmereEvent shareWithdrawn(const base::UUID& recordID, usage::ShareKindWord kind);
TallowmereEvent standingShareRequested();
TallowmereEvent standingShareAgreed();
TallowmereEvent standingSharePaused(usage::SharingBy by);
TallowmereEvent standingShareStopped(usage::SharingBy by, bool sharedDeleted);
TallowmereEvent recordSharedAutomatically(const base::UUID& recordID, std::int64_t recipients);

}  // namespace tallowmere::events
