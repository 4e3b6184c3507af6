/*
 * Sorts pointers to the proposals by their first mark, then folds them into people in one pass.
 * Because the walk runs in time order, the proposal that opens a person's entry settles the name,
 * the attendee and the person's place in the result.
 */
#include "core/Naming/ProposalMerge.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "core/Formats/Attendees.hpp"

namespace tallowmere::ProposalMerge {
namespace {

double firstTime(const MarkLanding::PersonProposal& proposal) {
  return proposal.times.empty() ? 0 : *std::min_element(proposal.times.begin(), proposal.times.end());
}

}  // namespace

std::vector<MarkLanding::PersonProposal> merged(const std::vector<MarkLanding::PersonProposal>& proposals) {
  std::vector<const MarkLanding::PersonProposal*> byTime;
  for (const auto& proposal : proposals) byTime.push_back(&proposal);
  std::stable_sort(byTime.begin(), byTime.end(),
                   [](const auto* a, const auto* b) { return firstTime(*a) < firstTime(*b); });

  std::vector<MarkLanding::PersonProposal> people;
  std::map<std::string, std::size_t> placeOf;
  for (const auto* proposal : byTime) {
    const std::string key = Attendees::key(proposal->name);
    // An existing key keeps its place; a new one gets the index its entry is about to have. Keys
    // a, b, a in time order get 0, 1, 0, and the third proposal just adds its times.
    auto [place, added] = placeOf.emplace(key, people.size());
    if (added) people.push_back({proposal->attendeeID, proposal->name, {}});
    auto& times = people[place->second].times;
    times.insert(times.end(), proposal->times.begin(), proposal->times.end());
    std::sort(times.begin(), times.end());
  }
  return people;
}

}  // namespace tallowmere::ProposalMerge
