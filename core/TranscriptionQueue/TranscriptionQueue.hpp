#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

#include "base/ChangeNotifier.hpp"
#include "base/Listeners.hpp"
#include "base/Observed.hpp"
#include "base/SerialQueue.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptionResult.hpp"
#include "core/Transcription/Transcriber.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"
#include "core/TranscriptionQueue/TurnChoice.hpp"

namespace base {
class MainQueue;
}

namespace tallowmere {

class ScanWorker;
class TranscriptStore;
class TranscriptionSetup;

// Transcribes the person's recordings by itself, one at a time, and turns each finished result
// into the record's named transcript. An observable model on the main thread; it owns no list:
// every turn starts from a fresh folder scan and reads each record's state from its files.
//
// Nothing here blocks the main thread: the scan is delivered by the scan worker, the engine runs
// on "app.tallowmere.transcription", transcripts are written on the writer queue every other
// read-modify-write of a record's files runs on; each hands its outcome back through the main
// queue. A failed recording is never retried by itself: after a failure the queue stops until the
// next kick, and a recording whose failure left its result untouched waits for a retry or a
// change of the settings, so kicks never repeat the same failure and its notification.
class TranscriptionQueue final : public TranscriptionQueueLink {
 public:
  enum class Trigger { launch, finish, retry, settingsChanged, panelOpened, transcribeRequested };

  TranscriptionQueue(AppEnvironment environment, std::shared_ptr<RecordingStore> store,
                     std::shared_ptr<ScanWorker> scanner, std::shared_ptr<TranscriptionSetup> setup,
                     std::shared_ptr<const TranscriptStore> transcripts, std::shared_ptr<base::SerialQueue> writer,
                     base::MainQueue& mainQueue);
  ~TranscriptionQueue() override;

  void kick(Trigger trigger);
  void kick() override { kick(Trigger::finish); }
  void kickWith(const RecordingScan& scan) override;
  void setupChanged() override { kick(Trigger::settingsChanged); }
  void retry() override;
  void retry(const base::UUID& recordingID) override;
  // Ends the work on the record in hand, when it is this one, and returns once it has let go of
  // the folder: the engine's job stops (the request in flight is cut short) and writes nothing
  // more, a transcript being written is finished first. Nothing more of that work is reported;
  // the run goes on with the next record, never taking this one again before the next run.
  void stopWorkOn(const base::UUID& recordingID) override;
  void holdOff(const std::vector<base::UUID>& recordingIDs) override;
  void releaseHoldOff(const std::vector<base::UUID>& recordingIDs) override;
  void leaveUnreadToTheStore(bool leave) override { unreadLeftToTheStore_ = leave; }

  bool isTranscribing() const override { return active_->has_value(); }
  std::optional<base::UUID> active() const override { return *active_; }
  std::optional<TranscriptionProgress> progress() const override { return *progress_; }
  std::set<base::UUID> saveFailures() const override { return *saveFailures_; }
  // No run and no retry going, and none waiting.
  bool isIdle() const { return !running_ && !retrying_ && retries_.empty(); }
  [[nodiscard]] base::Observation observe(std::function<void()> observer) {
    return notifier_.observe(std::move(observer));
  }

  // Told on the main thread but `resultWritten` (any thread, the store's lock held).
  base::Listeners<> activeChanged;
  base::Listeners<> didChange;
  base::Listeners<base::UUID, bool> didHold;  // the record, and whether it was transcribed in this run
  base::Listeners<base::UUID> didComplete;
  base::Listeners<> didBecomeIdle;
  base::Listeners<TranscriptionResult, std::filesystem::path> resultWritten;
  base::Listeners<Transcript, std::filesystem::path> transcriptWritten;

 private:
  using Pick = TurnChoice::Pick;
  struct Turn {
    base::UUID id;
    std::string word;
    bool operator==(const Turn&) const = default;
  };

  // A run: turns of scan, pick and work until nothing is left or the queue stops.
  // True when the kick starts one; a kick during a run is noted for its end.
  bool startRun(Trigger trigger);
  void nextTurn();
  void onScan(const RecordingStore::Scan& scan);
  // The pick a turn's scan gave, made with what the queue left alone when the turn asked (`asked`).
  void onPicked(const TurnChoice& asked, std::optional<Pick> pick);
  void take(std::optional<Pick> pick);
  // What the next turn may take, as the run stands now.
  TurnChoice choice() const;
  void endTurn(RecordingStore::FolderAccessHold hold);
  void endRun();

  void transcribe(Pick pick, RecordingStore::FolderAccessHold hold);
  // How a job ended: completed (nothing), failed, or stopped from outside.
  struct JobEnd {
    std::optional<TranscriptionFailure> failure;
    bool stopped = false;
  };
  void transcribed(const Pick& pick, RecordingStore::FolderAccessHold hold, const std::shared_ptr<ResultStore>& store,
                   TranscriptionEngine engine, const JobEnd& end, double startedAt);
  void failed(const Pick& pick, const ResultStore& store, TranscriptionEngine engine,
              const TranscriptionFailure& failure);
  void makeTranscript(const Pick& pick, const TranscriptionResult& result, std::function<void()> then);
  void keepPartial(const Pick& pick, const TranscriptionResult& result);

  void startRetry();
  void retryNow(std::optional<base::UUID> only);

  std::string name(const RecordingDetails& details) const;
  template <typename Work>
  void onMain(Work work);

  AppEnvironment environment_;
  std::shared_ptr<RecordingStore> store_;
  std::shared_ptr<ScanWorker> scanner_;
  std::shared_ptr<TranscriptionSetup> setup_;
  std::shared_ptr<const TranscriptStore> transcripts_;
  std::shared_ptr<base::SerialQueue> writer_;
  base::MainQueue& mainQueue_;
  base::ChangeNotifier notifier_;

  bool running_ = false;
  bool stopped_ = false;
  bool kickedWhileRunning_ = false;
  std::optional<Turn> last_;
  base::Observed<std::optional<base::UUID>> active_{notifier_};
  base::Observed<std::optional<TranscriptionProgress>> progress_{notifier_};
  base::Observed<std::set<base::UUID>> saveFailures_{notifier_};
  std::set<base::UUID> completedNow_;
  // Failures that left the result as it was (nothing marked failed): not taken up again by a kick.
  std::set<base::UUID> untouchedFailures_;
  bool retrying_ = false;
  std::deque<std::optional<base::UUID>> retries_;
  // The record the turn in hand works on, and the stop of its engine's job.
  std::optional<base::UUID> working_;
  std::stop_source jobStop_;
  // Records whose work was stopped in this run (being deleted): never picked again by it, and
  // whatever of their work still comes back is dropped.
  std::set<base::UUID> letGo_;
  std::multiset<base::UUID> heldOff_;  // once for every hold not yet released
  // A turn's scan reads the documents of a few records; the queue reads those of the others one
  // at a time, unless the store is taking them in (see `leaveUnreadToTheStore`).
  bool unreadLeftToTheStore_ = false;

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  base::SerialQueue work_{"app.tallowmere.transcription"};  // last: it ends first, waiting for the job in hand
};

}  // namespace tallowmere
