/*
 * Asks before a record, a video, images or speaker names are removed or reset and before records
 * are merged, and tells when such an act fails. Each question is built from the model's present
 * state by a function that returns nothing when there is nothing to ask; its askTo partner then
 * opens it as a sheet. The act sits in the question's confirm callback and runs on the model only
 * after the answer. Failures go to a notice, and `closed` is told once the last sheet of such a
 * chain has gone.
 */
#include "app/Library/RecordQuestions.hpp"

#include <QMessageBox>
#include <algorithm>

#include "app/UI/QtText.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/DeleteSharing.hpp"
#include "core/Library/DeletionWords.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/ImageSentences.hpp"
#include "core/Localization/Sentences/MergeExportPeopleSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

QMessageBox* RecordQuestions::notice() const { return notice_; }
namespace {

using A = L10n::Argument;

}  // namespace

// The model and the window are used for as long as questions are asked, so both must outlive this
// object. The model must also be owned by a shared_ptr: the callbacks reach it through
// weak_from_this, and without such an owner their lock finds nothing and the confirmed act does
// not run.
RecordQuestions::RecordQuestions(LibraryModel& library, const L10n::Strings& strings, QWidget& window)
    : library_(library), strings_(strings), window_(window) {}

// One record and several take separate paths: a single one is named by its title and may offer to
// keep the person's own part, while several are only counted and get no such button.
std::optional<RecordQuestions::Question> RecordQuestions::deletion(const std::set<base::UUID>& ids) {
  Question question{.title = {},
                    .message = {},
                    .act = qText(strings_.words(L10n::libraryDeleteConfirm)),
                    .actIdentifier = "library.delete.confirm",
                    .cancel = qText(strings_.words(L10n::libraryDeleteCancel)),
                    .other = std::nullopt,
                    .confirm = {}};
  // The sheet waits for an answer while the model may go away. The weak pointer turns a late
  // confirmation into nothing instead of a call on a dead model.
  std::weak_ptr<LibraryModel> library = library_.weak_from_this();
  if (ids.size() == 1) {
    const auto& rows = library_.records().rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const LibraryRow& r) { return r.id == *ids.begin(); });
    // The record may have left the list since it was chosen; then there is no question.
    if (row == rows.end()) return std::nullopt;
    const std::string title = row->title.empty() ? strings_.words(L10n::libraryUntitled) : row->title;
    question.title = qText(strings_.fill(L10n::libraryDeleteTitleFormat, {A::text("title", title)}));
    // The Markdown copy is outside the record's folder: it stays, and the person is told where.
    DeletionWords::OneRecord record{.sharing = library_.sharing().deleteSharing(ids),
                                    .copyFolder = library_.openRecord().copyFolderName(row->id),
                                    .synced = library_.records().deletionsSync()};
    question.message = qText(DeletionWords::oneRecord(strings_, record));
    // A record received from someone else has nothing of its own to stop sharing.
    if (!record.sharing.receivedFrom && record.sharing.offersKeepMine())
      question.other =
          DestructiveQuestionSheet::Other{qText(strings_.words(L10n::deleteSharedKeepMine)), "library.delete.keepMine",
                                          [this, sharing = record.sharing] { stopSharingKeepingMine(sharing); }};
    // The id is copied, not the row: the list can change while the sheet is up, and the iterator
    // would then no longer be good.
    question.confirm = [library, id = row->id] {
      if (auto model = library.lock()) model->records().deleteRecord(id);
    };
    return question;
  }
  // Only those that can be deleted now are counted and asked about. Of 3 chosen with 2 deletable,
  // the title says 2 and recordingStays is set, so the message can tell that one is left.
  const auto deletable = library_.records().deletable(ids);
  if (deletable.empty()) return std::nullopt;
  DeletionWords::ManyRecords records{
      .count = static_cast<std::int64_t>(deletable.size()),
      .anyCopy =
          std::any_of(deletable.begin(), deletable.end(),
                      [&](const base::UUID& id) { return library_.openRecord().copyFolderName(id).has_value(); }),
      .recordingStays = deletable.size() < ids.size(),
      .sharedWith = {},
      .synced = library_.records().deletionsSync()};
  // Gathers each name once, in the order first met: two records shared with the same person add
  // that name a single time.
  for (const auto& id : deletable)
    for (const auto& name : library_.sharing().deleteSharing({id}).names())
      if (std::find(records.sharedWith.begin(), records.sharedWith.end(), name) == records.sharedWith.end())
        records.sharedWith.push_back(name);
  question.title = qText(strings_.fill(L10n::libraryDeleteTitleManyFormat, {A::count("count", records.count)}));
  question.message = qText(DeletionWords::manyRecords(strings_, records));
  // Captures the filtered set and not the chosen one, so the deletion covers the records the
  // person was told about, even if another becomes deletable while the sheet is open.
  question.confirm = [library, deletable] {
    if (auto model = library.lock()) model->records().deleteRecords(deletable);
  };
  return question;
}

