/*
 * Calls the hooks that a library window sets on its model, then reads the outcome back from
 * widgets, the model, the event log, the accessibility tree and the details on disk. Setup fills
 * one record's row and details in memory and writes its image files; openRecord then stores the
 * details, publishes the row and selects it. A transcript, other pictures or an image stack must
 * therefore be arranged before openRecord. Notices and redraws need turns of the event loop, so
 * tests settle or wait before they look. The last test opens a window without a record and follows
 * one hook through the window's life.
 */
#include <gtest/gtest.h>
#include <QAccessible>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "app/Images/ThumbnailCache.hpp"
#include "app/Images/tests/ThumbnailCacheProbe.hpp"
#include "app/Library/DestructiveQuestionSheet.hpp"
#include "app/Library/ImagePreview.hpp"
#include "app/Library/RecordQuestions.hpp"
#include "app/Library/RecordRowDelegate.hpp"
#include "app/Library/RecordsListView.hpp"
#include "app/Library/tests/LibraryViewParts.hpp"
#include "app/Library/tests/LibraryWindowFixture.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Record/Transcript/TranscriptLinesModel.hpp"
#include "app/Record/Transcript/TranscriptLinesView.hpp"
#include "app/Record/Transcript/TranscriptRowDelegate.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/TranscriptImageBox.hpp"
#include "core/Naming/NamingUsageEvents.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

// The library model's request hooks that the library window answers: an image shown full size, the
// question before one image goes, a rename told to screen readers and the settings opened.
namespace tallowmere::app::testing {
namespace {

// The same number gives the same id on each call, so tests can name an image by its number alone.
// Number 9 is never added to the record and serves as the unknown image.
base::UUID imageID(int n) { return base::UUID::nameBased(base::UUID{}, "image " + std::to_string(n)); }

// One record with four images, by time: a screenshot 29 s in, a dropped image 90 s in whose file
// is gone, a still 5 minutes in, and a photo added after the recording.
class LibraryWindowHooksTest : public LibraryWindowTest {
 protected:
  using Kind = RecordingDetails::Image::Kind;

  void SetUp() override {
    LibraryWindowTest::SetUp();
    row = fixtureRecord(1, "2026-12-17T10:00:00.000+01:00", "Design review");
    // Replaces the fixture's "/recordings/1" with a directory under the test's root, because real
    // image files and details are written there.
    row.folderPath = folder().string();
    // Must come before the first addImage: QImage::save does not create directories, so the
    // pictures could not be written without this.
    std::filesystem::create_directories(folder() / "images");
    details.id = row.id;
    details.title = row.title;
    details.startedAt = row.startedAt;
    // For record 1 the fixture gives 60 * (5 + 7) = 720 seconds, so the still at 300 seconds lies
    // within the recording.
    details.length = Seconds(row.length);
    addImage(1, Kind::screenshot, 29);
    addImage(2, Kind::dropped, 90, false);
    addImage(3, Kind::still, 300);
    addImage(4, Kind::photo, std::nullopt);
  }

  // Adds the entry to the details whether or not a file is written; with `onDisk` false the record
  // names a file that does not exist. A null `time` leaves the image without a moment in the
  // recording.
  void addImage(int n, Kind kind, std::optional<double> time, bool onDisk = true) {
    RecordingDetails::Image image;
    image.id = imageID(n);
    image.kind = kind;
    image.fileName = imageID(n).text() + ".png";
    if (time) image.time = Seconds(*time);
    image.createdAt = *Timestamp::fromText("2026-12-17T10:30:00.000+01:00");
    // Setup adds images 1 to 4 in order, so image n sits at index n - 1; later tests rely on this
    // when they use images[0] for the screenshot and images[2] for the still.
    details.images.push_back(image);
    if (!onDisk) return;
    QImage picture(32, 24, QImage::Format_RGB32);
    // Gives each file its own hue: 70 for image 1, 210 for image 3 and 280 for image 4. Hues end
    // at 359, so the formula holds up to n = 5; 6 would give 420.
    picture.fill(QColor::fromHsv(n * 70, 200, 220));
    ASSERT_TRUE(picture.save(QString::fromStdString((folder() / "images" / image.fileName).string())));
  }

