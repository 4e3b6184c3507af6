/*
 * Runs whole transcription jobs against fake transports and compares what is left on disk, in the
 * kept log lines and in the share records with what each way of ending a job asks for. A job first
 * sends the first audible part of each track, picks reference voices from those answers, then
 * sends the remaining parts with the references attached. The result file in the recording's
 * folder carries the state between jobs, so several tests run a second job on the same folder to
 * see it resume. Other tests call the choice of clips and references directly, or feed in speaker
 * labels of different styles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "core/Transcription/Engine/ReferenceClips.hpp"
#include "core/Transcription/Engine/tests/EngineFixture.hpp"

namespace {

using namespace tallowmere;
using tallowmere::testing::AnsweringTransport;
using tallowmere::testing::EngineParts;
using tallowmere::testing::TwoTrackRecording;
using PartState = TranscriptionResult::PartState;

// How one job ended: with a failure, stopped, or normally when neither is set. Inside a TEST_F
// body it has to be written ::Run, because GoogleTest's own Test class has a member function Run
// that hides the name.
struct Run {
  std::optional<TranscriptionFailure> failure;
  bool stopped = false;
  std::vector<TranscriptionProgress> progress;
};

// The one lock service of these tests, as the program has one.
base::FileLocks& fileLocks() {
  static base::FileLocks locks;
  return locks;
}

// Runs a job to its end on the calling thread and turns the two expected exceptions into fields of
// Run, so that a test can look at them after the call. An exception of another type passes through
// and fails the test.
Run transcribe(OpenAITranscriber& transcriber, const TranscriptionJob& job, std::stop_token stop = {},
               ResultStore::OnWrite onWrite = nullptr) {
  Run run;
  std::mutex lock;
  ResultStore store(fileLocks(), job.folder, base::UUID::random(), std::move(onWrite));
  try {
    transcriber.transcribe(
        job, store,
        [&](const TranscriptionProgress& p) {
          // Progress may be reported from a thread other than the caller's, and push_back on a
          // shared vector needs the lock.
          std::lock_guard guard(lock);
          run.progress.push_back(p);
        },
        stop);
  } catch (const TranscriptionFailure& failure) {
    run.failure = failure;
  } catch (const TranscriptionStopped&) {
    run.stopped = true;
  }
  return run;
}

std::optional<TranscriptionResult> resultIn(const std::filesystem::path& folder) { return ResultStore::read(folder); }

// With the error_code overload a missing folder gives an empty set instead of an exception, so a
// test can compare the names without checking first that the folder exists.
std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) names.insert(entry.path().filename());
  return names;
}

// Reads the track and part number from each kept "engine.part_received" line, in the order of the
// log. That order is what lets a test tell the first phase from the second.
std::vector<std::pair<std::string, std::int64_t>> received(const tallowmere::testing::KeptLines& kept) {
  std::vector<std::pair<std::string, std::int64_t>> parts;
  for (const auto& line : kept.with("engine.part_received"))
    parts.emplace_back(kept.token(line, "track"), kept.value(line, "part"));
  return parts;
}

class OpenAITranscriberTest : public ::testing::Test {
 protected:
  // The level belongs to the whole process, not to one test. It keeps FFmpeg's warnings out of the
  // test output while errors still show.
  void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
};

TEST_F(OpenAITranscriberTest, FirstPartsOfEveryTrackGoFirstThenTheRestWithTheirReferences) {
  // Each track has three parts. The silent start takes part 0 of the system track out, which
  // leaves five to send and makes part 1 that track's first.
  TwoTrackRecording recording(/*systemStartsSilent=*/true);
  auto transport = std::make_shared<AnsweringTransport>();
  EngineParts engine(transport);
  auto run = transcribe(*engine.transcriber(), recording.job("https://speech.example/"));
  ASSERT_FALSE(run.failure) << toText(run.failure->code);

  auto parts = received(engine.kept);
  ASSERT_EQ(parts.size(), 5u) << "the silent part is never sent";
  // Parts of one phase may be answered in any order, so each phase is compared as a set. Only the
  // border between them, after the second answer, is fixed.
  std::set<std::pair<std::string, std::int64_t>> first(parts.begin(), parts.begin() + 2);
  std::set<std::pair<std::string, std::int64_t>> second(parts.begin() + 2, parts.end());
  EXPECT_EQ(first, (std::set<std::pair<std::string, std::int64_t>>{{"microphone", 0}, {"system", 1}}));
  EXPECT_EQ(second,
            (std::set<std::pair<std::string, std::int64_t>>{{"microphone", 1}, {"microphone", 2}, {"system", 2}}));
  // Five requests less the two first parts, which go out before there is a voice to refer to.
  EXPECT_EQ(transport->withKnownSpeakers, 3) << "every part after the first of its track carries the references";

  auto result = resultIn(recording.folder).value();
  EXPECT_EQ(result.state, TranscriptionResult::State::complete);
  EXPECT_EQ(result.countedParts(), 5);
  EXPECT_EQ(result.doneParts(), 5);
  EXPECT_EQ(result.tracks[1].parts[0].state, PartState::skippedSilent);
  // Two speakers in each of two tracks.
  ASSERT_EQ(result.references.size(), 4u);
  EXPECT_EQ(result.references[0].name, "Speaker 1");
  EXPECT_EQ(result.voices.size(), 4u) << "the references carried both speakers of each track across its parts";
  for (const auto& voice : result.voices) {
    // A voice has one member for each part it was heard in: three for the microphone, two for the
    // system track, whose silent part has no speakers.
    std::int64_t partsOfTrack = voice.source == RecordingSource::microphone ? 3 : 2;
    EXPECT_EQ(static_cast<std::int64_t>(voice.members.size()), partsOfTrack);
    ASSERT_TRUE(voice.clip);
  }
  std::set<std::string> clips;
  for (const auto& voice : result.voices) clips.insert(*voice.clip);
  EXPECT_EQ(namesIn(recording.folder / "voices"), clips) << "no clip file is left that no voice uses";
  EXPECT_FALSE(std::filesystem::exists(recording.folder / "engine"));
  EXPECT_EQ(result.tracks[0].parts[1].segments[0].start.value, 10.0) << "segments move to the recording's time";
  // One entry of the full 25 s, although five separate requests carried the audio.
  EXPECT_EQ(engine.sharedSeconds, std::vector<double>{25.0}) << "the share is recorded once per recording";

  ASSERT_FALSE(run.progress.empty());
  // The total is 5 from the first report on: the silent part is left out before anything is sent,
  // so the figure does not jump later.
  EXPECT_EQ(run.progress.front(), (TranscriptionProgress{TranscriptionProgress::Parts{0, 5, 0}}));
  EXPECT_EQ(run.progress.back(), (TranscriptionProgress{TranscriptionProgress::Parts{5, 5, 0}}));
}

