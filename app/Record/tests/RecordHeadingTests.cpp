#include <QLabel>
#include <QPushButton>

#include "app/Record/CopyLineView.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Record/tests/RecordViewFixture.hpp"

namespace tallowmere::app::testing {
namespace {

class RecordHeading : public RecordViewTest {};

TEST_F(RecordHeading, TheCopyLineSaysWhereTheMarkdownCopyIsAndOffersItOnlyOnceWritten) {
  struct Case {
    const char* name;
    CopyLine line;
    const char* words;
    bool link;
  };
  const Case cases[] = {
      {"written", CopyLine{CopyLine::Written{"Meeting notes"}}, "Markdown copy written to Meeting notes", true},
      {"waiting", CopyLine{CopyLine::Waiting{}}, "The Markdown copy is written once the transcript is ready.", false},
      {"waiting for gaps", CopyLine{CopyLine::WaitingForGaps{}}, "The Markdown copy waits until every voice is named.",
       false},
      {"unreachable", CopyLine{CopyLine::Unreachable{}}, "The copies folder cannot be reached.", false},
      {"moved", CopyLine{CopyLine::Moved{}}, "The Markdown copy was moved.", false},
  };
  CopyLineView line(english(), Appearance{});
  for (const auto& c : cases) {
    line.showLine(c.line);
    EXPECT_FALSE(line.isHidden()) << c.name;
    EXPECT_EQ(line.wordsLabel().text().toStdString(), c.words) << c.name;
    EXPECT_EQ(!line.link().isHidden(), c.link) << c.name;
  }
  line.showLine(std::nullopt);
  EXPECT_TRUE(line.isHidden()) << "nothing to tell: no line";
}

TEST_F(RecordHeading, TheOpenRecordsWrittenCopyIsShownInItsFolder) {
  app->copyFolder = root / "Meeting notes";
  copyState = RecordRow::CopyState::written;
  addRecord(1, "Weekly sync", meeting());
  model->select(recordID(1));
  show();
  std::vector<std::filesystem::path> revealed;
  view->reveal = [&](const std::filesystem::path& file) { revealed.push_back(file); };
  auto& line = view->copyLine();
  ASSERT_TRUE(line.isVisible());
  EXPECT_EQ(line.wordsLabel().text().toStdString(), "Markdown copy written to Meeting notes");
  line.link().click();
  EXPECT_EQ(revealed, std::vector<std::filesystem::path>{root / "Meeting notes" / "Weekly sync.md"});
  writeScreenshot(view->grab().toImage(), "record-view-copy-line");

  app->copyFolder.reset();
  model->select(std::nullopt);
  model->select(recordID(1));
  settle();
  EXPECT_EQ(line.wordsLabel().text().toStdString(), "The copies folder cannot be reached.");
  EXPECT_FALSE(line.link().isVisible());
}

TEST_F(RecordHeading, RetryAsksForTheFailedTranscriptionAgain) {
  addRecord(1, "Weekly sync", {}, 300, RecordRow::State::failed);
  model->select(recordID(1));
  show();
  auto* retry = view->findChild<QPushButton*>("library.state.retry");
  ASSERT_NE(retry, nullptr);
  ASSERT_TRUE(retry->isEnabled());
  retry->click();
  ASSERT_EQ(app->retried.size(), 1u);
  EXPECT_EQ(app->retried[0].first, recordID(1));
  EXPECT_EQ(app->retried[0].second, RetrySource::errorButton);
}

}  // namespace
}  // namespace tallowmere::app::testing
