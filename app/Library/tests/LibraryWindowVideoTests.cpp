/*
 * Puts a recording with a real, short screen movie on disk and drives the library window through
 * showing it. The fixture writes the details and the movie into one folder and returns a row
 * pointing at that folder. The test publishes the row, selects it, waits for a decoded picture in
 * the record's video tile, then opens and closes the separate video window from the tile's button.
 */
#include <QToolButton>

extern "C" {
#include <libavutil/log.h>
}

#include "app/Library/tests/LibraryWindowFixture.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Record/RecordView.hpp"
#include "app/Record/Video/VideoPaneView.hpp"
#include "app/Record/Video/VideoTile.hpp"
#include "app/Record/Video/VideoView.hpp"
#include "app/Record/Video/VideoWindow.hpp"
#include "app/Record/tests/RecordViewParts.hpp"
#include "core/Capture/ScreenWriter.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"

namespace tallowmere::app::testing {
namespace {

class LibraryWindowVideo : public LibraryWindowTest {
 protected:
  // A record whose folder holds its details with a screen video and the movie, as the capture
  // leaves them.
  RecordRow screenRecord(int n) {
    av_log_set_level(AV_LOG_ERROR);
    const auto folder = root / "Recordings" / ("Record " + std::to_string(n));
    std::filesystem::create_directories(folder);
    RecordingDetails details;
    details.id = recordID(n);
    details.title = "Design review";
    details.startedAt = *Timestamp::fromText("2026-03-04T09:05:00.000+01:00");
    details.length = Seconds(300);
    RecordingDetails::Screen screen;
    screen.width = 320;
    screen.height = 180;
    screen.onAtStart = true;
    details.screen = screen;
    EXPECT_TRUE(DetailsStore::write(details, folder, app->env.identifiers.userID));
    auto writer = ScreenWriter::create(folder / "screen.mp4", ScreenFormat{320, 180, 320, 180},
                                       ScreenQualitySet::of(ScreenQuality::balanced), 10);
    EXPECT_TRUE(writer.has_value());
    // A failed EXPECT doesn't end the function, so the loop and the finish below check the writer
    // themselves before using it.
    for (int k = 0; writer && k < 8; ++k) {
      auto picture = std::make_shared<PixelBuffer>();
      picture->width = 320;
      picture->height = 180;
      picture->bytesPerRow = 320 * 4;
      // Every byte of a picture has one value, from 60 in the first to 130 in the eighth, so each
      // picture differs from the last.
      picture->bytes.assign(std::size_t(320 * 4 * 180), std::uint8_t(60 + 10 * k));
      bool appended = false;
      // The writer can turn a picture down, so the same one is offered again at the same time, up
      // to 200 times. Times run from 0 to 3.5 seconds in half-second steps, before the finish at
      // 4.0.
      for (int tries = 0; tries < 200 && !appended; ++tries) appended = (*writer)->append(picture, 0.5 * k);
      EXPECT_TRUE(appended);
    }
    if (writer) {
      EXPECT_TRUE((*writer)->finish(4.0));
    }
    RecordRow row = fixtureRecord(n, "2026-03-04T09:05:00.000+01:00", "Design review");
    row.folderPath = folder.string();
    row.length = 300;
    row.hasVideo = true;
    return row;
  }
};

TEST_F(LibraryWindowVideo, ARecordWithAScreenMovieShowsItAndItsButtonOpensTheVideoWindow) {
  LibraryWindow& w = open();
  w.resize(1300, 800);
  publish({screenRecord(1)});
  model->openRecord().select(recordID(1));
  settle();
  RecordView& record = partsOf(w).recordView();
  VideoPaneView& pane = record.videoPane();
  ASSERT_TRUE(pane.isVisible());
  // This must stop the test on failure, because front() on an empty list is undefined.
  ASSERT_EQ(pane.tiles().size(), 1u);
  VideoTile& tile = *pane.tiles().front();
  // The movie's picture may not be there after one settle, so each check settles again before
  // looking.
  ASSERT_TRUE(Helpers::waitFor([&] {
    settle();
    return !tile.movie().picture().isNull();
  }));
  writeScreenshot(w.grab().toImage(), "library-window-video");

  partsOf(tile).openButton().click();
  settle();
  VideoWindow& window = w.videoWindow();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle().toStdString(), "Screen of “Design review”");
  EXPECT_FALSE(partsOf(window).switcher().isVisible());
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(&w.videoWindow(), &window);  // kept for the next showing
}

}  // namespace
}  // namespace tallowmere::app::testing
