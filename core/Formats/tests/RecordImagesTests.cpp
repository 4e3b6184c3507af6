/*
 * Checks the reading of picture headers and the keeping of a recording's pictures as files.
 * ImageHeader::read finds format and size from the first bytes, and RecordImages::add stores a
 * picture under its id in the images folder and returns the entry that isPresent, fileOf and
 * remove later take. The header tests build or alter bytes in memory, while the storage tests work
 * in a fresh temporary folder. The last test covers only the order in which images are shown.
 */
#include "core/Formats/RecordImages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "base/Files.hpp"
#include "core/Formats/ImageHeader.hpp"
#include "testsupport/SourceFolder.hpp"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
using Image = RecordingDetails::Image;
using Format = ImageHeader::Format;

// Red pictures of 6 × 4 pixels in every kept format. The HEIC one holds only the boxes a HEIC
// file begins with (its brand and the picture's size): headers are all that is read.
base::Bytes fixture(const std::string& extension) {
  // A missing fixture is reported here and then becomes empty bytes, so the test goes on and may
  // fail again further down.
  auto read =
      base::files::readFile(testsupport::sourceFolder() / "core/Library/tests/images" / ("red-6x4." + extension));
  EXPECT_TRUE(read) << extension;
  return read.value_or(base::Bytes{});
}

base::Bytes text(std::string_view s) { return base::Bytes(s.begin(), s.end()); }

TEST(ImageHeader, ReadsTheFormatAndPixelSizeOfEveryKeptFormat) {
  const std::vector<std::pair<std::string, Format>> cases = {
      {"png", Format::png},   {"jpg", Format::jpeg}, {"tif", Format::tiff},
      {"heic", Format::heic}, {"gif", Format::gif},  {"webp", Format::webp},
  };
  for (const auto& [extension, format] : cases) {
    // Width and height differ, 6 and 4, so a reader that swapped them would be noticed.
    EXPECT_EQ(ImageHeader::read(fixture(extension)), (ImageHeader::Facts{format, 6, 4})) << extension;
    EXPECT_EQ(ImageHeader::extension(format), extension);
  }
}

TEST(ImageHeader, FindsNothingInWhatIsNoPictureOfAKeptFormat) {
  auto png = fixture("png");
  auto noWidth = png;
  // The eight signature bytes, the chunk's length and its type come first, so the width fills
  // bytes 16 to 19. Cutting the file at 20 in the cases below keeps the width and loses the
  // height.
  std::fill(noWidth.begin() + 16, noWidth.begin() + 20, 0);  // the width in the PNG header
  auto avif = fixture("heic");
  const std::string avifBrand = "avif";
  // The main brand stands at byte 8 and the list of compatible brands begins at 16. Both places
  // are overwritten, as a HEIC brand left in either could still let the picture pass.
  std::copy(avifBrand.begin(), avifBrand.end(), avif.begin() + 8);
  std::copy(avifBrand.begin(), avifBrand.end(), avif.begin() + 20);
  const std::vector<std::pair<std::string, base::Bytes>> cases = {
      {"a text file", text("hello, world\n")},
      {"nothing", {}},
      {"a picture of another HEIF brand", avif},
      {"a PNG cut before its header ends", base::Bytes(png.begin(), png.begin() + 20)},
      {"a PNG whose width is 0", noWidth},
  };
  for (const auto& [shows, bytes] : cases) {
    EXPECT_EQ(ImageHeader::read(bytes), std::nullopt) << shows;
    EXPECT_EQ(RecordImages::pixelSize(bytes), std::nullopt) << shows;
  }
  EXPECT_EQ(RecordImages::pixelSize(png), (RecordImages::PixelSize{6, 4}));
}

// A TIFF of one directory whose width and height are LONG values.
base::Bytes tiffOfSides(std::uint32_t width, std::uint32_t height) {
  // The length 10 is needed because the text holds zero bytes and would otherwise end after "II*".
  // It says little-endian, directory at byte 8, two entries.
  base::Bytes bytes = text(std::string_view("II*\0\x08\0\0\0\x02\0", 10));
  // 256 and 257 are the TIFF tags for width and height. An entry is 12 bytes: tag, type 4 for
  // LONG, a count of 1, then the value, lowest byte first.
  for (auto [tag, side] : {std::pair{256u, width}, std::pair{257u, height}}) {
    const std::uint8_t entry[12] = {std::uint8_t(tag),
                                    std::uint8_t(tag >> 8),
                                    4,
                                    0,
                                    1,
                                    0,
                                    0,
                                    0,
                                    std::uint8_t(side),
                                    std::uint8_t(side >> 8),
                                    std::uint8_t(side >> 16),
                                    std::uint8_t(side >> 24)};
    bytes.insert(bytes.end(), std::begin(entry), std::end(entry));
  }
  return bytes;
}

