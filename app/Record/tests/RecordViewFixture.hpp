#pragma once

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Library/LibraryWords.hpp"
#include "app/Record/RecordView.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

// The record view over the real library model, whose program is made of fixtures
// (core/Library/tests/LibraryFixture.hpp): records with their details and transcripts on disk,
// opened through the model as the window opens them, and a player whose playhead tests move.
namespace tallowmere::app::testing {

inline base::UUID recordID(int n) { return base::UUID::nameBased(base::UUID{}, "record " + std::to_string(n)); }

class RecordViewTest : public library::LibraryTest {
 protected:
  struct Helpers : WidgetTest {
    using WidgetTest::english;
    using WidgetTest::settledPicture;
    using WidgetTest::waitFor;
    using WidgetTest::writeScreenshot;
  };

  void SetUp() override {
    LibraryTest::SetUp();
    qtApplication();
    make();
    // As the library window does: speakers are named in the catalogue's words.
    model->naming().speakerWords = [](const SpeakerLabel& label) { return LibraryWords::label(english(), label); };
  }
  void TearDown() override {
    view.reset();
    // A naming act's transcript write may still be on the writer queue; it reports to the main
    // queue, which ends with the test.
    if (app) app->fileWriter.sync([] {});
    LibraryTest::TearDown();
  }

  static const L10n::Strings& english() { return Helpers::english(); }
  static void writeScreenshot(const QImage& image, const std::string& name) { Helpers::writeScreenshot(image, name); }

  std::filesystem::path folder(int n) const { return root / "Recordings" / ("Record " + std::to_string(n)); }

  // A record of a weekly meeting: three voices (the first the person's own), a pause, a gap and
  // a long silence among its turns.
  void addRecord(int n, std::string title, std::vector<Transcript::Turn> turns, double length = 300,
                 RecordRow::State state = RecordRow::State::named) {
    std::filesystem::create_directories(folder(n));
    RecordingDetails details;
    details.id = recordID(n);
    details.title = title;
    details.startedAt = *Timestamp::fromText("2026-03-04T09:05:00.000+01:00");
    details.length = Seconds(length);
    details.cuts = {fixtures::cut(60, 45)};
    for (const auto& name : attendees) {
      RecordingDetails::Attendee attendee;
      attendee.id = base::UUID::nameBased(details.id, name);
      attendee.createdAt = attendee.updatedAt = details.startedAt;
      attendee.name = name;
      details.attendees.push_back(attendee);
    }
    for (const auto& [name, second] : marks) {
      RecordingDetails::Mark mark;
      mark.id = base::UUID::nameBased(details.id, name + " at " + std::to_string(second));
      mark.attendeeID = base::UUID::nameBased(details.id, name);
      mark.at = Seconds(second);
      details.marks.push_back(mark);
    }
    EXPECT_TRUE(DetailsStore::write(details, folder(n), app->env.identifiers.userID));
    Transcript transcript;
    transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2), fixtures::voiceRecord(3)};
    transcript.turns = std::move(turns);
    // Each voice spoke for as long as its turns last, as a transcription measures it.
    for (auto& voice : transcript.voices)
      for (const auto& turn : transcript.turns)
        if (turn.voiceID == voice.id)
          voice.secondsSpoken = Seconds(voice.secondsSpoken.value + turn.end.value - turn.start.value);
    transcript.gaps = {fixtures::gap(150, 170, RecordingSource::system)};
    app->transcripts[folder(n)] = transcript;
    RecordRow row;
    row.id = recordID(n);
    row.title = title;
    row.folderPath = folder(n).string();
    row.startedAt = details.startedAt;
    row.length = length;
    row.state = state;
    row.audioAvailable = true;
    row.markdownState = copyState;
    row.detailsUpdatedAt = *Timestamp::fromText("2026-03-04T10:00:00.000+01:00");
    row.transcriptUpdatedAt = row.detailsUpdatedAt;
    auto snapshot = app->snapshot;
    snapshot.records.push_back(row);
    app->publish(snapshot);
  }

  static std::vector<Transcript::Turn> meeting() {
    using fixtures::turn;
    return {turn(2, 0, 6, "Good morning, shall we start with the release?"),
            turn(2, 6, 12, "The build went out last night without trouble."),
            turn(1, 13, 20, "Thanks. I checked the crash reports and they look quiet so far."),
            turn(3, 21, 30, "One customer wrote about the export, but it was their old version."),
            turn(2, 31, 40, "Then we move on to the roadmap for the spring."),
            turn(1, 70, 80, "Back again. Where were we?"),
            turn(3, 81, 95, "The roadmap. I would like the search to come first, then sharing."),
            turn(2, 96, 120, "Agreed, search first. Let us write that down and meet again on Thursday."),
            turn(1, 200, 210, "One more thing before we go: the office is closed on Friday.")};
  }

  RecordView& show(int width = 900, int height = 720, Appearance appearance = {}) {
    view = std::make_unique<RecordView>(model, english(), appearance);
    view->resize(width, height);
    view->show();
    settle();
    return *view;
  }

  // The weekly meeting as record 1, chosen and shown.
  RecordView& showWeeklySync(int width = 900, int height = 720) {
    addRecord(1, "Weekly sync", meeting());
    model->openRecord().select(recordID(1));
    return show(width, height);
  }

  // Runs the model's notices and the view's redraws.
  void settle() {
    for (int turn = 0; turn < 4; ++turn) {
      main.drain();
      QCoreApplication::processEvents();
    }
  }

  std::unique_ptr<RecordView> view;
  // The names of the people invited to the meetings `addRecord` writes.
  std::vector<std::string> attendees;
  // The speaker marks of those meetings: an attendee's name and the second it was marked at.
  std::vector<std::pair<std::string, double>> marks;
  // The state of the Markdown copy of the records `addRecord` writes.
  std::optional<RecordRow::CopyState> copyState;
};

}  // namespace tallowmere::app::testing
