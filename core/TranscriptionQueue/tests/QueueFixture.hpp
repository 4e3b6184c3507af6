/*
 * Sets a real transcription queue over real stores, with the setup, engine, notifier and main
 * queue replaced by ones the test controls. A test lays down recordings, scripts the engine's
 * steps and kicks the queue; settle then drains the main queue by hand until the work is done.
 * Steps write through the result store they are handed or throw, and the queue's signals land in
 * the fixture's counters and lists. The engine runs off the test's thread, so script its steps
 * before the kick and read its records after settling, or once a job is known to hold.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

#include "base/MainQueue.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Environment/tests/RecordingNotifier.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Recordings/ScanWorker.hpp"
#include "core/Recordings/tests/RecordingStoreTestSupport.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Transcript/ResultAssembly.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"
#include "core/TranscriptionQueue/TranscriptionQueue.hpp"
#include "core/TranscriptionQueue/TranscriptionSetup.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere::testing {

// Answers the queue from plain fields and counts what the queue reports back, so a test can tell
// which outcome was passed on. The fields are read at the call, so ready may be changed after the
// queue was made.
class FakeSetup final : public TranscriptionSetup {
 public:
  void resolveTransport() override { ++resolved; }
  TranscriptionEngine engine() const override { return TranscriptionEngine::openAI; }
  bool isReady() const override { return ready; }
  bool allowanceHeld() const override { return held; }
  void markAllowanceUsed() override { ++allowanceMarked; }
  void noteServiceNotOffered() override { ++notOffered; }
  void askServiceAgain() override { ++askedAgain; }
  void markKeyRejected() override { ++keyRejected; }
  void markKeyWorked() override { ++keyWorked; }

  bool ready = true;
  bool held = false;
  int resolved = 0;
  int allowanceMarked = 0;
  int notOffered = 0;
  int askedAgain = 0;
  int keyRejected = 0;
  int keyWorked = 0;
};

// A complete result of two voices of the system track, each still to be named.
inline TranscriptionResult completeResult(const base::UUID& recordingID) {
  using namespace fixtures;
  // The voices refer to the segments by part and label: 0 and A for the first segment, 0 and B for
  // the second. Keep both lists in step.
  auto made = result({track(RecordingSource::system, {part(0, 0, 600, Result::PartState::done,
                                                           {segment(0, 4, "shall we look at the budget", "A"),
                                                            segment(4, 8, "the numbers came in this morning", "B")})})},
                     {voice(RecordingSource::system, {{0, "A"}}), voice(RecordingSource::system, {{0, "B"}})});
  made.recordingID = recordingID;
  ResultAssembly::finish(made, moment(1'700'000'100));
  return made;
}

// A result that stopped after `done` of `parts` parts of the system track.
inline TranscriptionResult partlyDone(const base::UUID& recordingID, int done, int parts, bool markedFailed) {
  using namespace fixtures;
  // With done 2 and parts 3, parts 0 and 1 start at 0 and 600 with one segment each, 0 to 5 and
  // 600 to 605; part 2 starts at 1200, pending and empty. done must not exceed parts, or the
  // voices would refer to parts that are not in the list.
  std::vector<Result::Part> list;
  for (int i = 0; i < parts; ++i) {
    bool answered = i < done;
    list.push_back(part(i, i * 600.0, 600, answered ? Result::PartState::done : Result::PartState::pending,
                        answered ? std::vector<Result::Segment>{segment(i * 600.0, i * 600.0 + 5, "words", "A")}
                                 : std::vector<Result::Segment>{}));
  }
  std::vector<Result::Voice> voices;
  for (int i = 0; i < done; ++i) voices.push_back(voice(RecordingSource::system, {{i, "A"}}));
  auto made = result({track(RecordingSource::system, list)}, voices);
  made.recordingID = recordingID;
  // Without the mark the state stays as the fixture made it, which is how a held or stopped job
  // leaves its result here.
  if (markedFailed) {
    made.state = Result::State::failed;
    made.failure = Result::Failure{"engine.unreachable", 3};
  }
  return made;
}

// An engine whose every job does what the test scripted, through the store it is given.
class ScriptedTranscriber final : public Transcriber {
 public:
  using Step = std::function<void(const TranscriptionJob&, ResultStore&)>;

  TranscriptionEngine engine() const override { return TranscriptionEngine::openAI; }
  void transcribe(const TranscriptionJob& job, ResultStore& store, const Progress& progress,
                  std::stop_token stop) override {
    Step step;
    {
      // The lock covers the bookkeeping and is let go before the step runs: holdsUntilStopped
      // takes the same mutex, which is not recursive, so running it in here would deadlock.
      std::lock_guard guard(lock);
      stopOfJob = stop;
      jobs.push_back(job.recordingID);
      // With no step left the job returns normally without writing anything.
      if (!steps.empty()) {
        step = steps.front();
        steps.pop_front();
      }
    }
    progress(TranscriptionProgress{TranscriptionProgress::Parts{0, 1, 0.5}});
    if (step) step(job, store);
  }

  static Step completes() {
    return [](const TranscriptionJob& job, ResultStore& store) { (void)store.write(completeResult(job.recordingID)); };
  }
  // Leaves `done` of 3 parts answered; marks the result failed unless the failure has a hold.
  static Step fails(TranscriptionFailure failure, int done = 0, bool touchesResult = true) {
    // The result is written before the throw, so the queue finds the answered parts when the
    // failure reaches it. The values are captured by copy, so a step can sit in a table of cases
    // and outlive the engine it is listed for.
    return [=](const TranscriptionJob& job, ResultStore& store) {
      if (touchesResult) (void)store.write(partlyDone(job.recordingID, done, 3, failure.failsTheRecord()));
      throw failure;
    };
  }

  // Leaves `done` of 3 parts answered and holds the job, as an engine waiting for an answer,
  // until it is stopped; then ends as a stopped job does, without another write.
  Step holdsUntilStopped(int done) {
    // Captures the engine for its lock and stop token, so the step has to run on the engine that
    // made it.
    return [this, done](const TranscriptionJob& job, ResultStore& store) {
      (void)store.write(partlyDone(job.recordingID, done, 3, false));
      std::unique_lock guard(lock);
      holding = true;
      std::condition_variable_any never;
      // The predicate stays false, so a spurious wake does not end the wait; a stop request does,
      // even one made before the wait began. The mutex is free while waiting.
      never.wait(guard, stopOfJob, [] { return false; });
      holding = false;
      throw TranscriptionStopped{};
    };
  }

  std::mutex lock;
  std::deque<Step> steps;
  std::vector<base::UUID> jobs;
  std::stop_token stopOfJob;
  // Turns true after the partial result is written. Being atomic, it lets a test that sees it true
  // also read the stop token stored before it.
  std::atomic<bool> holding = false;
};

// Tests with a table of cases call TearDown and SetUp themselves between cases, so whatever a case
// changes has to be set back in SetUp, not just in the member initialisers.
class QueueTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    notifier_ = std::make_shared<RecordingNotifier>();
    engine_ = std::make_shared<ScriptedTranscriber>();
    engineMade_ = true;
    setup_ = std::make_shared<FakeSetup>();
    folders_.clear();
    idle_ = 0;
    held_.clear();
    completed_.clear();
    // Order matters from here on: the stores take their file locks from the environment, the
    // scanner takes the recordings, and the queue takes them all.
    environment_.emplace(AppEnvironment::make(root_ / "data", std::make_shared<MemoryStore>(),
                                              std::make_shared<MemorySecretStore>(),
                                              std::make_shared<FixedMachine>(FixedMachine::Facts{}), AppInfo{}, false));
    environment_->notifier = notifier_;
    // Reads engineMade_ when an engine is asked for, so a test can withhold the engine after
    // SetUp.
    environment_->transcription.makeTranscriber = [this](TranscriptionEngine,
                                                         const AppEnvironment&) -> std::shared_ptr<Transcriber> {
      return engineMade_ ? engine_ : nullptr;
    };
    transcripts_ = std::make_shared<TranscriptStore>(*ownWrites_, wallClock_, *environment_->files.fileLocks);
    recordings_ = std::make_shared<RecordingStore>(
        own_, list_, access_, log_, storetest::me, std::make_shared<tallowmere::SystemClock>(clock_),
        environment_->files.fileLocks, RecordingStore::TranscriptReaders::over(transcripts_));
    scanner_ = ScanWorker::make(recordings_, 0);
    makeQueue();
  }
  void makeQueue() {
    // May be called again after SetUp: the new queue replaces the old one and has to be listened
    // to anew.
    queue_ = std::make_unique<TranscriptionQueue>(*environment_, recordings_, scanner_, setup_, transcripts_, writer_,
                                                  main_);
    heard_.push_back(queue_->didBecomeIdle.listen([this] { ++idle_; }));
    heard_.push_back(queue_->didHold.listen([this](const base::UUID& id, bool now) { held_.emplace_back(id, now); }));
    heard_.push_back(queue_->didComplete.listen([this](const base::UUID& id) { completed_.push_back(id); }));
  }
  void TearDown() override {
    queue_.reset();
    scanner_.reset();
    // The environment's kept log writes into the data folder on a queue of its own: it goes (and
    // finishes its writes) before the folder does, or the removal meets a file it is renaming.
    recordings_.reset();
    transcripts_.reset();
    environment_.reset();
    StoreTest::TearDown();
  }

  // A finished recording with its audio, started on the given day.
  RecordingDetails recording(const char* startedAt, const std::string& folderName) {
    auto made = storetest::details(startedAt);
    auto folder = storetest::recordFolder(own_, folderName, made);
    storetest::track(folder / "microphone.caf", 48000, 4800);
    storetest::track(folder / "system.caf", 48000, 4800);
    // Tests find the folder by id through this map. Indexing it with an unknown id adds an empty
    // path instead of failing.
    folders_[made.id] = folder;
    return made;
  }

  // Runs the main queue until the transcription queue has nothing going and nothing waits.
  void settle() {
    // Bounds the wait, so a queue that hangs fails the test instead of blocking it. The failure
    // ends settle alone; the calling test goes on to its next line.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      main_.drain();
      if (queue_->isIdle() && main_.pendingCount() == 0) {
        // The empty task runs after what the writer queue already holds, and that work may post to
        // the main queue. The count is therefore read again, and the loop goes round if something
        // came in.
        writer_->sync([] {});
        if (main_.pendingCount() == 0) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the queue did not settle";
  }

  std::vector<std::string> logCodes() {
    environment_->log->flush();
    std::vector<std::string> codes;
    for (const auto& line : environment_->log->recentLines(2000)) codes.push_back(line.code);
    return codes;
  }
  std::vector<AppNotification> shown() const { return notifier_->shown(); }

  // Runs nothing until it is drained, so a test can step in between a delivery and its handling.
  base::ManualMainQueue main_;
  std::optional<AppEnvironment> environment_;
  std::shared_ptr<RecordingNotifier> notifier_ = std::make_shared<RecordingNotifier>();
  std::shared_ptr<ScriptedTranscriber> engine_ = std::make_shared<ScriptedTranscriber>();
  bool engineMade_ = true;
  std::shared_ptr<FakeSetup> setup_ = std::make_shared<FakeSetup>();
  base::ManualClock wallClock_;
  // Built from wallClock_, so it must stay declared after it: members are initialised in
  // declaration order.
  std::shared_ptr<OwnWrites> ownWrites_ = std::make_shared<OwnWrites>(wallClock_);
  std::shared_ptr<TranscriptStore> transcripts_;  // made with the environment, whose file locks it shares
  std::shared_ptr<RecordingStore> recordings_;
  std::shared_ptr<ScanWorker> scanner_;
  std::shared_ptr<base::SerialQueue> writer_ = std::make_shared<base::SerialQueue>("app.tallowmere.transcript-writer");
  std::unique_ptr<TranscriptionQueue> queue_;
  std::map<base::UUID, std::filesystem::path> folders_;
  int idle_ = 0;
  std::vector<std::pair<base::UUID, bool>> held_;
  std::vector<base::Observation> heard_;  // what the fixture hears from the queue
  std::vector<base::UUID> completed_;
};

}  // namespace tallowmere::testing
