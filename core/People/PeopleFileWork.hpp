#pragma once

#include <optional>
#include <vector>

#include "core/People/PeopleActJournal.hpp"
#include "core/People/PeopleActValues.hpp"
#include "core/People/PeopleChange.hpp"

namespace tallowmere {

class PeopleRecordFiles;

// The file work of people acts, run on the file-writer queue. Every change is worked out for all
// records before the first file is written, and noted in the journal, so that a failure or a
// crash part way leaves each record either as before or as after, and the journal says which
// records are left to finish.
namespace PeopleFileWork {

// Every record's details can be read, and its transcript where it has one.
bool readable(PeopleRecordFiles& files, const std::vector<PeopleRecord>& records);

struct Rewritten {
  std::vector<PeopleFiles> prior;  // one entry per record read, both lists as read
  std::vector<PeopleFiles> made;   // the lists written, one entry per record written
  std::optional<PeopleFailure> failure;
  bool operator==(const Rewritten&) const = default;
};
// Applies the act's change to every record. A record that cannot be read stops the act before
// anything is written; a write that fails stops it and reports what was written.
Rewritten rewrite(PeopleRecordFiles& files, PeopleActJournal& journal, const base::UUID& actID,
                  const std::vector<PeopleRecord>& records, const PeopleChange& change, const Timestamp& moment);

// Sets the saved lists again after a failed act or undo, going on past any failure. True when
// every list was set; otherwise the journal keeps the work for the next launch.
bool putBack(PeopleRecordFiles& files, PeopleActJournal& journal, const base::UUID& actID,
             const std::vector<PeopleFiles>& saved, const Timestamp& moment);

struct Restored {
  std::optional<PeopleFailure> failure;  // the lists as they were before the undo wrote them
  bool operator==(const Restored&) const = default;
};
// The undo of an act: the lists before the act, entry by entry (`PeopleListRestore`), into each
// folder that has saved lists, in the order of `folders`.
Restored restore(PeopleRecordFiles& files, PeopleActJournal& journal, const base::UUID& undoID,
                 const std::vector<std::filesystem::path>& folders, const std::vector<PeopleFiles>& before,
                 const std::vector<PeopleFiles>& made, const Timestamp& moment);

// What the launch did with the work a crash left half done.
struct Finished {
  base::UUID id;
  PeopleActJournal::Kind kind = PeopleActJournal::Kind::act;
  std::vector<std::filesystem::path> folders;      // set as noted
  std::vector<std::filesystem::path> notFinished;  // could not be read or written: noted again
  bool operator==(const Finished&) const = default;
};
std::vector<Finished> finishPending(PeopleRecordFiles& files, PeopleActJournal& journal, const Timestamp& moment);

}  // namespace PeopleFileWork

}  // namespace tallowmere
