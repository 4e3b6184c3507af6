#pragma once

#include <vector>

#include "core/Naming/MarkLanding.hpp"

namespace tallowmere {

// The one rule by which the proposals of landed marks become people: proposals whose names share
// a key are one person, with every time of theirs; the person's written name and attendee are
// those of the proposal whose first mark came earliest (the first met among equals). Voice states,
// guess cards and speaker evidence all read proposals through it, so a name is never spelt one
// way on a turn and another in the speaker pane.
namespace ProposalMerge {

// In order of each merged person's first time; proposals without times count as at 0.
std::vector<MarkLanding::PersonProposal> merged(const std::vector<MarkLanding::PersonProposal>& proposals);

}  // namespace ProposalMerge
}  // namespace tallowmere
