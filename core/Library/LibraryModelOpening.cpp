// Selecting records and keeping the open record in step with the store.
#include <algorithm>

#include "core/Capture/SessionClock.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/RecordImages.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// The states in which the record view offers the player only when the track files are there.
bool showsPlayerByAudio(const LibraryRowState& state) {
  return state.is<LibraryRowState::Transcribing>() || state.is<LibraryRowState::Failed>() ||
         state.is<LibraryRowState::Waiting>() || state.is<LibraryRowState::AllowanceUsed>();
}

bool hasTurn(const std::vector<DisplayLine>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const DisplayLine& line) { return line.turn() != nullptr; });
}

bool isTranscriptBody(const OpenRecord::Body& body) {
  return body.as<OpenRecord::Body::Lines>() || body.as<OpenRecord::Body::NoSpeech>();
}

}  // namespace

Timestamp LibraryModel::now() const { return Timestamp::inLocalZone(app_->environment().clock->wallTime()); }

// Makes one record, or none, the selection. A new one is built from its files by `reopen`, while
// the present one only goes through `refreshOpen`, which does as little as it can.
void LibraryModel::select(const std::optional<base::UUID>& id, std::optional<OpenSource> from) {
  // The line about a link just made belongs to its record only.
  if (*sharing().sentLine && (*sharing().sentLine)->recordID != id) sharing().sentLine.set(std::nullopt);
  // Set before the early return, so choosing the open record again also ends a selection of
  // several.
  selectedRecords.set(id ? std::set<base::UUID>{*id} : std::set<base::UUID>{});
  if (*selection == id) {
    refreshOpen();
    return;
  }
  // An edited name of the record being left is saved before another record opens.
  namingField().keepName();
  if (id && from) app_->environment().record(LibraryUsageEvents::recordOpened(*from, *id));
  selection.set(id);
  selectedImage.set(std::nullopt);
  selectedImages.set({});
  reopen();
}

// Several records cannot be open together: {} and {a} go to `select`, while {a, b} marks both rows
// and leaves nothing open.
void LibraryModel::selectRecords(const std::set<base::UUID>& ids) {
  if (ids.size() <= 1) {
    select(ids.empty() ? std::nullopt : std::optional(*ids.begin()), OpenSource::list);
    return;
  }
  selectedRecords.set(ids);
  // With no record selected there is no edited name to keep, no playback to pause and nothing to
  // close.
  if (!selection->has_value()) return;
  namingField().keepName();
  if (app_->player().isPlaying()) app_->player().pause();
  selection.set(std::nullopt);
  // With the selection empty, this releases the folder hold and clears the open record.
  reopen();
}

bool LibraryModel::audioHere(const base::UUID& id, const Path& folder) {
  const auto found = tracks(id, folder);
  // The emptiness test is needed because `all_of` is true for an empty list. A single missing
  // track makes the answer false.
  return found && !found->empty() &&
         std::all_of(found->begin(), found->end(), [](const Path& track) { return base::files::exists(track); });
}