TEST_F(OpenAITranscriberTest, AQuitWhilePartsAreInFlightResumesWithOnlyTheUnansweredParts) {
  // Both tracks are answered with the same words; the silent start keeps the microphone's first
  // part from being all echo, so its voices stay.
  TwoTrackRecording recording(/*systemStartsSilent=*/true);
  auto transport = std::make_shared<AnsweringTransport>();
  std::filesystem::path leftByQuit;
  // Copies the folder just before the third request is answered, when the result on disk holds two
  // answers and at least one part marked as sent. The job itself runs on to its end in the
  // original folder, so the copy stands for what a quit at that moment would leave.
  transport->beforeAnswer = [&](int number) {
    if (number == 3) leftByQuit = recording.copyAsLeftByQuit("left by quit");
  };
  EngineParts before(transport);
  ASSERT_FALSE(transcribe(*before.transcriber(), recording.job("https://speech.example/")).failure);

  auto atQuit = resultIn(leftByQuit).value();
  // How many parts of the second phase were already marked as sent depends on timing, from one to
  // three. The count is therefore taken from the copy, and the later checks compare with it and
  // not with a fixed number.
  std::int64_t sent = 0, done = atQuit.doneParts();
  for (const auto& [source, part] : atQuit.allParts()) sent += part.state == PartState::sent ? 1 : 0;
  ASSERT_EQ(done, 2) << "the first parts of both tracks were answered before the third request";
  ASSERT_GE(sent, 1);
  ASSERT_EQ(atQuit.references.size(), 4u);

  auto again = std::make_shared<AnsweringTransport>();
  EngineParts after(again);
  auto job = recording.job("https://speech.example/");
  // The second job works on the copy. The original folder already holds a complete result and
  // would leave nothing to resume.
  job.folder = leftByQuit;
  auto run = transcribe(*after.transcriber(), job);
  ASSERT_FALSE(run.failure) << toText(run.failure->code);

  // Only parts that were marked as sent count as resent. A part still pending at the quit is sent
  // for the first time, yet both kinds are among the three requests below.
  EXPECT_EQ(static_cast<std::int64_t>(after.kept.with("engine.resent_after_relaunch").size()), sent);
  EXPECT_EQ(again->requests, 3) << "answered parts are never sent again";
  EXPECT_EQ(again->withKnownSpeakers, 3);
  auto result = resultIn(leftByQuit).value();
  EXPECT_EQ(result.state, TranscriptionResult::State::complete);
  // The same id and references show that the old result was continued. New references could give
  // the speakers of the remaining parts other names than the answered parts were matched with.
  EXPECT_EQ(result.id, atQuit.id);
  EXPECT_EQ(result.references, atQuit.references);
  EXPECT_EQ(result.voices.size(), 4u);
  std::int64_t resent = 0;
  for (const auto& [source, part] : result.allParts()) resent += part.resent;
  EXPECT_EQ(resent, sent);
  EXPECT_FALSE(std::filesystem::exists(leftByQuit / "engine"));
}

