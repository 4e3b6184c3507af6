/*
 * Carries people acts, their undo, put-backs and the replay of leftover notes into the record
 * folders. Each operation first reads the documents and plans the new ones in memory, and then
 * `write` notes the planned lists, writes the documents and drops the note. `rewrite` and
 * `restore` give up before writing if a document they need is unreadable, and stop at the first
 * failed write, answering the replaced lists in the form `putBack` takes. `putBack` and
 * `finishPending` carry on past a failure and get as much written as they can.
 */
#include "core/People/PeopleFileWork.hpp"

#include <map>
#include <utility>

#include "core/People/PeopleHolds.hpp"
#include "core/People/PeopleListRestore.hpp"
#include "core/People/PeopleRecordFiles.hpp"

namespace tallowmere::PeopleFileWork {

namespace {

// The documents of one folder to write; the lists they held before go with them.
struct Planned {
  // A document left absent is not written. `before` may still hold a list for it, so `write`
  // copies from there just the lists whose documents it did write.
  std::filesystem::path folder;
  std::optional<Transcript> transcript;
  std::optional<RecordingDetails> details;
  PeopleFiles before;
};

// Notes the lists of the documents to be written and no others, so a replay leaves the folder's
// other document alone.
PeopleFiles targets(const Planned& plan) {
  PeopleFiles out{plan.folder, std::nullopt, std::nullopt};
  if (plan.transcript) out.names = plan.transcript->names;
  if (plan.details) out.attendees = plan.details->attendees;
  return out;
}

// `before` and `after` run in step, index by index. A folder whose transcript was written and
// whose details failed appears there with its names alone, and in `failed` as well.
struct Written {
  std::vector<PeopleFiles> before;  // one entry per folder written, only the lists written
  std::vector<PeopleFiles> after;
  std::vector<std::filesystem::path> failed;
};

// Notes the plan, writes it and removes the note once every document is written. `stopAtFailure`
// ends at the first failed write; otherwise each failed folder is listed and the rest written.
std::optional<Written> write(PeopleRecordFiles& files, PeopleActJournal& journal, PeopleActJournal::Entry note,
                             const std::vector<Planned>& plans, bool stopAtFailure) {
  Written written;
  for (const auto& plan : plans)
    if (plan.transcript || plan.details) note.targets.push_back(targets(plan));
  // With nothing to write, a note already on disk under this id has to go, or each launch would
  // find it again.
  if (note.targets.empty()) {
    journal.remove(note.id);
    return written;
  }
  // The note must be on disk before the first document changes, since a crash between two writes
  // can be finished from nothing else. No value here means that no document was touched.
  if (!journal.note(note)) return std::nullopt;
  for (const auto& plan : plans) {
    if (!plan.transcript && !plan.details) continue;
    PeopleFiles before{plan.folder, std::nullopt, std::nullopt};
    PeopleFiles after{plan.folder, std::nullopt, std::nullopt};
    bool failed = false;
    if (plan.transcript) {
      if (files.writeTranscript(*plan.transcript, plan.folder)) {
        before.names = plan.before.names;
        after.names = plan.transcript->names;
      } else {
        failed = true;
      }
    }
    // After a failed transcript the details are still tried, unless the work stops at its first
    // failure.
    if (plan.details && !(failed && stopAtFailure)) {
      if (files.writeDetails(*plan.details, plan.folder)) {
        before.attendees = plan.before.attendees;
        after.attendees = plan.details->attendees;
      } else {
        failed = true;
      }
    }
    if (before.names || before.attendees) {
      written.before.push_back(std::move(before));
      written.after.push_back(std::move(after));
    }
    if (failed) {
      written.failed.push_back(plan.folder);
      // The note stays on disk at this point. Later work noted under the same id replaces it.
      if (stopAtFailure) return written;
    }
  }
  if (written.failed.empty()) journal.remove(note.id);
  return written;
}

// Puts `list` in place of the one a read document holds and stamps the moment; answers the list it
// held, nothing when the document could not be read.
template <typename Document, typename List>
std::optional<List> replaceList(std::optional<Document>& document, List Document::*held, const List& list,
                                const Timestamp& moment) {
  // The whole document is kept but for the list and the stamp, so whatever else it holds by now
  // survives.
  if (!document) return std::nullopt;
  List before = std::exchange((*document).*held, list);
  document->updatedAt = moment;
  return before;
}

// Sets the given lists on the folder's documents as they are now; absent documents where a list
// is not given or the document cannot be read.
Planned withLists(PeopleRecordFiles& files, const PeopleFiles& lists, const Timestamp& moment, bool& unreadable) {
  // Reads the documents afresh and fills `before` with the lists they hold at this moment, which
  // are what a failed write has to report.
  Planned plan{lists.folder, std::nullopt, std::nullopt, {lists.folder, std::nullopt, std::nullopt}};
  if (lists.names) {
    plan.transcript = files.readTranscript(lists.folder);
    plan.before.names = replaceList(plan.transcript, &Transcript::names, *lists.names, moment);
    // The flag is set and never cleared here, so a caller can gather one answer over many folders,
    // as `putBack` does.
    if (!plan.transcript) unreadable = true;
  }
  if (lists.attendees) {
    plan.details = files.readDetails(lists.folder);
    plan.before.attendees = replaceList(plan.details, &RecordingDetails::attendees, *lists.attendees, moment);
    if (!plan.details) unreadable = true;
  }
  return plan;
}

}  // namespace

// Details are required of every record, a transcript just where the record is marked as having
// one. What is read is thrown away; `rewrite` reads again and makes the same test.
bool readable(PeopleRecordFiles& files, const std::vector<PeopleRecord>& records) {
  for (const auto& record : records) {
    if (!files.readDetails(record.folder)) return false;
    if (record.hasTranscript && !files.readTranscript(record.folder)) return false;
  }
  return true;
}

Rewritten rewrite(PeopleRecordFiles& files, PeopleActJournal& journal, const base::UUID& actID,
                  const std::vector<PeopleRecord>& records, const PeopleChange& change, const Timestamp& moment) {
  Rewritten result;
  std::vector<Planned> plans;
  for (const auto& record : records) {
    PeopleDocuments read{files.readTranscript(record.folder), files.readDetails(record.folder)};
    // This runs before any write, so one unreadable record leaves the files of all the others as
    // they were. The empty failure says that there is nothing to put back.
    if (!read.details || (record.hasTranscript && !read.transcript)) {
      result.failure = PeopleFailure{};
      return result;
    }
    // Both lists are kept even when the act changes neither of them.
    PeopleFiles prior{record.folder, std::nullopt, read.details->attendees};
    if (read.transcript) prior.names = read.transcript->names;
    result.prior.push_back(prior);
    // `change` works on a copy, which leaves `read` as it was for the comparisons below.
    auto changed = change(read, moment);
    Planned plan{record.folder, std::nullopt, std::nullopt, prior};
    if (changed.transcript && changed.transcript != read.transcript) plan.transcript = std::move(changed.transcript);
    // The details are stamped after the comparison. A stamp set before it would make them differ
    // every time, and untouched details would be written.
    if (changed.details && changed.details != read.details) {
      plan.details = std::move(changed.details);
      plan.details->updatedAt = moment;
    }
    plans.push_back(std::move(plan));
  }
  auto written = write(files, journal, {actID, PeopleActJournal::Kind::act, moment, {}}, plans, true);
  if (!written) {
    result.failure = PeopleFailure{};
    return result;
  }
  result.made = std::move(written->after);
  // `made` and the failure describe the same folders: the first holds the lists after the act, the
  // second those before it.
  if (!written->failed.empty()) result.failure = PeopleFailure{std::move(written->before)};
  return result;
}

// Meant to share the id of the act it reverses: its note then replaces the act's, and with no
// lists to set `write` removes that note, so a launch does not finish an act that was given up.
bool putBack(PeopleRecordFiles& files, PeopleActJournal& journal, const base::UUID& actID,
             const std::vector<PeopleFiles>& saved, const Timestamp& moment) {
  std::vector<Planned> plans;
  bool unreadable = false;
  for (const auto& lists : saved) plans.push_back(withLists(files, lists, moment, unreadable));
  auto written = write(files, journal, {actID, PeopleActJournal::Kind::putBack, moment, {}}, plans, false);
  // An unreadable document makes the answer false, though the other folders have been written by
  // then.
  return written && written->failed.empty() && !unreadable;
}

// Sets each list from three sources: what the file holds now, what it held before the act, and
// what the act wrote. Passing the current list along lets edits made since the act be taken into
// account instead of being overwritten unseen.
Restored restore(PeopleRecordFiles& files, PeopleActJournal& journal, const base::UUID& undoID,
                 const std::vector<std::filesystem::path>& folders, const std::vector<PeopleFiles>& before,
                 const std::vector<PeopleFiles>& made, const Timestamp& moment) {
  // Folders are matched by `folderKey`, not by comparing paths. The pointers refer to the elements
  // of `before` and `made`; if a folder is given twice, its first entry counts.
  std::map<std::string, const PeopleFiles*> saved, wrote;
  for (const auto& entry : before) saved.emplace(folderKey(entry.folder), &entry);
  for (const auto& entry : made) wrote.emplace(folderKey(entry.folder), &entry);

  std::vector<Planned> plans;
  for (const auto& folder : folders) {
    auto found = saved.find(folderKey(folder));
    // A folder with no saved lists has nothing to restore and is no failure.
    if (found == saved.end()) continue;
    const PeopleFiles& old = *found->second;
    // Null when the act wrote nothing in this folder; the list restore is then told that there is
    // no list of the act's.
    const PeopleFiles* act = wrote.contains(folderKey(folder)) ? wrote.at(folderKey(folder)) : nullptr;
    PeopleFiles lists{folder, std::nullopt, std::nullopt};
    if (old.names) {
      auto transcript = files.readTranscript(folder);
      if (!transcript) return {PeopleFailure{}};
      lists.names = PeopleListRestore::names(transcript->names, *old.names, act ? act->names : std::nullopt);
    }
    if (old.attendees) {
      auto details = files.readDetails(folder);
      if (!details) return {PeopleFailure{}};
      lists.attendees =
          PeopleListRestore::attendees(details->attendees, *old.attendees, act ? act->attendees : std::nullopt);
    }
    bool unreadable = false;
    plans.push_back(withLists(files, lists, moment, unreadable));
    // All folders are planned before `write` is called, so leaving here changes no file.
    if (unreadable) return {PeopleFailure{}};
  }
  auto written = write(files, journal, {undoID, PeopleActJournal::Kind::undo, moment, {}}, plans, true);
  if (!written) return {PeopleFailure{}};
  if (!written->failed.empty()) return {PeopleFailure{std::move(written->before)}};
  return {};
}

// Replays the notes oldest first. Take a note for folders A, B and C where B cannot be read and
// writing C fails: A is reported in `folders`, B and C in `notFinished`, and the note is written
// again with the lists of B and C.
std::vector<Finished> finishPending(PeopleRecordFiles& files, PeopleActJournal& journal, const Timestamp& moment) {
  std::vector<Finished> report;
  for (auto& note : journal.pending()) {
    Finished finished{note.id, note.kind, {}, {}};
    std::vector<Planned> plans;
    for (const auto& lists : note.targets) {
      bool unreadable = false;
      auto plan = withLists(files, lists, moment, unreadable);
      // A folder is taken whole: if one of its two documents cannot be read, neither is written
      // now and both lists stay noted.
      if (unreadable) {
        finished.notFinished.push_back(lists.folder);
        continue;
      }
      plans.push_back(std::move(plan));
    }
    // The note keeps its own `startedAt`, and so its place among the pending ones, while the
    // documents are stamped with the present moment.
    auto written = write(files, journal, {note.id, note.kind, note.startedAt, {}}, plans, false);
    // When the note itself could not be written no document was either, so every planned folder
    // counts as not finished.
    for (const auto& plan : plans)
      if (!written || std::find(written->failed.begin(), written->failed.end(), plan.folder) != written->failed.end())
        finished.notFinished.push_back(plan.folder);
    for (const auto& plan : plans)
      if (std::find(finished.notFinished.begin(), finished.notFinished.end(), plan.folder) ==
          finished.notFinished.end())
        finished.folders.push_back(plan.folder);
    // What could not be read is noted again, so a later launch still tries it.
    if (!finished.notFinished.empty()) {
      // The lists are taken from the note as it was read, and saving them under the same id
      // replaces what `write` left or removed.
      PeopleActJournal::Entry left{note.id, note.kind, note.startedAt, {}};
      for (const auto& lists : note.targets)
        if (std::find(finished.notFinished.begin(), finished.notFinished.end(), lists.folder) !=
            finished.notFinished.end())
          left.targets.push_back(lists);
      journal.note(left);
    }
    report.push_back(std::move(finished));
  }
  return report;
}

}  // namespace tallowmere::PeopleFileWork
