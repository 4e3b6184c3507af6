/*
 * Drives the images tab, the thumbnail widget with its cache, and the screenshot target with
 * synthetic clicks, keys, drags and accessibility calls, and checks what they show and what they
 * do to the library model. The fixture adds five images to the model and keeps their ids; a test
 * then builds the widgets it needs over that model. Removals asked for by the tab change the
 * model, while opening and revealing are only recorded for comparison. Results can arrive late,
 * through the main queue, a worker pool or Qt's event loop, so a test settles, drains or waits
 * before it looks.
 */
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QImageWriter>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>

#include "app/Export/FileDialogs.hpp"
#include "app/Images/ImageThumbnail.hpp"
#include "app/Images/ImagesTab.hpp"
#include "app/Images/ScreenshotTarget.hpp"
#include "app/Images/ThumbnailCache.hpp"
#include "app/Images/tests/ImagesTabParts.hpp"
#include "app/Images/tests/ThumbnailCacheProbe.hpp"
#include "app/Library/DropOutline.hpp"
#include "app/Meeting/ThumbnailLoader.hpp"
#include "app/Reports/ReportDropView.hpp"
#include "app/UI/WorkPool.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/Media/LibraryScreenshot.hpp"
#include "core/Library/Media/MediaUsageEvents.hpp"
#include "core/Library/Media/tests/LibraryMediaFixture.hpp"

// The image views over the real library model: record 1 of the media fixture open with three
// images placed in the transcript (at 30, 90 and 150 s) and two added later, in that stored order.
namespace tallowmere::app::testing {
namespace {

namespace fs = std::filesystem;

// Encodes in memory: the buffer writes straight into bytes, which is returned once the image has
// been saved. The result of save is not looked at, so a format Qt has no writer for gives empty or
// partial bytes here.
QByteArray imageViewsEncoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// RGB32 takes four bytes a pixel, and the cache test counts on that: its 10 by 10 pictures weigh
// 400 bytes each.
QImage imageViewsFilled(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A JPEG whose EXIF block says it is to be turned a quarter clockwise (orientation 6).
QByteArray imageViewsTurnedJPEG(int width, int height) {
  // Qt encodes the plain picture first and the EXIF block is spliced in afterwards, so the stored
  // pixels stay width by height and only the orientation tag asks for the turn.
  QByteArray jpeg = imageViewsEncoded(imageViewsFilled(width, height, Qt::blue), "JPG");
  const char tiff[] = {'M',  'M',  0, 42, 0, 0, 0, 8,              // big-endian header, IFD at 8
                       0,    1,                                    // one entry
                       0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, 6, 0, 0,  // Orientation, SHORT, 1, value 6
                       0,    0,    0, 0};                          // no next IFD
  // The length 6 is given because the EXIF identifier ends in two zero bytes; taken as a plain C
  // string it would stop before them and the block would not be recognised.
  QByteArray app1 = QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff);
  // A JPEG segment's length counts its own two bytes but not the marker before it. Here the TIFF
  // part is 8 + 2 + 12 + 4 = 26 bytes, the identifier makes it 32, and the length is 34, written
  // high byte first as 0x00 0x22.
  const int length = int(app1.size()) + 2;
  QByteArray segment;
  segment.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF)).append(app1);
  jpeg.insert(2, segment);  // right after the start-of-image marker
  return jpeg;
}

// Replaces a file that is already there. The stream is a temporary, so it is flushed and closed at
// the end of the statement and the next line of a test can read the whole file.
void imageViewsWrite(const fs::path& file, const QByteArray& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
}

// Stands in for the file dialogs: each request for an image takes the next prepared answer from
// the front of the queue and is counted, so a test can tell that the chooser was opened even when
// nothing was chosen.
struct ImageViewsChooser final : FileDialogs {
  std::deque<std::optional<fs::path>> images;
  int asked = 0;
  std::optional<fs::path> save(QWidget&, const Save&) override { return std::nullopt; }
  std::optional<fs::path> openImage(QWidget&, const QString&, const QString&) override {
    ++asked;
    // With no answer left the dialog counts as cancelled, which is what a test gets when it never
    // fills the queue.
    if (images.empty()) return std::nullopt;
    auto image = images.front();
    images.pop_front();
    return image;
  }
};

class ImageViewsTest : public library::LibraryMediaTest {
 protected:
  // The fixture already derives from LibraryMediaTest, so the WidgetTest helpers are borrowed
  // through this struct; the using-declarations make them public for the tests to call as
  // Helpers::name.
  struct Helpers : WidgetTest {
    using WidgetTest::english;
    using WidgetTest::waitFor;
    using WidgetTest::writeScreenshot;
  };

