/*
 * Checks how a recording's folder turns into a TranscriptionState and what that state then
 * answers. The folder test writes result and transcript documents into a temporary folder, some
 * through the stores and some as raw text, and reads the state back with TranscriptionState::read.
 * The other tests build states or results directly in memory to check holding, the number of
 * voices to name and the order in which voices are presented.
 */
#include <gtest/gtest.h>

#include "base/Clock.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcript/TranscriptionState.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"

namespace tallowmere {
namespace {

using namespace fixtures;

// Naming covers every voice that needs attention, so with `voiceNamed` set no voice is left to
// name, whether or not the transcript is held.
Transcript transcriptOf(const Result& r, bool held, bool voiceNamed) {
  auto t = TranscriptStore::make(r, std::nullopt, moment(1'700'000'500));
  if (held) t.heldAt = moment(1'700'000'500);
  if (voiceNamed) {
    for (const auto& v : t.voicesNeedingAttention()) t.choose(Transcript::Choice::name("Ann"), v.id, {}, moment(1));
  }
  return t;
}

class TranscriptionStateFolders : public ::testing::Test {
 protected:
  // The order of these members matters: C++ initialises them from top to bottom, `ownWrites` is
  // built from `clock`, and `transcripts` from all three above it.
  base::ManualClock clock;
  OwnWrites ownWrites{clock};
  base::FileLocks locks;
  TranscriptStore transcripts{ownWrites, clock, locks};

  // The single part is done whatever overall state is asked for, so cases differ only in `state`
  // and, for a complete result, `completedAt`.
  Result spokenResult(Result::State state) {
    auto v = voice(RecordingSource::system, {{0, "A"}}, 1);
    auto r = result({track(RecordingSource::system, {part(0, 0, 600, Result::PartState::done, {segment(1, 2, "hi")})})},
                    {v});
    r.state = state;
    if (state == Result::State::complete) r.completedAt = moment(1'700'000'400);
    return r;
  }
  // The return type must stay void, because ASSERT_TRUE leaves the function with a plain return.
  // That ends this helper only, not the test calling it.
  void writeResult(const TemporaryFolder& folder, const Result& r) {
    ResultStore store(locks, folder.path(), base::UUID::random(), {});
    ASSERT_TRUE(store.write(r));
  }
  void writeTranscript(const TemporaryFolder& folder, const Transcript& t) {
    ASSERT_TRUE(transcripts.write(t, folder.path(), base::UUID::random()));
  }
};

// The result document is considered first. If one is there but cannot be read, the state is
// Waiting even with a good transcript beside it. Only when there is none does the origin decide
// between Received and TranscriptOnly. In-progress and failed results also count as waiting to be
// transcribed, though their states carry the result.
TEST_F(TranscriptionStateFolders, EachFolderReadsAsTheStateItsDocumentsSay) {
  const auto inProgress = spokenResult(Result::State::inProgress);
  const auto failed = spokenResult(Result::State::failed);
  const auto complete = spokenResult(Result::State::complete);
  const auto transcript = transcriptOf(complete, true, false);

  // For each of the two documents a case sets the typed value, the raw text or neither. Raw text
  // is for contents a store would not produce, such as broken JSON.
  struct Case {
    const char* name;
    std::optional<Result> result;
    std::optional<std::string> resultText;
    std::optional<Transcript> transcript;
    std::optional<std::string> transcriptText;
    TranscriptOrigin origin;
    TranscriptionState expected;
    bool waiting;
  };
  // Version 6 is one above the version this code writes, so the reader must refuse it as newer.
  // The text has only the leading keys and no result fields.
  const std::string newerResult =
      R"({"formatVersion": 6, "kind": "transcription-result", "userID": ")" + base::UUID::random().text() + "\"}";
  const Case cases[] = {
      {"nothing yet", {}, {}, {}, {}, TranscriptOrigin::own, {TranscriptionState::Waiting{}}, true},
      {"in progress",
       inProgress,
       {},
       {},
       {},
       TranscriptOrigin::own,
       {TranscriptionState::InProgress{inProgress}},
       true},
      {"failed", failed, {}, {}, {}, TranscriptOrigin::own, {TranscriptionState::Failed{failed}}, true},
      {"complete without transcript",
       complete,
       {},
       {},
       {},
       TranscriptOrigin::own,
       {TranscriptionState::Complete{complete, std::nullopt}},
       false},
      {"complete with transcript",
       complete,
       {},
       transcript,
       {},
       TranscriptOrigin::own,
       {TranscriptionState::Complete{complete, transcript}},
       false},
      {"newer result beside a transcript",
       {},
       newerResult,
       transcript,
       {},
       TranscriptOrigin::own,
       {TranscriptionState::Waiting{}},
       true},
      {"damaged result",
       {},
       "{not json",
       transcript,
       {},
       TranscriptOrigin::received,
       {TranscriptionState::Waiting{}},
       true},
      {"received record",
       {},
       {},
       transcript,
       {},
       TranscriptOrigin::received,
       {TranscriptionState::Received{transcript}},
       false},
      {"received record with an unreadable transcript",
       {},
       {},
       {},
       "[]",
       TranscriptOrigin::received,
       {TranscriptionState::Waiting{}},
       true},
      // The working result of one of the person's own records is missing (e.g. a copy synced from
      // another computer): it is transcribed, but it is not somebody else's record.
      {"own record with only a transcript",
       {},
       {},
       transcript,
       {},
       TranscriptOrigin::own,
       {TranscriptionState::TranscriptOnly{transcript}},
       false},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps documents of an earlier case from deciding a later one.
    TemporaryFolder folder;
    if (c.result) writeResult(folder, *c.result);
    if (c.resultText) folder.write("transcription.json", *c.resultText);
    if (c.transcript) writeTranscript(folder, *c.transcript);
    if (c.transcriptText) folder.write("record-transcript.json", *c.transcriptText);
    const auto state = TranscriptionState::read(folder.path(), c.origin, transcripts);
    EXPECT_EQ(state, c.expected) << c.name;
    EXPECT_EQ(state.isWaitingToBeTranscribed(), c.waiting) << c.name;
  }
}

// Being held takes both a `heldAt` moment and at least one voice without a name. voicesToName
// ignores the hold, so a transcript that is not held still reports 1. Without a transcript it is
// 0, even though the result has a voice.
TEST_F(TranscriptionStateFolders, HeldOnlyWhileAHeldTranscriptHasAVoiceToName) {
  const auto complete = spokenResult(Result::State::complete);
  struct Case {
    const char* name;
    std::optional<Transcript> transcript;
    bool held;
    std::int64_t toName;
  };
  const Case cases[] = {
      {"no transcript", std::nullopt, false, 0},
      {"held with a voice to name", transcriptOf(complete, true, false), true, 1},
      {"held but every voice named", transcriptOf(complete, true, true), false, 0},
      {"not held, voice unnamed", transcriptOf(complete, false, false), false, 1},
  };
  for (const auto& c : cases) {
    TranscriptionState state{TranscriptionState::Complete{complete, c.transcript}};
    EXPECT_EQ(state.isHeld(), c.held) << c.name;
    EXPECT_EQ(state.voicesToName(), c.toName) << c.name;
    EXPECT_EQ(state.result(), complete) << c.name;
    EXPECT_EQ(state.transcript(), c.transcript) << c.name;
  }
  EXPECT_EQ(TranscriptionState{}.result(), std::nullopt);
  // Holding is not limited to the Complete state: a received transcript is held under the same
  // conditions.
  EXPECT_TRUE((TranscriptionState{TranscriptionState::Received{transcriptOf(complete, true, false)}}).isHeld());
}

// The user's own voice is left out, numbered voices come in ascending order, and unnumbered ones
// follow in the order given. The input two, none, me, one, alsoNone therefore becomes one, two,
// none, alsoNone.
TEST(TranscriptionState, VoicesNeedingAttentionAreTheOthersByNumberUnnumberedLast) {
  auto two = voice(RecordingSource::system, {}, 2);
  auto none = voice(RecordingSource::system, {});
  auto one = voice(RecordingSource::system, {}, 1);
  auto me = voice(RecordingSource::microphone, {});
  me.isUser = true;
  auto alsoNone = voice(RecordingSource::microphone, {});
  const auto ordered = TranscriptionState::voicesNeedingAttention(result({}, {two, none, me, one, alsoNone}));
  std::vector<base::UUID> ids;
  for (const auto& v : ordered) ids.push_back(v.id);
  // The extra parentheses are required: the preprocessor would otherwise split the braced list at
  // its commas into separate macro arguments.
  EXPECT_EQ(ids, (std::vector<base::UUID>{one.id, two.id, none.id, alsoNone.id}));
}

}  // namespace
}  // namespace tallowmere
