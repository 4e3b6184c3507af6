#include "core/App/DiagnosticsMaker.hpp"

#include <memory>
#include <utility>

#include "core/App/AppModel.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Events/Events.hpp"
#include "core/Playback/RecordPlayer.hpp"
#include "core/Store/RecordStore.hpp"

namespace tallowmere {
namespace {

DiagnosticsBuilder::FolderChoice folderChoiceOf(const SetupModel::ChosenFolder& folder) {
  switch (folder.kind) {
    case SetupModel::ChosenFolder::Case::chosen:
      return DiagnosticsBuilder::FolderChoice::chosen;
    case SetupModel::ChosenFolder::Case::unreachable:
      return DiagnosticsBuilder::FolderChoice::unreachable;
    case SetupModel::ChosenFolder::Case::notChosen:
      break;
  }
  return DiagnosticsBuilder::FolderChoice::notChosen;
}

// The usage events waiting in the program's queue, from its counter.
std::int64_t queuedEvents(const std::shared_ptr<Events>& events) { return events ? events->count() : 0; }

}  // namespace

std::function<std::optional<DiagnosticsFile>()> diagnosticsMaker(
    AppModel& model, std::function<void(DiagnosticsBuilder::State&)> facts) {
  model.setup().refreshFolders();
  const AppModelState& now = model.state();
  DiagnosticsBuilder::State state{.environment = model.environment()};
  state.signing = model.environment().signing;
  state.engine = model.setup().engine();
  state.transcriptsFolder = folderChoiceOf(model.setup().transcriptsFolder());
  state.recordingsFolder = folderChoiceOf(model.setup().recordingsFolder());
  state.microphonePermission = model.environment().capture->microphonePermission();
  if (auto id = model.runningRecordingID()) state.active = DiagnosticsBuilder::Active{*id, model.recordingLength()};
  state.storeState = now.storeState;
  if (const auto& player = model.player()) {
    state.playbackStarted = player->started();
    state.playbackFailed = player->failed();
  }
  state.exportsCompleted = now.exportsCompleted;
  state.exportsFailed = now.exportsFailed;
  state.speakerResets = now.speakerResets;
  state.recordsMerged = now.recordsMerged;
  state.mergesFailed = now.mergesFailed;
  state.recordingsIncluded = now.recordingsIncluded;
  state.screenshotsTaken = now.screenshotsTaken;
  state.stillsSaved = now.stillsSaved;
  state.screenRecordingsRemoved = now.screenRecordingsRemoved;
  state.screenBytesFreed = now.screenBytesFreed;
  state.cameraRecordingsRemoved = now.cameraRecordingsRemoved;
  state.cameraPermission = now.cameraPermission;
  state.lastWholeExportRecords = now.lastWholeExportRecords;
  state.wholeExportsStopped = now.wholeExportsStopped;
  state.transcriptionTransport = model.setup().transport();
  // The daily state is the one usage-event fact this program keeps; nothing is sent yet.
  if (auto day = model.environment().settings.lastDailyStateDay())
    state.usageEvents = DiagnosticsBuilder::UsageEventFacts{.lastDailyState = AppModel::dayStart(*day)};
  else
    state.usageEvents = DiagnosticsBuilder::UsageEventFacts{};

  return [copied = std::move(state), facts = std::move(facts), weak = model.weak_from_this(),
          store = model.recordStore()]() -> std::optional<DiagnosticsFile> {
    auto held = weak.lock();
    if (!held) return std::nullopt;
    // Filled in a copy: the maker itself keeps no hold on the model.
    DiagnosticsBuilder::State state = copied;
    // The scan and the transcripts are the model's, read where they are read by its own workers.
    state.transcripts = std::shared_ptr<const TranscriptStore>(held, &held->transcriptStore());
    state.scan = held->store().scan(state.active ? std::optional(state.active->id) : std::nullopt, true,
                                    ScanTrigger::request);
    state.eventsQueued = queuedEvents(state.environment.events);
    if (state.environment.notifier) state.notificationPermission = state.environment.notifier->permission();
    if (store) {
      state.store = store->counts();
      state.sharing = store->sharingCounts();
      for (auto copy : {RecordRow::CopyState::written, RecordRow::CopyState::waiting, RecordRow::CopyState::moved})
        for (const auto& row : store->records(copy)) state.copies[row.id] = copy;
    }
    if (facts) facts(state);
    return DiagnosticsBuilder::make(state);
  };
}

}  // namespace tallowmere