  // The base comes first because it sets up the model that the images are added to.
  void SetUp() override {
    LibraryMediaTest::SetUp();
    qtApplication();
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::darkYellow, Qt::magenta};
    // Paired with the colours by index. The three with a time form the placed group and the two
    // without one the later group, which is why the tests treat positions 0 to 2 and 3 to 4
    // differently.
    const std::optional<double> times[] = {30, 90, 150, std::nullopt, std::nullopt};
    for (int n = 0; n < 5; ++n) {
      const QByteArray png = imageViewsEncoded(imageViewsFilled(160, 100, colours[n]), "PNG");
      ASSERT_TRUE(model->media().addDroppedImage(base::Bytes(png.begin(), png.end()), times[n], ImageAdding::dropped));
    }
    // Read back from the open record rather than gathered while adding, so ids[n] is the nth image
    // as the model stores it. Tests use the same n for a grid position, which holds as long as the
    // grid shows the stored order.
    ids.clear();
    for (const auto& image : model->open()->images) ids.push_back(image.id);
    main.drain();
  }
  // The widgets go first, while the model and the main queue are still there; then whatever they
  // left queued is run, and only after that does the base take its own part down.
  void TearDown() override {
    tab.reset();
    target.reset();
    main.drain();
    LibraryMediaTest::TearDown();
  }

  static const L10n::Strings& english() { return Helpers::english(); }

  // Builds a tab over the fixture's model and cache and returns it shown and settled. The tab
  // stays owned by the fixture, so the reference is good until the next makeTab or TearDown.
  ImagesTab& makeTab() {
    ImagesTab::Acts acts{
        .open = [this](const std::vector<base::UUID>& set) { opened.push_back(set); },
        .removeImage = [this](const base::UUID& id) { model->media().removeImage(id); },
        .removeImages = [this](const std::set<base::UUID>& set) { (void)model->media().removeImages(set); },
        .reveal = [this](const std::vector<fs::path>& files) { revealed.push_back(files); }};
    tab = std::make_unique<ImagesTab>(model, english(), Appearance{}, std::move(acts), nullptr, cache);
    // The tests depend on this width: at 300 the grid puts two cells in a row, giving rows of
    // positions 0 1, then 2, then 3 4.
    tab->resize(300, 700);
    tab->show();
    settle();
    return *tab;
  }
  // Lets a change travel through to the screen. Draining the main queue can start loads, the loads
  // end on workers, and their answers are delivered by the event loop, which can in turn queue
  // more work; three turns let such a chain run on. The order within a turn matters, as a load's
  // answer cannot be delivered before the load has ended.
  void settle() {
    for (int turn = 0; turn < 3; ++turn) {
      main.drain();
      probeOf(cache).waitForLoads();
      QCoreApplication::processEvents();
    }
  }
  // The grid positions of the selected images, and of the focused one.
  std::pair<std::set<int>, int> selection() const {
    // The choice is read from the model and only translated into positions through the tab's
    // cells, so it shows what the model holds and not merely what the tab paints.
    std::set<int> chosen;
    // Stays -1 when no shown cell is the focused image; a chosen image without a cell is likewise
    // left out of the set.
    int focused = -1;
    for (std::size_t n = 0; n < tab->cells().size(); ++n) {
      const auto& id = tab->cells()[n].image.id;
      if (model->media().selectedImages->contains(id)) chosen.insert(int(n));
      if (*model->media().selectedImage == id) focused = int(n);
    }
    return {chosen, focused};
  }
  // Clicks the middle of a cell, looked up afresh each time because cells move when images are
  // removed. The position must be below the number of cells, since it is not checked here.
  void click(int position, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(&tab->grid(), Qt::LeftButton, modifiers, tab->cells()[std::size_t(position)].rect.center());
    settle();
  }

  // Declared before the tab, which is given a reference to it: members are destroyed in reverse
  // order, so the cache outlives the tab.
  ThumbnailCache cache;
  std::unique_ptr<ImagesTab> tab;
  std::unique_ptr<ScreenshotTarget> target;
  std::vector<base::UUID> ids;  // in the stored order
  // One entry per call, not per image, so that two images opened together ({a, b}) can be told
  // from two openings ({a}, {b}).
  std::vector<std::vector<base::UUID>> opened;
  std::vector<std::vector<fs::path>> revealed;
};

