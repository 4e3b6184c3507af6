#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/Library/DestructiveQuestionSheet.hpp"
#include "app/Library/ImagePreview.hpp"
#include "app/Library/RecordQuestions.hpp"
#include "app/Library/tests/LibraryWindowFixture.hpp"
#include "app/Record/Transcript/TranscriptLinesModel.hpp"
#include "app/Record/Transcript/TranscriptLinesView.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Naming/NamingUsageEvents.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

// The library model's request hooks that the library window answers: an image shown full size, the
// question before one image goes, a rename told to screen readers and the settings opened.
namespace tallowmere::app::testing {
namespace {

base::UUID imageID(int n) { return base::UUID::nameBased(base::UUID{}, "image " + std::to_string(n)); }

// One record with four images, by time: a screenshot 29 s in, a dropped image 90 s in whose file
// is gone, a still 5 minutes in, and a photo added after the recording.
class LibraryWindowHooksTest : public LibraryWindowTest {
 protected:
  using Kind = RecordingDetails::Image::Kind;

  void SetUp() override {
    LibraryWindowTest::SetUp();
    row = fixtureRecord(1, "2026-12-17T10:00:00.000+01:00", "Design review");
    row.folderPath = folder().string();
    std::filesystem::create_directories(folder() / "images");
    details.id = row.id;
    details.title = row.title;
    details.startedAt = row.startedAt;
    details.length = Seconds(row.length);
    addImage(1, Kind::screenshot, 29);
    addImage(2, Kind::dropped, 90, false);
    addImage(3, Kind::still, 300);
    addImage(4, Kind::photo, std::nullopt);
  }

  void addImage(int n, Kind kind, std::optional<double> time, bool onDisk = true) {
    RecordingDetails::Image image;
    image.id = imageID(n);
    image.kind = kind;
    image.fileName = imageID(n).text() + ".png";
    if (time) image.time = Seconds(*time);
    image.createdAt = *Timestamp::fromText("2026-12-17T10:30:00.000+01:00");
    details.images.push_back(image);
    if (!onDisk) return;
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv(n * 70, 200, 220));
    ASSERT_TRUE(picture.save(QString::fromStdString((folder() / "images" / image.fileName).string())));
  }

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
    Transcript transcript;
    transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2)};
    transcript.turns = {turn(2, 0, 6, "Good morning."), turn(1, 7, 12, "Morning."),
                        turn(2, 40, 50, "Shall we start?")};
    app->transcripts[folder()] = transcript;
    row.detailsUpdatedAt = *Timestamp::fromText("2026-12-17T10:00:00.000+01:00");
    row.transcriptUpdatedAt = row.detailsUpdatedAt;
    return transcript;
  }

  std::filesystem::path folder() const { return root / "Recordings" / "Record 1"; }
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
    if (auto* open = w.imagePreview()) open->close();
    ASSERT_TRUE(waitFor([&] { return w.imagePreview() == nullptr; }));
    const int before = imagesOpened();
    model->media().presentImage(c.image);
    auto* preview = w.imagePreview();
    ASSERT_EQ(preview != nullptr, c.shows);
    EXPECT_EQ(imagesOpened() - before, c.shows ? 1 : 0);
    if (!preview) continue;
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->current(), c.current);
    EXPECT_EQ(preview->caption(), c.caption);
    EXPECT_TRUE(preview->showsPicture());
  }
}

TEST_F(LibraryWindowHooksTest, OpeningAnotherImageWhileOneIsShownJumpsToIt) {
  auto& w = openRecord();
  model->media().presentImage(imageID(1));
  ASSERT_TRUE(w.imagePreview());
  QTest::keyClick(w.imagePreview(), Qt::Key_Right);
  EXPECT_EQ(w.imagePreview()->current(), 1u);
  writeScreenshot(w.imagePreview()->grab().toImage(), "library-image-preview");
  model->media().presentImage(imageID(4));
  ASSERT_TRUE(waitFor([&] { return w.imagePreview() && w.imagePreview()->current() == 2; }));
  int shown = 0;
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
  const std::vector<Case> cases = {
      {"the screenshot, cancelled", imageID(1), false, "Remove this screenshot?", false},
      {"the photo, removed", imageID(4), true, "Remove this photo?", true},
      {"the dropped image whose file is gone is still asked about", imageID(2), true, "Remove this image?", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    model->media().askToRemoveImage(c.image);
    auto* sheet = w.questions().shown();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(waitFor([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->findChild<QLabel*>("question.title")->text(), c.title);
    (c.act ? sheet->actButton() : sheet->cancelButton())->click();
    settle();
    const auto images = DetailsStore::read(folder())->images;
    const bool kept = std::any_of(images.begin(), images.end(), [&](const auto& i) { return i.id == c.image; });
    EXPECT_EQ(kept, !c.removed);
    ASSERT_TRUE(waitFor([&] { return w.questions().shown() == nullptr; }));
  }
  model->media().askToRemoveImage(imageID(9));
  EXPECT_EQ(w.questions().shown(), nullptr) << "an image of no record asks nothing";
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
  for (std::size_t i = 0; i < rows->lines().size(); ++i) {
    const auto* image = std::get_if<RecordingDetails::Image>(&rows->lines()[i].content);
    if (image && image->id == imageID(1)) row = int(i);
  }
  ASSERT_GE(row, 0) << "the screenshot 29 s in has a row among the turns";
  lines->scrollTo(rows->index(row));
  const QPoint at = lines->visualRect(rows->index(row)).center();
  QTest::mouseClick(lines->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  settle();
  EXPECT_EQ(model->media().selectedImage.get(), imageID(1)) << "one click chooses the image";
  EXPECT_FALSE(w.imagePreview()) << "one click does not open it";
  QTest::mouseDClick(lines->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(lines->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  settle();
  ASSERT_TRUE(w.imagePreview()) << "the second click of a double click opens it";
  EXPECT_EQ(w.imagePreview()->caption(), "Screenshot, 00:00:29") << "the moment as the transcript shows it";
}

TEST_F(LibraryWindowHooksTest, ARenameIsToldToScreenReadersInTheWindow) {
  const auto transcript = giveTranscript();
  auto& w = openRecord();
  ASSERT_TRUE(model->naming().context());
  model->naming().nameSpeaker(transcript.voices[1].id, "Ada", NamingMethod::typed, std::nullopt, false);
  settle();
  auto* speaker = w.findChild<QLabel*>("announcement");
  ASSERT_TRUE(speaker);
  EXPECT_EQ(speaker->accessibleName(), "2 turns renamed to Ada");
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
  EXPECT_FALSE(model->openSettings) << "a closed-for-good window leaves no hook behind";
  open({});
  EXPECT_FALSE(model->openSettings) << "a program without settings offers none";
}

}  // namespace
}  // namespace tallowmere::app::testing