// A stop while two parts wait for their answers ends the job at once: the calls in flight are cut
// short, nothing more is written (not even a failure), and the next job sends only those parts.
TEST_F(OpenAITranscriberTest, AStopDuringAPartEndsTheJobWithoutAnotherWriteAndTheNextJobFinishesIt) {
  TwoTrackRecording recording(/*systemStartsSilent=*/true);
  auto transport = std::make_shared<tallowmere::testing::StallingTransport>(2);
  EngineParts before(transport);
  std::stop_source stop;
  // Counted in the store's write hook, which runs off the test's thread, hence the atomic.
  std::atomic<int> writesAfterStop = 0;
  auto onWrite = [&](const TranscriptionResult&, const std::filesystem::path&) {
    if (stop.stop_requested()) ++writesAfterStop;
  };
  ::Run run;
  // Declared after everything the lambda captures, so that on an early return the thread is joined
  // before those objects are destroyed.
  std::jthread job([&] {
    run = transcribe(*before.transcriber(), recording.job("https://speech.example/"), stop.get_token(), onWrite);
  });
  if (!transport->waitUntilHolding(2)) {
    // The jthread's destructor requests a stop only on its own source, which the job does not
    // listen to, and then joins. Without this request the join could wait for held calls without
    // end.
    stop.request_stop();
    FAIL() << "both parts of the second phase should be in flight";
  }
  // Taken while both calls are held and before the stop, so that the comparison after the join
  // shows any later write.
  auto atStop = resultIn(recording.folder).value();
  stop.request_stop();
  // The job's thread assigns run, so run may be read only after the join.
  job.join();

  EXPECT_TRUE(run.stopped);
  EXPECT_FALSE(run.failure);
  EXPECT_EQ(writesAfterStop, 0);
  EXPECT_EQ(resultIn(recording.folder).value(), atStop);
  EXPECT_EQ(atStop.state, TranscriptionResult::State::inProgress);
  EXPECT_EQ(atStop.doneParts(), 2);
  // Two answered parts and two held ones make four. The fifth part was still waiting for its turn
  // and must not use the place a cut call gives up.
  EXPECT_EQ(transport->requests, 4) << "no part starts after the stop";
  EXPECT_TRUE(before.kept.with("engine.part_failed").empty()) << "the cut calls are not failures of the parts";

  auto again = std::make_shared<AnsweringTransport>();
  EngineParts after(again);
  auto resumed = transcribe(*after.transcriber(), recording.job("https://speech.example/"));
  ASSERT_FALSE(resumed.failure) << toText(resumed.failure->code);
  // The three are told apart in the log: only the two that had gone out before the stop count as
  // resent.
  EXPECT_EQ(again->requests, 3) << "the two cut parts and the one never started";
  EXPECT_EQ(after.kept.with("engine.resent_after_relaunch").size(), 2u);
  EXPECT_EQ(resultIn(recording.folder)->state, TranscriptionResult::State::complete);
}

