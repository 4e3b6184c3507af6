#pragma once

#include <variant>
#include <vector>

#include "base/UUID.hpp"
#include "core/Store/People/PeopleMemento.hpp"

namespace tallowmere {

// Why a people act may not run now.
enum class PersonActBlock {
  unreachable,  // a live record of the person is missing or cannot be reached
  recording,    // a live record of the person is being recorded
  running,      // another people act is running (decided by the library, never by the store)
};

// The answer of a rename, delete or merge of people.
struct PeopleActOutcome {
  // The rows are changed; the records are held off reconciliation and their files are the
  // caller's to rewrite, after which it releases the hold.
  struct Done {
    PeopleMemento memento;
    std::vector<base::UUID> records;
    bool operator==(const Done&) const = default;
  };
  struct Refused {
    PersonActBlock block;
    bool operator==(const Refused&) const = default;
  };
  // Bad argument, no such live person, or the transaction failed: nothing stays changed.
  struct Failed {
    bool operator==(const Failed&) const = default;
  };

  std::variant<Done, Refused, Failed> value = Failed{};

  bool operator==(const PeopleActOutcome&) const = default;
  const Done* done() const { return std::get_if<Done>(&value); }
};

}  // namespace tallowmere
