/*
 * Checks the reset that rebuilds a record's transcript from its working result and drops the names
 * and moved turns made since. The main test follows one record through naming, reset, undo and
 * redo, comparing the raw file at each stage. The others cover a reset whose write fails and the
 * conditions under which a reset is offered at all. A reset touches much shared state, namely the
 * file, selection, undo stack, usage events and diagnostics count, so both outcomes are checked
 * against it.
 */
#include <gtest/gtest.h>

#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/NamingFixture.hpp"
#include "core/Naming/NamingUsageEvents.hpp"
#include "core/Undo/tests/UndoManagerProbe.hpp"

namespace tallowmere::library {
namespace {

using ResetOutcome = LibraryNaming::SpeakersResetOutcome;

class SpeakersResetTest : public NamingTest {
 protected:
  // Compares the file as bytes, since a parsed transcript could be equal while the file differs. A
  // file that cannot be read gives an empty string.
  std::string bytesOnDisk() const {
    auto bytes = base::files::readFile(folder(1) / "record-transcript.json");
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }
};

TEST_F(SpeakersResetTest, RebuildsTheTranscriptFromTheResultAndUndoAndRedoPutTheFilesBackByteForByte) {
  model->openRecord().select(recordID(1), OpenSource::list);
  model->naming().nameSpeaker(voice(4), "Grace", NamingMethod::typed, std::nullopt, false);
  model->naming().moveTurns({3}, voice(2));
  // Both edits have to be in the file before its bytes are kept, as undo is later measured against
  // them.
  settle();
  const std::string named = bytesOnDisk();
  // Moves the selection away, so that the reset has to bring record 1 back by itself. The same is
  // done again before the undo.
  model->openRecord().select(recordID(2), OpenSource::list);

  ASSERT_EQ(model->naming().resetSpeakers(recordID(1)), ResetOutcome::reset);
  EXPECT_EQ(*model->openRecord().selection, recordID(1)) << "the reset record is selected first";
  const Transcript reset = onDisk();
  EXPECT_EQ(reset.id, transcript.id);
  EXPECT_EQ(reset.turns[3].voiceID, voice(4)) << "the moved turn is back on the engine's voice";
  EXPECT_EQ(reset.choice(voice(4)), Transcript::Choice::none());
  // Asserted first because all_of is true for an empty list, which would hide names that were
  // removed instead of withdrawn.
  ASSERT_FALSE(reset.names.empty());
  EXPECT_TRUE(std::all_of(reset.names.begin(), reset.names.end(), [](const auto& n) { return n.deletedAt; }))
      << "earlier names stay in the file, withdrawn";
  EXPECT_EQ(app->storeTold.back().edit, RecordStore::Edit::speakersReset);
  const auto recorded = events();
  EXPECT_EQ(std::string(recorded.back().name), "speakers_reset");
  EXPECT_EQ(recorded.back().properties.at("before"), marlowgate::JSONValue(std::int64_t(3)));
  EXPECT_EQ(recorded.back().properties.at("after"), marlowgate::JSONValue(std::int64_t(4)));
  EXPECT_EQ(app->speakerResets, 1) << "counted for the diagnostics";
  EXPECT_EQ(*model->naming().selectedVoice, voice(2)) << "the first voice to name is selected";
  EXPECT_EQ(*model->factsPaneView, FactsPaneView::speakers);
  ASSERT_TRUE(model->naming().context());
  EXPECT_EQ(model->naming().context()->transcript.choice(voice(4)), Transcript::Choice::none());

  const std::string rebuilt = bytesOnDisk();
  model->openRecord().select(recordID(2), OpenSource::list);
  model->undoManager().undo();
  EXPECT_EQ(*model->openRecord().selection, recordID(1));
  EXPECT_EQ(bytesOnDisk(), named);
  EXPECT_EQ(model->naming().context()->transcript.choice(voice(4)), Transcript::Choice::name("Grace"));
  model->undoManager().redo();
  // Redo must give the very bytes of the first reset, so it puts that file back and does not leave
  // a transcript that merely has the same meaning.
  EXPECT_EQ(bytesOnDisk(), rebuilt);
  EXPECT_EQ(app->speakerResets, 1) << "undo and redo are no resets";
}

TEST_F(SpeakersResetTest, AResetWhoseWriteFailsSaysSoAndRegistersNoUndo) {
  model->openRecord().select(recordID(1), OpenSource::list);
  const std::string before = bytesOnDisk();
  // Counted before the attempt, because the check is that a failed reset adds no step, not that
  // the stack is empty.
  const auto steps = probeOf(model->undoManager()).undoCount();
  app->failTranscriptWrites = true;
  // The outcome for a failed write is unreadable; that it was the write that failed is told
  // through actionMessage.
  EXPECT_EQ(model->naming().resetSpeakers(recordID(1)), ResetOutcome::unreadable);
  ASSERT_TRUE(model->actionMessage->has_value());
  EXPECT_EQ(**model->actionMessage, LibraryMessage{LibraryMessage::WriteFailed{}});
  EXPECT_EQ(probeOf(model->undoManager()).undoCount(), steps);
  EXPECT_EQ(bytesOnDisk(), before);
  for (const auto& event : events()) EXPECT_NE(event.name, "speakers_reset");
  EXPECT_EQ(app->speakerResets, 0);
}

TEST_F(SpeakersResetTest, IsOfferedOnlyForARecordWhoseTranscriptCanBeRebuiltNow) {
  struct Case {
    const char* name;
    // Runs on a fresh fixture. The lambdas hold this and not copies, so they see the members as
    // the latest SetUp() left them.
    std::function<void()> arrange;
    bool offered;
  };
  const Case cases[] = {
      {"a named record with both files", [] {}, true},
      {"the record being recorded", [this] { app->running = recordID(1); }, false},
      {"a record being transcribed", [this] { app->transcribing = recordID(1); }, false},
      {"a missing record",
       [this] {
         auto s = app->snapshot;
         s.records[0].availability = RecordRow::Availability::missing;
         app->publish(s);
       },
       false},
      {"a record without its working result", [this] { std::filesystem::remove(folder(1) / "transcription.json"); },
       false},
      {"the open record whose transcript came from another result",
       [this] {
         // Everything but resultID stays the same, so the reset is refused because the open
         // transcript does not belong to the working result in the folder.
         Transcript other = transcript;
         other.resultID = base::UUID::random();
         app->transcripts[folder(1)] = other;
         model->openRecord().select(recordID(1), OpenSource::list);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a new fixture, so a running or missing record does not carry over.
    // Tearing down comes first because the test framework has already set the fixture up, and it
    // will tear down the last one itself.
    TearDown();
    SetUp();
    c.arrange();
    EXPECT_EQ(model->naming().canResetSpeakers(recordID(1)), c.offered);
  }
}

}  // namespace
}  // namespace tallowmere::library
