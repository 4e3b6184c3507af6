/*
 * Checks how images enter the open record, how they are selected, looked up and removed, and what
 * is logged and reported on the way. The tests act through the model's media part and then compare
 * the details saved on disk, the files in the record's images folder and the open record in
 * memory. Some delete or replace a file behind the model's back, to show what happens when entries
 * and files no longer match. The stacking check alone works on plain values and needs no stored
 * image.
 */
#include <gtest/gtest.h>

#include "core/Formats/RecordImages.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/Media/LibraryDrops.hpp"
#include "core/Library/Media/MediaUsageEvents.hpp"
#include "core/Library/Media/tests/LibraryMediaFixture.hpp"
#include "core/Settings/LibrarySettings.hpp"

namespace tallowmere::library {
namespace {

using Kind = RecordingDetails::Image::Kind;

TEST_F(LibraryMediaTest, AnAddedImageIsKeptUnchangedUnderItsIdAndEnteredInTheDetails) {
  const struct {
    const char* format;
    const char* extension;
    // No value means an image without a time, whereas 0 is a real time at the very start of the
    // record.
    std::optional<double> at;
  } cases[] = {{"png", "png", 75.5}, {"jpg", "jpg", std::nullopt}, {"tif", "tif", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const auto bytes = picture(c.format);
    ASSERT_TRUE(model->media().addDroppedImage(bytes, c.at, ImageAdding::pasted));
    // The saved list keeps the order of adding, not of time: the tif at 0 s still comes after the
    // png at 75.5 s, so the last entry is the one just added.
    const auto entry = details().images.back();
    EXPECT_EQ(entry.kind, Kind::dropped);
    EXPECT_EQ(entry.fileName, entry.id.text() + "." + c.extension);
    // Asks whether a time is present, not whether it is non-zero, so the tif case expects
    // Seconds(0) and only the jpg expects none.
    EXPECT_EQ(entry.time, c.at ? std::optional(Seconds(*c.at)) : std::nullopt);
    EXPECT_EQ(entry.bytes, std::int64_t(bytes.size()));
    EXPECT_EQ(entry.pixelWidth, 6);
    EXPECT_EQ(entry.pixelHeight, 4);
    EXPECT_EQ(base::files::readFile(folder(1) / "images" / entry.fileName), bytes);
    // The open record was read again and shows it.
    ASSERT_TRUE(model->open().has_value());
    EXPECT_TRUE(std::any_of(model->open()->images.begin(), model->open()->images.end(),
                            [&](const auto& i) { return i.id == entry.id; }));
  }
  EXPECT_EQ(logged("images.kept"), 3);
  EXPECT_EQ(*logLines.back().values.at("kind").string(), "dropped");
  EXPECT_EQ(events().back(), seen(MediaUsageEvents::imageAdded(ImageAdding::pasted, Kind::dropped)));
}

TEST_F(LibraryMediaTest, BytesThatAreNoImageAreRefusedAndThePersonIsTold) {
  EXPECT_FALSE(model->media().addDroppedImage(base::Bytes{'n', 'o', 't', 'e', 's'}, 10, ImageAdding::dropped));
  // The refusal has to come before the folder is made, or a failed drop would leave an empty
  // folder behind.
  EXPECT_FALSE(std::filesystem::exists(folder(1) / "images"));
  EXPECT_TRUE(details().images.empty());
  EXPECT_EQ(codes(), std::vector<std::string>{"images.write_failed"});
  EXPECT_EQ(eventNames(), std::vector<std::string>{"error_shown"});
  EXPECT_TRUE(model->actionMessage->has_value());

  // With no record selected even a valid picture has nowhere to go, and record 1, open a moment
  // ago, must not receive it.
  model->openRecord().select(std::nullopt);
  EXPECT_FALSE(model->media().addDroppedImage(picture("png"), 10, ImageAdding::dropped));
  EXPECT_FALSE(std::filesystem::exists(folder(1) / "images"));
}

TEST_F(LibraryMediaTest, ClickingAnImageSelectsItAndMovesThePlayerToItsTime) {
  ASSERT_TRUE(model->media().addDroppedImage(picture("png", 1), 42, ImageAdding::dropped));
  ASSERT_TRUE(model->media().addDroppedImage(picture("png", 2), std::nullopt, ImageAdding::dropped));
  const auto timed = model->open()->images[0].id, untimed = model->open()->images[1].id;
  // The player starts at 5 s, so reaching 42 s below can only come from the click.
  app->fixturePlayer.open(id(1), folder(1), 1200, 5, std::nullopt);
  // Switched off first so that the click has to switch it on again.
  model->lines().following.set(false);

  model->media().clickImage(timed);
  EXPECT_EQ(*model->media().selectedImage, timed);
  EXPECT_EQ(*model->media().selectedImages, std::set{timed});
  EXPECT_TRUE(*model->lines().following);
  EXPECT_EQ(app->fixturePlayer.position(), 42);

  // An image without a time is selected like the other one, but the player stays where the first
  // click left it.
  model->media().clickImage(untimed);
  EXPECT_EQ(*model->media().selectedImages, std::set{untimed});
  EXPECT_EQ(app->fixturePlayer.position(), 42);

  // An id the record does not hold leaves the earlier selection in place instead of clearing it.
  model->media().clickImage(base::UUID::random());
  EXPECT_EQ(*model->media().selectedImages, std::set{untimed});
}

TEST_F(LibraryMediaTest, AnImageWhoseFileIsGoneHasNoAddressButCanBeRemoved) {
  ASSERT_TRUE(model->media().addDroppedImage(picture("png"), 42, ImageAdding::dropped));
  const auto image = model->open()->images[0];
  EXPECT_EQ(model->media().imageURL(image.id), folder(1) / "images" / image.fileName);
  std::filesystem::remove(folder(1) / "images" / image.fileName);
  // The file vanished without the model taking part, so the record is opened again before the
  // lookup is expected to find no address.
  model->openRecord().reopen();
  EXPECT_EQ(model->media().imageURL(image.id), std::nullopt);
  model->openRecord().select(id(2));
  model->openRecord().select(id(1));
  EXPECT_EQ(logged("images.missing"), 1);  // once, however often it is opened again

  // The missing file must not block the removal; otherwise the entry could never be taken out.
  model->media().removeImage(image.id);
  EXPECT_TRUE(details().images.empty());
  EXPECT_EQ(logged("images.removed"), 1);
  EXPECT_EQ(events().back(), seen(MediaUsageEvents::imageRemoved(Kind::dropped)));
}

TEST_F(LibraryMediaTest, RemovingTakesTheEntryOutBeforeDeletingTheFile) {
  ASSERT_TRUE(model->media().addDroppedImage(picture("png", 1), 1, ImageAdding::dropped));
  ASSERT_TRUE(model->media().addDroppedImage(picture("png", 2), 2, ImageAdding::dropped));
  const auto kept = model->open()->images[0], stuck = model->open()->images[1];
  // Selects the image that is about to go, so that the removal also has to clear the focus.
  model->media().clickImage(stuck.id);
  // A folder in the file's place cannot be deleted as a file.
  std::filesystem::remove(folder(1) / "images" / stuck.fileName);
  // The folder needs something inside it: std::filesystem::remove deletes an empty folder just as
  // it deletes a file, and the failure wanted here would not happen.
  std::filesystem::create_directories(folder(1) / "images" / stuck.fileName / "inside");

  model->media().removeImage(stuck.id);
  // The entry is gone although the deletion failed. This leaves at worst a stray file, never an
  // entry pointing at a file that was already deleted.
  EXPECT_EQ(details().images, std::vector{kept});
  EXPECT_EQ(*model->media().selectedImage, std::nullopt);
  EXPECT_EQ(logged("images.removed"), 1);
  EXPECT_EQ(logged("images.write_failed"), 1);
  EXPECT_TRUE(model->actionMessage->has_value());
}

TEST_F(LibraryMediaTest, SelectingImagesByToggleRangeAndAll) {
  for (std::uint8_t n = 1; n <= 5; ++n)
    ASSERT_TRUE(model->media().addDroppedImage(picture("png", n), n * 10.0, ImageAdding::dropped));
  std::vector<base::UUID> ids;
  for (const auto& image : model->open()->images) ids.push_back(image.id);  // A B C D E in time order
  const auto A = ids[0], B = ids[1], C = ids[2], D = ids[3], E = ids[4];

  // Traced through the toggles, the selected set goes {B}, {A, B}, {A}, {A, B}, {B}, {A, B}. The
  // focus is one image within that set and is followed separately.
  model->media().toggleImage(B);
  model->media().toggleImage(A);
  EXPECT_EQ(*model->media().selectedImage, A);
  model->media().toggleImage(B);  // not the focus: the focus stays
  EXPECT_EQ(*model->media().selectedImage, A);
  model->media().toggleImage(B);
  model->media().toggleImage(A);  // the focus goes to another selected image
  EXPECT_EQ(*model->media().selectedImage, B);
  model->media().toggleImage(A);
  // Moves only the focus and leaves the set at {A, B}, so the range below starts at B while A is
  // already selected outside it.
  model->media().selectedImage.set(B);

  // The range B to D is added to the set rather than replacing it, which is why A stays, and the
  // focus remains at B as the anchor.
  model->media().extendImages(D);
  EXPECT_EQ(*model->media().selectedImages, (std::set{A, B, C, D}));
  EXPECT_EQ(*model->media().selectedImage, B);
  std::vector<base::UUID> chosen;
  for (const auto& image : model->media().chosenImages()) chosen.push_back(image.id);
  EXPECT_EQ(chosen, (std::vector{A, B, C, D}));

  model->media().clickImage(E);
  // E is still selected but has no focus. The next call therefore has no anchor, and E drops out
  // as it would with a plain click.
  model->media().selectedImage.set(std::nullopt);
  model->media().extendImages(C);  // without a focus: a plain click
  EXPECT_EQ(*model->media().selectedImages, std::set{C});
  EXPECT_EQ(app->fixturePlayer.position(), 0);  // nothing loaded in the player

  model->media().selectedImage.set(std::nullopt);
  model->media().selectAllImages();
  EXPECT_EQ(model->media().selectedImages->size(), 5u);
  EXPECT_EQ(*model->media().selectedImage, A);
}

TEST_F(LibraryMediaTest, RemovingSeveralImagesSkipsMissingFilesAndCountsEach) {
  for (std::uint8_t n = 1; n <= 3; ++n)
    ASSERT_TRUE(model->media().addDroppedImage(picture("png", n), n * 10.0, ImageAdding::dropped));
  const auto images = model->open()->images;
  std::filesystem::remove(folder(1) / "images" / images[1].fileName);
  model->openRecord().reopen();
  model->media().selectAllImages();
  // Ids that match nothing give false and no log line, so a caller can tell that nothing was
  // removed.
  EXPECT_FALSE(model->media().removeImages({base::UUID::random()}));
  EXPECT_EQ(logged("images.removed"), 0);

  EXPECT_TRUE(model->media().removeImages({images[0].id, images[1].id, images[2].id}));
  EXPECT_TRUE(details().images.empty());
  EXPECT_TRUE(imageFiles().empty());
  EXPECT_TRUE(model->media().selectedImages->empty());
  // The image whose file was already gone counts as removed too, and its absence is no write
  // failure, unlike a file that exists but cannot be deleted.
  EXPECT_EQ(logged("images.removed"), 3);
  EXPECT_EQ(logged("images.write_failed"), 0);
}

TEST_F(LibraryMediaTest, TheStackIsTheThreeNewestImagesWithoutAttendeeScreenshots) {
  const auto image = [](Kind kind, std::int64_t created, int n) {
    RecordingDetails::Image i;
    // The id is derived from the number, so the same n gives the same id and the images can be
    // compared by value.
    i.id = base::UUID::nameBased(base::UUID{}, std::to_string(n));
    i.kind = kind;
    i.createdAt = Timestamp{created, 0};
    return i;
  };
  const auto a = image(Kind::still, 1, 1), b = image(Kind::attendees, 9, 2), c = image(Kind::photo, 5, 3),
             d = image(Kind::dropped, 5, 4), e = image(Kind::screenshot, 3, 5);
  // b is newest at 9 but is an attendee screenshot and is left out. c and d tie at 5 and keep
  // their given order, e follows at 3, and a at 1 is the fourth and falls off.
  EXPECT_EQ(LibraryMedia::stacked({a, b, c, d, e}), (std::vector{c, d, e}));
  EXPECT_TRUE(LibraryMedia::stacked({}).empty());
}

TEST_F(LibraryMediaTest, ShowingImagesOpensTheFactsPaneOnItsImagesTab) {
  model->factsPaneShown.set(false);
  model->media().showImages();
  EXPECT_TRUE(*model->factsPaneShown);
  EXPECT_EQ(*model->factsPaneView, FactsPaneView::images);
  // The choice must also reach the settings, not just the model's current view.
  EXPECT_EQ(app->env.settings.library().factsPaneView(), FactsPaneView::images);
}

}  // namespace
}  // namespace tallowmere::library