TEST_F(ImageViewsTest, TheTabShowsThePlacedGroupThenTheLaterOneNumberedAcrossBoth) {
  auto& t = makeTab();
  ASSERT_FALSE(partsOf(t).showsEmpty());
  ASSERT_EQ(t.cells().size(), 5u);
  for (std::size_t n = 0; n < 5; ++n) {
    EXPECT_EQ(t.cells()[n].identifier, "library.image." + std::to_string(n));
    EXPECT_EQ(t.cells()[n].image.time.has_value(), n < 3) << "cells 3 and 4 were added later";
  }
  EXPECT_EQ(t.cells()[0].rect.top(), t.cells()[1].rect.top()) << "two cells to a row";
  EXPECT_LT(t.cells()[0].rect.left(), t.cells()[1].rect.left());
  EXPECT_GT(t.cells()[3].rect.top(), t.cells()[2].rect.bottom()) << "the later group starts a row of its own";
  // The fixture's pictures are 160 by 100, so their thumbnails should keep the ratio 1.6; the
  // tolerance leaves room for rounding to whole pixels.
  EXPECT_NEAR(double(t.cells()[0].picture.width()) / t.cells()[0].picture.height(), 1.6, 0.02) << "wide cells";
  // The moment as the transcript's clock shows it, not rounded to a minute it was not taken in.
  EXPECT_EQ(t.cells()[0].words.toStdString(), "Dropped image · 00:00:30");
  EXPECT_EQ(t.cells()[1].words.toStdString(), "Dropped image · 00:01:30");
  click(1);
  Helpers::writeScreenshot(t.grab().toImage(), "library-images-tab");

  // The last image removed: the invitation to drop.
  EXPECT_TRUE(model->media().removeImages({ids.begin(), ids.end()}));
  settle();
  EXPECT_TRUE(partsOf(t).showsEmpty());
}

TEST_F(ImageViewsTest, ImagesDraggedOverTheTabAreOutlinedNamingTheRecordAndADropPlacesThem) {
  auto& t = makeTab();
  const fs::path picture = root / "whiteboard.png";
  imageViewsWrite(picture, imageViewsEncoded(imageViewsFilled(80, 60, Qt::cyan), "PNG"));
  const fs::path sound = root / "call.m4a";
  imageViewsWrite(sound, "not really sound");
  const fs::path notes = root / "notes.txt";
  imageViewsWrite(notes, "words");
  const std::string title = model->open()->title.empty() ? "Untitled" : model->open()->title;
  struct Case {
    std::string drag;
    std::vector<fs::path> files;
    bool outlined;
  };
  const std::vector<Case> cases = {
      {"a picture", {picture}, true},
      {"a picture with a sound file is the list's to import", {picture, sound}, false},
      {"no picture at all", {notes}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drag);
    // A drag event only points at its mime data and does not own it, so the data is declared
    // before the event and outlives it.
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& file : c.files) urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&t, &enter);
    settle();
    EXPECT_EQ(enter.isAccepted(), c.outlined);
    EXPECT_EQ(partsOf(t).dropOutline().isVisible(), c.outlined);
    if (c.outlined) {
      EXPECT_EQ(partsOf(t).dropOutline().sentence().toStdString(), "Place the image after " + title);
      Helpers::writeScreenshot(t.grab().toImage(), "library-images-tab-drag");
    }
    // Sent after refused drags as well, so each case starts with no outline left over from the one
    // before.
    QDragLeaveEvent leave;
    QApplication::sendEvent(&t, &leave);
    settle();
    EXPECT_FALSE(partsOf(t).dropOutline().isVisible()) << "the drag left";
  }

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(picture.string()))});
  // Qt delivers a drop only to a widget that has accepted the drag entering it, so the enter event
  // is sent first here too.
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&t, &enter);
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&t, &drop);
  settle();
  EXPECT_TRUE(drop.isAccepted());
  // The fixture's five images and the one just dropped.
  EXPECT_EQ(model->open()->images.size(), 6u);
  EXPECT_FALSE(partsOf(t).dropOutline().isVisible());
}

