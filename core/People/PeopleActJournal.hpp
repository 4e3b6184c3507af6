#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/People/PeopleActValues.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The records that make a people act survive a crash. Before an act, its undo or a put-back
// writes the first record file, it writes down every list it is about to set ("<id>.json" in its
// folder); once every file is written it removes the note. A note found at launch belongs to work
// that stopped half way: the record store already holds that work's rows, so the launch finishes
// it by setting the noted lists (`PeopleActRecovery`). File-writer queue only.
class PeopleActJournal {
 public:
  enum class Kind { act, undo, putBack };
  struct Entry {
    base::UUID id;
    Kind kind = Kind::act;
    marlowgate::Timestamp startedAt;
    std::vector<PeopleFiles> targets;  // the lists each folder is to end with
    bool operator==(const Entry&) const = default;
  };

  explicit PeopleActJournal(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Written whole and flushed before it answers; false when it could not be, and then nothing
  // may be written for the work.
  bool note(const Entry& entry);
  void remove(const base::UUID& id);
  // Every readable note, oldest first.
  std::vector<Entry> pending() const;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace tallowmere
