#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/People/PeopleActValues.hpp"
#include "core/People/PeopleChange.hpp"
#include "core/People/PeopleLine.hpp"
#include "core/People/PeopleSort.hpp"
#include "core/People/PeopleUsageEvents.hpp"
#include "core/People/PersonEntry.hpp"
#include "core/People/PersonQuestion.hpp"
#include "core/People/SeriesEntry.hpp"
#include "core/Service/ServiceSharing.hpp"
#include "core/Store/People/PeopleActOutcome.hpp"

namespace tallowmere {

class PeopleHolds;
class PeopleLibrary;
class RecordStore;

// The model of the library window's people and series screens: their entries, find texts, sorts
// and selection, and the people acts (rename, delete, merge a person across the library), each one
// undoable step. Main thread only; file work runs on the library's file-writer queue and comes
// back here. The parts live in files of their own: PeopleModel.cpp (entries, rows, selection and
// blocks), PeopleModelActs.cpp (the acts), PeopleModelRunner.cpp (running an act),
// PeopleModelUndo.cpp (undoing one).
class PeopleModel : public std::enable_shared_from_this<PeopleModel> {
 public:
  template <typename T>
  using Observed = base::Observed<T>;
  using UUID = base::UUID;

  static std::shared_ptr<PeopleModel> make(PeopleLibrary& library);
  PeopleModel(const PeopleModel&) = delete;
  PeopleModel& operator=(const PeopleModel&) = delete;

  base::ChangeNotifier& changeNotifier() { return notifier_; }

  // ---- entries and rows
  const std::vector<PersonEntry>& personEntriesAll();
  std::optional<PersonEntry> personEntry(const UUID& id);
  // All people matching the find text and the show filter, in the chosen order.
  std::vector<PersonEntry> peopleRows();
  std::int64_t peopleCount() const;
  std::int64_t listedRecordCount() const;
  // The every-meeting agreement with each person the account shares with (asked, on or paused),
  // for the rows' lines.
  std::map<UUID, SharingAgreement> sharingAgreements() const;
  const std::vector<SeriesEntry>& seriesEntriesAll();
  std::optional<SeriesEntry> seriesEntry(const UUID& id);
  std::vector<SeriesEntry> seriesRowsShown();
  struct RecordSummary {
    std::string title;
    Timestamp startedAt;
    bool operator==(const RecordSummary&) const = default;
  };
  std::optional<RecordSummary> recordSummary(const UUID& id) const;

  // ---- selection
  void selectPerson(const std::optional<UUID>& id, bool extending = false, bool toggling = false);
  // The selected people that are listed, when at least two are.
  std::vector<PersonEntry> selectedPeopleShown();
  void extendPersonSelection(std::int64_t rows);
  void selectSeries(const std::optional<UUID>& id);
  // Ends everything the screen had under way: rename, multi-selection, line, refusal and the
  // undo history of people acts. Called when the window leaves the people or series screen.
  void endScreenActs();

  // ---- screens (PeopleModelScreens.cpp)
  void openScreen(LibraryScreen screen);
  // The people screen listing the people every meeting is shared with, one of them selected.
  void showSharing();
  void closeScreen();
  // The records screen narrowed to the filter, its first listed record opened.
  void showRecords(const LibraryListFilter& filter);
  void clearListFilter();
  // The name of the filter's person or series, while it is in the store.
  std::optional<std::string> listFilterName() const;

  // ---- blocks
  std::optional<PersonActBlock> personActBlocked(const UUID& person) const;
  bool peopleUndoBlocked() const;
  // The window's next undo is the last people act, and it may not run now.
  bool peopleUndoRefused() const;

  // ---- the acts
  void beginPersonRename(const UUID& person);
  void cancelPersonRename();
  std::optional<PersonEntry> renameMergeTarget();
  std::optional<PersonQuestion> keepPersonRename();
  void renamePerson(const UUID& person, const std::string& name);
  std::optional<PersonQuestion> deleteQuestion(const UUID& person);
  void deletePerson(const UUID& person);
  void mergePerson(const UUID& person, const UUID& into, PersonMergeSource from);
  void mergePeople(const std::vector<UUID>& people, const UUID& into, PersonMergeSource from);
  // The Undo of the result line.
  void undoPeopleAct();