// The steps form one continuous story: each starts from the choice the previous one left, so
// inserting or reordering a step changes what the later ones should expect.
TEST_F(ImageViewsTest, ClicksWithCtrlAndShiftAndTheArrowsChooseImagesAsTheGridShowsThem) {
  auto& t = makeTab();
  struct Step {
    const char* what;
    std::function<void()> act;
    std::set<int> chosen;
    int focused;
  };
  // Makes a step out of a key. The key is captured by value because the parameter is gone by the
  // time the step is run.
  const auto key = [&](Qt::Key k) {
    return [&, k] {
      QTest::keyClick(&t.grid(), k);
      settle();
    };
  };
  // With rows 0 1, then 2, then 3 4: Down from 2 keeps the first column and reaches 3. Later,
  // Shift-click on 2 extends from 0 to {0, 1, 2} while the focus stays on 0; Ctrl with Shift on 1
  // only takes it out, leaving {0, 2}. Right then goes from the focused 0 to 1, not to the next
  // chosen image, and Down from 1 finds a row holding just 2.
  const std::vector<Step> steps = {
      {"an arrow with nothing chosen takes the first image", key(Qt::Key_Right), {0}, 0},
      {"a click chooses that image alone", [&] { click(2); }, {2}, 2},
      {"down from the last placed row goes into the later group, same column", key(Qt::Key_Down), {3}, 3},
      {"up from there comes back to the row above", key(Qt::Key_Up), {2}, 2},
      {"up again: the row above, same column", key(Qt::Key_Up), {0}, 0},
      {"up from the top row changes nothing", key(Qt::Key_Up), {0}, 0},
      {"left of the first changes nothing", key(Qt::Key_Left), {0}, 0},
      {"Ctrl-click adds one", [&] { click(4, Qt::ControlModifier); }, {0, 4}, 4},
      {"Ctrl-click again takes it out", [&] { click(4, Qt::ControlModifier); }, {0}, 0},
      {"Shift-click extends to it", [&] { click(2, Qt::ShiftModifier); }, {0, 1, 2}, 0},
      {"Ctrl wins over Shift", [&] { click(1, Qt::ControlModifier | Qt::ShiftModifier); }, {0, 2}, 0},
      {"right moves on in the order shown", key(Qt::Key_Right), {1}, 1},
      {"down from a full row's second cell lands on the shorter row's last", key(Qt::Key_Down), {2}, 2},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(selection(), std::make_pair(step.chosen, step.focused)) << step.what;
  }
  EXPECT_TRUE(opened.empty()) << "choosing opens nothing";
}

TEST_F(ImageViewsTest, ReturnOpensTheChosenImageAndDeleteOrBackspaceRemoveTheChosenOnes) {
  auto& t = makeTab();
  t.grid().setFocus();
  // The key handler is called directly because its return value, whether the key was taken, would
  // be lost with a synthetic key press.
  EXPECT_FALSE(t.grid().key(Qt::Key_Return, {})) << "nothing chosen: not taken";
  EXPECT_FALSE(t.grid().key(Qt::Key_Backspace, {}));
  click(3);
  QTest::keyClick(&t.grid(), Qt::Key_Return);
  EXPECT_EQ(opened, (std::vector<std::vector<base::UUID>>{{ids[3]}}));
  // Fixes the starting count, so that the 4 expected after the removal shows that one picture was
  // let go and not that one was never made.
  ASSERT_EQ(cache.count(), 5u) << "a picture of every image";

  QTest::keyClick(&t.grid(), Qt::Key_Backspace);
  settle();
  ASSERT_EQ(model->open()->images.size(), 4u);
  EXPECT_FALSE(fs::exists(folder(1) / "images" / (ids[3].text() + ".png"))) << "its file went too";
  EXPECT_EQ(cache.count(), 4u) << "the removed image's picture is let go";

  // Position 3 is gone by now and the cells have closed up; the first two are still the first two
  // placed images, and removing them leaves two of four.
  click(0);
  click(1, Qt::ControlModifier);
  QTest::keyClick(&t.grid(), Qt::Key_Delete);
  settle();
  EXPECT_EQ(model->open()->images.size(), 2u);
  EXPECT_EQ(t.cells().size(), 2u);
}

