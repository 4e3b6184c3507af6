/*
 * Checks where images land on a record's time line, and how files dragged over or dropped on the
 * library are sorted, invited and taken in. An image's own date is turned into a second of the
 * record, and images whose date gives no such second are added without a time. Dropping on a turn
 * overrides the date with the turn's start. Background placing, delayed clearing and import
 * callbacks finish later, so the tests drain the main queue, fire timers or call the callbacks
 * themselves to control that order.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/Media/LibraryDrops.hpp"
#include "core/Library/Media/MediaUsageEvents.hpp"
#include "core/Library/Media/tests/LibraryMediaFixture.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::library {
namespace {

using Drops = LibraryDrops;

// The explicit UTC offset keeps the expected seconds independent of the time zone of the machine
// running the tests.
ImageDateTexts exifAt(const char* utcText) {
  ImageDateTexts texts;
  texts.dateTimeOriginal = utcText;
  texts.offsetTimeOriginal = "Z";
  return texts;
}

std::optional<double> timeOf(const RecordingDetails::Image& image) {
  return image.time ? std::optional(image.time->value) : std::nullopt;
}

TEST_F(LibraryMediaTest, PlacedImagesLandAtTheSecondTheyWereTakenOrAreAddedLater) {
  const auto at1003 = picture("png", 1), at1008 = picture("png", 2), at1025 = picture("png", 3),
             plain = picture("png", 4);
  // The record starts at 10:00:00, so this is second 180, before the pause at 300.
  metadata->texts[at1003] = exifAt("2024:05:01 10:03:00");
  // This is 480 s after the start; the pause of 120 s lies in between and is taken off, giving
  // second 360.
  metadata->texts[at1008] = exifAt("2024:05:01 10:08:00");
  // 1500 s after the start, or 1380 without the pause, lies beyond the record's 1200 s, so the
  // image gets no time.
  metadata->texts[at1025] = exifAt("2024:05:01 10:25:00");
  const std::vector<DroppedImage> images{
      {at1003, std::nullopt}, {at1008, std::nullopt}, {at1025, std::nullopt}, {plain, std::nullopt}};
  // The result counts the images added, with or without a time; the split into placed and later is
  // in imagesPlaced.
  EXPECT_EQ(model->media().placeImages(images, ImageAdding::dropped), 4);
  std::vector<std::optional<double>> times;
  for (const auto& image : details().images) times.push_back(timeOf(image));
  EXPECT_EQ(times, (std::vector<std::optional<double>>{180, 360, std::nullopt, std::nullopt}));
  ASSERT_TRUE(model->media().imagesPlaced->has_value());
  EXPECT_EQ((*model->media().imagesPlaced)->placed, 2);
  EXPECT_EQ((*model->media().imagesPlaced)->later, 2);

  // A second placing before the first outcome cleared: only its own clearing counts.
  EXPECT_TRUE(model->media().pasteImages({{picture("png", 5), std::nullopt}}));
  // The new outcome replaces the old one and is not added to it: 1 later, not 3.
  EXPECT_EQ((*model->media().imagesPlaced)->later, 1);
  // The first timer is still pending beside the second, so both will fire.
  ASSERT_EQ(app->timers.size(), 2u);
  EXPECT_EQ(app->timers[0].delay, LibraryMedia::placedLingers);
  auto first = std::move(app->timers[0].action);
  first();
  // The first timer belongs to an outcome that has been replaced. If it cleared whatever is shown,
  // the newer message would vanish too early.
  EXPECT_TRUE(model->media().imagesPlaced->has_value());
  app->timers[1].action();
  EXPECT_FALSE(model->media().imagesPlaced->has_value());
  EXPECT_EQ(events().back(),
            seen(MediaUsageEvents::imageAdded(ImageAdding::pasted, RecordingDetails::Image::Kind::dropped)));
}

TEST_F(LibraryMediaTest, PlacingInTheBackgroundPlacesOnTheMainThreadIntoTheRecordThatWasShown) {
  const auto at1003 = picture("png", 1);
  metadata->texts[at1003] = exifAt("2024:05:01 10:03:00");
  std::optional<std::int64_t> added;
  model->media().placeImagesInBackground({{at1003, std::nullopt}, {picture("png", 2), std::nullopt}},
                                         ImageAdding::dropped, [&](std::int64_t count) { added = count; });
  EXPECT_TRUE(details().images.empty()) << "the record changes only on the main thread";
  // Work handed to the main thread runs only when the queue is drained, so the wait drains it on
  // each try until the callback has reported.
  ASSERT_TRUE(testsupport::eventually([&] {
    main.drain();
    return added.has_value();
  }));
  EXPECT_EQ(*added, 2);
  std::vector<std::optional<double>> times;
  for (const auto& image : details().images) times.push_back(timeOf(image));
  EXPECT_EQ(times, (std::vector<std::optional<double>>{180, std::nullopt}));
  EXPECT_EQ((*model->media().imagesPlaced)->placed, 1);

  // Another record opened while the dates were read: the images land in neither.
  std::optional<std::int64_t> meantime;
  model->media().placeImagesInBackground({{picture("png", 3), std::nullopt}}, ImageAdding::dropped,
                                         [&](std::int64_t count) { meantime = count; });
  // Switches the record before the queue is drained, so the result arrives while another record is
  // shown.
  model->openRecord().select(id(2));
  ASSERT_TRUE(testsupport::eventually([&] {
    main.drain();
    return meantime.has_value();
  }));
  // The callback still comes, with 0, so a caller waiting for it is not left hanging.
  EXPECT_EQ(*meantime, 0);
  EXPECT_EQ(details(1).images.size(), 2u);
  EXPECT_TRUE(details(2).images.empty());
}

TEST_F(LibraryMediaTest, ADroppedFileWithoutADateTakesItsCreationDate) {
  // The file was made now, long after the recording: added later, not dropped on the time line.
  const auto file = root / "photo.png";
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before it is read.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(picture("png").data()), std::streamsize(picture("png").size()));
  const auto dropped = DroppedImage::fromFile(file);
  ASSERT_TRUE(dropped.has_value());
  EXPECT_EQ(dropped->data, picture("png"));
  EXPECT_EQ(model->media().placeImages({*dropped}, ImageAdding::dropped), 1);
  EXPECT_FALSE(details().images[0].time.has_value());
  EXPECT_EQ((*model->media().imagesPlaced)->later, 1);
}

TEST_F(LibraryMediaTest, NothingAddedLeavesThePlacingOutcomeAlone) {
  // Bytes that are no image add nothing, so no outcome is shown, not even one with two zeros.
  EXPECT_EQ(model->media().placeImages({{base::Bytes{'x'}, std::nullopt}}, ImageAdding::dropped), 0);
  EXPECT_FALSE(model->media().imagesPlaced->has_value());
  model->openRecord().select(std::nullopt);
  EXPECT_EQ(model->media().placeImages({{picture("png"), std::nullopt}}, ImageAdding::dropped), 0);
}

TEST_F(LibraryMediaTest, MovingAnImageToAddedLaterIsUndoneAndRedoneEvenFromAnotherRecord) {
  ASSERT_TRUE(model->media().addDroppedImage(picture("png"), 300, ImageAdding::dropped));
  const auto image = model->open()->images[0].id;
  // Takes the time away but keeps the image. The 300 s must be remembered for the undo.
  model->media().moveToAddedLater(image);
  EXPECT_EQ(timeOf(details().images[0]), std::nullopt);
  ASSERT_TRUE(model->undoManager().canUndo());

  // Leaves the record before undoing: the step has to find its own record and open it again, or
  // record 2 would be the one on show.
  model->openRecord().select(id(2));
  model->undoManager().undo();
  EXPECT_EQ(*model->openRecord().selection, id(1));
  EXPECT_EQ(timeOf(details().images[0]), 300);
  model->undoManager().redo();
  EXPECT_EQ(timeOf(details().images[0]), std::nullopt);
  model->undoManager().undo();
  EXPECT_EQ(timeOf(details().images[0]), 300);

  // An image without a time stays as it is, with no step.
  ASSERT_TRUE(model->media().addDroppedImage(picture("png", 1), std::nullopt, ImageAdding::dropped));
  while (model->undoManager().canUndo()) model->undoManager().undo();
  // The loop above emptied the undo history, so a step found below could only come from this move.
  const auto later = details().images[1].id;
  model->media().moveToAddedLater(later);
  EXPECT_FALSE(model->undoManager().canUndo());
}

TEST(DroppedImageFile, OnlyRegularFilesUnderTheCapAreRead) {
  const auto folder = std::filesystem::temp_directory_path() / ("drops-" + base::UUID::random().text());
  std::filesystem::create_directories(folder);
  const auto pipe = folder / "x.png";
  // Opening a pipe for reading normally waits for a writer, so the kind of file has to be known
  // before such an open; otherwise this case would hang instead of fail.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);  // nothing ever writes to it
  const auto big = folder / "big.png";
  std::ofstream(big) << "";
  // One byte over the limit, reached by setting the size so that the content need not be written
  // out.
  std::filesystem::resize_file(big, DroppedImage::largestFile + 1);
  const auto small = folder / "small.png";
  // Three letters are no picture, yet the file is accepted: reading checks the kind and size of
  // the file, not its content.
  std::ofstream(small) << "png";
  const struct {
    std::filesystem::path file;
    std::optional<DroppedImage::Refusal> refusal;
  } cases[] = {
      {pipe, DroppedImage::Refusal::notARegularFile},
      {folder, DroppedImage::Refusal::notARegularFile},
      {big, DroppedImage::Refusal::tooLarge},
      {folder / "gone.png", DroppedImage::Refusal::unreadable},
      {small, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto read = DroppedImage::fromFile(c.file);
    // Turns a successful read into no refusal, so that good and bad files share one comparison.
    EXPECT_EQ(read ? std::nullopt : std::optional(read.error()), c.refusal) << c.file;
  }
  EXPECT_EQ(DroppedImage::fromFile(small)->data, (base::Bytes{'p', 'n', 'g'}));
  std::filesystem::remove_all(folder);
}

TEST(DragKinds, FilesAreAudioImagesOrOtherByTheirExtension) {
  const struct {
    std::vector<std::string> names;
    bool imageData;
    // Holds the audio names, the number of images and the first other file. Extensions match in
    // either case, and clip.mov counts as audio. Image data counts as one image only when no file
    // names come with it: photo.png with data is 1, not 2, and README with data is 0.
    DragKinds kinds;
  } cases[] = {
      {{"Talk.M4A", "notes.pdf"}, false, {{"Talk.M4A"}, 0, "notes.pdf"}},
      {{"a.pdf", "b.doc"}, false, {{}, 0, "a.pdf"}},
      {{"photo.PNG", "x.jpeg", "y.heic"}, false, {{}, 3, std::nullopt}},
      {{}, true, {{}, 1, std::nullopt}},
      {{}, false, {{}, 0, std::nullopt}},
      {{"photo.png"}, true, {{}, 1, std::nullopt}},
      {{"README", "ends."}, true, {{}, 0, "README"}},
      {{"clip.mov", "shot.tif"}, false, {{"clip.mov"}, 1, std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(DragKinds::of(c.names, c.imageData), c.kinds) << c.names.size();
}

TEST_F(LibraryMediaTest, DragsAreInvitedWhereTheirKindsCanDrop) {
  Drops& drops = *model->media().drops;
  // The second value is the turn's start in seconds, the time that dropped images take.
  const Drops::Turn turn{4, 75.5};
  const auto audioAndPDF = DragKinds::of({"Talk.M4A", "notes.pdf"}, false);
  const auto pdf = DragKinds::of({"notes.pdf"}, false);
  const auto photo = DragKinds::of({"photo.PNG"}, false);
  const auto photoAndAudio = DragKinds::of({"photo.png", "talk.mp3"}, false);
  const struct {
    const char* what;
    DragKinds kinds;
    Drops::Target on;
    bool accepted;
    // A refused drag can still say something: a lone PDF on the list is named in the refusal,
    // while an image there gets no invitation at all. Audio among other files is accepted, and
    // only the audio is counted.
    Drops::Invitation invitation;
  } cases[] = {
      {"audio among other files on the list", audioAndPDF, Drops::List{}, true, Drops::ListCount{1}},
      {"only other files on the list", pdf, Drops::List{}, false, Drops::Refused{"notes.pdf"}},
      {"an image on the list", photo, Drops::List{}, false, Drops::None{}},
      {"an image on a turn", photo, turn, true, turn},
      {"an image on the images view", photo, Drops::ImagesView{}, true, Drops::ImagesView{}},
      {"an image with audio on a turn", photoAndAudio, turn, false, Drops::None{}},
      {"an image with audio on the images view", photoAndAudio, Drops::ImagesView{}, false, Drops::None{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drops.accepts(c.kinds, c.on), c.accepted) << c.what;
    drops.dragOver(c.kinds, c.on);
    EXPECT_EQ(*drops.invitation, c.invitation) << c.what;
    // Puts the invitation back to rest, so that no case inherits the one before it.
    drops.dragEnded();
    EXPECT_EQ(*drops.invitation, Drops::Invitation{Drops::None{}});
  }
  // Turns and the images view need an open record to take the image; without one the same photo is
  // turned away.
  model->openRecord().select(std::nullopt);
  EXPECT_FALSE(drops.accepts(photo, turn));
  EXPECT_FALSE(drops.accepts(photo, Drops::ImagesView{}));
}

TEST_F(LibraryMediaTest, AudioDroppedOnTheListIsImportedAndItsFirstRecordOpened) {
  Drops& drops = *model->media().drops;
  // Leaves an invitation showing, so that the drop itself has to clear it.
  drops.dragOver(DragKinds::of({"Talk.M4A"}, false), Drops::List{});
  app->importsTaken = 1;
  // Two files are dropped, but only the audio file is handed to the imports; the PDF is filtered
  // out first.
  EXPECT_EQ(drops.dropAudio({root / "Talk.M4A", root / "notes.pdf"}), 1);
  EXPECT_EQ(*drops.invitation, Drops::Invitation{Drops::None{}});
  ASSERT_EQ(app->importsAdded.size(), 1u);
  EXPECT_EQ(app->importsAdded[0], std::vector{root / "Talk.M4A"});
  // Plays the part of the imports reporting their first finished record, which the model then
  // selects.
  app->firstImported(id(2));
  EXPECT_EQ(*model->openRecord().selection, id(2));

  // The import command passes every file and lets the imports refuse.
  app->importsTaken = 0;
  EXPECT_EQ(model->media().importFiles({root / "notes.pdf"}), 0);
  EXPECT_EQ(app->importsAdded[1], std::vector{root / "notes.pdf"});

  // The callback does not keep the model alive.
  auto callback = app->firstImported;
  // The copied callback outlives the model, so calling it must find the model gone and do nothing.
  model.reset();
  callback(id(1));
}

TEST_F(LibraryMediaTest, ImagesDroppedOnATurnAllLandAtItsStart) {
  Drops& drops = *model->media().drops;
  // By its date this picture would land at second 180; the turn's start of 75.5 has to win.
  metadata->texts[picture("png", 1)] = exifAt("2024:05:01 10:03:00");
  const std::vector<DroppedImage> images{
      {picture("png", 1), std::nullopt}, {picture("jpg"), std::nullopt}, {base::Bytes{'x'}, std::nullopt}};
  // Two of the three are added: the single byte is no image and is skipped without stopping the
  // others.
  EXPECT_EQ(drops.dropImages(images, Drops::Turn{2, 75.5}), 2);
  for (const auto& image : details().images) EXPECT_EQ(timeOf(image), 75.5);
  // The list takes audio only, so the same pictures add nothing there and the record keeps its
  // two.
  EXPECT_EQ(drops.dropImages(images, Drops::List{}), 0);
  EXPECT_EQ(details().images.size(), 2u);
  EXPECT_TRUE(drops.dropImage(picture("gif"), Drops::ImagesView{}));
  // The images view gives no time of its own and the gif has no date, so it is added without one.
  EXPECT_FALSE(details().images.back().time.has_value());
  EXPECT_FALSE(drops.dropImage(base::Bytes{'x'}, Drops::ImagesView{}));
}

}  // namespace
}  // namespace tallowmere::library
