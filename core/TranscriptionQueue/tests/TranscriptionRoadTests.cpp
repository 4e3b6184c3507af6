/*
 * Drives the transcription queue from a kick to its written outcome, with an engine whose requests
 * go to a test transport that counts them. Both tests set up the environment first, then make the
 * queue, kick it and settle before reading anything. The first also links the queue's events to a
 * record store, so the transcript can be found by search; the second has the transport refuse,
 * lifts the refusal later, and follows the failure and the retry. The queue is a fixture member
 * that would outlive a test's locals, so each test resets it at its end while those still exist.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include "core/Formats/DetailsStore.hpp"
#include "core/Store/Folders/Reconciler.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/tests/MemoryStoreLog.hpp"
#include "core/Transcription/Engine/tests/EngineFixture.hpp"
#include "core/TranscriptionQueue/tests/QueueFixture.hpp"

namespace {

using namespace tallowmere;
using tallowmere::testing::AnsweringTransport;
using tallowmere::testing::EngineParts;
using tallowmere::testing::MemoryStoreLog;
using tallowmere::testing::QueueTest;
using tallowmere::testing::TwoTrackRecording;

// A finished recording of two tracks goes by itself through the queue, the engine and the
// transcript, into the record store and its search index, showing parts done of parts planned.
TEST_F(QueueTest, AFinishedRecordingEndsAsASearchableTranscript) {
  av_log_set_level(AV_LOG_ERROR);
  TwoTrackRecording recording(/*systemStartsSilent=*/true, own_);
  ASSERT_TRUE(DetailsStore::write(recording.details, recording.folder, storetest::me));
  auto transport = std::make_shared<AnsweringTransport>();
  EngineParts engine(transport);
  // The factory gives out this test's engine whichever engine is asked for. It holds `engine` by
  // reference, so the engine must stay alive as long as the factory can be called.
  environment_->transcription.makeTranscriber =
      [&](TranscriptionEngine, const AppEnvironment&) -> std::shared_ptr<Transcriber> { return engine.transcriber(); };
  auto models = environment_->transcription.openAIModels->models();
  // The part length is taken from the recording, so that the plan comes to the five parts counted
  // at the end.
  models.partSeconds = TwoTrackRecording::partSeconds;
  environment_->transcription.openAIModels->use(models);
  makeQueue();

  std::shared_ptr<const base::Clock> clock = std::make_shared<base::SystemClock>();
  auto opening =
      RecordStore::open(root_ / "record-store.sqlite", base::UUID::random(), std::make_shared<MemoryStoreLog>(), clock);
  // std::get below would throw if the store had opened in another state, so the test stops here
  // with a plain failure instead.
  ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
  auto store = std::get<RecordStore::Ready>(opening).store;
  Reconciler reconciler(store, std::make_shared<MemoryStoreLog>(), clock, *transcripts_);
  RecordFileApplier applier(store, *ownWrites_, clock, *transcripts_);
  // Each change in the queue leads to a fresh scan that reads the documents, and its outcome goes
  // to the reconciler.
  auto heardDidChange = queue_->didChange.listen([&] {
    reconciler.reconcile(scanner_->scan(ScanTrigger::request, RecordingStore::Documents::read), std::nullopt, "",
                         false);
  });
  // A result is applied with no edit named, whereas the transcript below is applied as a
  // transcript edit.
  auto heardResultWritten =
      queue_->resultWritten.listen([&](const TranscriptionResult& result, const std::filesystem::path& folder) {
        applier.recordFileWritten({RecordFileApplier::FileChange::Result{result, folder}}, std::nullopt);
      });
  auto heardTranscriptWritten =
      queue_->transcriptWritten.listen([&](const Transcript& transcript, const std::filesystem::path& folder) {
        applier.recordFileWritten({RecordFileApplier::FileChange::TranscriptFile{transcript, folder}},
                                  RecordStore::Edit::transcript);
      });
  std::vector<TranscriptionProgress> progress;
  auto watching = queue_->observe([&] {
    // Repeats and the empty value are skipped, so the list holds only changes of progress, and its
    // last entry is what was shown before the queue cleared it.
    if (auto now = queue_->progress(); now && (progress.empty() || progress.back() != *now)) progress.push_back(*now);
  });

  // The store is given the folder before the kick, so the queue's events reach a store that has
  // already been told of this recording.
  reconciler.reconcile(scanner_->scan(ScanTrigger::launch, RecordingStore::Documents::read), std::nullopt, "", false);
  queue_->kick(TranscriptionQueue::Trigger::launch);
  settle();
  // The store's writes are waited for separately, so that the search below does not run ahead of
  // them.
  store->waitForWrites();

  auto transcript = transcripts_->read(recording.folder);
  ASSERT_TRUE(transcript);
  EXPECT_FALSE(transcript->hasGaps());
  EXPECT_EQ(transcript->voices.size(), 4u);
  EXPECT_EQ(held_.size(), 1u) << "four voices to name hold the transcript back";
  // Five requests for five planned parts: none was sent twice.
  EXPECT_EQ(transport->requests, 5);

  auto hits = store->index().search("budget");
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].recordID, recording.details.id);
  auto row = store->record(recording.details.id);
  ASSERT_TRUE(row);

  ASSERT_FALSE(progress.empty());
  // Null if the last progress was of another kind than parts; the assertion stops the test before
  // it is read.
  auto* last = std::get_if<TranscriptionProgress::Parts>(&progress.back().value);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->total, 5) << "parts planned, the silent one left out";
  EXPECT_EQ(last->done, 5);
  EXPECT_FALSE(queue_->progress()) << "cleared when the job ended";
  queue_.reset();
}