void RecordQuestions::stopSharingKeepingMine(const DeleteSharing& sharing) {
  // The outcome is reported through a callback that can come after the window has closed. The
  // guarded pointer becomes null then, and the callback returns before it touches `this`, which
  // has to live as long as the window does. Success is silent.
  QPointer<QWidget> window(&window_);
  library_.sharing().stopSharingKeepingMine(sharing, [this, window](SharesDone done) {
    if (done || !window) return;
    tell(strings_.words(L10n::shareWithdrawFailed), strings_.words(L10n::shareWithdrawFailedOK));
  });
}

// The question is built before the selection moves, so a record that cannot be deleted leaves the
// selection as it was. A single record is then shown, so the sheet stands over the record it is
// about; for several the selection is not touched.
void RecordQuestions::askToDelete(const std::set<base::UUID>& ids) {
  auto question = deletion(ids);
  if (!question) return;
  if (ids.size() == 1) show(*ids.begin());
  ask(std::move(*question));
}

// Serves both the screen and the camera video. They share the button words and differ in title,
// detail, failure notice and the identifier of the confirm button.
std::optional<RecordQuestions::Question> RecordQuestions::videoRemoval(RecordedVideo video, const base::UUID& record) {
  if (library_.media().removalOffer(video, record) != ScreenRemovalOffer::available) return std::nullopt;
  // An unknown size is shown as zero bytes; it does not hold back the question.
  const std::string size =
      DisplayFormats::bytes(library_.media().recordingBytes(video, record).value_or(0), strings_.locale());
  const bool screen = video == RecordedVideo::screen;
  // The camera's words depend on whether a screen video of the open record stays beside it.
  const auto& open = library_.open();
  // True only when the record asked about is the open one and has a video. For a camera video of a
  // record that is not open, the words for a camera alone are used.
  const bool screenStays = open && open->id == record && open->hasVideo();
  const auto detail = screen        ? L10n::screenRemoveDetailFormat
                      : screenStays ? L10n::cameraRemoveDetailFormat
                                    : L10n::cameraRemoveDetailAloneFormat;
  std::weak_ptr<LibraryModel> library = library_.weak_from_this();
  return Question{.title = qText(strings_.words(screen ? L10n::screenRemoveTitle : L10n::cameraRemoveTitle)),
                  .message = qText(strings_.fill(detail, {A::text("size", size)})),
                  .act = qText(strings_.words(L10n::screenRemoveConfirm)),
                  .actIdentifier = screen ? "library.screen.remove.confirm" : "library.camera.remove.confirm",
                  .cancel = qText(strings_.words(L10n::screenRemoveCancel)),
                  .other = std::nullopt,
                  .confirm = [this, library, video, record, screen] {
                    auto model = library.lock();
                    // A model that is gone and a removal that succeeded both end quietly; only a
                    // failed removal reaches the notice.
                    if (!model || model->media().removeRecording(video, record)) return;
                    tell(strings_.words(screen ? L10n::screenRemoveFailed : L10n::cameraRemoveFailed),
                         strings_.words(L10n::screenRemoveFailedOK));
                  }};
}

void RecordQuestions::askToRemove(RecordedVideo video, const base::UUID& record) {
  auto question = videoRemoval(video, record);
  if (!question) return;
  show(record);
  ask(std::move(*question));
}

// Works on the open record alone: ids that are not among its images are passed over when the words
// are chosen, and if none is left there is no question. The chosen images follow the record's
// order, not that of the set.
std::optional<RecordQuestions::Question> RecordQuestions::imagesRemoval(const std::set<base::UUID>& images) const {
  const auto& open = library_.open();
  if (!open) return std::nullopt;
  std::vector<RecordingDetails::Image> chosen;
  for (const auto& image : open->images)
    if (images.contains(image.id)) chosen.push_back(image);
  if (chosen.empty()) return std::nullopt;
  // One image is asked about by its kind: what goes and which original stays.
  const auto words = chosen.size() == 1 ? L10n::imageRemoveSheet(strings_, chosen.front().kind)
                                        : L10n::imagesRemoveManySheet(strings_, chosen);
  std::weak_ptr<LibraryModel> library = library_.weak_from_this();
  return Question{.title = qText(words.title),
                  .message = qText(words.detail),
                  .act = qText(strings_.words(L10n::imagesRemoveConfirm)),
                  .actIdentifier = "library.images.remove.confirm",
                  .cancel = qText(strings_.words(L10n::imagesRemoveCancel)),
                  .other = std::nullopt,
                  .confirm = [library, images] {
                    if (auto model = library.lock()) (void)model->media().removeImages(images);
                  }};
}

void RecordQuestions::askToRemoveImages(const std::set<base::UUID>& images) {
  if (auto question = imagesRemoval(images)) ask(std::move(*question));
}