// Goes through the failures that end a job before anything is sent and those the service answers
// with. Each row names the error, whether the key is blamed, the hold if there is one, and the
// state left in the result file.
TEST_F(OpenAITranscriberTest, AJobThatCannotFinishSaysWhyAndLeavesTheResultAsTheFailureAsks) {
  enum class Setup { consentRefused, trackMissing, keyRejected, allowanceUsed, notOffered };
  struct Case {
    const char* name;
    Setup setup;
    ErrorCode code;
    bool keyWasRejected;
    // A hold alone does not decide the state left behind: a used allowance keeps the result in
    // progress, while a service that is not offered marks it failed, and both carry a hold.
    std::optional<TranscriptionFailure::Hold> hold;
    std::optional<TranscriptionResult::State> left;  // none: no result file
    // 0 when the job ends before the first request, 2 when the first part of each of the two
    // tracks went out and was refused.
    int requests;
  };
  using Hold = TranscriptionFailure::Hold;
  using State = TranscriptionResult::State;
  const std::vector<Case> cases{
      {"consent refused", Setup::consentRefused, ErrorCode::engineRequestRejected, false, {}, {}, 0},
      {"track missing", Setup::trackMissing, ErrorCode::engineFailed, false, {}, {}, 0},
      {"own key refused", Setup::keyRejected, ErrorCode::engineKeyRejected, true, {}, State::failed, 2},
      {"allowance used", Setup::allowanceUsed, ErrorCode::engineAllowanceUsed, false, Hold::allowanceUsed,
       State::inProgress, 2},
      {"not offered, which fails the record", Setup::notOffered, ErrorCode::engineServiceNotOffered, false,
       Hold::notOffered, State::failed, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TwoTrackRecording recording;
    auto transport = std::make_shared<AnsweringTransport>();
    EngineParts engine(transport);
    // Switches the engine to the Tallowmere route, whose calls run inside a signed-in wrapper that
    // hands them a token. It has to run before engine.transcriber() is called below, like the
    // other changes made in the switch.
    auto makerRoute = [&] {
      engine.clientParts.route = TallowmereRoute{"https://service.example/"};
      engine.clientParts.authorized = [](const TranscriptionRouteHolder::SignedInCall& call) { return call("token"); };
    };
    switch (c.setup) {
      case Setup::consentRefused:
        engine.consent = false;
        break;
      case Setup::trackMissing:
        // The details still list the system track, so the job meets a track whose audio file is
        // gone.
        std::filesystem::remove(recording.folder / "system.caf");
        break;
      case Setup::keyRejected:
        transport->refusal = {{401, R"({"error": {"message": "Incorrect API key"}})"}};
        break;
      case Setup::allowanceUsed:
        makerRoute();
        transport->refusal = {{429, R"({"code": "transcription.allowance_used"})"}};
        break;
      case Setup::notOffered:
        makerRoute();
        transport->refusal = {{403, R"({"code": "transcription.not_offered"})"}};
        break;
    }
    auto run = transcribe(*engine.transcriber(), recording.job("https://speech.example/"));
    ASSERT_TRUE(run.failure);
    EXPECT_EQ(run.failure->code, c.code);
    EXPECT_EQ(run.failure->keyWasRejected, c.keyWasRejected);
    EXPECT_EQ(run.failure->hold, c.hold);
    EXPECT_EQ(transport->requests, c.requests) << "the second phase never starts after a failure";
    auto result = resultIn(recording.folder);
    // Checked before the result is used: a job that ended before sending leaves neither a result
    // file nor the engine's working folder.
    ASSERT_EQ(result.has_value(), c.left.has_value());
    if (!result) {
      EXPECT_FALSE(std::filesystem::exists(recording.folder / "engine"));
      continue;
    }
    EXPECT_EQ(result->state, *c.left);
    EXPECT_EQ(result->failure.has_value(), run.failure->failsTheRecord())
        << "only a failure of this recording is recorded in it";
    // The refused parts are back to pending as well, neither sent nor done, so a later job has all
    // of them to send.
    for (const auto& [source, part] : result->allParts()) EXPECT_EQ(part.state, PartState::pending);
  }
}

TEST_F(OpenAITranscriberTest, TwoDetailsTracksOfOneSourceMakeOneResultTrack) {
  TwoTrackRecording recording;
  auto transport = std::make_shared<AnsweringTransport>();
  EngineParts engine(transport);
  auto job = recording.job("https://speech.example/");
  // The details now list three tracks, two of them with the same source. The result has one track
  // per source, so it must still come to two.
  job.details.tracks.push_back(job.details.tracks[0]);
  auto run = transcribe(*engine.transcriber(), job);
  ASSERT_FALSE(run.failure) << toText(run.failure->code);
  auto result = resultIn(recording.folder).value();
  EXPECT_EQ(result.tracks.size(), 2u);
  EXPECT_EQ(result.state, TranscriptionResult::State::complete);
}

TEST_F(OpenAITranscriberTest, AResultFromAnotherEngineIsDiscardedAndAFailedOneResumes) {
  TwoTrackRecording recording;
  auto transport = std::make_shared<AnsweringTransport>();
  EngineParts engine(transport);
  // The first job is refused with a 401 and leaves a failed result for the next job to find.
  transport->refusal = {{401, "{}"}};
  ASSERT_TRUE(transcribe(*engine.transcriber(), recording.job("https://speech.example/")).failure);
  auto failed = resultIn(recording.folder).value();
  ASSERT_EQ(failed.state, TranscriptionResult::State::failed);

  transport->refusal.reset();
  ASSERT_FALSE(transcribe(*engine.transcriber(), recording.job("https://speech.example/")).failure);
  auto resumed = resultIn(recording.folder).value();
  // A failed result is taken up again under its id and creation time, and its failure is cleared
  // once the job succeeds.
  EXPECT_EQ(resumed.id, failed.id);
  EXPECT_EQ(resumed.createdAt, failed.createdAt);
  EXPECT_FALSE(resumed.failure);

  ResultStore store(fileLocks(), recording.folder, base::UUID::random(), nullptr);
  // Rewrites the finished result as if another engine had made it. Its parts are all done, so
  // without the change of engine the next job would have no reason to start over.
  ASSERT_TRUE(
      store.update(resumed.updatedAt, [](TranscriptionResult& r) { r.engine = TranscriptionEngine::onThisComputer; }));
  ASSERT_FALSE(transcribe(*engine.transcriber(), recording.job("https://speech.example/")).failure);
  EXPECT_NE(resultIn(recording.folder)->id, failed.id);
  // Three jobs ran after the first write, counting from the failure, but only the change of engine
  // led to a discard; resuming the failed result did not.
  EXPECT_EQ(engine.kept.with("engine.result_discarded").size(), 1u);
}

TEST_F(OpenAITranscriberTest, AVoiceWhoseClipCameFromAnEarlierLaunchGetsANewOneAndTheOldFileGoes) {
  TwoTrackRecording recording;
  auto track = AudioParts::inspect(recording.folder / "microphone.caf").value();
  auto voices = recording.folder / "voices";
  std::filesystem::create_directories(voices);
  // Cut directly and not through ReferenceClips, so it stands for a clip that this process has no
  // record of having picked. It holds the first 3 s of the track.
  ASSERT_TRUE(AudioParts::cutClip(track, 0, 3, voices / "OLD.wav"));

  TranscriptionResult result;
  result.tracks.push_back({RecordingSource::microphone, 16000, Seconds(10), AudioParts::resultParts(track, 10)});
  auto& part = result.tracks[0].parts[0];
  part.state = PartState::done;
  // One stretch of 6 s, from 1 to 7, which is the only candidate for the voice's new clip.
  part.segments = {{Seconds(1), Seconds(7), "a longer stretch", "A", std::nullopt}};
  TranscriptionResult::Voice voice;
  voice.id = base::UUID::random();
  voice.clip = "OLD.wav";
  // Ties the voice to label "A" of part 0. Labels mean something only within their part, so the
  // pair is what leads from the voice to its segment.
  voice.members = {{0, "A"}};
  result.voices = {voice};

  ReferenceClips::cutClips(result, RecordingSource::microphone, 0, track, voices, OpenAIModels::builtIn(), Timestamp{});
  ASSERT_TRUE(result.voices[0].clip);
  EXPECT_NE(*result.voices[0].clip, "OLD.wav");
  EXPECT_EQ(namesIn(voices), std::set<std::string>{*result.voices[0].clip});
  // The length is looked up by file name and matches the stretch from 1 s to 7 s.
  EXPECT_EQ(ReferenceClips::knownLength(*result.voices[0].clip), 6.0);

  auto kept = *result.voices[0].clip;
  // The same call again with nothing changed: the pick is 6 s once more and the clip's length is
  // now known to be 6 s, so the file is not cut a second time.
  ReferenceClips::cutClips(result, RecordingSource::microphone, 0, track, voices, OpenAIModels::builtIn(), Timestamp{});
  EXPECT_EQ(*result.voices[0].clip, kept) << "a clip as long as the pick is kept";
}

TEST_F(OpenAITranscriberTest, ReferencesAreTheVoicesThatSpokeMostWithAClip) {
  struct Case {
    const char* name;
    std::vector<double> spoken;
    std::vector<bool> clipped;
    std::int64_t maxReferences;
    // Empty when no voice may become a reference.
    std::vector<int> chosen;  // voice positions, in the order named Speaker 1, 2, …
  };
  // In the first row two places go to the voices with 75 s, the earlier one first, and the one
  // with 40 s is left out. In the second the voice with 90 s has no clip to send, so the one with
  // 10 s becomes Speaker 1 although there is room for four.
  const std::vector<Case> cases{
      {"ties keep the result's order", {40, 75, 75}, {true, true, true}, 2, {1, 2}},
      {"no clip, never a reference", {90, 10}, {false, true}, 4, {1}},
      {"no references wanted", {90, 10}, {true, true}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TranscriptionResult result;
    for (std::size_t i = 0; i < c.spoken.size(); ++i) {
      TranscriptionResult::Voice voice;
      voice.id = base::UUID::random();
      voice.secondsSpoken = Seconds(c.spoken[i]);
      if (c.clipped[i]) voice.clip = "clip.wav";
      result.voices.push_back(voice);
    }
    OpenAIModels models;
    models.maxReferences = c.maxReferences;
    ReferenceClips::chooseReferences(result, RecordingSource::microphone, models);
    ASSERT_EQ(result.references.size(), c.chosen.size());
    for (std::size_t i = 0; i < c.chosen.size(); ++i) {
      EXPECT_EQ(result.references[i].voiceID, result.voices[c.chosen[i]].id);
      // Names follow the order of choice and not the position in voices: in the first row the
      // voice at position 1 is "Speaker 1".
      EXPECT_EQ(result.references[i].name, "Speaker " + std::to_string(i + 1));
    }
  }
}

}  // namespace

namespace {

// A connection that fails in one of the ways a person meets: before a byte left (the name did not
// resolve, the certificate was refused, the connection was refused), or after the whole body went out.
class FailingConnection final : public TranscriptionTransport {
 public:
  explicit FailingConnection(bool bodyGoesOut) : bodyGoesOut_(bodyGoesOut) {}
  TransportOutcome send(const TransportRequest&, const Progress& progress, std::stop_token) override {
    // The progress report and the outcome must tell the same story, so 1.0 is reported only when
    // bodyFullySent will be true. The callback may be empty and is tested before the call.
    if (bodyGoesOut_ && progress) progress(1.0);
    return TransportNoReply{.bodyFullySent = bodyGoesOut_, .trace = std::nullopt};
  }

 private:
  bool bodyGoesOut_;
};

// The share ledger hears of a recording only once the service has its audio: the privacy tab's
// "what was sent" never lists audio that never left this computer.
TEST_F(OpenAITranscriberTest, AShareIsToldOnlyOnceTheServiceReceivedTheAudio) {
  struct Case {
    std::string shows;
    // A factory and not a ready transport, so that each case builds its own when its turn comes.
    std::function<std::shared_ptr<TranscriptionTransport>()> transport;
    std::vector<double> shared;
  };
  const std::vector<Case> cases = {
      {"failed before a byte left", [] { return std::make_shared<FailingConnection>(false); }, {}},
      {"lost after the whole body went out", [] { return std::make_shared<FailingConnection>(true); }, {25.0}},
      {"refused by the service after it read the body",
       [] {
         auto refusing = std::make_shared<AnsweringTransport>();
         refusing->refusal = {{400, R"({"error": {"message": "Unsupported file"}})"}};
         return refusing;
       },
       {25.0}},
      {"answered", [] { return std::make_shared<AnsweringTransport>(); }, {25.0}},
  };
  for (const auto& c : cases) {
    TwoTrackRecording recording(/*systemStartsSilent=*/true);
    EngineParts engine(c.transport());
    (void)transcribe(*engine.transcriber(), recording.job("https://speech.example/"));
    // Whether the job succeeded does not matter here, so its outcome is dropped. A share is one
    // entry with the recording's full 25 s, even if the job failed after its first requests.
    EXPECT_EQ(engine.sharedSeconds, c.shared) << c.shows;
  }
}

}  // namespace

namespace {

// An imported file as the engine meets it: one track of source "file", 25 s of tone at 16 kHz,
// cut into parts of 10 s (three parts).
class ImportedRecording {
 public:
  ImportedRecording() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tallowmere-import-XXXXXX";
    root_ = ::mkdtemp(pattern);
    folder = root_ / "2026-12-17 101500";
    std::filesystem::create_directories(folder);
    auto writer = CAFWriter::create(folder / trackFileName(RecordingDetails::Source::file), rate).value();
    // 25 s at 16,000 samples a second make 400,000 samples. They hold a tone and not zeros,
    // because silent parts are skipped and would never reach the route.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<std::int16_t>(6000 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
    (void)writer->append(samples);
    (void)writer->finish();
    details.id = base::UUID::random();
    details.createdAt = details.updatedAt = details.startedAt =
        Timestamp::fromText("2026-12-17T10:15:00.000+01:00").value();
    details.state = RecordingDetails::State::finished;
    details.endReason = RecordingDetails::EndReason::finished;
    details.source = RecordingDetails::Origin::file;
    details.sourcesAtStart = {RecordingDetails::Source::file};
    details.length = Seconds(seconds);
    RecordingDetails::Track track;
    track.source = RecordingDetails::Source::file;
    track.sampleRate = static_cast<std::int64_t>(rate);
    track.length = Seconds(seconds);
    details.tracks.push_back(track);
  }
  ~ImportedRecording() { std::filesystem::remove_all(root_); }
  // The destructor deletes the folder, so a copy would remove the files while the other object
  // still used them.
  ImportedRecording(const ImportedRecording&) = delete;

  TranscriptionJob job() const {
    OpenAIModels models = OpenAIModels::builtIn();
    models.baseURL = "https://transcribe.example/";
    // Both lengths are set, so the cut is the same whichever one the engine takes for an import:
    // 25 s become parts of 10, 10 and 5 s.
    models.partSeconds = models.importPartSeconds = 10;
    return TranscriptionJob{details.id, folder, details, models};
  }

  static constexpr double seconds = 25;
  static constexpr double rate = 16000;
  std::filesystem::path folder;
  RecordingDetails details;

 private:
  std::filesystem::path root_;
};

// A route of speech to text with a style of speaker labels of its own. In every part the first
// voice opens and speaks most, the second answers once. A part sent without known speakers is
// labelled in the route's style; one sent with them is labelled with their names (the first name
// for the voice that spoke most) when the route honours them, else in its own style again.
class LabellingRoute final : public TranscriptionTransport {
 public:
  LabellingRoute(std::string first, std::string second, bool honoursNames)
      : first_(std::move(first)), second_(std::move(second)), honoursNames_(honoursNames) {}

  TransportOutcome send(const TransportRequest& request, const Progress& progress, std::stop_token) override {
    // Built with an explicit size, because the body carries audio bytes that may include zeros.
    const std::string body(reinterpret_cast<const char*>(request.body.data()), request.body.size());
    auto names = honoursNames_ ? knownNames(body) : std::vector<std::string>{};
    // Each label falls back on its own: with one name sent, the first voice gets that name and the
    // second keeps the route's label. The references point into names or into members, and both
    // outlive the answer built below.
    const auto& first = names.size() > 0 ? names[0] : first_;
    const auto& second = names.size() > 1 ? names[1] : second_;
    if (progress) progress(1.0);
    // The first voice speaks for 5.5 s and then 1 s, 6.5 s in all, against 3.5 s for the second.
    // That makes it the one that spoke most in every part.
    const std::string answer = R"({"segments": [{"speaker": ")" + first +
                               R"(", "start": 0.0, "end": 5.5, "text": "The first voice opens"},
        {"speaker": ")" + second +
                               R"(", "start": 5.5, "end": 9.0, "text": "The second voice answers"},
        {"speaker": ")" + first +
                               R"(", "start": 9.0, "end": 10.0, "text": "The first voice goes on"}]})";
    return TransportReply{200, base::bytesOf(answer), {}, std::nullopt};
  }

 private:
  // Collects the values of the repeated form field in the order they were sent. In a multipart
  // body a blank line ends the field's headers and the next line break ends its value, so headers
  // followed by "Speaker 1" and a line break yield "Speaker 1". A field cut off before either mark
  // is skipped.
  static std::vector<std::string> knownNames(const std::string& body) {
    std::vector<std::string> names;
    const std::string field = "name=\"known_speaker_names[]\"";
    // Searching again from at + 1 moves past the match just handled; starting at the same place
    // would find it for ever.
    for (auto at = body.find(field); at != std::string::npos; at = body.find(field, at + 1)) {
      const auto start = body.find("\r\n\r\n", at);
      const auto end = start == std::string::npos ? start : body.find("\r\n", start + 4);
      if (end != std::string::npos) names.push_back(body.substr(start + 4, end - start - 4));
    }
    return names;
  }

  std::string first_, second_;
  bool honoursNames_;
};

