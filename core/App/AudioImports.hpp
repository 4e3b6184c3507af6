#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/Files.hpp"
#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Library/ImportRefusal.hpp"
#include "core/Media/AudioImporter.hpp"
#include "core/Recordings/RecordingStore.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {

// Turns audio and video files into records of their own. Files are taken in at once (copied to
// the staging folder "Importing" of the data folder) and imported one at a time, oldest first:
// each gets a record folder like a recording's, holding the moved copy, its sound decoded into
// "file.caf" and "details.json" (state "importing" while it decodes, then "finished"). The
// interface watches which record is being imported, how far it got, and why a file was refused.
//
// Main thread only; the facts and the decoding run on the imports' own queue and come back
// through the main queue, holding the imports weakly.
class AudioImports : public std::enable_shared_from_this<AudioImports> {
 public:
  using Path = std::filesystem::path;

  // What the imports ask of the application model. Each link does nothing (or answers its
  // fallback) once the model is gone; `modelIsThere` tells whether it still is.
  struct Links {
    std::function<bool()> modelIsThere = [] { return false; };
    // The longest recording allowed, in seconds.
    std::function<double()> maximumSeconds = [] { return 0.0; };
    std::function<RecordingStore::NewRecordingPlace()> folderForNewRecording;
    // Claims a new record folder for that start inside the recordings folder.
    std::function<base::files::FileResult<Path>(const Path& in, const Timestamp& start)> makeRecordFolder;
    // The folder now being written by an import, or none; the folder watch leaves it alone.
    std::function<void(const std::optional<Path>&)> importFolder = [](const std::optional<Path>&) {};
    // Details written into a record folder, for the record store.
    std::function<void(const RecordingDetails&, const Path&)> detailsWritten = [](const RecordingDetails&,
                                                                                  const Path&) {};
    // Returns once the record store has taken in the pending work.
    std::function<void()> waitForStore = [] {};
    // A record folder was removed again: the store should learn it from a scan.
    std::function<void()> folderRemoved = [] {};
    // A record was imported: the transcription queue may take it.
    std::function<void()> imported = [] {};
  };

  static std::shared_ptr<AudioImports> make(AppEnvironment environment, base::MainQueue& mainQueue, Links links);
  ~AudioImports();
  AudioImports(const AudioImports&) = delete;
  AudioImports& operator=(const AudioImports&) = delete;

  // Stages every accepted file and queues it; refused files go to `refusal`, the log and a usage
  // event. `onFirstRecord`, when some file was staged, replaces the earlier one and is told the
  // first staged file's record once the store holds it. Answers how many files were staged.
  std::int64_t add(const std::vector<Path>& files, std::function<void(const base::UUID&)> onFirstRecord = {});

  // Nothing running and nothing waiting.
  bool isIdle() const { return !running_ && waiting_.empty(); }
  // The record now being written, how far its decoding got (0 to 1), and the oldest refusal
  // the interface has not cleared yet.
  const std::optional<base::UUID>& active() const { return active_; }
  double progress() const { return progress_; }
  const std::optional<ImportRefusal>& refusal() const { return refusal_; }
  // The interface clears the refusal once shown, so that the next one can appear.
  void clearRefusal();
  base::ChangeNotifier& changeNotifier() { return notifier_; }

  // Stops the running import of that record and returns once nothing writes into its folder any
  // more; its staged copy is removed and the next file starts. The record folder is the caller's:
  // deleting the record moves it to the Trash, and one left behind is removed at the next launch.
  // True when that record was being imported.
  bool stop(const base::UUID& recordID);
  // Stops the running import as `stop` does and drops every file still waiting, with its staged
  // copy: when everything is deleted, no import may write a record folder afterwards.
  void stopAll();

  // At launch: moves to the Trash the record folders a previous run left "importing" (those with
  // their copy or their track; an empty one is left alone) and empties the staging folder.
  // Answers how many folders were moved.
  std::int64_t removeAbandoned(const RecordingStore::Scan& scan);

  // The staging folder.
  Path stagingFolder() const { return environment_.dataFolder / "Importing"; }
  static constexpr const char* trackName = "file.caf";

 private:
  struct Entry {
    AudioImporter::Staged staged;
    bool first = false;
    base::UUID recordID = base::UUID::random();
  };
  // The import under way, from its facts to the end of its decoding.
  struct Run {
    Entry entry;
    base::Clock::WallTime startedAt;
    AudioImporter::Facts facts;
    Path recordFolder;
    RecordingDetails details;
    bool accessStarted = false;
    Path accessed;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
  };

  AudioImports(AppEnvironment environment, base::MainQueue& mainQueue, Links links);
  void refuse(const ImportRefusal& refusal, std::string_view extension);
  void runNext();
  void factsRead(const std::shared_ptr<Run>& run, const std::optional<AudioImporter::Facts>& facts);
  bool makeRecord(Run& run);
  RecordingDetails firstDetails(const Run& run, const Timestamp& start, const Timestamp& moment) const;
  void decode(const std::shared_ptr<Run>& run);
  void decoded(const std::shared_ptr<Run>& run, std::expected<std::int64_t, AudioImporter::DecodeFailure> frames);
  void endAccess(const Run& run);
  void finish(const Entry& entry);
  void setProgress(double value);
  Timestamp now() const;
  template <typename T, typename U>
  void set(T& field, U&& value) {
    if (field == value) return;
    field = std::forward<U>(value);
    notifier_.notifyChanged();
  }

  AppEnvironment environment_;
  base::MainQueue& mainQueue_;
  Links links_;
  base::ChangeNotifier notifier_;

  std::optional<base::UUID> active_;
  double progress_ = 0;
  std::optional<ImportRefusal> refusal_;
  std::deque<Entry> waiting_;
  bool running_ = false;
  std::function<void(const base::UUID&)> onFirstRecord_;
  std::shared_ptr<Run> current_;
  // The facts and the decoding, one import at a time. Last: it finishes its work before the
  // rest of the imports goes away.
  std::unique_ptr<base::SerialQueue> work_;
};

}  // namespace tallowmere