TEST_F(ImageViewsTest, TheMenuActsOnTheChosenImagesWhenTheCellIsOneOfThemAndOpensThemInOneViewer) {
  auto& t = makeTab();
  fs::remove(folder(1) / "images" / (ids[1].text() + ".png"));  // the second image's file is gone
  // The file was deleted behind the model's back; reopening the record is what makes its cell show
  // up as missing.
  model->openRecord().reopen();
  settle();
  ASSERT_TRUE(t.cells()[1].missing);
  // Flattens a menu into comparable words: "-" for a separator, the object name for an action,
  // with " (off)" after it when disabled, so one comparison covers order, content and whether each
  // can be used.
  const auto names = [](QMenu& menu) {
    std::vector<std::string> shown;
    for (auto* action : menu.actions())
      shown.push_back(
          action->isSeparator() ? "-" : action->objectName().toStdString() + (action->isEnabled() ? "" : " (off)"));
    return shown;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(*t.menuFor(ids[3])), (Names{"library.images.open", "library.images.showInFinder",
                                              "library.images.readNames", "-", "library.images.remove"}))
      << "an image added later cannot be moved to the later group";
  EXPECT_EQ(names(*t.menuFor(ids[0])).at(3), "library.images.moveToAddedLater");
  EXPECT_EQ(names(*t.menuFor(ids[1])), (Names{"library.images.remove"})) << "a missing file: only removal";

  // The choice now holds three images of which the second has no file, so the menu for several
  // must cope with a missing one among them.
  click(0);
  click(1, Qt::ControlModifier);
  click(2, Qt::ControlModifier);
  EXPECT_EQ(names(*t.menuFor(ids[4])).front(), "library.images.open") << "outside the selection: its own menu";
  auto several = t.menuFor(ids[2]);
  EXPECT_EQ(names(*several),
            (Names{"library.images.open", "library.images.showInFinder", "-", "library.images.removeMany"}));
  // The indexes follow the list just checked: 0 opens and 1 reveals, and both should act on images
  // 0 and 2 alone.
  several->actions().at(0)->trigger();
  EXPECT_EQ(opened, (std::vector<std::vector<base::UUID>>{{ids[0], ids[2]}})) << "one viewer, the missing one left out";
  several->actions().at(1)->trigger();
  ASSERT_EQ(revealed.size(), 1u) << "one call for every file";
  EXPECT_EQ(revealed[0].size(), 2u);
}

TEST_F(ImageViewsTest, ThumbnailsAreMadeUprightAtTheirSizeAndFollowAFileReplacedOnDisk) {
  const fs::path dir = root / "pictures";
  const fs::path png = dir / "wide.png";
  const fs::path jpeg = dir / "turned.jpg";
  imageViewsWrite(png, imageViewsEncoded(imageViewsFilled(400, 100, Qt::red), "PNG"));
  imageViewsWrite(jpeg, imageViewsTurnedJPEG(300, 200));
  struct Case {
    const char* what;
    fs::path file;
    QSize made;
  };
  // The longer side is brought to 100. The PNG's 400 by 100 becomes 100 by 25; the JPEG's 300 by
  // 200 is turned to 200 by 300 first, and 200 × 100 / 300 = 66.7 is expected as 66. Without the
  // turn it would come out lying on its side.
  const std::vector<Case> cases = {
      {"a PNG made at most 100 pixels long", png, {100, 25}},
      {"a JPEG turned upright by its EXIF orientation", jpeg, {66, 100}},
  };
  for (const Case& c : cases) {
    // A new thumbnail for each case starts without a picture, so the wait cannot be satisfied by
    // the previous case's one.
    ImageThumbnail thumbnail(Appearance{}, nullptr, cache);
    thumbnail.setFile(c.file, 100);
    ASSERT_TRUE(Helpers::waitFor([&] { return !thumbnail.picture().isNull(); })) << c.what;
    EXPECT_EQ(thumbnail.picture().size(), c.made) << c.what;
  }
  // The same path, a new file: the next look shows it.
  ImageThumbnail thumbnail(Appearance{}, nullptr, cache);
  thumbnail.setFile(png, 100);
  ASSERT_TRUE(Helpers::waitFor([&] { return !thumbnail.picture().isNull(); }));
  EXPECT_EQ(thumbnail.picture().pixelColor(50, 10), QColor(Qt::red));
  imageViewsWrite(png, imageViewsEncoded(imageViewsFilled(400, 200, Qt::green), "PNG"));
  // Two writes close together can get the same modification time where the file system's clock is
  // coarse, so the time is moved on by hand to make the replacement show.
  fs::last_write_time(png, fs::last_write_time(png) + std::chrono::seconds(5));
  thumbnail.setFile(png, 100);
  // The wait ends at any picture that is not null, so the size and colour checked next are what
  // prove it is the new file's and not the old 100 by 25 red one.
  ASSERT_TRUE(Helpers::waitFor([&] { return !thumbnail.picture().isNull(); }));
  EXPECT_EQ(thumbnail.picture().size(), QSize(100, 50));
  EXPECT_EQ(thumbnail.picture().pixelColor(50, 10), QColor(Qt::green));
  // One picture for the JPEG and one for the PNG's path; a third would mean the replaced file's
  // picture was still held.
  EXPECT_EQ(cache.count(), 2u) << "the old picture of the path was let go";
  cache.forget(png);
  EXPECT_EQ(cache.count(), 1u);
}

