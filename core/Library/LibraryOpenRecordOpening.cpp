// Selecting records and keeping the open record in step with the store.
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryOpenRecord.hpp"

#include <algorithm>

#include "core/Capture/SessionClock.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/RecordImages.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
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
  // `reopen` and `refreshOpen` look for the tracks on disk only in these states; in others
  // `audioHere` and `audioFetchable` are not read again.
  return state.is<LibraryRowState::Transcribing>() || state.is<LibraryRowState::Failed>() ||
         state.is<LibraryRowState::Waiting>() || state.is<LibraryRowState::AllowanceUsed>();
}

// Lines can exist without any speech in them, so an empty list is not the test: without a turn,
// `reopen` shows `NoSpeech`.
bool hasTurn(const std::vector<DisplayLine>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const DisplayLine& line) { return line.turn() != nullptr; });
}

// Tells the bodies made from a transcript from those that follow from the state alone;
// `refreshOpen` replaces only the latter.
bool isTranscriptBody(const OpenRecord::Body& body) {
  return body.as<OpenRecord::Body::Lines>() || body.as<OpenRecord::Body::NoSpeech>();
}

}  // namespace

LibraryOpenRecord::LibraryOpenRecord(LibraryModel& model, LibraryPartHost& host)
    : LibraryPart(model, host),
      selection{model.changeNotifier()},
      selectedRecords{model.changeNotifier()},
      playWhenFetched{model.changeNotifier(), false},
      playFetchStopped{model.changeNotifier(), false},
      recordingFetches{model.changeNotifier()},
      openedFrom{model.changeNotifier()} {}

void LibraryOpenRecord::select(const std::optional<base::UUID>& id, std::optional<OpenSource> from) {
  // The line about a link just made belongs to its record only.
  if (*model_.sharing().sentLine && (*model_.sharing().sentLine)->recordID != id)
    model_.sharing().sentLine.set(std::nullopt);
  // Set ahead of the early return below. With several records selected `selection` is none
  // already, so selecting none would otherwise return with the old set still in place.
  selectedRecords.set(id ? std::set<base::UUID>{*id} : std::set<base::UUID>{});
  // Selecting the same record again only refreshes it: no opening is recorded and the selected
  // images stay.
  if (*selection == id) {
    refreshOpen();
    return;
  }
  // An edited name of the record being left is saved before another record opens.
  model_.namingField().keepName();
  if (id && from) model_.app().environment().record(LibraryUsageEvents::recordOpened(*from, *id));
  // Must be set before `reopen`, which takes the record to build from `selection`.
  selection.set(id);
  model_.media().selectedImage.set(std::nullopt);
  model_.media().selectedImages.set({});
  reopen();
}

void LibraryOpenRecord::selectRecords(const std::set<base::UUID>& ids) {
  // None or one is an ordinary selection: {} opens nothing and {A} opens A, while {A, B} marks
  // both and leaves no record open.
  if (ids.size() <= 1) {
    select(ids.empty() ? std::nullopt : std::optional(*ids.begin()), OpenSource::list);
    return;
  }
  selectedRecords.set(ids);
  // With nothing open there is no name to keep, no sound to pause and nothing to rebuild.
  if (!selection->has_value()) return;
  model_.namingField().keepName();
  if (model_.app().player().isPlaying()) model_.app().player().pause();
  selection.set(std::nullopt);
  // With `selection` now none, this releases the folder hold and sets the open record to none.
  reopen();
}

bool LibraryOpenRecord::audioHere(const base::UUID& id, const Path& folder) {
  const auto found = tracks(id, folder);
  // Each path is checked on disk because `tracks` may return one in the record's folder that was
  // never looked for. A record without tracks counts as not here.
  return found && !found->empty() &&
         std::all_of(found->begin(), found->end(), [](const Path& track) { return base::files::exists(track); });
}

bool LibraryOpenRecord::audioFetchable(const base::UUID& id) {
  if (!model_.app().recordingFetch()) return false;
  const auto rows = model_.app().recordingFiles(id);
  return std::any_of(rows.begin(), rows.end(), [](const RecordingFileRow& row) {
    return row.kind == SyncObjectKind::audio && !row.isOwn() && !row.isDeleted &&
           row.state != RecordingFileState::downloaded;
  });
}

