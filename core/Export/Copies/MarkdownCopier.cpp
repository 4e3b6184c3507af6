/*
 * Writes and refreshes the Markdown copies of transcripts, with the record store's row as the
 * lasting memory of each copy. Public calls that change files hand their work to one serial queue,
 * so `pending_` and `generations_` need no lock. An edit either writes a first copy at once
 * through writeNew, or is put in `pending_` and reaches rewrite when its timer fires or flush
 * runs. Both writers gather their input first, then resolve the folder, write the file and record
 * the outcome as written or waiting; rewrite can also record moved, after which edits are ignored.
 */
#include "core/Export/Copies/MarkdownCopier.hpp"

#include <algorithm>
#include <cctype>

#include "base/Files.hpp"
#include "base/MainQueue.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Events/LibraryEvents.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Recordings/FolderAccess.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/TranscriptOutput/TranscriptFile.hpp"
#include "core/TranscriptOutput/TranscriptInput.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

using marlowgate::LogValue;
using CopyState = RecordRow::CopyState;

namespace {

// An edit without a reason, such as userNameEntry, gives nullopt, and edited() then leaves the
// copy alone.
std::optional<CopyReason> reasonOf(RecordStore::Edit edit) {
  switch (edit) {
    case RecordStore::Edit::title:
      return CopyReason::titleChanged;
    case RecordStore::Edit::attendees:
      return CopyReason::attendeesChanged;
    case RecordStore::Edit::transcript:
      return CopyReason::speakersNamed;
    case RecordStore::Edit::turnMoved:
      return CopyReason::turnMoved;
    case RecordStore::Edit::speakersReset:
      return CopyReason::speakersReset;
    case RecordStore::Edit::userNameEntry:
      break;
  }
  return std::nullopt;
}

// Only these edits can bring about a first copy. A title or attendee change merely updates a copy
// that already has a state in its row.
bool isTranscriptEdit(RecordStore::Edit edit) {
  return edit == RecordStore::Edit::transcript || edit == RecordStore::Edit::turnMoved ||
         edit == RecordStore::Edit::speakersReset;
}

bool hasTranscript(RecordRow::State state) {
  return state == RecordRow::State::transcribed || state == RecordRow::State::held || state == RecordRow::State::named;
}

// Access to a folder for as long as the value lives; a refusal is no error by itself.
class FolderVisit {
 public:
  // The initialisers run in the order the members are declared, so `folder_` must stay declared
  // before `started_`, whose value comes from using it.
  FolderVisit(FolderAccess& folders, std::filesystem::path folder)
      : folders_(folders), folder_(std::move(folder)), started_(folders_.startAccess(folder_)) {}
  ~FolderVisit() {
    // Only an access that was granted is given back, which keeps starts and stops paired.
    if (started_) folders_.stopAccess(folder_);
  }
  // A copy would stop the same access a second time when it is destroyed.
  FolderVisit(const FolderVisit&) = delete;
  FolderVisit& operator=(const FolderVisit&) = delete;