// Builds the open record anew in layers: first the store's row, then the details file, then the
// transcript. A layer that cannot be read leaves the values of the one before, so a record whose
// folder is out of reach still opens with its row's title, time and length.
void LibraryModel::reopen() {
  // Every read below sees the record's files as the writes queued before left them.
  app_->onFileWriter([] {});
  // `exchange` empties `hold` before the release runs, so the same hold is not released twice.
  if (auto released = std::exchange(hold, std::nullopt); released && released->release) released->release();
  // Left empty when no row is found, so `refreshOpen` rebuilds the record should it turn up again.
  openedFrom.set(std::nullopt);
  const auto row = selection->has_value() ? records().listedRecord(**selection) : std::nullopt;
  if (!row) {
    setOpen(std::nullopt);
    return;
  }
  const Path folder = row->folder();
  const LibraryRowState shownState = records().state(*row);

  // Rebuilding the same record keeps its naming under way, its result and the people offered;
  // opening another drops what belonged to the one before.
  std::optional<NamingContext> kept = naming_->takeContext(row->id);
  if (!kept) {
    namingField_->cancelNaming();
    naming().selectedVoice.set(std::nullopt);
    naming().hoveredVoice.set(std::nullopt);
    clearTurnSelection();
  }

  OpenRecord record;
  record.id = row->id;
  record.title = row->title;
  record.startedAt = row->startedAt;
  record.length = row->length;
  record.state = shownState;
  // The body that follows from the state alone. It is replaced below only for states that show a
  // transcript, and only if one can be read.
  record.body = body(shownState, std::nullopt).value_or(OpenRecord::Body{});
  record.folder = folder;
  record.audioAvailable = row->audioAvailable;
  // The row's values this record was built from. `refreshOpen` compares them with later rows to
  // tell whether the files need reading again.
  openedFrom.set(OpenedFrom{row->detailsUpdatedAt, row->transcriptUpdatedAt, row->state, row->availability});

  if (row->availability == RecordRow::Availability::present) {
    // Taken before the folder is read, and kept until the next `reopen` or `close` releases it.
    hold = app_->holdAccess(folder);
    if (showsPlayerByAudio(shownState)) record.audioHere = audioHere(row->id, folder);
    if (auto details = DetailsStore::read(folder)) {
      record.title = details->title;
      record.length = details->length.value;
      record.startedAt = details->startedAt;
      record.screen = details->screen;
      record.source = details->source;
      record.file = details->file;
      record.camera = details->camera;
      record.images = RecordImages::ordered(details->images);
      for (const auto& image : record.images) {
        if (RecordImages::isPresent(image, folder)) continue;
        record.missingImages.insert(image.id);
        // Told once in the life of the model, however often the record is opened again.
        if (loggedMissingImages.insert(image.id).second)
          app_->environment().log->error(LogCategories::storage, ErrorCode::imagesMissing);
      }
      // Joins lie between recordings, so there is one fewer of them: 2 joins mean 3 merged
      // recordings.
      if (details->joins && !details->joins->empty()) record.mergedFrom = std::int64_t(details->joins->size()) + 1;
      record.systemOff = systemOff(*details);
      record.microphoneStretches = microphoneStretches(*details);
      // Attendee keys and, further down, speakers go into one set, so a person found in both is
      // counted once.
      std::set<std::string> names;
      for (const auto& attendee : details->presentAttendees()) names.insert(Attendees::key(attendee.name));
      if (auto transcript = app_->readTranscript(folder)) {
        // The context gets its own copies of the details and the transcript, which is why both can
        // still be used after it is moved into `publishNaming`.
        NamingContext context{row->id, folder, *details, *transcript, std::nullopt, std::nullopt, {}};
        if (kept) {
          // The result in memory is preferred over the stored one, so rebuilding the same record
          // does not lose it.
          context.result = std::move(kept->result);
          context.people = std::move(kept->people);
        } else {
          context.result = ResultStore::read(folder);
        }
        // Worked out from the result, so it must follow the branch that sets it.
        context.landing = NamingContext::land(context.details, context.result);
        naming().publishNaming(std::move(context));
        auto [lines, speakers] = linesAndSpeakers(*details, *transcript);
        names.insert(speakers.begin(), speakers.end());
        // A failed record with gaps shows the lines it has, along with the seconds missing. One
        // without gaps, like one still waiting, keeps the body of its state.
        if (shownState.is<LibraryRowState::Failed>() && transcript->hasGaps()) {
          record.missingSeconds = transcript->missingSeconds();
          record.body = OpenRecord::Body{OpenRecord::Body::Lines{std::move(lines)}};
        } else if (shownState.is<LibraryRowState::VoicesToName>() || shownState.is<LibraryRowState::None>()) {
          record.body = hasTurn(lines) ? OpenRecord::Body{OpenRecord::Body::Lines{std::move(lines)}}
                                       : OpenRecord::Body{OpenRecord::Body::NoSpeech{}};
        }
      }
      record.people = std::int64_t(names.size());
    }
  }
  // Without a readable transcript nothing was published above, so the version is raised here to
  // tell readers that the earlier context is gone.
  if (!naming_->context()) naming_->namingVersion.set(*naming().namingVersion + 1);
  setOpen(std::move(record));
  linesVersion.set(*linesVersion + 1);
  keepTurnSelection();
  naming().openPeople.set(naming().readPeople(row->id));
  if (namingField().editingVoice->has_value()) namingField().refreshSuggestions();
  syncPlayer();
}

// Brings the open record in step with the store at the least cost: nothing at all, a change of
// state and audio in place, or a full `reopen` when the files may differ.
void LibraryModel::refreshOpen() {
  if (!selection->has_value()) return;
  const auto row = records().listedRecord(**selection);
  if (!row) {
    // The selection stays as it is, so the record opens again once the store lists it.
    if (open()) close();
    return;
  }
  // After `showFromMemory` the store reports the transcript already on view. Taking over the row's
  // values here makes `sameFiles` true and spares a reread. The details time and availability must
  // still match, since changes to those have not been shown.
  if (openedFrom->has_value()) {
    const OpenedFrom& from = **openedFrom;
    // The transcript the store now reports is the one this model last showed from memory.
    if (heldWrite && row->transcriptUpdatedAt == heldWrite && row->detailsUpdatedAt == from.details &&
        row->availability == from.availability)
      openedFrom.set(OpenedFrom{row->detailsUpdatedAt, row->transcriptUpdatedAt, row->state, row->availability});
  }
  const bool sameFiles = openedFrom->has_value() && row->detailsUpdatedAt == (*openedFrom)->details &&
                         row->transcriptUpdatedAt == (*openedFrom)->transcript && row->state == (*openedFrom)->state &&
                         row->availability == (*openedFrom)->availability;
  if (!sameFiles || !open()) {
    reopen();
    return;
  }
  // Only progress or the queue moved: the state, a waiting body and whether the tracks are here.
  OpenRecord record = *open();
  const LibraryRowState now = records().state(*row);
  // Read before `setOpen`, so the comparison at the end can tell whether the player appeared or
  // went away.
  const bool offered = showsPlayer();
  // With an unchanged state only the track files can have come or gone, and that matters only
  // where the player depends on them.
  if (now == record.state) {
    if (!showsPlayerByAudio(now)) return;
    const bool here = audioHere(record.id, record.folder);
    if (here == record.audioHere) return;
    record.audioHere = here;
  } else {
    record.state = now;
    // A transcript on view is kept through a change of state. Any other body follows the state.
    if (!isTranscriptBody(record.body))
      if (auto shown = body(now, std::nullopt)) record.body = *shown;
    if (showsPlayerByAudio(now)) record.audioHere = audioHere(record.id, record.folder);
  }
  setOpen(std::move(record));
  if (showsPlayer() != offered) syncPlayer();
}

void LibraryModel::close() {
  if (auto released = std::exchange(hold, std::nullopt); released && released->release) released->release();
  setOpen(std::nullopt);
  openedFrom.set(std::nullopt);
}

RecordingStore::FolderAccessHold LibraryModel::holdAccessToImage(const Path& image) {
  // Images lie in an "images" folder inside the record's folder, so two steps up from
  // record/images/a.png give record, the folder to hold.
  return app_->holdAccess(image.parent_path().parent_path());
}

}  // namespace tallowmere
