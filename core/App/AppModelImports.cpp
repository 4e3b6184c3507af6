// The audio imports of the model: made with it, linked back to it weakly.
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AudioImports.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"

namespace tallowmere {

// Hands the audio imports a set of callbacks into recording control, the record store, the scans
// and the transcription queue, then builds the imports and passes their changes on to the model's
// own observers. Each callback holds the model weakly and locks it only for its own call, so the
// imports never keep the model alive. Once the model is gone, a callback returns a zero, empty or
// error value, or does nothing.
void AppModel::makeImports() {
  std::weak_ptr<AppModel> weak = weak_from_this();
  AudioImports::Links links;
  links.modelIsThere = [weak] { return !weak.expired(); };
  links.maximumSeconds = [weak] {
    auto model = weak.lock();
    return model ? model->recording_->maximumLengthSeconds() : 0.0;
  };
  links.folderForNewRecording = [weak] {
    auto model = weak.lock();
    return model ? model->store_->folderForNewRecording() : RecordingStore::NewRecordingPlace{};
  };
  // Without the model the answer is an ENOENT error naming the parent folder, so the caller gets a
  // failed result and not a path that was never made.
  links.makeRecordFolder = [weak](const Path& in, const Timestamp& start) -> base::files::FileResult<Path> {
    auto model = weak.lock();
    if (!model) return std::unexpected(base::files::FileError{ENOENT, "make record folder", in.string()});
    return model->store_->makeRecordFolder(in, start);
  };
  links.importFolder = [weak](const std::optional<Path>& folder) {
    auto model = weak.lock();
    if (!model) return;
    model->records_->setImportFolder(folder);
  };
  links.detailsWritten = [weak](const RecordingDetails& details, const Path& folder) {
    if (auto model = weak.lock())
      model->records_->recordFileWritten({RecordFileApplier::FileChange::Details{details, folder}}, std::nullopt);
  };
  links.waitForStore = [weak] {
    if (auto model = weak.lock()) model->records_->waitForStore();
  };
  links.folderRemoved = [weak] {
    if (auto model = weak.lock()) model->records_->requestScan(ScanReason::importFolderRemoved);
  };
  links.imported = [weak] {
    if (auto model = weak.lock()) model->transcriptions_->kick();
  };
  // The links are moved from here, so every callback must be set before this call.
  imports_ = AudioImports::make(environment_, mainQueue_, std::move(links));
  // The library and the status item read the imports through the model.
  importsSeen_ = imports_->changeNotifier().observe([weak] {
    if (auto model = weak.lock()) model->changed();
  });
}

}  // namespace tallowmere