TEST_F(ImageViewsTest, TheCacheHoldsAtMostItsBytesAndLetsTheLeastRecentlyUsedGoFirst) {
  // Every picture is 10 by 10 pixels of four bytes: 400 bytes; room for two.
  ThumbnailCache small(1000, [](const fs::path&, int) { return imageViewsFilled(10, 10, Qt::gray); });
  // Keys differ in their path alone, so "a" here always means the same entry.
  const auto keyed = [](const char* path) { return ThumbnailCache::Key{path, 1, 1, 10}; };
  QObject receiver;
  // Returns only when the load has ended and the event loop has run, so the pictures enter the
  // cache strictly one after another and their order of use is known.
  const auto made = [&](const char* path) {
    small.load(keyed(path), &receiver, [](const QImage&) {});
    probeOf(small).waitForLoads();
    QCoreApplication::processEvents();
  };
  made("a");
  made("b");
  // The lookup is a step of the test as much as a check: without it a would be the oldest, and
  // loading c would push out a in place of b.
  EXPECT_FALSE(small.find(keyed("a")).isNull()) << "a is used again: b is now the least recent";
  made("c");
  EXPECT_EQ(small.bytes(), 800);
  EXPECT_TRUE(small.find(keyed("b")).isNull());
  EXPECT_FALSE(small.find(keyed("a")).isNull());
  EXPECT_FALSE(small.find(keyed("c")).isNull());
}

TEST_F(ImageViewsTest, ALoadThatEndsLateNeverReplacesThePictureShownNow) {
  // The decoding of the first file waits until the test lets it go.
  std::mutex gate;
  std::condition_variable opened;
  // Read by the worker and set by the test, so both touch it only with gate locked.
  bool released = false;
  const fs::path slow = root / "slow.png", quick = root / "quick.png";
  imageViewsWrite(slow, imageViewsEncoded(imageViewsFilled(10, 10, Qt::red), "PNG"));
  imageViewsWrite(quick, imageViewsEncoded(imageViewsFilled(10, 10, Qt::green), "PNG"));
  // The decoder runs on a worker and uses the test's locals by reference; they are declared before
  // the cache and so outlive it.
  ThumbnailCache gated(ThumbnailCache::defaultLimitBytes, [&](const fs::path& file, int pixels) {
    if (file == slow) {
      std::unique_lock lock(gate);
      // The condition is checked under the lock, so a release that comes before the worker starts
      // waiting is not missed and a spurious wake does not let it through.
      opened.wait(lock, [&] { return released; });
    }
    return ThumbnailCache::decode(file, pixels);
  });
  ImageThumbnail thumbnail(Appearance{}, nullptr, gated);
  // The second file is asked for while the first is still held in its decoder. The wait below can
  // therefore only be met by the quick picture, provided the cache's pool has another thread free
  // to decode it.
  thumbnail.setFile(slow, 10);
  thumbnail.setFile(quick, 10);
  ASSERT_TRUE(Helpers::waitFor([&] { return !thumbnail.picture().isNull(); }));
  {
    std::lock_guard lock(gate);
    released = true;
  }
  opened.notify_all();
  // The late answer must have had its chance to do harm before the checks: first the worker ends,
  // then the event loop delivers what it posted.
  probeOf(gated).waitForLoads();
  QCoreApplication::processEvents();
  EXPECT_EQ(gated.count(), 2u) << "the late picture is kept for the next look";
  EXPECT_EQ(thumbnail.picture().pixelColor(5, 5), QColor(Qt::green));
}

