// A record whose transcription failed on the computer that recorded it, seen on another computer
// of the account, which has no recording to transcribe it with: the failure travels in the
// record's details, so that computer says where and why it failed rather than that it waits; a
// retry there that succeeds clears it on both.
#include <gtest/gtest.h>

#include <chrono>

#include "core/App/tests/TranscriptionElsewhereComputers.hpp"

namespace appmodeltest {
namespace {

TEST_F(TranscriptionElsewhereTest, AFailureOnTheComputerThatRecordedItIsToldOnTheOtherAndARetryThereClearsIt) {
  ASSERT_NO_FATAL_FAILURE(failOnAAndTakeInOnB());
  const auto note = noteOnA();
  ASSERT_TRUE(note);
  EXPECT_EQ(note->code, "engine.unreachable");
  EXPECT_EQ(note->computer, "Studio desk");

  const auto onB = stateOn(b);
  const auto* waiting = onB.as<LibraryRowState::Waiting>();
  ASSERT_NE(waiting, nullptr);
  EXPECT_TRUE(waiting->onAnotherComputer) << "not waiting to be transcribed here";
  EXPECT_EQ(waiting->failedThere,
            (LibraryRowState::FailedThere{TranscriptionFailureReason::unreachable, "Studio desk"}));

  model->retryTranscription(recordID, RetrySource::errorButton);
  // Transcribed, its voices held for naming, the note cleared and taken in by A's store.
  ASSERT_NO_FATAL_FAILURE(untilSettledOnA(RecordRow::State::held, false));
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
