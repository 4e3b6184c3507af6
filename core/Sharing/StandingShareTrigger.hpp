#pragma once

#include <vector>

#include "base/UUID.hpp"
#include "core/Store/Shares/PersonSharing.hpp"

namespace tallowmere {

class RecordStore;

// Who of one recording gets an every-meeting share of it: each speaker of a finished recording
// made here (never one received), whose person is a pinned partner with every-meeting sharing on,
// unless that partner's account already holds a standing share of it. Only reads the store and
// the head of the named transcript; every refusal is an empty answer.
namespace StandingShareTrigger {

struct Recipient {
  base::UUID personID;
  PersonSharing sharing;
  bool operator==(const Recipient&) const = default;
};

// In the order of the record's links, one per partner account. Store reads run on the store's
// queue, so the caller must not already be on it.
std::vector<Recipient> recipients(const base::UUID& recordID, RecordStore& store);

}  // namespace StandingShareTrigger

}  // namespace tallowmere