TEST_F(ImageViewsTest, TheScreenshotTargetTakesADropOrAChosenFileAndAPressReleasedOutsideDoesNothing) {
  ImageViewsChooser chooser;
  target = std::make_unique<ScreenshotTarget>(model, chooser, english(), Appearance{});
  target->resize(260, 34);
  target->show();
  ASSERT_TRUE(model->media().acceptsScreenshot());
  EXPECT_EQ(target->face().toStdString(), "Drop a screenshot of the attendees");
  Helpers::writeScreenshot(target->grab().toImage(), "library-screenshot-target");

  // A press inside released outside: nothing.
  QTest::mousePress(target.get(), Qt::LeftButton, {}, QPoint(10, 10));
  // The band is 34 pixels high, so y = 200 is well outside it.
  QTest::mouseRelease(target.get(), Qt::LeftButton, {}, QPoint(10, 200));
  EXPECT_EQ(chooser.asked, 0);
  // A click, Space and Return each open the chooser; cancelled, nothing is read.
  QTest::mouseClick(target.get(), Qt::LeftButton, {}, QPoint(10, 10));
  target->setFocus();
  QTest::keyClick(target.get(), Qt::Key_Space);
  QTest::keyClick(target.get(), Qt::Key_Return);
  // The chooser has no answers prepared, so each of the three requests is counted and then ends as
  // a cancelled dialog.
  EXPECT_EQ(chooser.asked, 3);
  EXPECT_TRUE(model->media().screenshot->is<LibraryScreenshot::Rest>());

  // A drag over the band: its words and outline change until it leaves.
  const fs::path shot = root / "attendees.png";
  imageViewsWrite(shot, imageViewsEncoded(imageViewsFilled(40, 30, Qt::white), "PNG"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(shot.string()))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target.get(), &enter);
  main.drain();
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(target->face().toStdString(), "Release to add");
  Helpers::writeScreenshot(target->grab().toImage(), "library-screenshot-target-over");
  QDragLeaveEvent leave;
  QApplication::sendEvent(target.get(), &leave);
  main.drain();
  EXPECT_EQ(target->face().toStdString(), "Drop a screenshot of the attendees");

  // A drop is read and kept with the record.
  const auto kept = [&] { return model->open()->images.size(); };
  // The leave event ended the first drag, so the same enter event is sent again before the drop.
  QApplication::sendEvent(target.get(), &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target.get(), &drop);
  main.drain();
  EXPECT_EQ(kept(), 6u);
  EXPECT_FALSE(model->media().screenshot->is<LibraryScreenshot::Rest>()) << "read, or being read";
  EXPECT_FALSE(target->stateWords().isEmpty()) << "the reading is told to screen readers";
  EXPECT_EQ(target->face().toStdString(), "Drop a screenshot of the attendees") << "the words change only while over";

  // A chosen file is read on a worker and handed over; a folder named like an image is not.
  fs::create_directories(root / "folder.png");
  int handled = 0;
  // The signal is counted because it comes for a refused file too; waiting for it is the only way
  // to know that the folder has been dealt with, since the number of images is then expected to
  // stay the same.
  QObject::connect(target.get(), &ScreenshotTarget::fileHandled, target.get(), [&] { ++handled; });
  chooser.images = {root / "folder.png"};
  target->chooseFile();
  ASSERT_TRUE(Helpers::waitFor([&] { return handled == 1; }));
  // The count is compared after the main queue has run, so an image wrongly taken from the folder
  // would have arrived by now.
  main.drain();
  EXPECT_EQ(kept(), 6u);
  chooser.images = {shot};
  target->chooseFile();
  ASSERT_TRUE(Helpers::waitFor([&] { return handled == 2; }));
  main.drain();
  EXPECT_EQ(kept(), 7u);
}

// The windows' reading and decoding off the main thread never queues on Qt's global pool, whose
// threads the raster paint engine waits for in the middle of a frame: with every thread of that
// pool held, a picture for a page, a chosen screenshot and a report's dropped file are still read.
TEST_F(ImageViewsTest, TheWindowsReadFilesOffTheMainThreadWithoutQtsGlobalPool) {
  const fs::path shot = root / "pooled.png";
  imageViewsWrite(shot, imageViewsEncoded(imageViewsFilled(40, 30, Qt::white), "PNG"));
  ImageViewsChooser chooser;
  target = std::make_unique<ScreenshotTarget>(model, chooser, english(), Appearance{});
  QObject receiver;
  struct Case {
    const char* work;
    std::function<void(bool& done)> start;
  };
  // Each case starts its work and sets its flag only for a usable result: a picture that is not
  // null, a file handled, or exactly one dropped file with bytes in it. The calls return before
  // that, so the loop below waits for the flag.
  const std::vector<Case> cases = {
      {"a picture for a page",
       [&](bool& done) {
         ThumbnailLoader::load(shot, QSize(20, 15), &receiver,
                               [&done](const QImage& image) { done = !image.isNull(); });
       }},
      {"a chosen screenshot",
       [&](bool& done) {
         QObject::connect(target.get(), &ScreenshotTarget::fileHandled, &receiver, [&done] { done = true; });
         chooser.images = {shot};
         target->chooseFile();
       }},
      {"a report's dropped file",
       [&](bool& done) {
         QMimeData data;
         data.setUrls({QUrl::fromLocalFile(QString::fromStdString(shot.string()))});
         // A failed assertion here leaves only this lambda; the flag then stays false, and the
         // wait in the loop reports the case as well.
         ASSERT_TRUE(
             reports::ReportDropView::read(data, &receiver, [&done](std::vector<reports::ReportDroppedFile> files) {
               done = files.size() == 1 && files[0].data && !files[0].data->isEmpty();
             }));
       }},
  };
  auto* global = QThreadPool::globalInstance();
  QSemaphore release;
  const int held = global->maxThreadCount();
  // One blocking task per thread fills the global pool, so anything queued on it would not start
  // until the release below and its case would time out.
  for (int n = 0; n < held; ++n) global->start([&release] { release.acquire(); });
  // A deque keeps references to its elements valid as it grows, which the answers holding a bool&
  // rely on; a vector<bool> has no real bool to refer to.
  std::deque<bool> finished;  // outlives any answer that comes after its case gave up
  for (const auto& c : cases) {
    SCOPED_TRACE(c.work);
    bool& done = finished.emplace_back(false);
    c.start(done);
    EXPECT_TRUE(Helpers::waitFor([&] { return done; }));
  }
  // All the held threads are let go before the wait, which would otherwise never return; the wait
  // then makes sure that no task still uses the semaphore when it goes out of scope.
  release.release(held);
  global->waitForDone();
  // A case that timed out may still be working. Its answer is brought in here, while the flags and
  // the receiver it refers to still exist.
  workPool().waitForDone();
  QCoreApplication::processEvents();
  main.drain();
}

