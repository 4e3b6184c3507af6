// The library window of the running program on a computer without a record's recording, whose
// transcription failed on the computer that recorded it: it says where and why it failed and what
// to do, never that it waits to be transcribed; a retry there that succeeds ends it here too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <functional>

#include "app/Library/LibraryWindow.hpp"
#include "app/Library/LibraryWords.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/App/tests/TranscriptionElsewhereComputers.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::app::testing {
namespace {

// The widget tests' pictures and catalogue, for a fixture of the running program's own.
struct FailedElsewherePictures : WidgetTest {
  using WidgetTest::english;
  using WidgetTest::settledPicture;
  using WidgetTest::writeScreenshot;
};

class LibraryFailedElsewhereLive : public appmodeltest::TranscriptionElsewhereTest {
 protected:
  void SetUp() override {
    TranscriptionElsewhereTest::SetUp();
    qtApplication();
  }
  void TearDown() override {
    window.reset();
    TranscriptionElsewhereTest::TearDown();
  }

  // B's library window, as the shell makes it, on the record.
  LibraryWindow& windowOnB() {
    window =
        std::make_unique<LibraryWindow>(b.library, LibraryActions{}, FailedElsewherePictures::english(), Appearance{});
    window->follow(b.model->changeNotifier());
    window->resize(1200, 700);
    window->present(false);
    b.library->openRecord().select(recordID);
    settle();
    return *window;
  }
  void settle() {
    for (int round = 0; round < 4; ++round) {
      b.model->records().waitForStore();
      main.drain();
      QCoreApplication::processEvents();
    }
    window->refresh();
    QCoreApplication::processEvents();
    // Rows the pane replaced go at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Runs the window's events until `done` holds (its refresh after an outside notice is delayed).
  void settleUntil(const std::function<bool()>& done) {
    ASSERT_TRUE(tallowmere::testsupport::eventually([&] {
      settle();
      return done();
    }));
  }
  // Every line of words the pane shows, in order.
  std::vector<std::string> shownWords() const {
    std::vector<std::string> words;
    for (const auto* label : window->findChildren<QLabel*>())
      if (label->isVisibleTo(window.get()) && !label->text().isEmpty()) words.push_back(label->text().toStdString());
    return words;
  }
  std::string rowWordsOnB() {
    for (const auto& row : b.library->records().rows())
      if (row.id == recordID)
        return LibraryWords::state(FailedElsewherePictures::english(), row.state, row.missingSeconds).value_or("");
    return "<not listed>";
  }

  std::unique_ptr<LibraryWindow> window;
};

TEST_F(LibraryFailedElsewhereLive, TheOtherComputerSaysWhereAndWhyItFailedAndWhatToDo) {
  ASSERT_NO_FATAL_FAILURE(failOnAAndTakeInOnB());
  EXPECT_EQ(rowWordsOnB(), "Transcription failed on Studio desk") << "the records list's line";

  auto& shown = windowOnB();
  const auto words = shownWords();
  auto says = [&](const std::string& line) { return std::ranges::count(words, line) > 0; };
  EXPECT_TRUE(says("Transcription failed on Studio desk"));
  EXPECT_TRUE(
      says("Transcription failed: the server did not answer. Its recording is on that computer: choose "
           "Transcribe Again there."));
  EXPECT_FALSE(says("Waiting to transcribe"));
  EXPECT_FALSE(says("Not transcribed yet on the computer that recorded it")) << "the record's notice says it failed";
  EXPECT_GE(std::ranges::count(words, "Transcription failed on Studio desk"), 1);
  auto* detail = shown.findChild<QLabel*>("library.speakers.stateDetail");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->textFormat(), Qt::PlainText);
  FailedElsewherePictures::writeScreenshot(FailedElsewherePictures::settledPicture(shown),
                                           "library-transcription-failed-elsewhere");

  model->retryTranscription(recordID, RetrySource::errorButton);
  // Transcribed, its voices held for naming, the note cleared and taken in by A's store.
  ASSERT_NO_FATAL_FAILURE(untilSettledOnA(RecordRow::State::held, false));
  ASSERT_TRUE(passOf(*model));
  ASSERT_TRUE(passOf(*b.model));
  settleUntil([&] { return shown.findChild<QLabel*>("library.speakers.stateDetail") == nullptr; });
  EXPECT_NE(rowWordsOnB(), "Transcription failed on Studio desk");
  FailedElsewherePictures::writeScreenshot(FailedElsewherePictures::settledPicture(shown),
                                           "library-transcription-failed-elsewhere-retried");
}

}  // namespace
}  // namespace tallowmere::app::testing
