// Every-meeting partners: the people of the library pinned to another account, with the
// agreement the shares pass last read for that account.
#include <algorithm>
#include <map>

#include "core/Formatting/StandardCollation.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharing.hpp"

namespace tallowmere {

namespace {

// An agreement for the pinned account wins wherever it stands in the list. The whole list is
// searched by account before the pinned agreement id is tried, so an agreement later in the list
// with the right account beats an earlier one that only has the right id.
std::optional<SharingAgreement> agreementFor(const PersonSharing& sharing,
                                             const std::vector<SharingAgreement>& agreements) {
  for (const auto& agreement : agreements)
    if (agreement.accountID == sharing.accountID) return agreement;
  // With no match by account, the id kept with the pin decides, if there is one. A pin that
  // matches neither way gives no agreement.
  if (sharing.sharingAgreementID)
    for (const auto& agreement : agreements)
      if (agreement.id == *sharing.sharingAgreementID) return agreement;
  return std::nullopt;
}

// Keeps the order of the partners given, so a sorted list stays sorted. The filter is a plain
// function pointer: a lambda passed here can capture nothing and must judge from the partner
// alone.
std::vector<SharingPartner> partnersAmong(const std::vector<SharingPartner>& partners,
                                          const std::set<base::UUID>& speakers, bool (*wanted)(const SharingPartner&)) {
  std::vector<SharingPartner> chosen;
  for (const auto& partner : partners)
    if (speakers.contains(partner.personID) && wanted(partner)) chosen.push_back(partner);
  return chosen;
}

}  // namespace

std::vector<SharingPartner> SharingPartner::list(const std::vector<PersonRow>& people,
                                                 const std::vector<std::pair<base::UUID, PersonSharing>>& sharing,
                                                 const std::vector<SharingAgreement>& agreements,
                                                 const StandardCollation& collation) {
  std::map<base::UUID, std::string> names;
  // Should an id come twice, try_emplace keeps the first name.
  for (const auto& person : people) names.try_emplace(person.id, person.name);
  std::vector<SharingPartner> partners;
  for (const auto& [personID, pinned] : sharing) {
    auto name = names.find(personID);
    // A pin whose person is not among the people given is left out, since there is no name to show
    // or sort by.
    if (name == names.end()) continue;
    // A pin without an agreement still makes a partner, with the agreement left empty.
    partners.push_back({personID, name->second, pinned.accountID, agreementFor(pinned, agreements)});
  }
  // The sort is stable, so partners whose names collate as equal stay in the order of the pins.
  std::stable_sort(partners.begin(), partners.end(),
                   [&](const SharingPartner& a, const SharingPartner& b) { return collation.less(a.name, b.name); });
  return partners;
}

// Counts pins, not accounts: two people pinned to one account that has an agreement not stopped
// count as two. Unlike the list, this matches by account only and does not fall back to the pinned
// agreement id.
std::int64_t SharingPartner::sharingCount(const std::vector<PersonRow>& people,
                                          const std::vector<std::pair<base::UUID, PersonSharing>>& sharing,
                                          const std::vector<SharingAgreement>& agreements) {
  std::set<base::UUID> live;
  for (const auto& person : people) live.insert(person.id);
  return std::count_if(sharing.begin(), sharing.end(), [&](const auto& pair) {
    return live.contains(pair.first) && std::any_of(agreements.begin(), agreements.end(), [&](const auto& agreement) {
             return agreement.accountID == pair.second.accountID && agreement.state != SharingState::stopped;
           });
  });
}

std::vector<SharingPartner> SharingPartner::offered(const std::vector<SharingPartner>& partners,
                                                    const std::set<base::UUID>& speakers) {
  return partnersAmong(partners, speakers, [](const SharingPartner& partner) { return !partner.sharesWith(); });
}

std::vector<SharingPartner> SharingPartner::waiting(const std::vector<SharingPartner>& partners,
                                                    const std::set<base::UUID>& speakers) {
  // The state is tested before the agreement is dereferenced, because a partner may have none.
  return partnersAmong(partners, speakers, [](const SharingPartner& partner) {
    return partner.isIn(SharingState::asked) && partner.agreement->askedBy == SharingAgreement::Actor::me;
  });
}

// Without a store the list is empty. The memo check runs first, for its effect alone, and only
// then is the kept list read.
std::vector<SharingPartner> LibrarySharing::sharingPartners() {
  if (!sharingStore()) return {};
  checkedSharingMemo();
  return partnersKept();
}

std::optional<SharingPartner> LibrarySharing::sharingPartner(const base::UUID& personID) {
  // The list is a temporary that lives as long as the loop, so the match is returned as a copy.
  for (const auto& partner : sharingPartners())
    if (partner.personID == personID) return partner;
  return std::nullopt;
}

std::vector<SharingPartner> LibrarySharing::peopleYouShareWith() {
  std::vector<SharingPartner> sharing;
  for (const auto& partner : sharingPartners())
    if (partner.sharesWith()) sharing.push_back(partner);
  return sharing;
}

}  // namespace tallowmere