TEST_F(ImageViewsTest, ScreenReadersMeetEachCellAndTheScreenshotBandWithTheirWordsAndActions) {
  // The second image's file goes, and the record is opened again: its cell stays, saying so.
  const auto second =
      std::ranges::find_if(model->open()->images, [&](const auto& image) { return image.id == ids[1]; });
  ASSERT_NE(second, model->open()->images.end());
  fs::remove(folder(1) / "images" / second->fileName);
  // Going to record 2 and back makes the model read record 1 again and notice the missing file.
  // The iterator found above points into the earlier list and is not used after this.
  model->openRecord().select(id(2));
  model->openRecord().select(id(1));
  main.drain();
  ASSERT_TRUE(model->open()->missingImages.contains(ids[1]));
  auto& t = makeTab();
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&t.grid());
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->childCount(), 5) << "one element per cell";
  const QString press = QAccessibleActionInterface::pressAction();
  struct Case {
    const char* cell;
    int place;
    std::string name;
    QStringList actions;
  };
  // The spoken time leaves out empty parts: 30 s is "30 seconds", 90 s is "1 minute, 30 seconds".
  // The missing image keeps press and removal but loses "Open".
  const Case cases[] = {
      {"a placed image: its kind and moment", 0, "Dropped image, 30 seconds in", {press, "Open", "Remove…"}},
      {"an image whose file is missing: said so, and it cannot be opened",
       1,
       "Dropped image, 1 minute, 30 seconds in, file missing",
       {press, "Remove…"}},
      {"an image added later", 3, "Dropped image, added later", {press, "Open", "Remove…"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    QAccessibleInterface* cell = grid->child(c.place);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::Button);
    EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), c.name);
    EXPECT_EQ(cell->actionInterface()->actionNames(), c.actions);
    EXPECT_EQ(grid->indexOfChild(cell), c.place);
    // Only the sizes are compared, because an accessible rectangle is in screen coordinates while
    // the cell's is in the grid's.
    EXPECT_EQ(cell->rect().size(), t.cells()[std::size_t(c.place)].rect.size());
  }
  grid->child(2)->actionInterface()->doAction(press);
  settle();
  EXPECT_EQ(*model->media().selectedImage, t.cells()[2].image.id) << "pressing chooses the cell";
  EXPECT_TRUE(grid->child(2)->state().selected);
  // Pressing alone has opened nothing: the comparison below expects a single opening with this one
  // image, which comes from this action.
  grid->child(2)->actionInterface()->doAction("Open");
  EXPECT_EQ(opened, (std::vector<std::vector<base::UUID>>{{t.cells()[2].image.id}}));

  ImageViewsChooser chooser;
  target = std::make_unique<ScreenshotTarget>(model, chooser, english(), Appearance{});
  QAccessibleInterface* band = QAccessible::queryAccessibleInterface(target.get());
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->role(), QAccessible::Button);
  EXPECT_EQ(band->text(QAccessible::Name).toStdString(), "Drop a screenshot of the attendees");
  EXPECT_EQ(band->text(QAccessible::Description).toStdString(), "Their names are read and added.");
  EXPECT_EQ(band->text(QAccessible::Value), target->stateWords()) << "the reading's state is its value";
  EXPECT_EQ(band->actionInterface()->actionNames(), QStringList{press});
  // The chooser has no answer prepared, so the press ends as a cancelled dialog and only the
  // request is counted.
  band->actionInterface()->doAction(press);
  EXPECT_EQ(chooser.asked, 1) << "pressing chooses a file, as a click does";
}

}  // namespace
}  // namespace tallowmere::app::testing
