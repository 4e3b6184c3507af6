#pragma once

#include <QPointer>
#include <functional>
#include <optional>
#include <set>

#include "app/Library/DestructiveQuestionSheet.hpp"
#include "base/Listeners.hpp"
#include "base/UUID.hpp"
#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QMessageBox;

namespace tallowmere {
class LibraryModel;
struct DeleteSharing;
}  // namespace tallowmere

namespace tallowmere::app {

// The questions the library window asks before an act on records that cannot be taken back:
// deleting records, removing a record's screen or camera video, removing images of the open
// record, merging records, resetting a record's speakers. Each decides whether it is asked at
// all, words itself from the catalogue and, on the act button, hands the act to the library model;
// Return and Escape answer with cancel. An act that fails says so in a notice of its own. Shown as a
// sheet of the window, one at a time as the person answers them. Main thread only.
class RecordQuestions {
 public:
  using Question = DestructiveQuestionSheet::Question;

  RecordQuestions(LibraryModel& library, const L10n::Strings& strings, QWidget& window);

  // The question before deleting these records: one record by its title, any other number by
  // the count of those that may be deleted now; either says where Markdown copies stay, who the
  // records were shared with and, with sync on, that they go from the other computers too. A
  // record of one's own shared by a waiting link or every meeting gets a third choice that stops
  // that sharing and keeps the record. None when nothing of them would be deleted.
  std::optional<Question> deletion(const std::set<base::UUID>& ids);
  // Asks before deleting; a single record is first made the shown one, so the person sees what
  // they are about to lose.
  void askToDelete(const std::set<base::UUID>& ids);

  // The question before deleting a record's video for good, with the size it frees; none unless
  // the model offers the removal now.
  std::optional<Question> videoRemoval(RecordedVideo video, const base::UUID& record);
  void askToRemove(RecordedVideo video, const base::UUID& record);

  // The question before removing images of the open record: one by its kind, several by what
  // kinds they are; none when no image of the open record is among them.
  std::optional<Question> imagesRemoval(const std::set<base::UUID>& images) const;
  void askToRemoveImages(const std::set<base::UUID>& images);

  // The question before merging records into one: their count, the earliest one's title and
  // their length together, and that the merge can be undone. None when the model refuses it.
  std::optional<Question> merging(const std::set<base::UUID>& ids);
  // Asks before merging; on the act the merge starts, or the person is told how much room it
  // lacks on the disk.
  void askToMerge(const std::set<base::UUID>& ids);

  // The question before rebuilding a record's speakers from its transcription; none unless the
  // model can reset them.
  std::optional<Question> speakersReset(const base::UUID& record);
  void askToResetSpeakers(const base::UUID& record);

  // Told when a question or a notice has been answered and its sheet is gone.
  base::Listeners<> closed;

  // The question on screen, if any, and the notice of an act that failed.
  DestructiveQuestionSheet* shown() const { return shown_; }
  QMessageBox* notice() const;  // out of line: the guarded pointer needs the complete class

 private:
  // The delete question's third choice: deletes nothing; a withdrawal that fails is told.
  void stopSharingKeepingMine(const DeleteSharing& sharing);
  // Makes the record the one shown unless it already is, so the question has its record behind it.
  void show(const base::UUID& record);
  void ask(Question question);
  void tell(const std::string& message, const std::string& button, const std::string& detail = {});
  // Starts the merge; a disk without room for it is told here, and its refusal cleared so that no
  // other view tells it too.
  void merge(const std::set<base::UUID>& ids);

  LibraryModel& library_;
  const L10n::Strings& strings_;
  QWidget& window_;
  QPointer<DestructiveQuestionSheet> shown_;
  QPointer<QMessageBox> notice_;
};

}  // namespace tallowmere::app
