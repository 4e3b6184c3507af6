/*
 * Drives two library dialogs through real key and button events: the question asked before
 * something is deleted, and the image preview. The first fixture builds a sheet whose callbacks
 * only count, so a test can tell which answer ran. The second writes small images into a folder of
 * its own, because the preview reads its pictures from files. Widgets that the dialogs keep
 * private are reached through partsOf.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "app/Library/DestructiveQuestionSheet.hpp"
#include "app/Library/ImagePreview.hpp"
#include "app/Library/tests/LibraryViewParts.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "base/UUID.hpp"

namespace tallowmere::app::testing {
namespace {

class LibraryDialogsTest : public WidgetTest {
 protected:
  // The sheet's callbacks hold a reference to this, so a test declares it before the sheet and it
  // outlives it.
  struct Answers {
    int confirmed = 0;
    int other = 0;
  };
  std::unique_ptr<DestructiveQuestionSheet> ask(Answers& answers, bool withOther) {
    // The title carries markup on purpose: the plain text test expects the tags to come back as
    // typed.
    DestructiveQuestionSheet::Question question{.title = "Delete “<b>Budget</b>”?",
                                                .message = "The record moves to the Trash.",
                                                .act = "Delete",
                                                .actIdentifier = "library.delete.confirm",
                                                .cancel = "Cancel",
                                                .other = std::nullopt,
                                                .confirm = [&answers] { ++answers.confirmed; }};
    if (withOther)
      question.other =
          DestructiveQuestionSheet::Other{"Keep Mine", "library.delete.keepMine", [&answers] { ++answers.other; }};
    auto sheet = std::make_unique<DestructiveQuestionSheet>(question, nullptr);
    sheet->show();
    return sheet;
  }
};

TEST_F(LibraryDialogsTest, TheQuestionActsOnlyOnItsActButton) {
  struct Case {
    std::string answer;
    std::function<void(DestructiveQuestionSheet&)> press;
    int confirmed, other;
  };
  // Escape and cancel both expect 0 and 0, so for them the closed sheet is the only sign that the
  // answer was taken.
  const std::vector<Case> cases = {
      {"Return presses the act", [](auto& s) { QTest::keyClick(&s, Qt::Key_Return); }, 1, 0},
      {"Escape answers with cancel", [](auto& s) { QTest::keyClick(&s, Qt::Key_Escape); }, 0, 0},
      {"cancel", [](auto& s) { s.cancelButton()->click(); }, 0, 0},
      {"the act", [](auto& s) { partsOf(s).actButton()->click(); }, 1, 0},
      {"the third choice", [](auto& s) { partsOf(s).otherButton()->click(); }, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Counters and sheet are new for each case, as an answer closes the sheet and the counts would
    // otherwise add up.
    Answers answers;
    auto sheet = ask(answers, true);
    c.press(*sheet);
    EXPECT_FALSE(sheet->isVisible());  // every answer closes the sheet
    EXPECT_EQ(answers.confirmed, c.confirmed);
    EXPECT_EQ(answers.other, c.other);
  }
}

TEST_F(LibraryDialogsTest, TheQuestionShowsItsWordsAsPlainTextAndItsThirdChoiceOnlyWhenGiven) {
  Answers answers;
  auto sheet = ask(answers, false);
  EXPECT_EQ(partsOf(*sheet).otherButton(), nullptr);
  // The act button is the default one, which is what lets Return press it in the test above;
  // cancel must not share that role.
  EXPECT_FALSE(sheet->cancelButton()->isDefault());
  EXPECT_TRUE(partsOf(*sheet).actButton()->isDefault());
  EXPECT_EQ(partsOf(*sheet).actButton()->objectName(), "library.delete.confirm");
  auto* title = sheet->findChild<QLabel*>("question.title");
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_EQ(title->text(), "Delete “<b>Budget</b>”?");
  EXPECT_EQ(sheet->width(), 420);
  writeScreenshot(sheet->grab().toImage(), "library-delete-question");
}

// Each test gets a folder with a random name, so runs side by side do not meet in the temporary
// directory, and it is removed with all its files afterwards.
class ImagePreviewTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    folder = std::filesystem::temp_directory_path() / ("preview-" + base::UUID::random().text());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    WidgetTest::TearDown();
  }
  // QImage picks the format from the name's suffix, so the name must end in one it can write, such
  // as ".png".
  std::filesystem::path image(const std::string& name, QColor colour) {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(colour);
    const auto file = folder / name;
    picture.save(QString::fromStdString(file.string()));
    return file;
  }
  std::filesystem::path folder;
};

// The preview opens on index 1 of three. Right goes to 2 and then stays at 2; three Lefts go 1, 0
// and 0 again, so neither end wraps round. It is shown a second time because Space has already
// closed it when Escape is tried.
TEST_F(ImagePreviewTest, ArrowsMoveThroughTheImagesAndSpaceOrEscapeClose) {
  ImagePreview preview({{image("a.png", Qt::red), "Screenshot, at 1 minute"},
                        {image("b.png", Qt::green), "Photo, <i>added later</i>"},
                        {image("c.png", Qt::blue), "Still, at 3 minutes"}},
                       1);
  preview.show();
  EXPECT_EQ(preview.current(), 1u);
  EXPECT_EQ(preview.caption(), "Photo, <i>added later</i>");
  EXPECT_EQ(preview.findChild<QLabel*>("library.image.caption")->textFormat(), Qt::PlainText);
  EXPECT_TRUE(partsOf(preview).showsPicture());
  QTest::keyClick(&preview, Qt::Key_Right);
  EXPECT_EQ(preview.current(), 2u);
  QTest::keyClick(&preview, Qt::Key_Right);  // the last stays
  EXPECT_EQ(preview.current(), 2u);
  QTest::keyClick(&preview, Qt::Key_Left);
  QTest::keyClick(&preview, Qt::Key_Left);
  QTest::keyClick(&preview, Qt::Key_Left);
  EXPECT_EQ(preview.current(), 0u);
  QTest::keyClick(&preview, Qt::Key_Space);
  EXPECT_FALSE(preview.isVisible());
  preview.show();
  QTest::keyClick(&preview, Qt::Key_Escape);
  EXPECT_FALSE(preview.isVisible());
}

// A PNG whose header claims a picture far too large to decode.
void writeHugeHeader(const std::filesystem::path& file, const std::filesystem::path& small) {
  // A real one-pixel PNG is the base, so everything but the size and its checksum is as the
  // encoder wrote it.
  QImage picture(1, 1, QImage::Format_RGB32);
  picture.save(QString::fromStdString(small.string()));
  QFile in(QString::fromStdString(small.string()));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  // IHDR's width and height follow the 8-byte signature, the chunk length and type.
  for (int at : {16, 20}) {
    // PNG numbers are big-endian: the bytes 00 00 EA 60 read as 0xEA60. Width starts at 16 and
    // height at 20, so the header claims 60000 by 60000, or 3.6 billion pixels.
    bytes[at] = 0;
    bytes[at + 1] = 0;
    bytes[at + 2] = char(0xEA);
    bytes[at + 3] = 0x60;  // 60000
  }
  // The chunk's CRC must match the altered size, or a decoder could turn the file down as damaged
  // before the size matters. It covers the type and the data but not the length: 4 + 13 bytes,
  // offsets 12 to 28.
  std::uint32_t crc = 0xFFFFFFFF;
  for (int at = 12; at < 29; ++at) {
    crc ^= static_cast<std::uint8_t>(bytes[at]);
    // The subtraction makes a mask without a branch: all ones when the low bit is set, so the
    // polynomial is applied, and zero otherwise.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFF;
  // The checksum sits right after the data, at 29 to 32, highest byte first: k = 0 shifts by 24, k
  // = 3 by 0.
  for (int k = 0; k < 4; ++k) bytes[29 + k] = static_cast<char>((crc >> (24 - 8 * k)) & 0xFF);
  QFile out(QString::fromStdString(file.string()));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
}

TEST_F(ImagePreviewTest, AnImageTooLargeOrUnreadableShowsNoPictureAndStillMovesOn) {
  writeHugeHeader(folder / "huge.png", folder / "small.png");
  // Three cases in a row: a size too large, a file that was never written, and a good image. The
  // last one shows that the failures before it neither block the arrow keys nor leave the preview
  // without pictures.
  ImagePreview preview({{folder / "huge.png", "huge"}, {folder / "gone.png", "gone"}, {image("c.png", Qt::blue), "c"}},
                       0);
  preview.show();
  EXPECT_FALSE(partsOf(preview).showsPicture());
  QTest::keyClick(&preview, Qt::Key_Right);
  EXPECT_FALSE(partsOf(preview).showsPicture());
  QTest::keyClick(&preview, Qt::Key_Right);
  EXPECT_TRUE(partsOf(preview).showsPicture());
}

}  // namespace
}  // namespace tallowmere::app::testing
