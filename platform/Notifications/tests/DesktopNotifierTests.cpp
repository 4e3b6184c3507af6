/*
 * Runs the notifier against a fake notification server on a private bus, checking what is posted,
 * how clicks return and what happens when no server answers. The fixture gathers log codes in
 * `codes_` and holds a main queue that runs its tasks only when drained, so a test can tell a
 * queued click from a handled one. Tests that need a server call `startServer` before they create
 * the notifier.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QThread>
#include <QVariantMap>
#include <algorithm>
#include <mutex>

#include "base/MainQueue.hpp"
#include "packages/logging/Log.hpp"
#include "platform/Notifications/DesktopNotifier.hpp"
#include "testsupport/PrivateBusTest.hpp"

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
  // Taken both by the `Notify` slot and by the test that reads `posted`.
  std::mutex lock;
  std::vector<Posted> posted;

 public slots:
  // The parameter types must give the same D-Bus signature as the notifier's call, or the call
  // would not reach this slot.
  Q_SCRIPTABLE uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                           const QStringList& actions, const QVariantMap&, int) {
    std::lock_guard guard(lock);
    posted.push_back({summary, body, actions});
    // The size is taken after the push, so the first notification gets id 41 and the second 42;
    // the tests rely on these numbers when they send signals.
    return static_cast<uint>(posted.size()) + 40;
  }
  // Qt sends the values of non-const reference parameters back after the return value, so the
  // reply carries four strings.
  Q_SCRIPTABLE QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = "test";
    version = "1";
    specVersion = "1.2";
    return "fake";
  }
};

class DesktopNotifications : public testsupport::PrivateBusTest<FakeServer> {
 protected:
  void startServer() { startStandIn("/org/freedesktop/Notifications", "org.freedesktop.Notifications"); }
  void emitServerSignal(const char* name, const QList<QVariant>& arguments) {
    service().emitSignal("org.freedesktop.Notifications", name, arguments);
  }
  // The log's callback holds the fixture's `this`, so the log must not be used after the fixture
  // is gone.
  std::shared_ptr<marlowgate::Log> log() {
    constexpr marlowgate::FixedText subsystem("app.tallowmere");
    return std::make_shared<marlowgate::Log>(
        subsystem, nullptr, [] { return marlowgate::Timestamp{}; },
        [this](const marlowgate::LogLine& line) { codes_.push_back(line.code); });
  }
  // Only a failed transcription puts a name into the body, which is what the escaping check needs;
  // other kinds get a fixed title and an empty body.
  static DesktopNotifier::Words words(const AppNotification& n) {
    if (auto* failed = std::get_if<AppNotification::TranscriptionFailed>(&n.value))
      return {"Transcription failed", "“" + failed->name + "” could not be transcribed"};
    return {"Other", ""};
  }

  std::vector<std::string> codes_;
  base::ManualMainQueue main_;
};

const base::UUID record = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");

TEST_F(DesktopNotifications, PostedEscapedAndAClickComesBackOnTheMainQueue) {
  startServer();
  // Declared before the notifier, because the click handler keeps a reference to it.
  std::vector<AppNotification::Click::Action> clicks;
  DesktopNotifier notifier(
      log(), words, [&](const auto& click) { clicks.push_back(click); }, main_, address_.toStdString());
  notifier.show(AppNotification{AppNotification::TranscriptionFailed{tallowmere::TranscriptionFailureReason::timedOut,
                                                                     "Q3 <plan> & budget", record}});
  {
    std::lock_guard guard(standIn().lock);
    ASSERT_EQ(standIn().posted.size(), 1u);
    EXPECT_EQ(standIn().posted[0].summary, "Transcription failed");
    EXPECT_EQ(standIn().posted[0].body, "“Q3 &lt;plan&gt; &amp; budget” could not be transcribed");
    EXPECT_EQ(standIn().posted[0].actions, (QStringList{"default", "Open"}));
  }

  emitServerSignal("ActionInvoked", {41u, QString("default")});
  // The signal arrives asynchronously, so the test waits for the queued task before it checks that
  // the handler has not run yet.
  ASSERT_TRUE(runUntil([&] { return main_.pendingCount() > 0; })) << "the click reaches the main queue";
  EXPECT_TRUE(clicks.empty()) << "handlers run on the main queue only";
  main_.drain();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], AppNotification::Click::Action(AppNotification::Click::OpenLibrary{record}));
  EXPECT_EQ(notifier.permission().permission.text(), "allowed");
  // Neither a successful post nor the permission query writes a log entry.
  EXPECT_TRUE(codes_.empty());
}

TEST_F(DesktopNotifications, AClickSentByAnotherProgramThanTheServerIsIgnored) {
  startServer();
  std::vector<AppNotification::Click::Action> clicks;
  DesktopNotifier notifier(
      log(), words, [&](const auto& click) { clicks.push_back(click); }, main_, address_.toStdString());
  // Id 41 must be one the notifier knows: otherwise the forged click would be dropped as another
  // program's notification and the test would pass without checking the sender.
  notifier.show(AppNotification{AppNotification::SignedOutByService{}});  // the server's id 41
  notifier.show(AppNotification{AppNotification::TranscriptionFailed{tallowmere::TranscriptionFailureReason::timedOut,
                                                                     "Weekly", record}});  // id 42

  // Any program on the bus can send a signal that looks like the server's; only the owner of the
  // server's name counts.
  auto intruder = QDBusConnection::connectToBus(address_, "intruder");
  auto forged =
      QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
  forged.setArguments({41u, QString("default")});
  ASSERT_TRUE(intruder.send(forged));
  // A round trip to the bus: the forged signal has been passed on before the answer comes, so the
  // notifier reads it before the server's own, which is sent next.
  (void)intruder.interface()->registeredServiceNames();
  emitServerSignal("ActionInvoked", {42u, QString("default")});
  const AppNotification::Click::Action opened = AppNotification::Click::OpenLibrary{record};
  // Waits for the genuine click, at most 4000 rounds of 5 ms sleep, about 20 s in all. Each round
  // drains the queue, so a forged click that got through would land in `clicks` as well.
  for (int i = 0; i < 4000 && std::ranges::find(clicks, opened) == clicks.end(); ++i) {
    QCoreApplication::processEvents();
    main_.drain();
    QThread::msleep(5);
  }
  // Compares the whole list, so an extra click fails the test even though the genuine one came.
  EXPECT_EQ(clicks, std::vector<AppNotification::Click::Action>{opened}) << "the forged click is not taken";
  // Qt keeps named connections in a process-wide table, so this one is removed by its name.
  QDBusConnection::disconnectFromBus("intruder");
}

TEST_F(DesktopNotifications, WithoutAServerPostingIsLoggedAndPermissionUnknown) {
  // `startServer` is not called here, so nobody owns the service name on the private bus and each
  // call comes back as an error.
  DesktopNotifier notifier(
      log(), words, [](const auto&) {}, main_, address_.toStdString());
  notifier.show(AppNotification{AppNotification::SignedOutByService{}});
  notifier.askPermissionIfNeeded();
  notifier.askPermissionIfNeeded();  // asked once per run
  EXPECT_EQ(notifier.permission(), tallowmere::NotificationPermission::unknown());
  // The failed post logs the first code and the first permission question the other two; the
  // second question and `permission()` add none.
  EXPECT_EQ(codes_, (std::vector<std::string>{"notifications.show_failed", "notifications.permission_failed",
                                              "notifications.permission_answered"}));
}

}  // namespace

#include "DesktopNotifierTests.moc"