// The model decides whether these records can be merged and supplies the count, title and length;
// no answer from it means no question. The count goes in twice, as formatted text for the title
// and as a number for the message, whose wording depends on it.
std::optional<RecordQuestions::Question> RecordQuestions::merging(const std::set<base::UUID>& ids) {
  const auto asked = library_.output().mergeQuestion(ids);
  if (!asked) return std::nullopt;
  const std::string count = strings_.number(asked->count);
  const std::string title = asked->title.empty() ? strings_.words(L10n::libraryUntitled) : asked->title;
  const std::string length = DisplayFormats::maximumLength(asked->length, strings_.locale());
  return Question{.title = qText(strings_.fill(L10n::mergeTitleFormat, {A::text("count", count)})),
                  .message = qText(L10n::mergeMessage(strings_, title, length, asked->count)),
                  .act = qText(strings_.words(L10n::mergeConfirm)),
                  .actIdentifier = "library.merge.confirm",
                  .cancel = qText(strings_.words(L10n::mergeCancel)),
                  .other = std::nullopt,
                  .confirm = [this, ids] { merge(ids); }};
}

void RecordQuestions::askToMerge(const std::set<base::UUID>& ids) {
  if (auto question = merging(ids)) ask(std::move(*question));
}

// The merge call leaves a refusal in mergeRefused, which is read straight after it. Only lack of
// room is told here, with the bytes needed.
void RecordQuestions::merge(const std::set<base::UUID>& ids) {
  library_.output().mergeRecords(ids);
  const std::optional<MergeRefusal> refused = library_.output().mergeRefused.get();
  const auto* noRoom = refused ? std::get_if<MergeRefusal::NoRoom>(&refused->reason) : nullptr;
  if (!noRoom) return;  // other refusals are the list's and the menus' to tell
  // Cleared because it is told here; the refusals returned on above stay set for those who show
  // them.
  library_.output().mergeRefused.set(std::nullopt);
  const std::string size = DisplayFormats::bytes(noRoom->bytesNeeded, strings_.locale());
  tell(strings_.words(L10n::mergeNoRoomTitle), strings_.words(L10n::mergeNoRoomOK),
       strings_.fill(L10n::mergeNoRoomDetailFormat, {A::text("size", size)}));
}

// Offered only while the record's speakers can be reset. Of the outcomes, only `unreadable` brings
// up a notice; the others end without a word.
std::optional<RecordQuestions::Question> RecordQuestions::speakersReset(const base::UUID& record) {
  if (!library_.naming().canResetSpeakers(record)) return std::nullopt;
  std::weak_ptr<LibraryModel> library = library_.weak_from_this();
  return Question{
      .title = qText(strings_.words(L10n::resetSpeakersTitle)),
      .message = qText(strings_.words(L10n::resetSpeakersDetail)),
      .act = qText(strings_.words(L10n::resetSpeakersConfirm)),
      .actIdentifier = "library.speakers.reset.confirm",
      .cancel = qText(strings_.words(L10n::resetSpeakersCancel)),
      .other = std::nullopt,
      .confirm = [this, library, record] {
        auto model = library.lock();
        if (!model || model->naming().resetSpeakers(record) != LibraryNaming::SpeakersResetOutcome::unreadable) return;
        tell(strings_.words(L10n::resetSpeakersFailed), strings_.words(L10n::resetSpeakersOK));
      }};
}

void RecordQuestions::askToResetSpeakers(const base::UUID& record) {
  auto question = speakersReset(record);
  if (!question) return;
  show(record);
  ask(std::move(*question));
}

// Selects only on a change, so a record already selected is not selected again. With nothing
// selected the comparison differs and the record is selected.
void RecordQuestions::show(const base::UUID& record) {
  if (*library_.openRecord().selection != record) library_.openRecord().select(record);
}

// Opens the sheet without waiting: the call returns at once and the answer comes through the
// question's callbacks. The sheet deletes itself on closing.
void RecordQuestions::ask(Question question) {
  auto* sheet = new DestructiveQuestionSheet(std::move(question), &window_);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // Told after the answer's act has run, so a notice of its failure counts as a sheet still up.
  QObject::connect(
      sheet, &QDialog::finished, &window_,
      [this] {
        if (!notice_) closed.notify();
      },
      Qt::QueuedConnection);
  shown_ = sheet;
  sheet->open();
}

// The last sheet of a chain, so its closing tells `closed` with no further check. An empty detail
// leaves the notice with its message alone.
void RecordQuestions::tell(const std::string& message, const std::string& button, const std::string& detail) {
  auto* sheet = new QMessageBox(&window_);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setObjectName("library.question.failed");
  // Plain text keeps characters that look like markup from being read as rich text, which Qt would
  // otherwise detect by itself.
  sheet->setTextFormat(Qt::PlainText);
  sheet->setText(qText(message));
  if (!detail.empty()) sheet->setInformativeText(qText(detail));
  sheet->addButton(qText(button), QMessageBox::AcceptRole);
  sheet->setWindowModality(Qt::WindowModal);
  QObject::connect(sheet, &QDialog::finished, &window_, [this] { closed.notify(); });
  notice_ = sheet;
  sheet->open();
}

}  // namespace tallowmere::app
