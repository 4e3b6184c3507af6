#include <gtest/gtest.h>

#include "app/Library/tests/LibraryWindowFixture.hpp"
#include "app/Record/RecordView.hpp"
#include "base/ChangeNotifier.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

namespace tallowmere::app::testing {
namespace {

using State = RecordRow::State;

// The window over a record whose transcription runs while it is open; the application model's
// notices are a notifier of the test's own, as the program's store and queue changes would be.
class LibraryFollowingTest : public LibraryWindowTest {
 protected:
  void SetUp() override {
    LibraryWindowTest::SetUp();
    folder = root / "Recordings" / "Weekly";
    std::filesystem::create_directories(folder);
    RecordingDetails details;
    details.id = recordID(1);
    details.title = "Weekly planning";
    details.startedAt = *marlowgate::Timestamp::fromText("2026-12-17T10:30:00.000+01:00");
    details.length = Seconds(60);
    ASSERT_TRUE(DetailsStore::write(details, folder, app->env.identifiers.userID));
    row = fixtureRecord(1, "2026-12-17T10:30:00.000+01:00", "Weekly planning", State::transcribing);
    row.folderPath = folder.string();
    row.detailsUpdatedAt = *marlowgate::Timestamp::fromText("2026-12-17T10:31:00.000+01:00");
  }

  // The program changed something: the store's snapshot, or the queue's state.
  void programChanged() {
    outside.notifyChanged();
    main.drain();
  }
  std::string noticeTitle() const {
    const auto& notice = window->findChild<RecordView*>()->notice();
    return notice ? notice->title : "";
  }

  std::filesystem::path folder;
  RecordRow row;
  base::ChangeNotifier outside{main};
};

TEST_F(LibraryFollowingTest, TheOpenRecordShowsItsTranscriptOnceWrittenWithoutBeingChosenAgain) {
  auto& w = open();
  w.follow(outside);
  publish({row});
  model->openRecord().select(recordID(1));
  settle();
  EXPECT_EQ(noticeTitle(), english().words("panel.transcribing"));

  // Retried after a failure: the queue has it at its first part of two.
  app->transcribing = recordID(1);
  app->progress = TranscriptionProgress{TranscriptionProgress::Parts{0, 2, 0.4}};
  programChanged();
  EXPECT_TRUE(waitFor([&] { return noticeTitle() == "Transcribing part 1 of 2…"; })) << noticeTitle();
  const auto running = noticeTitle();

  // The transcript is written: the store says so, and the queue lets the record go.
  Transcript transcript;
  transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2)};
  transcript.turns = {fixtures::turn(1, 0, 5, "Shall we start?"), fixtures::turn(2, 6, 10, "Yes, the roadmap first.")};
  app->transcripts[folder] = transcript;
  app->transcribing.reset();
  app->progress.reset();
  row.state = State::held;
  row.voices = 2;
  row.voicesNamed = 1;
  row.transcriptUpdatedAt = *marlowgate::Timestamp::fromText("2026-12-17T10:40:00.000+01:00");
  RecordStoreSnapshot snapshot = app->snapshot;
  snapshot.records = {row};
  app->publish(snapshot);
  programChanged();
  EXPECT_TRUE(waitFor([&] { return model->open() && model->open()->body.as<OpenRecord::Body::Lines>(); }))
      << "the record view still shows: " << noticeTitle();
  EXPECT_NE(noticeTitle(), running);
  settle();
  writeScreenshot(Helpers::settledPicture(w), "library-following-transcript-written");
}

}  // namespace
}  // namespace tallowmere::app::testing