  // The details are written before the row is published and selected, so they are on disk when the
  // model opens the record. Checks here are EXPECT, since gtest's ASSERT macros need a function
  // that returns void; a failure is recorded and the test runs on.
  LibraryWindow& openRecord() {
    EXPECT_TRUE(DetailsStore::write(details, folder(), app->env.identifiers.userID));
    auto& w = openWithMenu({row});
    model->openRecord().select(row.id);
    settle();
    EXPECT_TRUE(model->open());
    return w;
  }

  // Three turns of two voices, the second voice not named.
  Transcript giveTranscript() {
    using fixtures::turn;
    // Call this before openRecord: the row's changed timestamps reach the model only when the row
    // is published. The returned copy gives tests the voices' ids.
    Transcript transcript;
    transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2)};
    // Voice 2 has two of the three turns, which the rename test counts. The gap between 12 and 40
    // seconds leaves room for the screenshot at 29, so its row falls among the turns.
    transcript.turns = {turn(2, 0, 6, "Good morning."), turn(1, 7, 12, "Morning."), turn(2, 40, 50, "Shall we start?")};
    app->transcripts[folder()] = transcript;
    row.detailsUpdatedAt = *Timestamp::fromText("2026-12-17T10:00:00.000+01:00");
    row.transcriptUpdatedAt = row.detailsUpdatedAt;
    return transcript;
  }

  // The one path shared by the row, the details, the image files and the transcript's key; these
  // must agree for the record to be found with its contents.
  std::filesystem::path folder() const { return root / "Recordings" / "Record 1"; }
  // Counts events whose name contains "opened", apart from the opening of the record itself. The
  // total covers the events so far, so a caller compares it before and after an act.
  int imagesOpened() const {
    int count = 0;
    for (const auto& event : events())
      count += event.name.find("opened") != std::string::npos && event.name != "record_opened";
    return count;
  }

  RecordRow row;
  RecordingDetails details;
};

TEST_F(LibraryWindowHooksTest, AnImageOpensFullSizeAmongTheRecordsImagesThatAreThere) {
  auto& w = openRecord();
  ASSERT_TRUE(model->media().presentImage) << "the window answers the model's request";

  struct Case {
    std::string opened;
    base::UUID image;
    bool shows;
    // Zero-based place among the images that have a file. Image 2 is left out, so images 1, 3 and
    // 4 take places 0, 1 and 2.
    std::size_t current;
    QString caption;
  };
  const std::vector<Case> cases = {
      {"the still: the third of the three on disk", imageID(3), true, 1, "Still, 00:05:00"},
      {"the screenshot under half a minute in", imageID(1), true, 0, "Screenshot, 00:00:29"},
      {"the photo added later", imageID(4), true, 2, "Photo, Added later"},
      {"the image whose file is gone: nothing opens", imageID(2), false, 0, ""},
      {"an image of no record", imageID(9), false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opened);
    // Each case starts with no preview. Otherwise one left from the case before would be taken for
    // a result where nothing should open.
    if (auto* open = partsOf(w).imagePreview()) open->close();
    ASSERT_TRUE(waitFor([&] { return partsOf(w).imagePreview() == nullptr; }));
    const int before = imagesOpened();
    model->media().presentImage(c.image);
    auto* preview = partsOf(w).imagePreview();
    ASSERT_EQ(preview != nullptr, c.shows);
    EXPECT_EQ(imagesOpened() - before, c.shows ? 1 : 0);
    if (!preview) continue;
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->current(), c.current);
    EXPECT_EQ(preview->caption(), c.caption);
    EXPECT_TRUE(partsOf(*preview).showsPicture());
  }
}

TEST_F(LibraryWindowHooksTest, OpeningAnotherImageWhileOneIsShownJumpsToIt) {
  auto& w = openRecord();
  model->media().presentImage(imageID(1));
  ASSERT_TRUE(partsOf(w).imagePreview());
  QTest::keyClick(partsOf(w).imagePreview(), Qt::Key_Right);
  // Right moves from place 0 to place 1, which is image 3, because image 2 has no file to show.
  EXPECT_EQ(partsOf(w).imagePreview()->current(), 1u);
  writeScreenshot(partsOf(w).imagePreview()->grab().toImage(), "library-image-preview");
  model->media().presentImage(imageID(4));
  ASSERT_TRUE(waitFor([&] { return partsOf(w).imagePreview() && partsOf(w).imagePreview()->current() == 2; }));
  int shown = 0;
  // Counts only visible previews, so a closed one that is still a child of the window would not
  // upset the result.
  for (auto* preview : w.findChildren<ImagePreview*>()) shown += preview->isVisible();
  EXPECT_EQ(shown, 1) << "one preview at a time";
}