 private:
  FolderAccess& folders_;
  std::filesystem::path folder_;
  bool started_;
};

// The overload taking an error code doesn't throw on a file system error; such a failure reads as
// "not there".
bool isThere(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

struct MarkdownCopier::Input {
  TranscriptInput transcript;
  RecordingDetails details;
};

// `settings_` is built from the member `parts_`, since the parameter has already been moved from.
// This needs `parts_` to stay declared ahead of `settings_`.
MarkdownCopier::MarkdownCopier(Parts parts) : parts_(std::move(parts)), settings_(parts_.settings) {}

// Timers handed to `parts_.schedule` hold only a weak pointer to this flag, so one that fires
// after the reset returns without using the copier.
MarkdownCopier::~MarkdownCopier() { alive_.reset(); }

Timestamp MarkdownCopier::now() const { return Timestamp::inLocalZone(parts_.clock->wallTime()); }
// The setting is read when the queued work runs, not when it was queued. writeNew doesn't ask, so
// its callers must.
bool MarkdownCopier::copiesOn() const { return settings_.library().markdownCopyOn(); }

// ---- the calls, each carried out on the copier's queue ----

void MarkdownCopier::recordEdited(const base::UUID& recordID, RecordStore::Edit edit) {
  // The ID is captured by value because the caller's reference may be gone by the time the queue
  // gets to it.
  queue_.async([this, recordID, edit] { edited(recordID, edit); });
}

void MarkdownCopier::retryWaiting() {
  queue_.async([this] {
    if (!copiesOn()) return;
    for (const auto& row : parts_.store->records(CopyState::waiting)) {
      if (row.isDeleted()) continue;
      // A waiting row with a file name already had a copy, which is brought up to date. One
      // without a name never got its first file. Passing false loses no owed rename, as rewrite
      // also reads the flag kept in the row.
      if (row.markdownFileName) {
        rewrite(row.id, CopyReason::completed, false);
      } else {
        writeNew(row, CopyReason::completed);
      }
    }
  });
}

void MarkdownCopier::writeHeldCopies() {
  queue_.async([this] {
    if (!copiesOn()) return;
    for (const auto& row : parts_.store->records()) {
      // Any copy state rules a row out, so copies that are waiting or were moved are not written
      // anew here.
      if (row.isDeleted() || row.state != RecordRow::State::held || row.markdownState) continue;
      if (row.availability != RecordRow::Availability::present) continue;
      writeNew(row, CopyReason::completed);
    }
  });
}

void MarkdownCopier::flush() {
  queue_.sync([this] {
    // The map is emptied before the rewrites run. The timers of these entries still fire later,
    // but fire() finds no entry for them and does nothing.
    auto waiting = std::move(pending_);
    pending_.clear();
    for (const auto& [id, entry] : waiting) rewrite(id, entry.reason, entry.renameOwed);
  });
}

void MarkdownCopier::waitUntilIdle() {
  queue_.sync([] {});
}

void MarkdownCopier::edited(const base::UUID& recordID, RecordStore::Edit edit) {
  auto row = parts_.store->record(recordID);
  auto reason = reasonOf(edit);
  if (!row || row->isDeleted() || !reason) return;
  if (row->markdownState == CopyState::moved) return;
  if (row->markdownState) {
    if (!copiesOn()) return;
    // No file exists yet, so there is nothing to rename or to gather a burst for, and the first
    // copy is tried at once.
    if (row->markdownState == CopyState::waiting && !row->markdownFileName)
      return writeNew(*row, CopyReason::completed);
    return schedule(recordID, *reason, edit == RecordStore::Edit::title);
  }
  if (isTranscriptEdit(edit) && copiesOn() && hasTranscript(row->state)) writeNew(*row, CopyReason::completed);
}

// Each edit starts a new timer and leaves the older ones running; the generation tells which one
// counts. If a title edit gets generation 1 and an attendee edit of the same record follows with
// 2, timer 1 finds 2 and stops, and timer 2 makes one rewrite with the reason attendeesChanged and
// the rename still owed.
void MarkdownCopier::schedule(const base::UUID& recordID, CopyReason reason, bool titleChanged) {
  auto& entry = pending_[recordID];
  entry.reason = reason;
  entry.renameOwed = entry.renameOwed || titleChanged;  // a later edit of the burst keeps the rename
  // The counter is shared by all records and isn't reset when an entry is erased, so an old timer
  // can't match an entry created later for the same record.
  entry.generation = ++generations_;
  auto generation = entry.generation;
  std::weak_ptr<bool> alive = alive_;
  // The work may run on any thread, so it touches no copier state itself and only passes on to the
  // queue.
  auto fireLater = [this, alive, recordID, generation] {
    if (!alive.lock()) return;
    queue_.async([this, recordID, generation] { fire(recordID, generation); });
  };
  if (parts_.schedule) {
    parts_.schedule(coalesceSeconds, fireLater);
  } else {
    queue_.asyncAfter(
        std::chrono::duration_cast<base::SerialQueue::Duration>(std::chrono::duration<double>(coalesceSeconds)),
        [this, recordID, generation] { fire(recordID, generation); });
  }
}

void MarkdownCopier::fire(const base::UUID& recordID, std::uint64_t generation) {
  auto found = pending_.find(recordID);
  if (found == pending_.end() || found->second.generation != generation) return;  // a later edit took over
  // The entry is copied first because erasing it invalidates `found`.
  Pending entry = found->second;
  pending_.erase(found);
  rewrite(recordID, entry.reason, entry.renameOwed);
}

// ---- writing ----

std::optional<MarkdownCopier::Input> MarkdownCopier::input(const RecordRow& row) const {
  std::filesystem::path folder(row.folderPath);
  auto hold = parts_.holdAccess ? parts_.holdAccess(folder) : RecordingStore::FolderAccessHold{};
  auto details = DetailsStore::read(folder);
  auto transcript = parts_.transcripts->read(folder);
  // Access is released before the results are checked, so the early return below doesn't keep it.
  // With nullopt, for missing details, a missing transcript or one with gaps, both writers stop
  // without changing the row.
  if (hold.release) hold.release();
  if (!details || !transcript || transcript->hasGaps()) return std::nullopt;
  auto made = TranscriptInput::fromRecord(*transcript, *details, settings_.transcription().userName());
  // `details` may only be moved here, after fromRecord has read it.
  return Input{std::move(made), std::move(*details)};
}

void MarkdownCopier::recordOutcome(CopyReason reason, usage::CopyOutcome outcome) {
  if (parts_.record) parts_.record(events::markdownCopyWritten(reason, outcome));
}

void MarkdownCopier::becomeWaiting(const RecordRow& row, ErrorCode code, CopyReason reason, Timestamp at) {
  // The check uses the row passed in, so the caller must pass one whose state is current.
  if (row.markdownState == CopyState::waiting) return;  // failing again is silent
  parts_.log->error(LogCategories::transcript, code);
  parts_.store->edits().setCopy(row.id, CopyState::waiting, std::nullopt, std::nullopt, std::nullopt, at);
  recordOutcome(reason, usage::CopyOutcome::waiting);
}

void MarkdownCopier::writeNew(const RecordRow& row, CopyReason reason) {
  auto gathered = input(row);
  if (!gathered) return;
  Timestamp at = now();
  auto bookmark = settings_.library().transcriptsFolderBookmark();
  auto folder = bookmark ? parts_.folders->resolve(*bookmark) : std::nullopt;
  // Having no chosen folder and having one that can't be resolved are treated alike: the row waits
  // until retryWaiting or another edit tries again.
  if (!folder) return becomeWaiting(row, ErrorCode::transcriptFolderUnreachable, reason, at);
  FolderVisit visit(*parts_.folders, *folder);
  auto base = TranscriptFile::base(gathered->details.startedAt, gathered->details.title);
  // Rendering is left to a callback because the text needs the stem, which is only known once
  // write() supplies it.
  auto written = TranscriptFile::write(
      *folder, base, [&](const std::string& stem) { return TranscriptRenderer::render(gathered->transcript, stem); });
  if (!written) return becomeWaiting(row, ErrorCode::transcriptWriteFailed, reason, at);
  auto kept = parts_.folders->makeBookmark(*folder);
  // If no fresh bookmark can be made, the one just used is stored, so a written row has a bookmark
  // for rewrite to resolve.
  parts_.store->edits().setCopy(row.id, CopyState::written, *written, kept ? kept : bookmark, at, at);
  parts_.log->event(LogCategories::transcript, LogEvent::transcriptSaved,
                    {{"reason", LogValue::token(usage::logToken(reason))}});
  recordOutcome(reason, usage::CopyOutcome::written);
  if (parts_.mainQueue && parts_.notifier) {
    auto notifier = parts_.notifier;
    AppNotification saved{AppNotification::TranscriptSaved{*written, row.id}};
    // The closure holds its own share of the notifier and doesn't capture the copier, so it can
    // run after the copier is gone. Only first copies are announced; rewrite shows nothing.
    parts_.mainQueue->post([notifier, saved] { notifier->show(saved); });
  }
}

void MarkdownCopier::rewrite(const base::UUID& recordID, CopyReason reason, bool renameOwed) {
  // Setting and row are looked at again because both may have changed while the edit waited for
  // its timer.
  if (!copiesOn()) return;
  auto row = parts_.store->record(recordID);
  if (!row || row->isDeleted() || !row->markdownFileName || !row->markdownFolderBookmark) return;
  auto gathered = input(*row);
  if (!gathered) return;
  Timestamp at = now();
  bool newNameDue = renameOwed || reason == CopyReason::titleChanged || row->markdownRenameDue;

  // The copy's own folder is used here, not the one chosen now, so choosing another folder leaves
  // existing copies where they are.
  auto folder = parts_.folders->resolve(*row->markdownFolderBookmark);
  if (!folder) {
    becomeWaiting(*row, ErrorCode::transcriptFolderUnreachable, reason, at);
    // The pending entry is already gone at this point, so an owed rename has to be kept in the
    // row. The next rewrite picks it up through markdownRenameDue.
    if (newNameDue && !row->markdownRenameDue) parts_.store->edits().setCopyRenameDue(true, recordID, at);
    return;
  }
  FolderVisit visit(*parts_.folders, *folder);
  std::string name = *row->markdownFileName;
  if (!isThere(*folder / name)) {
    parts_.store->edits().setCopy(recordID, CopyState::moved, std::nullopt, std::nullopt, std::nullopt, at);
    if (row->markdownRenameDue) parts_.store->edits().setCopyRenameDue(false, recordID, at);
    parts_.log->event(LogCategories::transcript, LogEvent::transcriptCopySkippedMoved);
    recordOutcome(reason, usage::CopyOutcome::moved);
    return;
  }
  auto base = TranscriptFile::base(gathered->details.startedAt, gathered->details.title);
  std::string stem;
  // A name that already fits the title is kept, number included: with the base "Talk", a file
  // whose stem is "Talk (2)" isn't renamed.
  if (newNameDue && !isForm(name, base)) {
    std::string renamed;
    for (std::int64_t n = 1;; ++n) {
      renamed = TranscriptFile::fileName(base, n);
      if (!isThere(*folder / renamed)) break;
    }
    // Should a file take the name between the check above and this move, the move fails instead of
    // overwriting it.
    auto moved = base::files::moveWithoutReplacing(*folder / name, *folder / renamed);
    if (!moved) {
      parts_.log->error(LogCategories::transcript, ErrorCode::transcriptCopyRenameFailed,
                        {{"status", LogValue::status(moved.error().code)}});
      if (row->markdownRenameDue) parts_.store->edits().setCopyRenameDue(false, recordID, at);
      return;
    }
    // The new name is stored before the text is written, so the row points at the right file even
    // if the writing then fails.
    parts_.store->edits().setCopy(recordID, CopyState::written, renamed, std::nullopt, std::nullopt, at);
    name = renamed;
    reason = CopyReason::renamed;
    stem = TranscriptFile::stem(renamed);
  } else {
    // The stem follows the file's own name when that fits the title, with its number. Otherwise,
    // with no rename due, the text uses the plain base although the file keeps its differing name.
    stem = isForm(name, base) ? TranscriptFile::stem(name) : base;
  }
  if (row->markdownRenameDue) parts_.store->edits().setCopyRenameDue(false, recordID, at);

  auto text = TranscriptRenderer::render(gathered->transcript, stem);
  if (!base::files::writeAtomically(*folder / name, text)) {
    // A rename above may have changed the row from waiting to written. The old row would still say
    // waiting, and becomeWaiting would then return without recording this failure.
    auto current = parts_.store->record(recordID);
    return becomeWaiting(current.value_or(*row), ErrorCode::transcriptWriteFailed, reason, at);
  }
  parts_.store->edits().setCopy(recordID, CopyState::written, std::nullopt, std::nullopt, at, at);
  parts_.log->event(LogCategories::transcript, LogEvent::transcriptSaved,
                    {{"reason", LogValue::token(usage::logToken(reason))}});
  recordOutcome(reason, usage::CopyOutcome::written);
}

// ---- questions of the library ----

bool MarkdownCopier::isForm(const std::string& name, const std::string& base) {
  std::string suffix(TranscriptFile::suffix);
  if (name == base + suffix) return true;
  if (!name.ends_with(suffix)) return false;
  std::string stem = name.substr(0, name.size() - suffix.size());
  std::string opening = base + " (";
  if (!stem.starts_with(opening) || !stem.ends_with(")")) return false;
  // For the base "Talk" and the stem "Talk (12)", the opening has 6 of the 9 characters and the
  // closing parenthesis 1, which leaves the 2 of "12".
  std::string number = stem.substr(opening.size(), stem.size() - opening.size() - 1);
  // all_of is true for an empty range, so "Talk ()" has to be ruled out separately. The unsigned
  // parameter matters because isdigit is undefined for negative values, which bytes of non-ASCII
  // names can be.
  return !number.empty() && std::ranges::all_of(number, [](unsigned char c) { return std::isdigit(c); });
}

std::optional<std::string> MarkdownCopier::folderName(const RecordRow& row) const {
  auto bookmark =
      row.markdownFolderBookmark ? row.markdownFolderBookmark : settings_.library().transcriptsFolderBookmark();
  if (!bookmark) return std::nullopt;
  auto folder = parts_.folders->resolve(*bookmark);
  if (!folder) return std::nullopt;
  auto name = folder->lexically_normal().filename();
  // A path that ends in a slash has an empty file name: "/a/Notes/" needs the step to its parent
  // "/a/Notes" to give "Notes".
  if (name.empty()) name = folder->lexically_normal().parent_path().filename();
  return name.string();
}

std::optional<std::filesystem::path> MarkdownCopier::location(const RecordRow& row) const {
  if (row.markdownState != CopyState::written || !row.markdownFileName || !row.markdownFolderBookmark) {
    return std::nullopt;
  }
  auto folder = parts_.folders->resolve(*row.markdownFolderBookmark);
  if (!folder) return std::nullopt;
  // The visit covers just the check below and ends on return, so the path is handed back without
  // folder access being held for the caller.
  FolderVisit visit(*parts_.folders, *folder);
  auto file = *folder / *row.markdownFileName;
  if (!isThere(file)) return std::nullopt;
  return file;
}

}  // namespace tallowmere
