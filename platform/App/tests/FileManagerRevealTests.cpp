#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QStringList>
#include <filesystem>
#include <mutex>

#include "platform/App/FileManagerReveal.hpp"
#include "testsupport/PrivateBusTest.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace {

using tallowmere::platform::FileManagerReveal;

// The desktop's file manager as the bus knows it: it notes the items it is asked to show, and
// refuses to show what lies in /refused.
class FakeFileManager : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  std::mutex lock;
  std::vector<QStringList> shown;

 public slots:
  Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString&) {
    if (!uris.isEmpty() && uris.front().startsWith("file:///refused/")) {
      sendErrorReply(QDBusError::Failed, "refused");
      return;
    }
    std::lock_guard guard(lock);
    shown.push_back(uris);
  }
};

class FileManagerRevealTest : public testsupport::PrivateBusTest<FakeFileManager> {
 protected:
  void startFileManager() { startStandIn("/org/freedesktop/FileManager1", "org.freedesktop.FileManager1"); }

  // The reveal has had every answer to what it asked before: the file manager answers in the
  // order it is asked, so once a file it refuses has its folder opened, the earlier answers have
  // come back too.
  static bool answersCameBack(FileManagerReveal& reveal, const std::vector<std::filesystem::path>& folders) {
    reveal.reveal("/refused/marker.md");
    return runUntil([&] { return !folders.empty() && folders.back() == "/refused"; });
  }
};

TEST_F(FileManagerRevealTest, TheFileManagerShowsTheFileSelectedAndNoFolderIsOpened) {
  startFileManager();
  std::vector<std::filesystem::path> folders;
  FileManagerReveal reveal(address_.toStdString(), [&](const auto& folder) { folders.push_back(folder); });
  reveal.reveal("/home/ann/Meetings/Design review 50%.md");
  ASSERT_TRUE(answersCameBack(reveal, folders));
  {
    std::lock_guard guard(standIn().lock);
    ASSERT_EQ(standIn().shown.size(), 1u);
    EXPECT_EQ(standIn().shown.front(), QStringList{"file:///home/ann/Meetings/Design%20review%2050%25.md"});
  }
  // The answer has come back: nothing is opened but the refused file's folder.
  EXPECT_EQ(folders, std::vector<std::filesystem::path>{"/refused"});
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
  std::vector<std::filesystem::path> folders;
  FileManagerReveal reveal(address_.toStdString(), [&](const auto& folder) { folders.push_back(folder); });
  reveal.reveal(std::vector<std::filesystem::path>{"/home/ann/Export/a.md", "/home/ann/Export/b.pdf"});
  ASSERT_TRUE(answersCameBack(reveal, folders));
  EXPECT_EQ(folders, std::vector<std::filesystem::path>{"/refused"});
  std::lock_guard guard(standIn().lock);
  ASSERT_EQ(standIn().shown.size(), 1u);
  EXPECT_EQ(standIn().shown.front(), (QStringList{"file:///home/ann/Export/a.md", "file:///home/ann/Export/b.pdf"}));
}

TEST_F(FileManagerRevealTest, WithoutAFileManagerAFolderAskedForOpensItself) {
  const tallowmere::testsupport::TemporaryFolder temporary("file-manager-reveal");
  const auto folder = temporary.path();
  std::vector<std::filesystem::path> folders;
  FileManagerReveal reveal(address_.toStdString(), [&](const auto& opened) { folders.push_back(opened); });
  reveal.reveal(folder);
  ASSERT_TRUE(runUntil([&] { return !folders.empty(); }));
  EXPECT_EQ(folders, std::vector<std::filesystem::path>{folder});
}

}  // namespace

#include "FileManagerRevealTests.moc"
