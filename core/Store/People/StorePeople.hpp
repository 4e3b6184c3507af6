#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "core/Store/People/PeopleActOutcome.hpp"
#include "core/Store/People/PeopleMemento.hpp"
#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"
#include "core/Store/Rows/SeriesRow.hpp"
#include "core/Store/StorePart.hpp"

namespace tallowmere {

// The store's people: single links, the user's name mark, and the people acts across the
// library with their undo (`store.persons()`).
class StorePeople final : public StorePart {
 public:
  using StorePart::StorePart;

  // ---- people and single links, each in a transaction of its own
  // Publishes whenever it answers a person, found or made; nothing for a name of whitespace.
  std::optional<PersonRow> findOrMakePerson(std::string_view name, const marlowgate::Timestamp& moment);
  Outcome link(const base::UUID& personID, const base::UUID& recordID, RecordPersonLink::Role role,
               const std::optional<base::UUID>& attendeeID, const std::optional<base::UUID>& voiceID,
               const marlowgate::Timestamp& moment);
  // Without a voice id every live link of the record, person and role goes.
  Outcome unlink(const base::UUID& personID, const base::UUID& recordID, RecordPersonLink::Role role,
                 const std::optional<base::UUID>& voiceID, const marlowgate::Timestamp& moment);

  // ---- the user's name: records whose files still name the user by an old name are marked
  Outcome renameUser(const std::string& name, const marlowgate::Timestamp& moment);
  Outcome markUserNameStale(const marlowgate::Timestamp& moment);
  // The marked records as the last commit holds them, read beside any write under way.
  std::vector<base::UUID> userNameStaleRecords();
  std::int64_t userNameStaleCount();
  Outcome clearUserNameStale(const base::UUID& recordID, const marlowgate::Timestamp& moment);
  struct UserLinks {
    PersonRow user;
    std::vector<RecordPersonLink> links;
    bool operator==(const UserLinks&) const = default;
  };
  std::optional<UserLinks> userLinks(const base::UUID& recordID);

  // ---- people acts across the library, with undo. Each act checks, saves what it changes,
  // holds the records whose files the caller rewrites, and changes the rows, in one transaction.
  PeopleActOutcome renamePerson(const base::UUID& personID, const std::string& name,
                                const marlowgate::Timestamp& moment);
  // Never the user's own person.
  PeopleActOutcome deletePerson(const base::UUID& personID, const marlowgate::Timestamp& moment);
  // The target keeps its name; every occurrence of the target in the list is left out.
  PeopleActOutcome mergePeople(const std::vector<base::UUID>& personIDs, const base::UUID& targetID,
                               const marlowgate::Timestamp& moment);
  PeopleActOutcome mergePerson(const base::UUID& personID, const base::UUID& targetID,
                               const marlowgate::Timestamp& moment);
  // Writes the saved rows back whole; takes and releases no hold.
  Outcome restore(const PeopleMemento& memento);
  // The current state of the memento's rows and of the records' live links, for a later redo.
  PeopleMemento peopleState(const PeopleMemento& memento, const std::vector<base::UUID>& recordIDs);
  std::vector<RecordPersonLink> peopleLinks();
  std::vector<SeriesRow> series();
  Outcome seedPerson(const std::string& name, const marlowgate::Timestamp& moment);
  std::optional<base::UUID> seedSeries(const std::string& name, const std::vector<base::UUID>& recordIDs,
                                       const marlowgate::Timestamp& moment);
};

}  // namespace tallowmere