// A service that offers no transcription answers the first part with its refusal: the record
// fails there with that reason and a retry (never waits as "transcribing"), the route is noted
// for later records, a kick does not send it again, and once the service offers transcription a
// retry asks it again and the record goes through.
TEST_F(QueueTest, ARouteTheServiceDoesNotOfferFailsTheRecordWithItsReasonAndARetryGoesOnOnceItIs) {
  av_log_set_level(AV_LOG_ERROR);
  TwoTrackRecording recording(/*systemStartsSilent=*/true, own_);
  ASSERT_TRUE(DetailsStore::write(recording.details, recording.folder, storetest::me));
  auto transport = std::make_shared<AnsweringTransport>();
  // Stays set until it is reset further down, so anything sent before then would be refused as
  // well.
  transport->refusal = {{403, R"({"code": "transcription.not_offered"})"}};
  EngineParts engine(transport);
  // The request goes by the service's route, and the signed-in call is handed a fixed credential
  // at once, so the test needs no sign-in.
  engine.clientParts.route = TallowmereRoute{"https://service.example/"};
  engine.clientParts.authorized = [](const TranscriptionRouteHolder::SignedInCall& call) { return call("token"); };
  environment_->transcription.makeTranscriber =
      [&](TranscriptionEngine, const AppEnvironment&) -> std::shared_ptr<Transcriber> { return engine.transcriber(); };
  auto models = environment_->transcription.openAIModels->models();
  models.partSeconds = TwoTrackRecording::partSeconds;
  environment_->transcription.openAIModels->use(models);
  makeQueue();

  queue_->kick(TranscriptionQueue::Trigger::launch);
  settle();
  // Read from the recording's folder rather than from the queue, which shows that the failure was
  // written and not only announced.
  auto refused = ResultStore::read(recording.folder);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->state, TranscriptionResult::State::failed) << "a refusal fails the record, for a retry";
  ASSERT_TRUE(refused->failure);
  EXPECT_EQ(refused->failure->code, "engine.service_not_offered");
  EXPECT_EQ(setup_->notOffered, 1) << "the route is noted for the records after it";
  const auto notifications = shown();
  ASSERT_EQ(notifications.size(), 1u);
  const auto* failed = std::get_if<AppNotification::TranscriptionFailed>(&notifications[0].value);
  ASSERT_TRUE(failed);
  EXPECT_EQ(base::toText(failed->reason), "serviceNotOffered");
  // Remembers the count so far, so that the check after the next kick asks only whether anything
  // more was sent.
  const int sent = transport->requests;

  // The record is still failed at this point. Unchanged counts of requests and notifications show
  // that the kick left it alone.
  queue_->kick(TranscriptionQueue::Trigger::panelOpened);
  settle();
  EXPECT_EQ(transport->requests, sent) << "a kick never sends a refused record again";
  EXPECT_EQ(shown().size(), 1u);

  // Lifted before the retry, which would otherwise meet the same refusal and fail again.
  transport->refusal.reset();  // the service's owner set transcription up
  queue_->retry(recording.details.id);
  settle();
  EXPECT_EQ(setup_->askedAgain, 1) << "a retry asks the service again";
  auto transcript = transcripts_->read(recording.folder);
  ASSERT_TRUE(transcript);
  // Without gaps, the part that was refused must have been sent again along with the rest.
  EXPECT_FALSE(transcript->hasGaps());
  queue_.reset();
}

}  // namespace
