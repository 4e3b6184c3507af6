#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/App/FileManagerReveal.hpp"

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

// Answers on a thread of its own, as another program would.
class FileManagerThread : public QThread {
 public:
  explicit FileManagerThread(QString address) : address_(std::move(address)) {}
  FakeFileManager* manager = nullptr;
  std::atomic<bool> ready{false};

 protected:
  void run() override {
    auto bus = QDBusConnection::connectToBus(address_, "fake-file-manager");
    FakeFileManager fake;
    manager = &fake;
    bus.registerObject("/org/freedesktop/FileManager1", &fake, QDBusConnection::ExportScriptableSlots);
    ready = bus.registerService("org.freedesktop.FileManager1");
    exec();
    bus.unregisterService("org.freedesktop.FileManager1");
    manager = nullptr;
    QDBusConnection::disconnectFromBus("fake-file-manager");
  }

 private:
  QString address_;
};

class FileManagerRevealTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-daemon";
    FILE* bus = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    ASSERT_TRUE(bus);
    char address[512] = {}, pid[64] = {};
    const bool read = std::fgets(address, sizeof address, bus) && std::fgets(pid, sizeof pid, bus);
    ::pclose(bus);
    ASSERT_TRUE(read);
    busPid_ = std::atoi(pid);
    address_ = QString(address).trimmed();
    application_ = std::make_unique<QCoreApplication>(argc_, argv_);
  }
  void TearDown() override {
    if (thread_) {
      thread_->quit();
      thread_->wait();
    }
    thread_.reset();
    application_.reset();
    if (busPid_ > 0) ::kill(busPid_, SIGTERM);
  }
  void startFileManager() {
    thread_ = std::make_unique<FileManagerThread>(address_);
    thread_->start();
    for (int i = 0; i < 3000 && !thread_->ready; ++i) QThread::msleep(10);
    ASSERT_TRUE(thread_->ready);
  }
  static bool runUntil(const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 30'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }

  QString address_;
  std::unique_ptr<FileManagerThread> thread_;

 private:
  int busPid_ = 0;
  int argc_ = 1;
  char name_[16] = "platform_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> application_;
};

TEST_F(FileManagerRevealTest, TheFileManagerShowsTheFileSelectedAndNoFolderIsOpened) {
  startFileManager();
  std::vector<std::filesystem::path> folders;
  FileManagerReveal reveal(address_.toStdString(), [&](const auto& folder) { folders.push_back(folder); });
  reveal.reveal("/home/ann/Meetings/Design review 50%.md");
  ASSERT_TRUE(runUntil([&] {
    std::lock_guard guard(thread_->manager->lock);
    return !thread_->manager->shown.empty();
  }));
  {
    std::lock_guard guard(thread_->manager->lock);
    EXPECT_EQ(thread_->manager->shown.front(), QStringList{"file:///home/ann/Meetings/Design%20review%2050%25.md"});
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
    std::lock_guard guard(thread_->manager->lock);
    return !thread_->manager->shown.empty();
  }));
  std::lock_guard guard(thread_->manager->lock);
  ASSERT_EQ(thread_->manager->shown.size(), 1u);
  EXPECT_EQ(thread_->manager->shown.front(),
            (QStringList{"file:///home/ann/Export/a.md", "file:///home/ann/Export/b.pdf"}));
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
