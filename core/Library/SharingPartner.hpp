#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/UUID.hpp"
#include "core/Service/ServiceSharing.hpp"
#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Shares/PersonSharing.hpp"

namespace tallowmere {

class StandardCollation;

// A person of the library pinned to another account, with the every-meeting agreement with that
// account as the shares pass last read it.
struct SharingPartner {
  base::UUID personID;
  std::string name;  // as the library shows the person
  base::UUID accountID;
  std::optional<SharingAgreement> agreement;  // none when there is no agreement with the account
  bool operator==(const SharingPartner&) const = default;

  // The agreement is there and not stopped.
  bool sharesWith() const { return agreement && agreement->state != SharingState::stopped; }
  bool isIn(SharingState state) const { return agreement && agreement->state == state; }

  // The pinned people among `people` (the first name of a repeated id), in the order of
  // `collation` by name; equal names keep the order of `sharing`. Each takes the first
  // agreement with its account, else the first with its agreement id, else none.
  static std::vector<SharingPartner> list(const std::vector<PersonRow>& people,
                                          const std::vector<std::pair<base::UUID, PersonSharing>>& sharing,
                                          const std::vector<SharingAgreement>& agreements,
                                          const StandardCollation& collation);
  // How many live people share every meeting: pinned ones for whose account any agreement, not
  // only the first, is other than stopped.
  static std::int64_t sharingCount(const std::vector<PersonRow>& people,
                                   const std::vector<std::pair<base::UUID, PersonSharing>>& sharing,
                                   const std::vector<SharingAgreement>& agreements);
  // The partners among a record's speakers to whom every meeting can be offered: no agreement,
  // or a stopped one.
  static std::vector<SharingPartner> offered(const std::vector<SharingPartner>& partners,
                                             const std::set<base::UUID>& speakers);
  // The partners among a record's speakers whose answer to this side's ask is awaited.
  static std::vector<SharingPartner> waiting(const std::vector<SharingPartner>& partners,
                                             const std::set<base::UUID>& speakers);
};

}  // namespace tallowmere