TEST_F(LibraryWindowHooksTest, RemovingOneImageAsksInTheWordsOfItsKindAndOnlyTheActRemovesIt) {
  auto& w = openRecord();
  ASSERT_TRUE(model->media().askToRemoveImage);
  struct Case {
    std::string asked;
    base::UUID image;
    bool act;
    QString title;
    bool removed;
  };
  // The cases run on one record and removals stay in force, so each case takes a different image.
  const std::vector<Case> cases = {
      {"the screenshot, cancelled", imageID(1), false, "Remove this screenshot?", false},
      {"the photo, removed", imageID(4), true, "Remove this photo?", true},
      {"the dropped image whose file is gone is still asked about", imageID(2), true, "Remove this image?", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    model->media().askToRemoveImage(c.image);
    auto* sheet = partsOf(w).questions().shown();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->findChild<QLabel*>("question.title")->text(), c.title);
    (c.act ? partsOf(*sheet).actButton() : sheet->cancelButton())->click();
    settle();
    // Reads the details from disk again, so the check covers what was stored and not just what the
    // window shows.
    const auto images = DetailsStore::read(folder())->images;
    const bool kept = std::any_of(images.begin(), images.end(), [&](const auto& i) { return i.id == c.image; });
    EXPECT_EQ(kept, !c.removed);
    // The sheet must be gone before the next request, or the next case could pick up the old
    // question.
    ASSERT_TRUE(waitFor([&] { return partsOf(w).questions().shown() == nullptr; }));
  }
  model->media().askToRemoveImage(imageID(9));
  EXPECT_EQ(partsOf(w).questions().shown(), nullptr) << "an image of no record asks nothing";
}