  // The identity under which people acts register their undo steps.
  const void* undoTarget() const { return &undoTarget_; }

  // ---- observed state
  Observed<std::string> peopleFind{notifier_};
  Observed<PeopleSort> peopleSort{notifier_, PeopleSort::name};
  Observed<PeopleShow> peopleShow{notifier_, PeopleShow::everyone};
  Observed<std::string> seriesFind{notifier_};
  Observed<PeopleSort> seriesSort{notifier_, PeopleSort::name};
  Observed<std::optional<UUID>> selectedPerson{notifier_};
  Observed<std::set<UUID>> selectedPeople{notifier_};
  Observed<std::optional<UUID>> personAnchor{notifier_};
  Observed<std::optional<UUID>> selectedSeries{notifier_};
  Observed<std::optional<UUID>> renamingPerson{notifier_};
  Observed<std::string> personDraft{notifier_};
  Observed<std::optional<PeopleLine>> peopleLine{notifier_};
  Observed<bool> peopleActRunning{notifier_, false};
  Observed<std::optional<PeopleRefusal>> peopleRefusal{notifier_};
  Observed<std::vector<PeopleStep>> peopleSteps{notifier_};
  // Raised whenever the screen's acts end: work that finishes under another value shows nothing.
  std::int64_t peopleScreenOpening = 0;

 private:
  explicit PeopleModel(PeopleLibrary& library);

  struct Act {
    std::vector<UUID> people;
    LibraryUndoAction action = LibraryUndoAction::renamePerson;
    std::function<PeopleActOutcome(RecordStore&)> change;  // the store's part
    PeopleChange files;                                    // each record's part
    std::function<void(std::int64_t records, bool current)> done;
  };

  const PersonRow* personRow(const UUID& id) const;
  std::optional<PersonActBlock> recordsBlocked(const UUID& person) const;
  void refuse(PersonActBlock block);
  std::vector<PeopleRecord> peopleRecords(const std::vector<UUID>& ids);
  NamedPeople namedPeople(const std::vector<UUID>& people);

  // The runner (PeopleModelRunner.cpp).
  void run(Act act);
  void readChecked(Act act, std::shared_ptr<PeopleHolds> holds, std::int64_t opening, bool readable);
  void rewritten(Act act, PeopleActOutcome::Done done, std::shared_ptr<PeopleHolds> holds, std::int64_t opening,
                 std::vector<PeopleFiles> prior, std::vector<PeopleFiles> made, std::optional<PeopleFailure> failure,
                 UUID actID);
  // Writes the saved lists back on the file writer, then calls `then` here with whether all were.
  void putBack(std::vector<PeopleFiles> saved, std::shared_ptr<PeopleHolds> holds, UUID workID,
               std::function<void(bool)> then);
  void queueEndAll(std::shared_ptr<PeopleHolds> holds);
  // Hands work back to the main thread, where it runs if the model still exists. File-writer work
  // reaches the library through this, never through the model.
  static void post(PeopleLibrary& library, std::weak_ptr<PeopleModel> model, std::function<void(PeopleModel&)> work);

  // Undo (PeopleModelUndo.cpp).
  void pushPeopleStep(PeopleStep step);
  void registerPeopleUndo(const PeopleStep& step);
  void undoPeopleStep(const PeopleStep& step);
  void undoChecked(const PeopleStep& step, std::vector<PeopleRecord> records, std::shared_ptr<PeopleHolds> holds,
                   std::int64_t opening, bool readable);
  void undoWritten(const PeopleStep& step, PeopleMemento current, std::shared_ptr<PeopleHolds> holds,
                   std::int64_t opening, std::optional<PeopleFailure> failure, UUID undoID);

  PeopleLibrary& library_;
  base::ChangeNotifier notifier_;
  char undoTarget_ = 0;
  struct PeopleKept {
    std::int64_t version = -1;
    std::vector<PersonEntry> people;
    std::map<UUID, std::size_t> byID;
  };
  PeopleKept peopleKept_;
  std::int64_t seriesVersion_ = -1;
  std::vector<SeriesEntry> seriesKept_;
};

}  // namespace tallowmere
