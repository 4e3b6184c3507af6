/*
 * Drives a real queue through whole runs and checks what comes out: the jobs the engine got, the
 * transcripts in the folders, the notifications, the log codes and the signals. A test lays down
 * recordings, scripts the engine's steps, kicks the queue and settles it before checking, because
 * jobs run off the test's thread. Tests that need a moment in the middle of a run block the
 * engine's step, or wait for the scan and leave the main queue undrained. Tables of independent
 * cases rebuild the fixture for each case. The last tests use a library larger than one scan
 * reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "core/TranscriptionQueue/tests/QueueFixture.hpp"

namespace {

using namespace tallowmere;
using tallowmere::testing::QueueTest;
using tallowmere::testing::ScriptedTranscriber;
using Hold = TranscriptionFailure::Hold;

std::int64_t count(const std::vector<std::string>& codes, const std::string& code) {
  return std::ranges::count(codes, code);
}

// An engine step that completes its job once the test releases it, so that the run stays under way.
ScriptedTranscriber::Step completesWhenReleased(std::shared_future<void> released) {
  // The wait blocks the engine's thread and not the test's, so the test can act in the middle of a
  // run. Release it before settling, or settle runs into its deadline.
  return [released](const TranscriptionJob& job, ResultStore& store) {
    released.wait();
    (void)store.write(tallowmere::testing::completeResult(job.recordingID));
  };
}

TEST_F(QueueTest, TranscriptsOfFinishedResultsComeFirstThenTheOldestWaitingRecording) {
  auto monday = recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
  auto tuesday = recording("2026-12-15T10:00:00.000+01:00", "2026-12-15 100000");
  auto wednesday = recording("2026-12-16T10:00:00.000+01:00", "2026-12-16 100000");
  // Wednesday gets a finished result but no transcript. It needs no engine, so it comes first
  // although it is the newest of the three.
  ResultStore found(*environment_->files.fileLocks, folders_[wednesday.id], storetest::me, nullptr);
  ASSERT_TRUE(found.write(tallowmere::testing::completeResult(wednesday.id)));
  // Two steps for three recordings, since Wednesday's must not reach the engine.
  engine_->steps = {ScriptedTranscriber::completes(), ScriptedTranscriber::completes()};
  std::vector<base::UUID> written;
  auto heardTranscriptWritten = queue_->transcriptWritten.listen(
      [&](const Transcript& transcript, const std::filesystem::path&) { written.push_back(transcript.recordingID); });

  queue_->kick(TranscriptionQueue::Trigger::launch);
  settle();

  EXPECT_EQ(written, (std::vector<base::UUID>{wednesday.id, monday.id, tuesday.id}));
  EXPECT_EQ(engine_->jobs, (std::vector<base::UUID>{monday.id, tuesday.id}));
  EXPECT_EQ(setup_->keyWorked, 2) << "each transcription through the outside service tells that the key worked";
  EXPECT_EQ(held_,
            (std::vector<std::pair<base::UUID, bool>>{{wednesday.id, false}, {monday.id, true}, {tuesday.id, true}}))
      << "only a transcription finished in this process opens the naming";
  for (const auto& id : written) {
    auto transcript = transcripts_->read(folders_[id]).value();
    EXPECT_EQ(transcript.heldAt, transcript.updatedAt) << "two voices to name hold it back";
  }
  EXPECT_EQ(shown().size(), 3u);
  EXPECT_EQ(count(logCodes(), "transcript.held"), 3);
  EXPECT_FALSE(queue_->isTranscribing());
  EXPECT_FALSE(queue_->progress());
  // One report of idle for the whole run, not one for each of the three recordings.
  EXPECT_EQ(idle_, 1);
}

TEST_F(QueueTest, KicksDuringARunLeadToExactlyOneMoreRun) {
  recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
  std::promise<void> release;
  engine_->steps = {completesWhenReleased(release.get_future().share())};
  queue_->kick(TranscriptionQueue::Trigger::launch);
  while (!queue_->isTranscribing()) main_.drain();
  // The engine is blocked in its step here, so these five kicks find the run under way and must
  // fold into a single follow-up.
  for (int i = 0; i < 5; ++i) queue_->kick(TranscriptionQueue::Trigger::panelOpened);
  release.set_value();
  settle();
  EXPECT_EQ(idle_, 1) << "idle only after the one extra run";
  // The follow-up run finds the recording transcribed and gives the engine nothing.
  EXPECT_EQ(engine_->jobs.size(), 1u);
}

// The launch hands the queue the scan it has just taken: the run's first turn picks from it, and
// the turns after it scan the folders as every turn does.
TEST_F(QueueTest, AKickWithAScanTakesItsFirstTurnFromThatScan) {
  auto monday = recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
  auto tuesday = recording("2026-12-15T10:00:00.000+01:00", "2026-12-15 100000");
  engine_->steps = {ScriptedTranscriber::completes(), ScriptedTranscriber::completes()};
  // The test takes this scan itself, so it is the first entry in the scan log; what the queue
  // scans later is added after it.
  const auto launchScan = recordings_->scan(std::nullopt, false, ScanTrigger::launch);
  ASSERT_EQ(log_->scans.size(), 1u);

  queue_->kickWith(launchScan);
  // Checked before the main queue is drained: kickWith picks from the scan within the call.
  EXPECT_EQ(queue_->active(), monday.id) << "the oldest waiting recording of the scan handed in";
  EXPECT_EQ(log_->scans.size(), 1u) << "the first turn scans nothing itself";
  settle();

  EXPECT_EQ(engine_->jobs, (std::vector<base::UUID>{monday.id, tuesday.id}));
  const auto scans = log_->scans;
  EXPECT_GT(scans.size(), 1u) << "the next turns scan again";
  // Entry 0 is the test's own scan with the launch trigger, so the check of the triggers starts at
  // entry 1.
  EXPECT_TRUE(std::ranges::all_of(scans.begin() + 1, scans.end(),
                                  [](const auto& scan) { return scan.trigger == ScanTrigger::transcription; }));
  EXPECT_EQ(idle_, 1);
}

// A kick with a scan while a run goes on is a kick like any other: one more run follows.
TEST_F(QueueTest, AKickWithAScanDuringARunLeadsToOneMoreRun) {
  auto monday = recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
  std::promise<void> release;
  engine_->steps = {completesWhenReleased(release.get_future().share())};
  queue_->kick(TranscriptionQueue::Trigger::launch);
  while (!queue_->isTranscribing()) main_.drain();
  // This scan is taken while Monday's job is blocked, with no finished result on disk, so Monday
  // still counts as waiting in it. Picking from it after the run would send the same recording to
  // the engine twice.
  queue_->kickWith(recordings_->scan(std::nullopt, false, ScanTrigger::launch));
  EXPECT_EQ(queue_->active(), monday.id);
  release.set_value();
  settle();
  EXPECT_EQ(engine_->jobs, std::vector<base::UUID>{monday.id}) << "the scan handed in is not taken up again";
  EXPECT_EQ(idle_, 1);
}

// Every way a job can end without a transcript, and what the queue does about each.
TEST_F(QueueTest, FailuresAndHoldsEachGetTheirOwnAnswer) {
  // What one step should lead to. partialKept tells whether a transcript with gaps is left behind,
  // and the counts are compared with a fixture made anew for the case.
  struct Case {
    const char* name;
    ScriptedTranscriber::Step step;
    int notifications;
    int allowanceMarked, notOffered, keyRejected;
    bool partialKept;
    bool pickedByNextKick;  // without a retry
  };
  // The last value is the hold. In the table below a failure without one makes the recording wait
  // for a retry, while a used allowance or a sign-out lets the next kick go on. Not offered has a
  // hold too, yet it is notified and waits for a retry like a failure.
  TranscriptionFailure unreachable{ErrorCode::engineUnreachable, false, 3, std::nullopt};
  TranscriptionFailure keyRefused{ErrorCode::engineKeyRejected, true, 1, std::nullopt};
  TranscriptionFailure allowance{ErrorCode::engineAllowanceUsed, false, 1, Hold::allowanceUsed};
  TranscriptionFailure signedOut{ErrorCode::engineServiceRefused, false, 1, Hold::signedOut};
  TranscriptionFailure notOffered{ErrorCode::engineServiceNotOffered, false, 1, Hold::notOffered};
  TranscriptionFailure notAllowed{ErrorCode::engineRequestRejected, false, 0, std::nullopt};
  // Answered parts alone do not make a partial transcript. Two of three parts before an
  // unreachable engine leave one, and so does one part when the service is not offered; one part
  // under a used allowance leaves none, as that job goes on at the next kick.
  const std::vector<Case> cases{
      {"unreachable after two parts", ScriptedTranscriber::fails(unreachable, 2), 1, 0, 0, 0, true, false},
      {"own key refused", ScriptedTranscriber::fails(keyRefused), 1, 0, 0, 1, false, false},
      {"allowance used", ScriptedTranscriber::fails(allowance, 1), 0, 1, 0, 0, false, true},
      {"signed out on the maker's route", ScriptedTranscriber::fails(signedOut, 1), 0, 0, 0, 0, false, true},
      {"not offered by the service", ScriptedTranscriber::fails(notOffered, 1), 1, 0, 1, 0, true, false},
      {"failure leaving the result untouched", ScriptedTranscriber::fails(notAllowed, 0, false), 1, 0, 0, 0, false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once, so the first pass drops that fixture unused; later
    // passes drop the folders and counters of the case before.
    TearDown();
    SetUp();
    auto meeting = recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
    engine_->steps = {c.step};
    queue_->kick(TranscriptionQueue::Trigger::finish);
    settle();
    EXPECT_EQ(static_cast<int>(shown().size()), c.notifications);
    if (c.notifications > 0) {
      auto notifications = shown();
      // get_if gives null for another kind of notification, so the pointer is checked before the
      // name is read.
      auto* failed = std::get_if<AppNotification::TranscriptionFailed>(&notifications[0].value);
      ASSERT_TRUE(failed);
      EXPECT_EQ(failed->name, "Meeting");
    }
    EXPECT_EQ(setup_->allowanceMarked, c.allowanceMarked);
    EXPECT_EQ(setup_->notOffered, c.notOffered);
    EXPECT_EQ(setup_->keyRejected, c.keyRejected);
    EXPECT_EQ(setup_->keyWorked, 0) << "a failure proves nothing about the key";
    auto partial = transcripts_->read(folders_[meeting.id]);
    EXPECT_EQ(partial.has_value(), c.partialKept);
    // Some of the three parts are still unanswered, so a transcript kept here has gaps and is not
    // yet held back for naming.
    if (partial) {
      EXPECT_TRUE(partial->hasGaps());
      EXPECT_FALSE(partial->heldAt);
    }
    EXPECT_TRUE(held_.empty() && completed_.empty());
    EXPECT_FALSE(queue_->isTranscribing());

    // The next kick: a failed recording waits for the person; a held route goes on.
    engine_->steps = {ScriptedTranscriber::completes()};
    // No retry has been asked for, so a second job after this shows that the kick alone took the
    // recording up.
    queue_->kick(TranscriptionQueue::Trigger::panelOpened);
    settle();
    EXPECT_EQ(engine_->jobs.size(), c.pickedByNextKick ? 2u : 1u);
    // For the used allowance this is 0 + 1, the one added by the finished transcript; for the
    // unreachable engine it stays at 1 + 0.
    EXPECT_EQ(static_cast<int>(shown().size()), c.notifications + (c.pickedByNextKick ? 1 : 0))
        << "a kick never repeats a failure and its notification";
    if (!c.pickedByNextKick) {
      // The completing step is still there, since the kick did not use it. retry starts a run by
      // itself, with no further kick.
      queue_->retry(meeting.id);
      settle();
      EXPECT_EQ(engine_->jobs.size(), 2u) << "a retry takes it up again";
      ASSERT_TRUE(transcripts_->read(folders_[meeting.id]));
      EXPECT_FALSE(transcripts_->read(folders_[meeting.id])->hasGaps());
    }
  }
}

// A failure to reach the service is told as the service in use has it: the maker's, or the person's own.
TEST_F(QueueTest, AFailureToReachTheServiceNamesTheServiceInUse) {
  using R = TranscriptionFailureReason;
  for (const auto& [kind, reason] : {std::pair{ServiceInUse::Kind::builtIn, R::serviceUnreachable},
                                     std::pair{ServiceInUse::Kind::own, R::ownServiceUnreachable}}) {
    SCOPED_TRACE(base::toText(reason));
    TearDown();
    SetUp();
    // The kind is set before the queue is made anew, so the queue under test starts out with it.
    environment_->account.serviceInUse.kind = kind;
    makeQueue();
    recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
    // Both kinds get the same failure, so the difference in the reason can come from the service
    // in use alone.
    engine_->steps = {ScriptedTranscriber::fails({ErrorCode::engineServiceUnreachable, false, 3, std::nullopt})};
    queue_->kick(TranscriptionQueue::Trigger::finish);
    settle();
    const auto notifications = shown();
    ASSERT_EQ(notifications.size(), 1u);
    const auto* failed = std::get_if<AppNotification::TranscriptionFailed>(&notifications[0].value);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reason, reason);
  }
}

// Deleting the record in hand: its job stops and the queue has let go of the folder when
// `stopWorkOn` returns; nothing of that job is reported or written, and the run goes on.
TEST_F(QueueTest, StoppingTheWorkOnTheRecordInHandLetsGoOfItsFolderAndTheRunGoesOn) {
  auto monday = recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
  auto tuesday = recording("2026-12-15T10:00:00.000+01:00", "2026-12-15 100000");
  // Monday's step writes one part of three and then waits to be stopped; Tuesday's completes.
  engine_->steps = {engine_->holdsUntilStopped(1), ScriptedTranscriber::completes()};
  std::vector<base::UUID> written;
  auto heardTranscriptWritten = queue_->transcriptWritten.listen(
      [&](const Transcript& transcript, const std::filesystem::path&) { written.push_back(transcript.recordingID); });
  queue_->kick(TranscriptionQueue::Trigger::launch);
  // holding turns true after the partial result is written, so the read further down finds it. The
  // main queue has to be drained meanwhile, or the turn that starts the job would not get to run.
  while (!engine_->holding) {
    main_.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Tuesday is still waiting, so Monday's job must not notice this call. Tuesday is transcribed
  // later all the same: the call does not strike a waiting recording from the run.
  queue_->stopWorkOn(tuesday.id);
  EXPECT_FALSE(engine_->stopOfJob.stop_requested()) << "not the record in hand";

  const auto atStop = ResultStore::read(folders_[monday.id]);
  queue_->stopWorkOn(monday.id);
  EXPECT_FALSE(engine_->holding) << "the job ended before the stop returned";
  // The folder is moved at once, without settling first. Had the queue still been writing to it,
  // the checks after settling would show a changed result or a folder come back under the old
  // name.
  const auto trashed = root_ / "Trash" / folders_[monday.id].filename();
  std::filesystem::create_directories(trashed.parent_path());
  std::filesystem::rename(folders_[monday.id], trashed);
  settle();

  EXPECT_EQ(engine_->jobs, (std::vector<base::UUID>{monday.id, tuesday.id}));
  EXPECT_EQ(written, std::vector<base::UUID>{tuesday.id});
  // Equal to what was read before the stop, so the stopped job left its one answered part as it
  // was.
  EXPECT_EQ(ResultStore::read(trashed), atStop);
  EXPECT_FALSE(std::filesystem::exists(folders_[monday.id]));
  for (const auto& notification : shown())
    EXPECT_FALSE(std::holds_alternative<AppNotification::TranscriptionFailed>(notification.value));
  EXPECT_EQ(count(logCodes(), "engine.failed"), 0);
  EXPECT_EQ(idle_, 1);
}

// A record a merge holds is not taken up while held, however often it is held; its release kicks a
// run that takes it.
TEST_F(QueueTest, ARecordAMergeHoldsWaitsUntilEveryHoldIsReleased) {
  auto meeting = recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
  engine_->steps = {ScriptedTranscriber::completes()};
  struct Step {
    const char* name;
    std::function<void()> act;
    std::size_t jobs;
  };
  // The steps build on one another on a single queue, so the job counts run on: 0 after two holds
  // and a kick, 0 after the first release, 1 after the second. The test itself does not kick again
  // after the first step.
  const std::vector<Step> steps{
      {"held twice, kicked",
       [&] {
         queue_->holdOff({meeting.id});
         queue_->holdOff({meeting.id});
         queue_->kick(TranscriptionQueue::Trigger::launch);
       },
       0},
      {"one hold released", [&] { queue_->releaseHoldOff({meeting.id}); }, 0},
      {"the other released", [&] { queue_->releaseHoldOff({meeting.id}); }, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    settle();
    EXPECT_EQ(engine_->jobs.size(), step.jobs);
  }
}

// A turn's scan runs on the scan's queue while the main thread goes on: what the queue leaves
// alone as the scan arrives decides the turn, not what it left alone when the turn asked.
TEST_F(QueueTest, WhatChangesWhileATurnsScanRunsDecidesTheTurn) {
  // before runs ahead of the kick, whileScanned between the delivery of the scan and the turn that
  // handles it; jobs is the count once the queue has settled.
  struct Case {
    const char* name;
    std::function<void(const base::UUID&)> before;  // before the kick
    std::function<void(const base::UUID&)> whileScanned;
    std::size_t jobs;
  };
  // The functions reach queue_ through the fixture when they are called, so they act on the queue
  // made for the case and not on the one that stood when this table was built.
  const std::vector<Case> cases{
      {"held by a merge", [](const base::UUID&) {}, [&](const base::UUID& id) { queue_->holdOff({id}); }, 0},
      {"its hold released", [&](const base::UUID& id) { queue_->holdOff({id}); },
       [&](const base::UUID& id) { queue_->releaseHoldOff({id}); }, 1},
      {"held by a merge, then released", [](const base::UUID&) {},
       [&](const base::UUID& id) {
         // Both calls come before the turn looks, so the case ends as though neither had been
         // made, with one job.
         queue_->holdOff({id});
         queue_->releaseHoldOff({id});
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    auto meeting = recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
    engine_->steps = {ScriptedTranscriber::completes()};
    c.before(meeting.id);
    queue_->kick(TranscriptionQueue::Trigger::launch);
    scanner_->waitUntilIdle();  // the scan delivered, its turn waiting on the main queue
    // Without a delivery still pending there would be no gap to act in, and the case would not
    // test what it is named for.
    ASSERT_GT(main_.pendingCount(), 0u);
    c.whileScanned(meeting.id);
    settle();
    EXPECT_EQ(engine_->jobs.size(), c.jobs);
    EXPECT_EQ(idle_, 1);
  }
}

// The queue may go while a turn's scan runs: what the scan delivers afterwards does nothing.
TEST_F(QueueTest, AScanDeliveredAfterTheQueueWentDoesNothing) {
  recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
  engine_->steps = {ScriptedTranscriber::completes()};
  queue_->kick(TranscriptionQueue::Trigger::launch);
  scanner_->waitUntilIdle();
  // Makes sure that something is left to arrive once the queue is gone.
  ASSERT_GT(main_.pendingCount(), 0u);
  // main_ belongs to the fixture and outlives the queue, so the drain below still runs what the
  // scan delivered. That work must not reach into the destroyed queue or start a job.
  queue_.reset();
  main_.drain();
  EXPECT_TRUE(engine_->jobs.empty());
  EXPECT_EQ(idle_, 0);
}

TEST_F(QueueTest, AnEngineThatLeavesTheRecordingAsItWasStopsTheQueue) {
  auto meeting = recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
  // Three steps are on offer though one job is expected. The recording is still waiting after a
  // job that wrote nothing, so a queue that simply picked the next one would take it again and
  // again.
  engine_->steps = {[](const TranscriptionJob&, ResultStore&) {}, [](const TranscriptionJob&, ResultStore&) {},
                    [](const TranscriptionJob&, ResultStore&) {}};
  queue_->kick(TranscriptionQueue::Trigger::launch);
  settle();
  EXPECT_EQ(engine_->jobs.size(), 1u);
  EXPECT_EQ(count(logCodes(), "engine.queue_stopped_unchanged"), 1);
  (void)meeting;
}

TEST_F(QueueTest, ARecordingIsLeftAloneUntilItsTurnCanCome) {
  // arrange changes the recording on disk, while ready and engineMade change what the queue is
  // told. Cases that leave the two out keep true, so one obstacle stands in the way at a time.
  struct Case {
    const char* name;
    std::function<void(RecordingDetails&, const std::filesystem::path&)> arrange;
    bool ready = true;
    bool engineMade = true;
  };
  const std::vector<Case> cases{
      {"audio missing",
       [](RecordingDetails&, const std::filesystem::path& f) { std::filesystem::remove(f / "system.caf"); }},
      {"stopped at the maximum, not asked for",
       [](RecordingDetails& d, const std::filesystem::path& f) {
         d.endReason = RecordingDetails::EndReason::maximum;
         // The details already in the folder have to be overwritten, since changing this object
         // alone would not reach the files the queue's scan looks at.
         ASSERT_TRUE(DetailsStore::write(d, f, storetest::me));
       }},
      {"setup not ready", [](RecordingDetails&, const std::filesystem::path&) {}, false},
      {"no engine for the choice", [](RecordingDetails&, const std::filesystem::path&) {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    auto meeting = recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
    c.arrange(meeting, folders_[meeting.id]);
    // Set after SetUp made the queue and before the kick: the queue shares the setup object, and
    // the engine hook reads engineMade_ when it is called.
    setup_->ready = c.ready;
    engineMade_ = c.engineMade;
    queue_->kick(TranscriptionQueue::Trigger::launch);
    settle();
    EXPECT_TRUE(engine_->jobs.empty());
    // Leaving a recording alone also means that no result is begun in its folder.
    EXPECT_FALSE(std::filesystem::exists(folders_[meeting.id] / ResultStore::fileName));
    EXPECT_TRUE(shown().empty());
  }
}

TEST_F(QueueTest, ATranscriptThatCannotBeWrittenWaitsForARetry) {
  auto meeting = recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
  std::filesystem::create_directories(folders_[meeting.id] / TranscriptStore::fileName);  // nothing can replace it
  engine_->steps = {ScriptedTranscriber::completes()};
  queue_->kick(TranscriptionQueue::Trigger::finish);
  settle();
  // The engine's part succeeded and its result is kept; what failed is the writing of the
  // transcript, so the recording is listed here and not handed to the engine again.
  EXPECT_EQ(queue_->saveFailures(), std::set<base::UUID>{meeting.id});
  ASSERT_EQ(shown().size(), 1u);
  auto notifications = shown();
  EXPECT_EQ(std::get<AppNotification::TranscriptionFailed>(notifications[0].value).reason,
            TranscriptionFailureReason::saveFailed);
  // Unlike a used allowance, a failed save is not tried again by a kick, so the notifications stay
  // at one.
  queue_->kick(TranscriptionQueue::Trigger::panelOpened);
  settle();
  EXPECT_EQ(shown().size(), 1u) << "not picked again until retried";

  // Clears the way before the retry. remove takes a directory too, as long as it is empty.
  std::filesystem::remove(folders_[meeting.id] / TranscriptStore::fileName);
  queue_->retry(meeting.id);
  settle();
  EXPECT_TRUE(queue_->saveFailures().empty());
  EXPECT_TRUE(transcripts_->read(folders_[meeting.id]));
  EXPECT_EQ(engine_->jobs.size(), 1u) << "the complete result only needed its transcript";
}

TEST_F(QueueTest, FillingAPartialTranscriptKeepsTheNamesGivenMeanwhile) {
  auto meeting = recording("2026-12-14T10:00:00.000+01:00", "2026-12-14 100000");
  auto folder = folders_[meeting.id];
  // A partial transcript the person is naming while the rest is transcribed.
  auto inProgress = tallowmere::testing::partlyDone(meeting.id, 1, 3, false);
  ASSERT_TRUE(ResultStore(*environment_->files.fileLocks, folder, storetest::me, nullptr).write(inProgress));
  // The times run in order: the partial transcript at 1'700'000'000, the name given at
  // 1'700'000'050, the finished result at 1'700'000'100.
  auto partial = TranscriptStore::makePartial(inProgress, fixtures::moment(1'700'000'000));
  ASSERT_TRUE(transcripts_->write(partial, folder, storetest::me));
  // The step captures locals by reference, which holds because the job ends within settle, before
  // they go out of scope.
  engine_->steps = {[&](const TranscriptionJob& job, ResultStore& store) {
    auto complete = tallowmere::testing::partlyDone(job.recordingID, 3, 3, false);
    // The finished result carries the id that the partial transcript names as its result, so the
    // two belong together when the queue fills in the rest.
    complete.id = partial.resultID;
    ResultAssembly::finish(complete, fixtures::moment(1'700'000'100));
    (void)store.write(complete);
    // The person's edit lands on the writer queue before the queue makes the transcript.
    writer_->sync([&] {
      // The edit starts from what is on disk and adds a name to it. sync returns after the edit is
      // written and the job ends after that, so the name is there before the queue makes the full
      // transcript.
      auto edited = transcripts_->read(folder).value();
      Transcript::Name name;
      name.id = base::UUID::random();
      name.createdAt = name.updatedAt = fixtures::moment(1'700'000'050);
      name.voiceID = edited.voices.at(0).id;
      name.name = "Ada";
      edited.names.push_back(name);
      ASSERT_TRUE(transcripts_->write(edited, folder, storetest::me));
    });
  }};
  queue_->kick(TranscriptionQueue::Trigger::finish);
  settle();
  auto written = transcripts_->read(folder).value();
  // No gaps shows that the complete result was used, and the surviving name shows that it was
  // merged into the edited transcript and did not replace it outright.
  EXPECT_FALSE(written.hasGaps());
  ASSERT_EQ(written.names.size(), 1u);
  EXPECT_EQ(written.names[0].name, "Ada");
}

}  // namespace

// A library of more records than a scan reads the documents of, the newest last.
class ManyRecordsQueueTest : public QueueTest {
 protected:
  // transcribed leaves nothing to do, withoutAudio leaves work that cannot be taken up. Either way
  // a turn has to look past these records to reach the newest.
  enum class Behind { transcribed, withoutAudio };
  // Three more than one scan reads, so the newest record lies beyond the reach of a single scan
  // that begins with the oldest.
  static constexpr auto behindCount = std::int64_t(RecordingStore::documentsReadAtMost) + 3;

  // Records older than the newest, each transcribed or waiting without its audio: read, never taken.
  void recordsBehind(Behind behind) {
    for (std::int64_t i = 0; i < behindCount; ++i) {
      // Pads the minute to two digits: 7 becomes 07, so that record starts at 10:07. Minutes end
      // at 59, so the scan's limit plus 3 must not exceed 60.
      const auto minute = (i < 10 ? "0" : "") + std::to_string(i);
      auto made = recording(("2026-12-14T10:" + minute + ":00.000+01:00").c_str(), "2026-12-14 10" + minute + "00");
      const auto& folder = folders_[made.id];
      if (behind == Behind::withoutAudio) {
        // The microphone's track stays; the missing system track is enough for the queue to leave
        // the recording alone.
        std::filesystem::remove(folder / "system.caf");
        continue;
      }
      const auto result = tallowmere::testing::completeResult(made.id);
      // A complete result and then a transcript made from it, so neither the engine nor the making
      // of transcripts has work left here.
      ASSERT_TRUE(ResultStore(*environment_->files.fileLocks, folder, storetest::me, nullptr).write(result));
      ASSERT_TRUE(transcripts_->write(TranscriptStore::make(result, std::nullopt, fixtures::moment(1'700'000'200)),
                                      folder, storetest::me));
    }
  }
  // Starts a day after the records behind it, so it is the last one by age.
  RecordingDetails newest() { return recording("2026-12-15T10:00:00.000+01:00", "2026-12-15 100000"); }
};

// However many records' documents the folders' scan does not know yet (a first launch's library,
// its store still empty), a turn holds those of a few records at once and still finds, among all
// of them, the one record to work on: the newest, behind more records than a scan reads.
TEST_F(ManyRecordsQueueTest, ATurnHoldsTheDocumentsOfAFewRecordsAndStillFindsTheOneToWorkOn) {
  enum class Newest { waiting, resultWithoutTranscript };
  struct Case {
    const char* name;
    Behind behind;
    Newest newest;
  };
  const std::vector<Case> cases{
      {"a waiting recording behind transcribed ones", Behind::transcribed, Newest::waiting},
      {"a finished result behind transcribed ones", Behind::transcribed, Newest::resultWithoutTranscript},
      {"a waiting recording behind ones that cannot be taken up", Behind::withoutAudio, Newest::waiting},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    recordsBehind(c.behind);
    const auto last = newest();
    // The result is put down with no transcript beside it, so the queue has to make the transcript
    // without asking the engine.
    if (c.newest == Newest::resultWithoutTranscript) {
      ASSERT_TRUE(ResultStore(*environment_->files.fileLocks, folders_[last.id], storetest::me, nullptr)
                      .write(tallowmere::testing::completeResult(last.id)));
    }
    // On offer in each case; where the result is already there the step has to stay unused, as the
    // empty job list below checks.
    engine_->steps = {ScriptedTranscriber::completes()};

    queue_->kick(TranscriptionQueue::Trigger::launch);
    settle();

    EXPECT_TRUE(transcripts_->read(folders_[last.id])) << "the newest has its transcript";
    EXPECT_EQ(engine_->jobs,
              c.newest == Newest::waiting ? std::vector<base::UUID>{last.id} : std::vector<base::UUID>{});
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(log_->scans.empty());
    // The bound is on a single scan. With a limit of N there are N + 4 records in the library, so
    // the newest has to be found without one scan reading them all.
    for (const auto& scan : log_->scans) {
      EXPECT_LE(scan.documentsRead, std::int64_t(RecordingStore::documentsReadAtMost))
          << "a scan held every record's documents at once";
    }
  }
}

// While the store takes in a library it reads the records a turn's scan left unread itself: the
// turn passes them over, and the kick that follows the taking in looks at them.
TEST_F(ManyRecordsQueueTest, WhileTheStoreTakesInTheLibraryATurnLeavesWhatItsScanDidNotReadToTheStore) {
  // Nothing older can be taken up, so an empty job list below means that the newest was passed
  // over, not that it was waiting behind another recording.
  recordsBehind(Behind::withoutAudio);
  const auto last = newest();
  engine_->steps = {ScriptedTranscriber::completes()};

  queue_->leaveUnreadToTheStore(true);
  queue_->kick(TranscriptionQueue::Trigger::launch);
  settle();
  EXPECT_TRUE(engine_->jobs.empty()) << "the newest was not among the records the scan read";

  // The records on disk are the same as before and the scripted step is still unused, so the job
  // that follows comes from this switch and the new kick.
  queue_->leaveUnreadToTheStore(false);
  queue_->kick(TranscriptionQueue::Trigger::launch);
  settle();
  EXPECT_EQ(engine_->jobs, std::vector<base::UUID>{last.id});
}
