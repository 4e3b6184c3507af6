/*
 * Runs the engine and the libcurl transport against a scripted HTTPS server, then resumes a copy
 * of the record folder taken in the middle of the run. QuittingTransport takes that copy just
 * before the third request, while the first run goes on to its end in the original folder. A
 * second server and a fresh EngineParts then work on the copy alone. So one test checks both a
 * whole run and what is sent again after a quit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

extern "C" {
#include <libavutil/log.h>
}

#include "core/Transcription/Engine/tests/EngineFixture.hpp"
#include "platform/Transcription/CurlTranscriptionTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using namespace tallowmere;
using tallowmere::platform::CurlSettings;
using tallowmere::platform::CurlTranscriptionTransport;
using tallowmere::testing::EngineParts;
using tallowmere::testing::TwoTrackRecording;
using Server = tallowmere::testing::ScriptedHttpsServer;
using PartState = TranscriptionResult::PartState;

// The live transport, with a moment before a chosen request at which the test acts as if the
// program quit: it copies the record folder as it is on disk then.
class QuittingTransport final : public TranscriptionTransport {
 public:
  QuittingTransport(const Server& server, std::function<void()> atQuit, int quitBeforeRequest)
      : live_(trusting(server)), atQuit_(std::move(atQuit)), quitBefore_(quitBeforeRequest) {}

  TransportOutcome send(const TransportRequest& request, const Progress& progress, std::stop_token stop) override {
    // The count goes up before it is compared, so requests are numbered from 1 and a quitBefore_
    // of 0 never fires. The atomic increment gives overlapping sends different numbers, so the
    // copy is made at most once.
    if (++requests_ == quitBefore_ && atQuit_) atQuit_();
    return live_.send(request, progress, stop);
  }

 private:
  // TLS verification stays in play: the server's own certificate file is named as the authority.
  // Static, because it runs while live_ is still being built.
  static CurlSettings trusting(const Server& server) {
    CurlSettings settings;
    settings.certificateAuthorities = server.certificateFile();
    return settings;
  }
  CurlTranscriptionTransport live_;
  std::function<void()> atQuit_;
  int quitBefore_;
  std::atomic<int> requests_ = 0;
};

Server::Answer diarized() {
  return {200, {{"Content-Type", "application/json"}}, R"({"segments": [
      {"speaker": "A", "start": 0.0, "end": 5.0, "text": "Good morning everyone"},
      {"speaker": "B", "start": 5.0, "end": 9.5, "text": "Morning, can you hear me"}]})"};
}

TranscriptionResult resultIn(const std::filesystem::path& folder) { return ResultStore::read(folder).value(); }

// FAIL needs a function returning void and leaves only this one; the test itself goes on to its
// next check.
void transcribe(OpenAITranscriber& transcriber, const TranscriptionJob& job) {
  static base::FileLocks locks;  // the one lock service of these tests, as the program has one
  ResultStore store(locks, job.folder, base::UUID::random(), nullptr);
  try {
    transcriber.transcribe(job, store, [](const TranscriptionProgress&) {}, {});
  } catch (const TranscriptionFailure& failure) {
    FAIL() << toText(failure.code);
  }
}

TEST(OpenAITranscriberOverHttps, ARecordingIsTranscribedPartByPartAndResumedAfterAQuit) {
  av_log_set_level(AV_LOG_ERROR);
  TwoTrackRecording recording(/*systemStartsSilent=*/true);
  Server server;
  // Eight answers for five expected requests: a surplus request would still be answered and then
  // show up in the size check below.
  for (int i = 0; i < 8; ++i) server.answer(diarized());

  std::filesystem::path leftByQuit;
  auto transport = std::make_shared<QuittingTransport>(
      server, [&] { leftByQuit = recording.copyAsLeftByQuit("left by quit"); }, 3);
  EngineParts before(transport);
  transcribe(*before.transcriber(), recording.job(server.address()));
  ASSERT_TRUE(server.waitForServed(5));

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 5u) << "two tracks of three parts, one of them silent";
  for (const auto& request : requests) {
    EXPECT_EQ(request.target, "/v1/audio/transcriptions");
    EXPECT_EQ(request.headers.at("authorization"), "Bearer sk-test-key");
    EXPECT_NE(request.body.find("filename=\"part.m4a\""), std::string::npos);
  }
  for (int i = 0; i < 5; ++i) {
    bool known = requests[i].body.find("known_speaker_names[]") != std::string::npos;
    EXPECT_EQ(known, i >= 2) << "request " << i << ": the first part of each track goes alone, the rest with clips";
  }
  auto finished = resultIn(recording.folder);
  EXPECT_EQ(finished.state, TranscriptionResult::State::complete);
  EXPECT_EQ(finished.doneParts(), 5);
  // Each answer names speakers A and B, so two tracks give 2 x 2 = 4 references.
  EXPECT_EQ(finished.references.size(), 4u);

  // The copy holds what a quit before the third request left: two parts answered, one or two
  // marked sent. A new process resumes it.
  auto atQuit = resultIn(leftByQuit);
  ASSERT_EQ(atQuit.doneParts(), 2);
  Server again;
  // Five parts less the two already answered leaves three to send.
  for (int i = 0; i < 3; ++i) again.answer(diarized());
  EngineParts after(std::make_shared<QuittingTransport>(again, nullptr, 0));
  auto job = recording.job(again.address());
  // Only the folder is changed to the copy; the original is already complete and would leave
  // nothing to resume.
  job.folder = leftByQuit;
  transcribe(*after.transcriber(), job);

  ASSERT_TRUE(again.waitForServed(3));
  EXPECT_EQ(again.requests().size(), 3u) << "only the parts without an answer are sent again";
  for (const auto& request : again.requests())
    EXPECT_NE(request.body.find("known_speaker_names[]"), std::string::npos) << "the references survived the quit";
  // Checked only for not being empty, because the copy may hold one or two parts marked sent.
  EXPECT_FALSE(after.kept.with("engine.resent_after_relaunch").empty());
  auto resumed = resultIn(leftByQuit);
  EXPECT_EQ(resumed.state, TranscriptionResult::State::complete);
  EXPECT_EQ(resumed.doneParts(), 5);
  // The same id shows that the result was carried on and not started anew.
  EXPECT_EQ(resumed.id, atQuit.id);
  // A reference is of use only if its voice is listed and that voice's clip is on disk in the
  // resumed folder.
  for (const auto& reference : resumed.references) {
    auto voice = std::ranges::find(resumed.voices, reference.voiceID, &TranscriptionResult::Voice::id);
    ASSERT_NE(voice, resumed.voices.end());
    ASSERT_TRUE(voice->clip);
    EXPECT_TRUE(std::filesystem::exists(leftByQuit / "voices" / *voice->clip));
  }
  EXPECT_FALSE(std::filesystem::exists(leftByQuit / "engine"));
}

}  // namespace