// The HEIC picture with its "ispe" property giving these sides.
base::Bytes heicOfSides(std::uint32_t width, std::uint32_t height) {
  auto bytes = fixture("heic");
  const auto ispe = std::search(bytes.begin(), bytes.end(), std::begin("ispe"), std::end("ispe") - 1) - bytes.begin();
  // The four bytes of the name are followed by four of version and flags, so the width starts 8
  // bytes after the name and the height 12. HEIF numbers put the highest byte first: a side of 6
  // is written as 0, 0, 0, 6.
  for (int i = 0; i < 4; ++i) {
    bytes[std::size_t(ispe + 8 + i)] = std::uint8_t(width >> (24 - 8 * i));
    bytes[std::size_t(ispe + 12 + i)] = std::uint8_t(height >> (24 - 8 * i));
  }
  return bytes;
}

// Every format's sides are bound as PNG's are, so that width × height never overflows 64 bits.
TEST(ImageHeader, GivesNoSideLargerThanAPNGMayHave) {
  // The largest side allowed is 2^31 - 1, whose square is below 2^62. One more, 0x80000000, must
  // already be refused.
  const struct {
    std::uint32_t side;
    bool read;
  } cases[] = {{0x7FFF'FFFF, true}, {0x8000'0000, false}, {0xFFFF'FFFF, false}};
  for (const auto& c : cases) {
    const auto expected = [&](Format format) {
      return c.read ? std::optional(ImageHeader::Facts{format, c.side, c.side}) : std::nullopt;
    };
    EXPECT_EQ(ImageHeader::read(tiffOfSides(c.side, c.side)), expected(Format::tiff)) << c.side;
    EXPECT_EQ(ImageHeader::read(heicOfSides(c.side, c.side)), expected(Format::heic)) << c.side;
    // One side is ordinary here and the other at the limit, so a check of only the width or only
    // the height would be caught.
    EXPECT_EQ(ImageHeader::read(tiffOfSides(c.side, 4)).has_value(), c.read) << c.side;
    EXPECT_EQ(ImageHeader::read(heicOfSides(6, c.side)).has_value(), c.read) << c.side;
  }
  // Shows that the hand-made TIFF is readable as such, so the refusals above come from the sides
  // and not from a malformed file.
  EXPECT_EQ(ImageHeader::read(tiffOfSides(6, 4)), (ImageHeader::Facts{Format::tiff, 6, 4}));
}

TEST(ImageHeader, TakesOnlyTheSixExtensionsAsTextsOfAFormat) {
  // The texts must match exactly: the common spellings "jpeg" and "tiff" are refused, because
  // these texts are also the extensions the files are stored with.
  EXPECT_EQ(base::fromText<Format>("jpg"), Format::jpeg);
  EXPECT_EQ(base::fromText<Format>("jpeg"), std::nullopt);
  EXPECT_EQ(base::fromText<Format>("tiff"), std::nullopt);
  EXPECT_EQ(base::fromText<Format>("webp"), Format::webp);
  EXPECT_EQ(base::allCases<Format>().size(), 6u);
}

class RecordImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part keeps test runs going on at the same time out of one another's folders.
    folder = fs::temp_directory_path() / ("record-images-" + base::UUID::random().text());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // The id is derived from the name, so the same n gives the same id in each call, and a test can
  // store a picture again under the id it used before.
  static base::UUID id(int n) { return base::UUID::nameBased(base::UUID{}, "image " + std::to_string(n)); }
  // The counts 4 and 2 differ on purpose of the checks on namesRead and namesAdded: swapped fields
  // would fail.
  static RecordImages::Addition addition() {
    return {Image::Kind::attendees, 12.5, Timestamp{1'700'000'000'000, 3600}, 4, 2};
  }

  fs::path folder;
};

TEST_F(RecordImagesTest, KeepsTheBytesAsTheyCameUnderTheIdAndTheExtensionOfTheirFormat) {
  // The same id is used for the six formats. The extension is part of the file name, so the files
  // do not overwrite one another.
  for (std::string extension : {"png", "jpg", "tif", "heic", "gif", "webp"}) {
    const auto bytes = fixture(extension);
    auto added = RecordImages::add(bytes, addition(), folder, id(1));
    ASSERT_TRUE(added) << extension;
    EXPECT_EQ(added->fileName, id(1).text() + "." + extension);
    EXPECT_EQ(base::files::readFile(folder / "images" / added->fileName), bytes);
    EXPECT_EQ(added->bytes, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(added->pixelWidth, 6);
    EXPECT_EQ(added->pixelHeight, 4);
    EXPECT_EQ(added->id, id(1));
    EXPECT_EQ(added->kind, Image::Kind::attendees);
    EXPECT_EQ(added->time, Seconds(12.5));
    EXPECT_EQ(added->createdAt, (Timestamp{1'700'000'000'000, 3600}));
    EXPECT_EQ(added->namesRead, 4);
    EXPECT_EQ(added->namesAdded, 2);
    EXPECT_TRUE(RecordImages::isPresent(*added, folder));
  }
}

TEST_F(RecordImagesTest, RefusesWhatIsNoImageAndMakesNoImagesFolder) {
  auto added = RecordImages::add(text("hello, world\n"), addition(), folder, id(1));
  ASSERT_FALSE(added);
  EXPECT_TRUE(std::holds_alternative<RecordImages::Unreadable>(added.error()));
  // The bytes must be checked before the folder is made, or a refused picture would leave an empty
  // images folder behind.
  EXPECT_FALSE(fs::exists(folder / "images"));
}

TEST_F(RecordImagesTest, ReplacesAFileOfTheSameIdWholeAndKeepsImagesOfOtherIds) {
  ASSERT_TRUE(RecordImages::add(fixture("gif"), addition(), folder, id(1)));
  auto again = RecordImages::add(fixture("gif"), addition(), folder, id(1));
  ASSERT_TRUE(again);
  ASSERT_TRUE(RecordImages::add(fixture("png"), addition(), folder, id(2)));
  // Two files remain after three additions: the second GIF took the place of the first, and the
  // PNG with its own id stands beside it.
  EXPECT_EQ(base::files::listFolder(folder / "images")->size(), 2u);
}

TEST_F(RecordImagesTest, SaysWhyTheFileSystemRefused) {
  // A plain file stands where the recording's folder should be, so no images folder can be made in
  // it. The system's own code, ENOTDIR, has to reach the caller.
  auto notAFolder = folder / "plain-file";
  ASSERT_TRUE(base::files::writeAtomically(notAFolder, std::string_view("x")));
  auto added = RecordImages::add(fixture("png"), addition(), notAFolder, id(1));
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), RecordImages::Failure{RecordImages::FileFailed{ENOTDIR}});

  Image blocked;
  blocked.fileName = "blocked.png";
  // The folder has something in it, so a removal that also took folders with their contents would
  // destroy it and be noticed by the last check.
  fs::create_directories(folder / "images" / "blocked.png" / "inside");
  auto removed = RecordImages::remove(blocked, folder);
  ASSERT_FALSE(removed) << "a folder in the image's place is not the image";
  EXPECT_TRUE(fs::exists(folder / "images" / "blocked.png" / "inside"));
}