// The voices of an import across its parts, for every style of labels a route may give: the
// voice that opens and speaks most is one voice in every part and "Speaker 1"; the other is
// another voice in every part and "Speaker 2". A route whose own labels read as the references'
// names ("Speaker 2" for the first voice) keeps them in the later parts, where they must still
// mean the voice it called so.
TEST_F(OpenAITranscriberTest, TheFirstVoiceOfAnImportIsSpeakerOneInEveryRoutesLabelStyle) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    bool honoursNames;
  };
  // One label can change its meaning between parts. With "Speaker 0" and "Speaker 1" by the names
  // sent, "Speaker 1" is the second voice in part 0 and the first voice afterwards. In the last
  // row "Speaker 2" is the first voice throughout, although the reference called "Speaker 2"
  // belongs to the other one. Matching by name alone would swap the voices in one of these rows.
  const std::vector<Case> cases{
      {"letters, later parts by the names sent", "A", "B", true},
      {"numbered from zero, later parts by the names sent", "SPEAKER_00", "SPEAKER_01", true},
      {"numbered from one, later parts by the names sent", "SPEAKER_01", "SPEAKER_02", true},
      {"named as the references are, by the names sent", "Speaker 1", "Speaker 2", true},
      {"named as the references are, its own labels kept", "Speaker 1", "Speaker 2", false},
      {"named from zero, its own labels kept", "Speaker 0", "Speaker 1", false},
      {"named from zero, by the names sent", "Speaker 0", "Speaker 1", true},
      {"the first voice named second, its own labels kept", "Speaker 2", "Speaker 1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImportedRecording imported;
    EngineParts engine(std::make_shared<LabellingRoute>(c.first, c.second, c.honoursNames));
    auto transcriber = engine.transcriber();
    const auto run = transcribe(*transcriber, imported.job());
    ASSERT_FALSE(run.failure.has_value());
    const auto result = resultIn(imported.folder).value();
    ASSERT_EQ(result.state, TranscriptionResult::State::complete);

    // Which voice said each line, part by part.
    std::map<std::string, std::set<base::UUID>> voicesOf;
    // The text tells who really spoke, whatever the label says, since the route gives each line to
    // a fixed voice. The label is looked up together with its part's index, and the ids of the
    // voices found are gathered under the text.
    for (const auto& track : result.tracks)
      for (const auto& part : track.parts)
        for (const auto& segment : part.segments)
          for (const auto& voice : result.voices)
            if (voice.hasMember(part.index, segment.rawLabel)) voicesOf[segment.text].insert(voice.id);
    // One id means neither more nor less: two would show a voice split between parts, and none
    // would show lines that belong to no voice.
    EXPECT_EQ(voicesOf["The first voice opens"].size(), 1u) << "the first voice is one voice in every part";
    EXPECT_EQ(voicesOf["The second voice answers"].size(), 1u) << "the second voice too";
    EXPECT_EQ(voicesOf["The first voice goes on"], voicesOf["The first voice opens"]);
    // Rules out a third voice that no line led to, which the sets above would not show.
    EXPECT_EQ(result.voices.size(), 2u);
    for (const auto& voice : result.voices) {
      const bool first = voicesOf["The first voice opens"].contains(voice.id);
      // The number follows who spoke most and not the route's labels, so it is 1 for the first
      // voice even where the route calls it "Speaker 2".
      EXPECT_EQ(voice.number, first ? 1 : 2) << (first ? "the first voice" : "the second voice");
    }
  }
}

}  // namespace
