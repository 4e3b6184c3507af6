#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QSignalSpy>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "app/Images/ThumbnailCache.hpp"
#include "app/Images/tests/ThumbnailCacheProbe.hpp"
#include "app/Library/RecordRowDelegate.hpp"
#include "app/Library/RecordsListModel.hpp"
#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {
namespace {

const QColor teal(40, 150, 160);

// Makes every picture plain teal except the file "unreadable.png", which it cannot make; counts
// what it was asked for, file by file, on the cache's loader threads.
class CountingDecoder {
 public:
  QImage operator()(const std::filesystem::path& file, int pixels) {
    {
      const std::lock_guard lock(mutex_);
      ++made_[file.filename().string()];
    }
    if (file.filename() == "unreadable.png") return {};
    QImage picture(pixels, pixels * 26 / 40, QImage::Format_RGB32);
    picture.fill(teal);
    return picture;
  }
  std::map<std::string, int> made() {
    const std::lock_guard lock(mutex_);
    return made_;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, int> made_;
};

LibraryRow rowOf(int n, std::vector<std::filesystem::path> stack) {
  LibraryRow row;
  row.id = base::UUID::nameBased(base::UUID{}, "row " + std::to_string(n));
  row.title = "Planning " + std::to_string(n);
  row.startedAt = *marlowgate::Timestamp::fromText("2025-03-08T09:00:00.000+01:00");
  row.length = 1800;
  row.stack = std::move(stack);
  return row;
}

class RecordRowDelegateTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    list.update({rowOf(1, {"/images/a.png", "/images/b.png"}), rowOf(2, {}), rowOf(3, {"/images/a.png"}),
                 rowOf(4, {"/images/unreadable.png"})},
                false);
  }

  // Every row drawn one under another, as a frame of the list draws them.
  QImage frame() {
    QImage picture(360, 4 * 80, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QStyleOptionViewItem option;
    int top = 0;
    rows.clear();
    for (int n = 0; n < list.rowCount(); ++n) {
      option.rect = QRect(0, top, picture.width(), 0);
      option.rect.setHeight(delegate.sizeHint(option, list.index(n)).height());
      delegate.paint(&painter, option, list.index(n));
      rows.push_back(option.rect);
      top = option.rect.bottom() + 1;
    }
    return picture;
  }
  // The middle of the front picture of row N's stack, as `frame` drew it.
  QPoint frontOf(int n) const {
    const QRect stack = delegate.stackRect(rows[n], n);
    return {stack.right() + 1 - 20, stack.bottom() + 1 - 13};
  }
  // The cache's loads ended and their answers taken on this thread.
  void loadsDone() {
    probeOf(cache).waitForLoads();
    QCoreApplication::sendPostedEvents();
  }

  // The delegate's fonts need the application, made before the members that follow.
  QApplication& application = qtApplication();
  CountingDecoder decoder;
  ThumbnailCache cache{ThumbnailCache::defaultLimitBytes,
                       [this](const std::filesystem::path& file, int pixels) { return decoder(file, pixels); }};
  RecordsListModel list{english()};
  RecordRowDelegate delegate{list, Appearance{}, nullptr, cache};
  std::vector<QRect> rows;
};

TEST_F(RecordRowDelegateTest, RowsAreDrawnBeforeTheirPicturesAreAskedForAndAgainOnceTheyAreMade) {
  using Made = std::map<std::string, int>;
  QSignalSpy arrived(&delegate, &RecordRowDelegate::pictureArrived);
  QImage first = frame();
  first = frame();
  probeOf(cache).waitForLoads();  // what a paint started, were it to start any, has ended
  EXPECT_EQ(decoder.made(), Made{}) << "drawing the rows reads, decodes and starts nothing";
  EXPECT_NE(first.pixelColor(frontOf(0)), teal) << "the stack's ground stands in for the picture";
  EXPECT_FALSE(delegate.stackRect(rows[1], 1).isValid()) << "a row without images has no stack";

  // The paints' files are asked for once they are over, each once however often it was drawn.
  QCoreApplication::sendPostedEvents();
  loadsDone();
  EXPECT_EQ(decoder.made(), (Made{{"a.png", 1}, {"b.png", 1}, {"unreadable.png", 1}}));
  EXPECT_GE(arrived.count(), 1) << "the list is told to draw its rows again";
  const QImage shown = frame();
  EXPECT_EQ(shown.pixelColor(frontOf(0)), teal);
  EXPECT_EQ(shown.pixelColor(frontOf(2)), teal) << "the same file in another row";
  EXPECT_NE(shown.pixelColor(frontOf(3)), teal) << "a file that cannot be made keeps its ground";

  // Drawn again and again, a made picture is taken from the cache and a failed one is left alone.
  for (int round = 0; round < 3; ++round) {
    (void)frame();
    QCoreApplication::sendPostedEvents();
    loadsDone();
  }
  EXPECT_EQ(decoder.made(), (Made{{"a.png", 1}, {"b.png", 1}, {"unreadable.png", 1}}));
}

}  // namespace
}  // namespace tallowmere::app::testing