TEST_F(LibraryWindowHooksTest, AClickOnAnImagesRowInTheTranscriptChoosesItAndADoubleClickShowsIt) {
  giveTranscript();
  auto& w = openRecord();
  auto* lines = w.findChild<TranscriptLinesView*>();
  ASSERT_TRUE(lines);
  ASSERT_TRUE(waitFor([&] { return lines->isVisible(); }));
  auto* rows = qobject_cast<TranscriptLinesModel*>(lines->model());
  ASSERT_TRUE(rows);
  int row = -1;
  // A line's content is either an image or something else, such as a turn; get_if gives null for
  // the others, which are passed over.
  for (std::size_t i = 0; i < rows->lines().size(); ++i) {
    const auto* image = std::get_if<RecordingDetails::Image>(&rows->lines()[i].content);
    if (image && image->id == imageID(1)) row = int(i);
  }
  ASSERT_GE(row, 0) << "the screenshot 29 s in has a row among the turns";
  // Scroll first, then measure: visualRect is relative to the viewport, and the centre of a row
  // out of sight would put the click outside it.
  lines->scrollTo(rows->index(row));
  const QPoint at = lines->visualRect(rows->index(row)).center();
  QTest::mouseClick(lines->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  settle();
  EXPECT_EQ(model->media().selectedImage.get(), imageID(1)) << "one click chooses the image";
  EXPECT_FALSE(partsOf(w).imagePreview()) << "one click does not open it";
  QTest::mouseDClick(lines->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // Completes the second click with its release before events are run and the preview is looked
  // for.
  QTest::mouseRelease(lines->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  settle();
  ASSERT_TRUE(partsOf(w).imagePreview()) << "the second click of a double click opens it";
  EXPECT_EQ(partsOf(w).imagePreview()->caption(), "Screenshot, 00:00:29") << "the moment as the transcript shows it";
}

TEST_F(LibraryWindowHooksTest, ARenameIsToldToScreenReadersInTheWindow) {
  const auto transcript = giveTranscript();
  auto& w = openRecord();
  ASSERT_TRUE(model->naming().context());
  // voices[1] is the unnamed voice 2. It speaks at 0 and at 40 seconds, hence the "2 turns" in the
  // announcement.
  model->naming().nameSpeaker(transcript.voices[1].id, "Ada", NamingMethod::typed, std::nullopt, false);
  settle();
  auto* speaker = w.findChild<QLabel*>("announcement");
  ASSERT_TRUE(speaker);
  EXPECT_EQ(speaker->accessibleName(), "2 turns renamed to Ada");
}

// A picture of an image file that tells its parts apart: one colour, a darker band down its middle.
void paintHooksPicture(const std::filesystem::path& file, int width, int height, QColor colour) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(colour);
  QPainter painter(&picture);
  // The band covers the middle fifth. At a width of 480 it runs from 192 up to 288, so the centre
  // at 240 is dark while a point an eighth across, at 60, keeps the plain colour.
  painter.fillRect(QRect(width * 2 / 5, 0, width / 5, height), colour.darker(160));
  painter.end();
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
}

// The transcript's row that shows the image `id`, or -1.
int hooksImageRow(const TranscriptLinesModel& rows, const base::UUID& id) {
  // Callers check for -1 before using the result, since a negative row makes no valid model index.
  for (std::size_t i = 0; i < rows.lines().size(); ++i)
    if (const auto* image = std::get_if<RecordingDetails::Image>(&rows.lines()[i].content); image && image->id == id)
      return int(i);
  return -1;
}

// Each channel may differ by up to 23, which allows for scaling and drawing. Teal (40, 150, 160)
// and its band, about (25, 94, 100), are only 15 apart in red but 56 in green, so they still count
// as different.
bool hooksNear(QColor seen, QColor meant) {
  return std::abs(seen.red() - meant.red()) < 24 && std::abs(seen.green() - meant.green()) < 24 &&
         std::abs(seen.blue() - meant.blue()) < 24;
}

TEST_F(LibraryWindowHooksTest, TheTranscriptShowsEachImagesPictureAndAPlaceholderWhereItsFileIsMissing) {
  const QColor teal(40, 150, 160);
  paintHooksPicture(folder() / "images" / details.images[0].fileName, 480, 300, teal);
  // addImage leaves the pixel size unset; these values match the file painted above and the 480 by
  // 300 given to the box calculation below.
  details.images[0].pixelWidth = 480;
  details.images[0].pixelHeight = 300;
  giveTranscript();
  auto& w = openRecord();
  // The words' width depends on the window's size, so the size is settled before the layout is
  // measured.
  w.resize(1400, 900);
  settle();
  auto* lines = w.findChild<TranscriptLinesView*>();
  ASSERT_TRUE(lines);
  ASSERT_TRUE(waitFor([&] { return lines->isVisible(); }));
  auto* rows = qobject_cast<TranscriptLinesModel*>(lines->model());
  const int screenshot = hooksImageRow(*rows, imageID(1)), gone = hooksImageRow(*rows, imageID(2));
  ASSERT_GE(screenshot, 0);
  ASSERT_GE(gone, 0);

  const auto box = TranscriptImageBox::of(lines->rows().wordsWidth(), 480, 300, lines->rows().scale);
  const auto place = lines->rows().pictureRect(screenshot);
  ASSERT_TRUE(place);
  EXPECT_EQ(place->size(), QSizeF(box.picture.width, box.picture.height))
      << "the picture at its own size, never enlarged";
  EXPECT_GE(lines->rows().rowHeight(screenshot), box.box.height + 16) << "the row is as tall as its picture and more";
  const auto missingBox = TranscriptImageBox::missingIn(lines->rows().wordsWidth());
  EXPECT_EQ(lines->rows().pictureRect(gone)->height(), missingBox.picture.height) << "a missing file keeps its place";

  const auto said = [&](int row) {
    return rows->data(rows->index(row), Qt::AccessibleTextRole).toString().toStdString();
  };
  EXPECT_EQ(said(screenshot), "Screenshot, 29 seconds in") << "the image's row is heard, not silent";
  EXPECT_EQ(said(gone), "Dropped image, 1 minute, 30 seconds in, file missing");

  lines->scrollTo(rows->index(screenshot), QAbstractItemView::PositionAtTop);
  settle();
  (void)lines->viewport()->grab();  // drawing the row asks for its picture
  // The first grab only starts the load. The test waits for the cache, then for the view to have
  // the picture, and grabs again to get the pixels it checks.
  probeOf(ThumbnailCache::shared()).waitForLoads();
  ASSERT_TRUE(waitFor([&] { return !lines->rows().picture(details.images[0]).isNull(); }));
  settle();
  const QImage shown = lines->viewport()->grab().toImage();
  // pictureRect is relative to its row, so the row's top left corner is added to reach the
  // viewport's coordinates, which the grabbed image uses.
  const QRect drawn = place->translated(lines->visualRect(rows->index(screenshot)).topLeft()).toRect();
  EXPECT_TRUE(hooksNear(shown.pixelColor(drawn.left() + drawn.width() / 8, drawn.center().y()), teal))
      << "the picture is drawn in its place";
  EXPECT_TRUE(hooksNear(shown.pixelColor(drawn.center()), teal.darker(160))) << "its proportions kept";
  writeScreenshot(w.grab().toImage(), "library-transcript-images");
}

// A screen reader meets each image in sight with what the mouse does to it: pressing chooses it,
// and its menu's acts follow; a missing file can only be removed.
TEST_F(LibraryWindowHooksTest, ScreenReadersMeetEachImageOfTheTranscriptWithTheMousesActs) {
  giveTranscript();
  auto& w = openRecord();
  w.resize(1400, 900);
  settle();
  auto* lines = w.findChild<TranscriptLinesView*>();
  ASSERT_TRUE(lines);
  ASSERT_TRUE(waitFor([&] { return lines->isVisible(); }));
  auto* rows = qobject_cast<TranscriptLinesModel*>(lines->model());
  const int screenshotRow = hooksImageRow(*rows, imageID(1));
  ASSERT_GE(screenshotRow, 0);
  // Images are exposed while in sight, and the dropped image is looked up without another scroll,
  // so the screenshot goes to the top to leave room for it below.
  lines->scrollTo(rows->index(screenshotRow), QAbstractItemView::PositionAtTop);
  settle();
  auto* overlay = w.findChild<QWidget*>("library.speakers.labels");
  ASSERT_NE(overlay, nullptr);
  QAccessibleInterface* read = QAccessible::queryAccessibleInterface(overlay);
  ASSERT_NE(read, nullptr);
  // Searches the overlay's accessible children by role and exact name, and gives null when there
  // is no such image.
  const auto imageHeard = [&](const std::string& name) -> QAccessibleInterface* {
    for (int n = 0; n < read->childCount(); ++n)
      if (auto* child = read->child(n);
          child && child->role() == QAccessible::Graphic && child->text(QAccessible::Name).toStdString() == name)
        return child;
    return nullptr;
  };
  const QString press = QAccessibleActionInterface::pressAction();
  struct Case {
    const char* shows;
    std::string name;
    QStringList actions;
  };
  // QStringList compares in order, so these lists fix the sequence of the acts as well as their
  // names.
  const Case cases[] = {
      {"a screenshot", "Screenshot, 29 seconds in", {press, "Open", "Read Names", "Remove…"}},
      {"an image whose file is missing", "Dropped image, 1 minute, 30 seconds in, file missing", {press, "Remove…"}},
  };
  for (const auto& c : cases) {
    auto* image = imageHeard(c.name);
    ASSERT_NE(image, nullptr) << c.shows;
    ASSERT_NE(image->actionInterface(), nullptr) << c.shows;
    EXPECT_EQ(image->actionInterface()->actionNames(), c.actions) << c.shows;
    EXPECT_FALSE(image->rect().isEmpty()) << c.shows << ": where its picture is drawn";
  }
  auto* screenshot = imageHeard("Screenshot, 29 seconds in");
  ASSERT_NE(screenshot, nullptr);
  screenshot->actionInterface()->doAction(press);
  settle();
  EXPECT_EQ(model->media().selectedImage.get(), imageID(1)) << "pressed as clicked: the image is chosen";
  // Looked up again after the press, so the state is read from the children as they are after the
  // redraw.
  screenshot = imageHeard("Screenshot, 29 seconds in");
  ASSERT_NE(screenshot, nullptr);
  EXPECT_TRUE(screenshot->state().selected);
  screenshot->actionInterface()->doAction("Open");
  settle();
  ASSERT_NE(partsOf(w).imagePreview(), nullptr) << "Open shows the image";
  EXPECT_TRUE(partsOf(w).imagePreview()->isVisible());
  writeScreenshot(w.grab().toImage(), "library-transcript-image-opened");
}

TEST_F(LibraryWindowHooksTest, ARecordWithImagesShowsThemStackedInItsRowOnceTheirPicturesAreMade) {
  const QColor teal(40, 150, 160), amber(220, 150, 40);
  paintHooksPicture(folder() / "images" / details.images[0].fileName, 400, 260, teal);
  paintHooksPicture(folder() / "images" / details.images[2].fileName, 400, 260, amber);
  // Leaves out image 2, whose file is missing. Image 1 comes first and is expected in front, with
  // image 3 next behind it.
  for (int n : {1, 3, 4}) row.imageStack.push_back({imageID(n), imageID(n).text() + ".png"});
  auto& w = openRecord();
  auto& list = partsOf(w).list();
  const QModelIndex first = list.model()->index(0, 0);
  ASSERT_TRUE(first.isValid());
  auto* delegate = qobject_cast<RecordRowDelegate*>(list.itemDelegate());
  ASSERT_TRUE(delegate);
  const QRect stack = delegate->stackRect(list.visualRect(first), 0);
  // One thumbnail takes 40 by 26, so the two behind it add 10 to the width and 6 to the height.
  EXPECT_EQ(stack.size(), QSize(50, 32)) << "three thumbnails of 40 by 26, each 3 points behind the one before";
  EXPECT_EQ(stack.right(), delegate->stackRect(list.visualRect(first), 0).right());
  EXPECT_LE(delegate->bodyLines(list.visualRect(first), 0, false).date.right(), stack.left()) << "the date keeps clear";

  (void)list.viewport()->grab();  // drawing the row asks for the pictures
  probeOf(ThumbnailCache::shared()).waitForLoads();
  settle();
  const QImage shown = list.viewport()->grab().toImage();
  // This rectangle hides the fixture's record of the same name for the rest of the test.
  const QRect row = list.visualRect(first);
  // QRect's right() and bottom() are the last pixel inside, hence the + 1. With the stack at x = 0
  // and 50 wide, right() is 49 and the front thumbnail starts at 49 + 1 - 40 = 10.
  const QRect front(stack.right() + 1 - 40, stack.bottom() + 1 - 26, 40, 26);
  // Four pixels in stays clear of the dark band, which starts 16 pixels into a thumbnail 40 wide.
  EXPECT_TRUE(hooksNear(shown.pixelColor(front.left() + 4, front.center().y()), teal))
      << "the first image lies in front, at the bottom trailing corner";
  EXPECT_TRUE(hooksNear(shown.pixelColor(front.left() - 1, front.top() - 2), amber))
      << "the second peeks out behind it";
  EXPECT_TRUE(row.contains(stack));
  writeScreenshot(list.grab().toImage(), "records-list-image-stack");
}

TEST_F(LibraryWindowHooksTest, TheSettingsTheRecordViewAsksForAreTheProgramsAndNoneWithoutThem) {
  int opened = 0;
  LibraryActions actions;
  actions.openSettings = [&] { ++opened; };
  auto& w = open(std::move(actions));
  ASSERT_TRUE(model->openSettings) << "a rejected key's Open Settings reaches the program";
  model->openSettings();
  EXPECT_EQ(opened, 1);
  w.close();
  window.reset();
  // The model outlives the window, so a hook left behind could call into a window that no longer
  // exists. The check comes after the window is destroyed, not just closed.
  EXPECT_FALSE(model->openSettings) << "a closed-for-good window leaves no hook behind";
  // The second window uses the same model, which shows that the hook depends on the actions given
  // to the window and not on the model's past.
  open({});
  EXPECT_FALSE(model->openSettings) << "a program without settings offers none";
}

}  // namespace
}  // namespace tallowmere::app::testing
