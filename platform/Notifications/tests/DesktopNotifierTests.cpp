#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QThread>
#include <QVariantMap>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/MainQueue.hpp"
#include "packages/logging/Log.hpp"
#include "platform/Notifications/DesktopNotifier.hpp"

namespace {

using tallowmere::AppNotification;
using tallowmere::platform::DesktopNotifier;

// A notification server on its own connection, as the desktop's would be.
class FakeServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Posted {
    QString summary;
    QString body;
    QStringList actions;
  };
  std::mutex lock;
  std::vector<Posted> posted;

 public slots:
  Q_SCRIPTABLE uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                           const QStringList& actions, const QVariantMap&, int) {
    std::lock_guard guard(lock);
    posted.push_back({summary, body, actions});
    return static_cast<uint>(posted.size()) + 40;
  }
  Q_SCRIPTABLE QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = "test";
    version = "1";
    specVersion = "1.2";
    return "fake";
  }
};

// Runs the server's connection and event loop on a thread of its own, so that the notifier's
// blocking calls from the test thread are answered.
class ServerThread : public QThread {
 public:
  explicit ServerThread(QString address) : address_(std::move(address)) {}
  FakeServer* server = nullptr;
  std::atomic<bool> ready{false};

  void emitSignal(const char* name, const QList<QVariant>& arguments) {
    auto message = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", name);
    message.setArguments(arguments);
    QDBusConnection(connectionName).send(message);
  }

  QString connectionName = "fake-notification-server";

 protected:
  void run() override {
    auto bus = QDBusConnection::connectToBus(address_, connectionName);
    FakeServer fake;
    server = &fake;
    bus.registerObject("/org/freedesktop/Notifications", &fake, QDBusConnection::ExportScriptableSlots);
    ready = bus.registerService("org.freedesktop.Notifications");
    exec();
    bus.unregisterService("org.freedesktop.Notifications");
    server = nullptr;
    // A later test's server must get a connection of its own, to its own bus.
    QDBusConnection::disconnectFromBus(connectionName);
  }

 private:
  QString address_;
};

class DesktopNotifications : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-daemon";
    FILE* bus = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    ASSERT_TRUE(bus);
    char address[512] = {}, pid[64] = {};
    bool read = std::fgets(address, sizeof address, bus) && std::fgets(pid, sizeof pid, bus);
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
  void startServer() {
    thread_ = std::make_unique<ServerThread>(address_);
    thread_->start();
    for (int i = 0; i < 3000 && !thread_->ready; ++i) QThread::msleep(10);
    ASSERT_TRUE(thread_->ready);
  }
  std::shared_ptr<marlowgate::Log> log() {
    constexpr marlowgate::FixedText subsystem("app.tallowmere");
    return std::make_shared<marlowgate::Log>(
        subsystem, nullptr, [] { return marlowgate::Timestamp{}; },
        [this](const marlowgate::LogLine& line) { codes_.push_back(line.code); });
  }
  static DesktopNotifier::Words words(const AppNotification& n) {
    if (auto* failed = std::get_if<AppNotification::TranscriptionFailed>(&n.value))
      return {"Transcription failed", "“" + failed->name + "” could not be transcribed"};
    return {"Other", ""};
  }

  int argc_ = 1;
  char name_[16] = "platform_tests";
  char* argv_[2] = {name_, nullptr};
  pid_t busPid_ = -1;
  QString address_;
  std::unique_ptr<QCoreApplication> application_;
  std::unique_ptr<ServerThread> thread_;
  std::vector<std::string> codes_;
  base::ManualMainQueue main_;
};

const base::UUID record = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");

TEST_F(DesktopNotifications, PostedEscapedAndAClickComesBackOnTheMainQueue) {
  startServer();
  std::vector<AppNotification::Click::Action> clicks;
  DesktopNotifier notifier(
      log(), words, [&](const auto& click) { clicks.push_back(click); }, main_, address_.toStdString());
  notifier.show(AppNotification{AppNotification::TranscriptionFailed{tallowmere::TranscriptionFailureReason::timedOut,
                                                                     "Q3 <plan> & budget", record}});
  {
    std::lock_guard guard(thread_->server->lock);
    ASSERT_EQ(thread_->server->posted.size(), 1u);
    EXPECT_EQ(thread_->server->posted[0].summary, "Transcription failed");
    EXPECT_EQ(thread_->server->posted[0].body, "“Q3 &lt;plan&gt; &amp; budget” could not be transcribed");
    EXPECT_EQ(thread_->server->posted[0].actions, (QStringList{"default", "Open"}));
  }

  thread_->emitSignal("ActionInvoked", {41u, QString("default")});
  for (int i = 0; i < 200 && main_.pendingCount() == 0; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  EXPECT_TRUE(clicks.empty()) << "handlers run on the main queue only";
  main_.drain();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], AppNotification::Click::Action(AppNotification::Click::OpenLibrary{record}));
  EXPECT_EQ(notifier.permission().permission.text(), "allowed");
  EXPECT_TRUE(codes_.empty());
}

TEST_F(DesktopNotifications, AClickSentByAnotherProgramThanTheServerIsIgnored) {
  startServer();
  std::vector<AppNotification::Click::Action> clicks;
  DesktopNotifier notifier(
      log(), words, [&](const auto& click) { clicks.push_back(click); }, main_, address_.toStdString());
  notifier.show(AppNotification{AppNotification::SignedOutByService{}});  // the server's id 41
  notifier.show(AppNotification{AppNotification::TranscriptionFailed{tallowmere::TranscriptionFailureReason::timedOut,
                                                                     "Weekly", record}});  // id 42

  // Any program on the bus can send a signal that looks like the server's; only the owner of the
  // server's name counts.
  auto intruder = QDBusConnection::connectToBus(address_, "intruder");
  auto forged = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                           "ActionInvoked");
  forged.setArguments({41u, QString("default")});
  ASSERT_TRUE(intruder.send(forged));
  // A round trip to the bus: the forged signal has been passed on before the answer comes, so the
  // notifier reads it before the server's own, which is sent next.
  (void)intruder.interface()->registeredServiceNames();
  thread_->emitSignal("ActionInvoked", {42u, QString("default")});
  const AppNotification::Click::Action opened = AppNotification::Click::OpenLibrary{record};
  for (int i = 0; i < 4000 && std::ranges::find(clicks, opened) == clicks.end(); ++i) {
    QCoreApplication::processEvents();
    main_.drain();
    QThread::msleep(5);
  }
  EXPECT_EQ(clicks, std::vector<AppNotification::Click::Action>{opened}) << "the forged click is not taken";
  QDBusConnection::disconnectFromBus("intruder");
}

TEST_F(DesktopNotifications, WithoutAServerPostingIsLoggedAndPermissionUnknown) {
  DesktopNotifier notifier(
      log(), words, [](const auto&) {}, main_, address_.toStdString());
  notifier.show(AppNotification{AppNotification::SignedOutByService{}});
  notifier.askPermissionIfNeeded();
  notifier.askPermissionIfNeeded();  // asked once per run
  EXPECT_EQ(notifier.permission(), tallowmere::NotificationPermission::unknown());
  EXPECT_EQ(codes_, (std::vector<std::string>{"notifications.show_failed", "notifications.permission_failed",
                                              "notifications.permission_answered"}));
}

}  // namespace

#include "DesktopNotifierTests.moc"
