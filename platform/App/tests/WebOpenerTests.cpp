#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QThread>
#include <QVariantMap>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/App/WebOpener.hpp"

namespace {

using tallowmere::platform::WebOpener;

// The desktop portal as the bus knows it: it notes the addresses it is asked to open.
class FakeOpenURIPortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")

 public:
  std::mutex lock;
  std::vector<QString> opened;

 public slots:
  Q_SCRIPTABLE QDBusObjectPath OpenURI(const QString&, const QString& uri, const QVariantMap&) {
    std::lock_guard guard(lock);
    opened.push_back(uri);
    return QDBusObjectPath("/org/freedesktop/portal/desktop/request/1_1/t");
  }
};

// Answers on a thread of its own, as the portal's own program would.
class PortalThread : public QThread {
 public:
  explicit PortalThread(QString address) : address_(std::move(address)) {}
  FakeOpenURIPortal* portal = nullptr;
  std::atomic<bool> ready{false};

 protected:
  void run() override {
    auto bus = QDBusConnection::connectToBus(address_, "fake-web-portal");
    FakeOpenURIPortal fake;
    portal = &fake;
    bus.registerObject("/org/freedesktop/portal/desktop", &fake, QDBusConnection::ExportScriptableSlots);
    ready = bus.registerService("org.freedesktop.portal.Desktop");
    exec();
    bus.unregisterService("org.freedesktop.portal.Desktop");
    portal = nullptr;
    QDBusConnection::disconnectFromBus("fake-web-portal");
  }

 private:
  QString address_;
};

class WebOpenerTest : public testing::Test {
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
  void startPortal() {
    thread_ = std::make_unique<PortalThread>(address_);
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
  std::unique_ptr<PortalThread> thread_;

 private:
  int busPid_ = 0;
  int argc_ = 1;
  char name_[16] = "platform_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> application_;
};

const std::string handoverAddress = "https://web.example.org/from-linux#Code1.a-b_c";

TEST_F(WebOpenerTest, ThePortalOpensTheAddressWithItsFragmentAndNothingElseDoes) {
  startPortal();
  std::vector<std::string> fallbacks;
  WebOpener opener(address_.toStdString(), [&](const std::string& address) { fallbacks.push_back(address); });
  opener.open(handoverAddress);
  ASSERT_TRUE(runUntil([&] {
    std::lock_guard guard(thread_->portal->lock);
    return !thread_->portal->opened.empty();
  }));
  {
    std::lock_guard guard(thread_->portal->lock);
    EXPECT_EQ(thread_->portal->opened.front().toStdString(), handoverAddress);
  }
  for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(fallbacks.empty());
}

TEST_F(WebOpenerTest, WithoutAPortalTheAddressGoesToTheFallback) {
  std::vector<std::string> fallbacks;
  WebOpener opener(address_.toStdString(), [&](const std::string& address) { fallbacks.push_back(address); });
  opener.open(handoverAddress);
  ASSERT_TRUE(runUntil([&] { return !fallbacks.empty(); }));
  EXPECT_EQ(fallbacks, std::vector<std::string>{handoverAddress});
}

}  // namespace

#include "WebOpenerTests.moc"