TEST_F(RecordImagesTest, RemovesAFileAndTakesOneAlreadyGoneAsRemoved) {
  auto added = RecordImages::add(fixture("gif"), addition(), folder, id(1));
  ASSERT_TRUE(added);
  EXPECT_TRUE(RecordImages::remove(*added, folder));
  EXPECT_FALSE(RecordImages::isPresent(*added, folder));
  // The file is already gone, and the result is still a success, so a removal can be repeated.
  EXPECT_TRUE(RecordImages::remove(*added, folder));
}

TEST_F(RecordImagesTest, NeverReachesOutsideTheImagesFolderForANameReadFromADocument) {
  ASSERT_TRUE(base::files::writeAtomically(folder / "details.json", std::string_view("{}")));
  for (std::string name : {"../details.json", "..", "", "a/b.png", "/etc/hostname"}) {
    Image image;
    image.fileName = name;
    // A fileName has to be one plain name. With "../details.json" the path would lead out of
    // images to the document beside it, and an absolute name would replace the folder altogether
    // when joined.
    EXPECT_EQ(RecordImages::fileOf(image, folder), std::nullopt) << name;
    EXPECT_FALSE(RecordImages::isPresent(image, folder)) << name;
    // With no file to point at, remove reports success and has nothing to delete.
    EXPECT_TRUE(RecordImages::remove(image, folder)) << name;
  }
  EXPECT_TRUE(fs::exists(folder / "details.json"));
  Image plain;
  plain.fileName = "A.png";
  // No file A.png was written: fileOf only works out the path, and whether the file exists is left
  // to isPresent.
  EXPECT_EQ(RecordImages::fileOf(plain, folder), folder / "images" / "A.png");
}

TEST(RecordImagesOrder, ShowsTimedImagesByTimeThenUntimedOnesByCreation) {
  // Leaving time empty makes an untimed image. The offset is 0 unless given, so only E and F
  // differ in it.
  auto image = [](std::string name, std::optional<double> time, std::int64_t created, std::int32_t offset = 0) {
    Image made;
    made.fileName = std::move(name);
    if (time) made.time = Seconds(*time);
    made.createdAt = Timestamp{created, offset};
    return made;
  };
  std::vector<Image> images = {
      image("A", std::nullopt, 2000), image("B", 10, 500),      image("C", 5, 900),
      image("D", std::nullopt, 1000), image("E", 5, 800, 7200), image("F", std::nullopt, 1000, -3600)};
  std::vector<std::string> order;
  for (const auto& shown : RecordImages::ordered(images)) order.push_back(shown.fileName);
  // E and C both stand at 5 s, and E was created first, 800 against 900. D and F tie at 1000 and
  // keep their given order, before A at 2000. If the offsets were added, E would fall behind C and
  // F would move ahead of D.
  EXPECT_EQ(order, (std::vector<std::string>{"E", "C", "B", "D", "F", "A"}))
      << "equal times by creation, offsets ignored, complete ties in their given order";
}

}  // namespace
}  // namespace tallowmere
