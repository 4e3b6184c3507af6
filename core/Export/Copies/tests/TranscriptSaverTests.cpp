/*
 * Checks `TranscriptSaver` on real files, with one temporary folder holding both the recording's
 * folder and the folder of copies. Each call builds a new saver, so whatever a later call knows of
 * an earlier one comes from the record on disk. The tests follow that record from waiting or held
 * to saved and count how often it is written.
 */
#include <gtest/gtest.h>

#include "core/Capture/SessionClock.hpp"
#include "core/Export/Copies/TranscriptSaver.hpp"
#include "core/Export/Copies/tests/PathFolders.hpp"
#include "core/Transcription/Engine/tests/EngineFixture.hpp"
#include "core/TranscriptionQueue/tests/QueueFixture.hpp"

namespace tallowmere::testing {
namespace {

namespace fs = std::filesystem;
using State = SavedTranscript::State;

class TranscriptSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(record_);
    fs::create_directories(copies_);
    details_ = storetest::details("2025-03-04T09:05:00.000+01:00");
    details_.title = "Plan";
    result_ = completeResult(details_.id);
  }
  TranscriptSaver saver() {
    // The parts are given by position, so they must keep the order of the fields in `Parts`. The
    // callback counts stored records, which tells a repeated call from one that wrote again.
    return TranscriptSaver({folders_, kept_.log, storetest::me, std::make_shared<SystemClock>(clock_),
                            [this](const SavedTranscript&, const fs::path&) { ++recordsWritten_; }});
  }
  TranscriptSaver::Outcome save(const std::optional<base::Bytes>& bookmark) {
    return saver().save(result_, details_, "Ada", record_, bookmark);
  }
  std::optional<base::Bytes> chosen() const { return base::bytesOf(copies_.string()); }
  std::size_t copies() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(copies_), fs::directory_iterator{}));
  }

  // Declared first because `record_` and `copies_` are built from its path.
  fixtures::TemporaryFolder root_;
  fs::path record_ = root_.path() / "record";
  fs::path copies_ = root_.path() / "Transcripts";
  std::shared_ptr<PathFolders> folders_ = std::make_shared<PathFolders>();
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  KeptLines kept_;
  int recordsWritten_ = 0;
  RecordingDetails details_;
  TranscriptionResult result_;
};

TEST_F(TranscriptSaverTest, ASaveWritesTheCopyAndMarksItsRecordSaved) {
  auto outcome = save(chosen());
  auto* saved = std::get_if<TranscriptSaver::Saved>(&outcome);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->record.state, State::saved);
  EXPECT_EQ(saved->record.fileName, "2025-03-04 0905 Plan - transcript.md");
  EXPECT_EQ(saver().location(saved->record), copies_ / "2025-03-04 0905 Plan - transcript.md");
  auto lines = kept_.with("transcript.saved");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(kept_.token(lines[0], "engine"), "openai");
  EXPECT_EQ(recordsWritten_, 2) << "waiting to save, then saved";

  // The second save finds the stored record already saved and returns it: still one file, and the
  // count stays at 2.
  auto again = save(chosen());
  EXPECT_EQ(std::get<TranscriptSaver::Saved>(again).record, saved->record) << "a saved record is left as it is";
  EXPECT_EQ(copies(), 1u);
  EXPECT_EQ(recordsWritten_, 2);
}

TEST_F(TranscriptSaverTest, WithoutAFolderTheRecordStillWaitsToBeSaved) {
  // The outcome is a failure, but the record was stored before the folder was looked up, so it can
  // be read back below.
  EXPECT_EQ(save(std::nullopt), TranscriptSaver::Outcome{TranscriptSaver::FolderUnreachable{}});
  EXPECT_EQ(SavedTranscriptFile::read(record_)->state, State::waitingToSave);
  EXPECT_EQ(kept_.with("transcript.folder_unreachable").size(), 1u);
}

TEST_F(TranscriptSaverTest, HoldingTwiceWritesOnceAndAHeldSaveIsNotImmediate) {
  auto held = saver().hold(result_, record_);
  ASSERT_TRUE(held);
  EXPECT_EQ(TranscriptSaver::timing(*held), TranscriptSaver::SaveTiming::held);
  // Equal records mean the second hold kept the first one's ID and time instead of making its own.
  EXPECT_EQ(saver().hold(result_, record_), held);
  EXPECT_EQ(recordsWritten_, 1);
  ASSERT_TRUE(std::holds_alternative<TranscriptSaver::Saved>(save(chosen())));
  auto lines = kept_.with("transcript.saved");
  ASSERT_EQ(lines.size(), 1u);
  auto immediate = lines[0].values.find("immediate");
  ASSERT_NE(immediate, lines[0].values.end());
  // Saving keeps the time of the hold, and that is what makes the flag false although this save
  // ran straight through.
  EXPECT_EQ(immediate->second, marlowgate::JSONValue(false));

  // The record on disk still has the ID of the held one, so a different ID shows that the changed
  // result ID was noticed.
  auto newer = result_;
  newer.id = base::UUID::random();
  EXPECT_NE(saver().record(newer, record_).id, held->id) << "a new result starts a new record";
}

}  // namespace
}  // namespace tallowmere::testing
