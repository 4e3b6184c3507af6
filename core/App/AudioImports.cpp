// Taking files in, the queue, refusals, stopping an import and the cleaning at launch. The
// steps of one import are in AudioImportsRun.cpp.
#include "core/App/AudioImports.hpp"

#include "base/MainQueue.hpp"
#include "core/App/AudioImportEvents.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Recordings/Trash.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

using marlowgate::LogValue;

std::shared_ptr<AudioImports> AudioImports::make(AppEnvironment environment, base::MainQueue& mainQueue, Links links) {
  return std::shared_ptr<AudioImports>(new AudioImports(std::move(environment), mainQueue, std::move(links)));
}

AudioImports::AudioImports(AppEnvironment environment, base::MainQueue& mainQueue, Links links)
    : environment_(std::move(environment)),
      mainQueue_(mainQueue),
      links_(std::move(links)),
      notifier_(mainQueue),
      work_(std::make_unique<base::SerialQueue>("app.tallowmere.import")) {}

AudioImports::~AudioImports() {
  // The decoding stops at its next write; its folder stays "importing" for the next launch.
  if (current_) current_->cancelled->store(true);
  work_.reset();
}

std::int64_t AudioImports::add(const std::vector<Path>& files, std::function<void(const base::UUID&)> onFirstRecord) {
  if (!links_.modelIsThere() || files.empty()) return 0;
  std::int64_t staged = 0;
  for (const Path& file : files) {
    const std::string extension = AudioImporter::kindOf(file);
    const std::string name = file.filename().string();
    if (!AudioImporter::accepts(file)) {
      refuse(ImportRefusal{ImportRefusal::Kind{name}}, extension);
      continue;
    }
    Entry entry;
    const base::UUID id = base::UUID::random();
    auto copy = AudioImporter::stage(file, stagingFolder(), id);
    if (!copy) {
      // Nothing of a file that could not be copied waits for the next launch.
      (void)base::files::removeItem(stagingFolder() / id.text());
      refuse(ImportRefusal{ImportRefusal::Undecodable{name}}, extension);
      continue;
    }
    entry.staged = std::move(*copy);
    entry.first = staged == 0;
    waiting_.push_back(std::move(entry));
    ++staged;
  }
  if (staged > 0) onFirstRecord_ = std::move(onFirstRecord);
  runNext();
  return staged;
}

void AudioImports::clearRefusal() { set(refusal_, std::nullopt); }

void AudioImports::refuse(const ImportRefusal& refusal, std::string_view extension) {
  if (!links_.modelIsThere()) return;
  const ErrorCode code = AudioImportEvents::code(refusal);
  environment_.log->error(LogCategories::storage, code,
                          {{"kind", LogValue::token(AudioImportEvents::importedKind(extension))}});
  environment_.record(AudioImportEvents::errorShown(code));
  // Only the oldest refusal not yet shown is kept; later ones are logged and counted.
  if (!refusal_) set(refusal_, refusal);
}

void AudioImports::runNext() {
  if (running_ || waiting_.empty()) return;
  auto run = std::make_shared<Run>();
  run->entry = std::move(waiting_.front());
  waiting_.pop_front();
  running_ = true;
  current_ = run;
  run->startedAt = environment_.clock->wallTime();
  environment_.log->event(LogCategories::storage, LogEvent::importStarted,
                          {{"kind", LogValue::token(AudioImportEvents::importedKind(run->entry.staged.kind))}});
  std::weak_ptr<AudioImports> weak = weak_from_this();
  base::MainQueue* main = &mainQueue_;
  const Path copy = run->entry.staged.copy;
  work_->async([weak, main, run, copy] {
    auto facts = AudioImporter::facts(copy);
    main->post([weak, run, facts] {
      if (auto self = weak.lock()) self->factsRead(run, facts);
    });
  });
}

// The end of every import once the model was there: its staged copy goes, the next one starts.
void AudioImports::finish(const Entry& entry) {
  (void)base::files::removeItem(stagingFolder() / entry.staged.id.text());
  current_.reset();
  running_ = false;
  runNext();
}

bool AudioImports::stop(const base::UUID& recordID) {
  if (!current_ || current_->entry.recordID != recordID) return false;
  auto run = current_;
  run->cancelled->store(true);
  // The decoding, if under way, returns at its next write; afterwards nothing writes any more.
  work_->sync([] {});
  endAccess(*run);
  if (!run->recordFolder.empty()) links_.importFolder(std::nullopt);
  set(active_, std::nullopt);
  setProgress(0);
  environment_.log->info(LogCategories::storage, "import.stopped",
                         {{"kind", LogValue::token(AudioImportEvents::importedKind(run->entry.staged.kind))}});
  finish(run->entry);
  return true;
}

void AudioImports::stopAll() {
  // The waiting files go first, so that the stop of the running one starts none of them.
  for (const auto& entry : waiting_) (void)base::files::removeItem(stagingFolder() / entry.staged.id.text());
  waiting_.clear();
  if (current_) stop(current_->entry.recordID);
}

std::int64_t AudioImports::removeAbandoned(const RecordingStore::Scan& scan) {
  if (!links_.modelIsThere()) return 0;
  std::int64_t moved = 0;
  for (const auto& found : scan.recordings) {
    const auto* readable = found.readable();
    if (!readable || readable->details.state != RecordingDetails::State::importing) continue;
    const auto& file = readable->details.file;
    const Path folder = readable->folder;
    const bool copyThere =
        file && base::files::exists(folder / (std::string(AudioImporter::copyStem) + "." + file->kind));
    if (!copyThere && !base::files::exists(folder / trackName)) continue;
    if (!environment_.files.trash->trash(folder)) continue;
    ++moved;
    environment_.log->error(LogCategories::storage, ErrorCode::importAbandoned,
                            {{"kind", LogValue::token(AudioImportEvents::importedKind(file ? file->kind : ""))}});
  }
  (void)base::files::removeItem(stagingFolder());
  return moved;
}

void AudioImports::setProgress(double value) { set(progress_, value); }

Timestamp AudioImports::now() const { return Timestamp::inLocalZone(environment_.clock->wallTime()); }

}  // namespace tallowmere