void LibraryOpenRecord::readAudioPlace(OpenRecord& record) {
  record.audioHere = audioHere(record.id, record.folder);
  // The store is asked only when the audio is not here, so the two flags are never both true.
  record.audioFetchable = !record.audioHere && audioFetchable(record.id);
}

// Builds the record in layers: first from the store row, then over it what the details file says,
// then the transcript. A layer that cannot be read leaves the one below standing, so a record
// whose folder is out of reach still shows its title, date and length.
void LibraryOpenRecord::reopen() {
  // Every read below sees the record's files as the writes queued before left them.
  model_.app().onFileWriter([] {});
  // `hold` is emptied before the release runs, so the same hold is not released a second time by a
  // later call.
  if (auto released = std::exchange(hold, std::nullopt); released && released->release) released->release();
  openedFrom.set(std::nullopt);
  const auto row = selection->has_value() ? model_.records().listedRecord(**selection) : std::nullopt;
  if (!row) {
    model_.setOpen(std::nullopt);
    return;
  }
  const Path folder = row->folder();
  const LibraryRowState shownState = model_.records().state(*row);

  // Rebuilding the same record keeps its naming under way, its result and the people offered;
  // opening another drops what belonged to the one before.
  std::optional<NamingContext> kept = model_.naming().takeContext(row->id);
  if (!kept) {
    model_.namingField().cancelNaming();
    model_.naming().selectedVoice.set(std::nullopt);
    model_.naming().hoveredVoice.set(std::nullopt);
    model_.lines().clearTurnSelection();
  }

  OpenRecord record;
  record.id = row->id;
  record.title = row->title;
  record.startedAt = row->startedAt;
  record.length = row->length;
  record.state = shownState;
  record.body = model_.lines().body(shownState, std::nullopt).value_or(OpenRecord::Body{});
  record.folder = folder;
  record.audioAvailable = row->audioAvailable;
  // Takes the stamps of the row, not those found in the files. Should a file be newer than its
  // row, the row's stamp changes once the store catches up, and `refreshOpen` then reads the
  // record again.
  openedFrom.set(OpenedFrom{row->detailsUpdatedAt, row->transcriptUpdatedAt, row->state, row->availability});

  if (row->availability == RecordRow::Availability::present) {
    // The hold comes before the reads below, which need the folder, and stays in `hold` for as
    // long as the record is open.
    hold = model_.app().holdAccess(folder);
    if (showsPlayerByAudio(shownState)) readAudioPlace(record);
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
        if (model_.media().loggedMissingImages.insert(image.id).second)
          model_.app().environment().log->error(LogCategories::storage, ErrorCode::imagesMissing);
      }
      // `joins` counts what was added to the first recording, hence the one more: two joins make a
      // record merged from 3. Without joins the field stays unset.
      if (details->joins && !details->joins->empty()) record.mergedFrom = std::int64_t(details->joins->size()) + 1;
      record.systemOff = model_.lines().systemOff(*details);
      record.microphoneStretches = model_.lines().microphoneStretches(*details);
      // A set, so that an attendee who also appears among the transcript's speakers under the same
      // string is counted once in `people`.
      std::set<std::string> names;
      for (const auto& attendee : details->presentAttendees()) names.insert(Attendees::key(attendee.name));
      if (auto transcript = model_.app().readTranscript(folder)) {
        NamingContext context{row->id, folder, *details, *transcript, std::nullopt, std::nullopt, {}};
        if (kept) {
          context.result = std::move(kept->result);
          context.people = std::move(kept->people);
        } else {
          context.result = ResultStore::read(folder);
        }
        // Worked out last, since it depends on the result, whether kept from before or just read.
        context.landing = NamingContext::land(context.details, context.result);
        model_.naming().publishNaming(std::move(context));
        auto [lines, speakers] = model_.lines().linesAndSpeakers(*details, *transcript);
        names.insert(speakers.begin(), speakers.end());
        // A failed record with gaps shows the lines it has along with the seconds missing. One
        // without gaps keeps the body chosen from its state, as do the states named in neither
        // branch.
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
  if (!model_.naming().context()) model_.naming().namingVersion.set(*model_.naming().namingVersion + 1);
  // Handed over only when complete, so no half-built record is ever shown. The steps below work on
  // the open record and have to follow.
  model_.setOpen(std::move(record));
  model_.lines().linesVersion.set(*model_.lines().linesVersion + 1);
  model_.lines().keepTurnSelection();
  model_.naming().openPeople.set(model_.naming().readPeople(row->id));
  if (model_.namingField().editingVoice->has_value()) model_.namingField().refreshSuggestions();
  model_.lines().syncPlayer();
}

void LibraryOpenRecord::refreshOpen() {
  if (!selection->has_value()) return;
  const auto row = model_.records().listedRecord(**selection);
  if (!row) {
    // The record left the list: what is shown goes, but `selection` is not touched.
    if (model_.open()) close();
    return;
  }
  if (openedFrom->has_value()) {
    // Example: opened at transcript stamp 1, the model writes stamp 2 from memory and the store
    // then reports 2. Moving `openedFrom` to 2 makes the comparison below match and spares a
    // reread. If the details or availability changed as well, the old stamps stay and the record
    // is rebuilt. `from` points into `openedFrom`, so it must not be used after the `set`.
    const OpenedFrom& from = **openedFrom;
    // The transcript the store now reports is the one this model last showed from memory.
    if (heldWrite && row->transcriptUpdatedAt == heldWrite && row->detailsUpdatedAt == from.details &&
        row->availability == from.availability)
      openedFrom.set(OpenedFrom{row->detailsUpdatedAt, row->transcriptUpdatedAt, row->state, row->availability});
  }
  const bool sameFiles = openedFrom->has_value() && row->detailsUpdatedAt == (*openedFrom)->details &&
                         row->transcriptUpdatedAt == (*openedFrom)->transcript && row->state == (*openedFrom)->state &&
                         row->availability == (*openedFrom)->availability;
  if (!sameFiles || !model_.open()) {
    reopen();
    return;
  }
  // Only progress or the queue moved: the state, a waiting body and whether the tracks are here.
  OpenRecord record = *model_.open();
  const LibraryRowState now = model_.records().state(*row);
  // Read before `setOpen`, to be compared with the answer for the changed record at the end.
  const bool offered = model_.lines().showsPlayer();
  // In the same state only the place of the audio can differ. When it does not, the method leaves
  // without `setOpen`, so watchers are not told of a change that is none.
  if (now == record.state) {
    if (!showsPlayerByAudio(now)) return;
    const auto before = std::make_pair(record.audioHere, record.audioFetchable);
    readAudioPlace(record);
    if (std::make_pair(record.audioHere, record.audioFetchable) == before) return;
  } else {
    record.state = now;
    // The files are unchanged, so lines already shown stay whatever the new state. Another body
    // follows the state, or is kept when the state offers none.
    if (!isTranscriptBody(record.body))
      if (auto shown = model_.lines().body(now, std::nullopt)) record.body = *shown;
    if (showsPlayerByAudio(now)) readAudioPlace(record);
  }
  model_.setOpen(std::move(record));
  // The player is synced only when it appears or disappears; plain progress must not disturb what
  // is loaded.
  if (model_.lines().showsPlayer() != offered) model_.lines().syncPlayer();
}

void LibraryOpenRecord::close() {
  // Gives back the folder and forgets the stamps, but leaves `selection` as it is.
  if (auto released = std::exchange(hold, std::nullopt); released && released->release) released->release();
  model_.setOpen(std::nullopt);
  openedFrom.set(std::nullopt);
}

RecordingStore::FolderAccessHold LibraryOpenRecord::holdAccessToImage(const Path& image) {
  // Two steps up, because an image lies in a folder inside the record's: `record/sub/a.png` gives
  // `record/sub`, then `record`. A path of another depth would hold the wrong folder.
  return model_.app().holdAccess(image.parent_path().parent_path());
}

}  // namespace tallowmere
