#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QStringList>
#include <filesystem>
#include <mutex>

#include "platform/App/FileManagerReveal.hpp"
#include "testsupport/PrivateBusTest.hpp"

namespace {

using tallowmere::platform::FileManagerReveal;

// The desktop's file manager as the bus knows it: it notes the items it is asked to show.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  std::mutex lock;
  std::vector<QStringList> shown;

 public slots:
  Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString&) {
    std::lock_guard guard(lock);
    shown.push_back(uris);
  }
};

class FileManagerRevealTest : public testsupport::PrivateBusTest<FakeFileManager> {
 protected:
  void startFileManager() { startStandIn("/org/freedesktop/FileManager1", "org.freedesktop.FileManager1"); }
};

TEST_F(FileManagerRevealTest, TheFileManagerShowsTheFileSelectedAndNoFolderIsOpened) {
  startFileManager();
  std::vector<std::filesystem::path> folders;
  FileManagerReveal reveal(address_.toStdString(), [&](const auto& folder) { folders.push_back(folder); });
  reveal.reveal("/home/ann/Meetings/Design review 50%.md");
  ASSERT_TRUE(runUntil([&] {
    std::lock_guard guard(standIn().lock);
    return !standIn().shown.empty();
  }));
  {
    std::lock_guard guard(standIn().lock);
    EXPECT_EQ(standIn().shown.front(), QStringList{"file:///home/ann/Meetings/Design%20review%2050%25.md"});
  }
  // The answer has come back: nothing else is opened.
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(folders.empty());
}

TEST_F(FileManagerRevealTest, WithoutAFileManagerTheFolderHoldingTheFileIsOpened) {
  std::vector<std::filesystem::path> folders;
  FileManagerReveal reveal(address_.toStdString(), [&](const auto& folder) { folders.push_back(folder); });
  reveal.reveal("/home/ann/Meetings/Design review.md");
  ASSERT_TRUE(runUntil([&] { return !folders.empty(); }));
  EXPECT_EQ(folders, std::vector<std::filesystem::path>{"/home/ann/Meetings"});
}

TEST_F(FileManagerRevealTest, SeveralFilesAreShownSelectedInOneRequest) {
  startFileManager();
  FileManagerReveal reveal(address_.toStdString(), [](const auto&) {});
  reveal.reveal(std::vector<std::filesystem::path>{"/home/ann/Export/a.md", "/home/ann/Export/b.pdf"});
  ASSERT_TRUE(runUntil([&] {
    std::lock_guard guard(standIn().lock);
    return !standIn().shown.empty();
  }));
  std::lock_guard guard(standIn().lock);
  ASSERT_EQ(standIn().shown.size(), 1u);
  EXPECT_EQ(standIn().shown.front(), (QStringList{"file:///home/ann/Export/a.md", "file:///home/ann/Export/b.pdf"}));
}

TEST_F(FileManagerRevealTest, WithoutAFileManagerAFolderAskedForOpensItself) {
  const auto folder = std::filesystem::temp_directory_path() / "file-manager-reveal-folder";
  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> folders;
  FileManagerReveal reveal(address_.toStdString(), [&](const auto& opened) { folders.push_back(opened); });
  reveal.reveal(folder);
  ASSERT_TRUE(runUntil([&] { return !folders.empty(); }));
  EXPECT_EQ(folders, std::vector<std::filesystem::path>{folder});
  std::filesystem::remove(folder);
}

}  // namespace

#include "FileManagerRevealTests.moc"
