// A record whose transcription failed on the computer that recorded it, seen on another computer
// of the account, which has no recording to transcribe it with: the failure travels in the
// record's details, so that computer says where and why it failed rather than that it waits; a
// retry there that succeeds clears it on both.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/AccountModel/ComputerName.hpp"
#include "core/App/tests/ClockSkewComputers.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Secrets/SecretStore.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/TranscriptionQueue/tests/QueueFixture.hpp"

namespace appmodeltest {
namespace {

using tallowmere::testing::ScriptedTranscriber;

class TranscriptionElsewhereTest : public ClockSkewTest {
 protected:
  // A transcribes with its own key through the scripted engine, and calls itself by a name.
  void adjustA(AppEnvironment& env, AppModel::Components& components) override {
    Settings settings(settingsStore);
    settings.transcription().setOpenAIKeyState(OpenAIKeyState::valid);
    ASSERT_TRUE(secrets->write(base::bytesOf("sk-test-key-0123456789abcdef"), SecretAccount::openAIKey));
    env.machine = std::make_shared<FixedMachine>(FixedMachine::Facts{}, FixedMachine::Names{"Studio desk", "", ""});
    env.transcription.consentToSend = [] { return true; };
    env.transcription.makeTranscriber =
        [this](TranscriptionEngine, const AppEnvironment&) -> std::shared_ptr<Transcriber> { return transcriber; };
    components.transcriptions = nullptr;  // the model's own queue
  }

  // Runs the main queue until `done` holds of A (its work runs on the queue's, the writer's and
  // the store's threads).
  void untilOnA(const std::function<bool()>& done) {
    drainUntil([&] {
      model->records().waitForStore();
      return done();
    });
  }
  std::optional<RecordingDetails::TranscriptionFailure> noteOnA() {
    const auto row = model->records().recordStore()->record(recordID);
    const auto details = row ? DetailsStore::read(row->folder()) : std::nullopt;
    return details ? details->transcriptionFailure : std::nullopt;
  }
  LibraryRowState stateOn(ClockSkewComputer& computer) {
    computer.model->records().waitForStore();
    main.drain();
    for (const auto& row : computer.library->records().rows())
      if (row.id == recordID) return row.state;
    ADD_FAILURE() << "the record is not listed";
    return {};
  }

  std::shared_ptr<ScriptedTranscriber> transcriber = std::make_shared<ScriptedTranscriber>();
};

TEST_F(TranscriptionElsewhereTest, AFailureOnTheComputerThatRecordedItIsToldOnTheOtherAndARetryThereClearsIt) {
  // The scripted engine leaves the result failed as an engine that did not answer.
  transcriber->steps.push_back(ScriptedTranscriber::fails(TranscriptionFailure{}, /*done=*/0));
  transcriber->steps.push_back(ScriptedTranscriber::completes());
  ASSERT_NO_FATAL_FAILURE(recordOnA(std::chrono::seconds(0)));
  untilOnA([&] {
    const auto row = model->records().recordStore()->record(recordID);
    return row && row->state == RecordRow::State::failed && noteOnA().has_value();
  });
  const auto note = noteOnA();
  ASSERT_TRUE(note);
  EXPECT_EQ(note->code, "engine.unreachable");
  EXPECT_EQ(note->computer, "Studio desk");
  ASSERT_TRUE(passOf(*model));

  ASSERT_NO_FATAL_FAILURE(takeInOn(b, "B", std::chrono::seconds(0)));
  const auto onB = stateOn(b);
  const auto* waiting = onB.as<LibraryRowState::Waiting>();
  ASSERT_NE(waiting, nullptr);
  EXPECT_TRUE(waiting->onAnotherComputer) << "not waiting to be transcribed here";
  EXPECT_EQ(waiting->failedThere,
            (LibraryRowState::FailedThere{TranscriptionFailureReason::unreachable, "Studio desk"}));

  model->retryTranscription(recordID, RetrySource::errorButton);
  untilOnA([&] {
    const auto row = model->records().recordStore()->record(recordID);
    return row && row->state != RecordRow::State::failed && row->state != RecordRow::State::transcribing &&
           row->state != RecordRow::State::waiting && !noteOnA();
  });
  ASSERT_TRUE(passOf(*model));
  const auto took = passOf(*b.model);
  ASSERT_TRUE(took);
  EXPECT_GE(took->received, 2) << "the details without the failure, and the transcript";
  const auto after = stateOn(b);
  EXPECT_FALSE(after.is<LibraryRowState::Waiting>()) << "transcribed on A, so on B too";
  EXPECT_FALSE(after.is<LibraryRowState::Failed>());
}

}  // namespace
}  // namespace appmodeltest
