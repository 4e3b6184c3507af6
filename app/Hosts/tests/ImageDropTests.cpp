/*
 * Checks which files and image data ImageDrop takes from a QMimeData, against real files in a
 * temporary folder. Each test builds its mime data, then compares what carriesImage(), readAll()
 * and read() answer. The fixture makes the folder anew before each test and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "app/Hosts/ImageDrop.hpp"
#include "app/Shell/tests/QtApplication.hpp"
#include "base/UUID.hpp"

namespace {

using namespace tallowmere::app;
namespace fs = std::filesystem;

// Encodes a 4 by 3 picture in memory. The tests call it again to get the expected bytes, so the
// same colour has to encode to the same bytes each time.
QByteArray png(QColor colour) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A folder of things a person might drop.
class ImageDropTest : public ::testing::Test {
 protected:
  // Some entries have an image's name but are no readable image file: the folder and the pipe end
  // in .png, so a check by name alone would take them. Opening a pipe that nobody writes to can
  // block, so it has to be passed over before it is opened.
  void SetUp() override {
    tallowmere::app::testing::qtApplication();
    // A random name keeps runs at the same time out of each other's folder.
    folder = fs::temp_directory_path() / ("image-drop-" + base::UUID::random().text());
    fs::create_directories(folder / "a folder.png");
    write("red.png", png(Qt::red));
    write("blue without type", png(Qt::blue));  // an image by its content
    write("notes.txt", "plain words");
    ::mkfifo((folder / "pipe.png").c_str(), 0600);
    fs::create_symlink(folder / "red.png", folder / "link.png");
    {
      // Starts with a whole PNG and is then stretched to 50,000,001 bytes, one over the cap, so
      // its size is the only ground for refusing it.
      std::ofstream huge(folder / "huge.png", std::ios::binary);
      huge.write(png(Qt::red).constData(), png(Qt::red).size());
    }
    fs::resize_file(folder / "huge.png", std::uintmax_t(ImageDrop::maximumBytes) + 1);  // sparse: no disk used
  }
  void TearDown() override { fs::remove_all(folder); }
  void write(const char* name, const QByteArray& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(bytes.constData(), bytes.size());
  }
  std::unique_ptr<QMimeData> filesData(std::initializer_list<const char*> names) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto* name : names) urls << QUrl::fromLocalFile(QString::fromStdString((folder / name).string()));
    data->setUrls(urls);
    return data;
  }

  fs::path folder;
};

TEST_F(ImageDropTest, OnlyRegularImageFilesUnderTheCapAreReadInTheirOrder) {
  struct Case {
    const char* file;
    bool taken;
  };
  const Case cases[] = {
      {"red.png", true},       {"blue without type", true}, {"link.png", true},  {"notes.txt", false},
      {"a folder.png", false}, {"pipe.png", false},         {"huge.png", false}, {"missing.png", false},
  };
  // Alone in a drop, each file must get the same verdict from all three functions; the link counts
  // as the regular file it points to.
  for (const auto& c : cases) {
    auto data = filesData({c.file});
    EXPECT_EQ(ImageDrop::carriesImage(*data), c.taken) << c.file;
    EXPECT_EQ(ImageDrop::readAll(*data).size(), c.taken ? 1u : 0u) << c.file;
    EXPECT_EQ(ImageDrop::read(*data).has_value(), c.taken) << c.file;
  }

  // The two refused files in the middle must neither end the reading nor change the order of the
  // others.
  auto several = filesData({"blue without type", "notes.txt", "pipe.png", "red.png"});
  const auto images = ImageDrop::readAll(*several);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0], (DroppedImage{png(Qt::blue), folder / "blue without type"}));
  EXPECT_EQ(images[1], (DroppedImage{png(Qt::red), folder / "red.png"}));
}

TEST_F(ImageDropTest, ImageDataIsReadOnlyWhenNoFilesCome) {
  QMimeData data;
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::green);
  data.setImageData(image);
  ASSERT_TRUE(ImageDrop::carriesImage(data));
  const auto images = ImageDrop::readAll(data);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].file, std::nullopt);
  EXPECT_EQ(QImage::fromData(images[0].data, "PNG").pixelColor(0, 0), QColor(Qt::green));

  // The image data stays on the same object, so the empty result shows that a file which is no
  // image still rules it out.
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString((folder / "notes.txt").string()))});
  EXPECT_TRUE(ImageDrop::readAll(data).empty()) << "with files on it, the image data is not tried";
  EXPECT_FALSE(ImageDrop::carriesImage(data));
}

}  // namespace
