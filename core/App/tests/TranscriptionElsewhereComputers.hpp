#pragma once

// Computers of one account (ClockSkewComputers.hpp) where A transcribes with its own key through a
// scripted engine and calls itself "Studio desk", so that a failure of A's reaches the others.
#include <functional>
#include <memory>
#include <optional>

#include "core/App/tests/ClockSkewComputers.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Secrets/SecretStore.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/TranscriptionQueue/tests/QueueFixture.hpp"

namespace appmodeltest {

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
  // A's record has reached `state` with its details noting a failure or not, and A's store has
  // taken in the details as they are on disk, so that A's next pass sends what the file says.
  void untilSettledOnA(RecordRow::State state, bool noted) {
    untilOnA([&] {
      const auto row = model->records().recordStore()->record(recordID);
      const auto details = row ? DetailsStore::read(row->folder()) : std::nullopt;
      return row && details && row->state == state && details->transcriptionFailure.has_value() == noted &&
             row->detailsUpdatedAt == details->updatedAt && !model->transcriptions().isTranscribing();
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

  // A records, its transcription fails (the scripted engine leaves the result failed as an engine
  // that did not answer) and is noted in the details, which A sends; B signs in and takes it in.
  void failOnAAndTakeInOnB() {
    using tallowmere::testing::ScriptedTranscriber;
    transcriber->steps.push_back(ScriptedTranscriber::fails(TranscriptionFailure{}, /*done=*/0));
    transcriber->steps.push_back(ScriptedTranscriber::completes());
    ASSERT_NO_FATAL_FAILURE(recordOnA(std::chrono::seconds(0)));
    ASSERT_NO_FATAL_FAILURE(untilSettledOnA(RecordRow::State::failed, true));
    ASSERT_TRUE(passOf(*model));
    ASSERT_NO_FATAL_FAILURE(takeInOn(b, "B", std::chrono::seconds(0)));
  }

  std::shared_ptr<tallowmere::testing::ScriptedTranscriber> transcriber =
      std::make_shared<tallowmere::testing::ScriptedTranscriber>();
};

}  // namespace appmodeltest
