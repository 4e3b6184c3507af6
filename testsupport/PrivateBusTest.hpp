#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

#include "testsupport/EventLoopThread.hpp"
#include "testsupport/PrivateBusDaemon.hpp"

namespace testsupport {

// A session bus of one test's own: a dbus-daemon started for it and ended with it, so that the
// code under test and the stand-ins it talks to meet there and nowhere else.
class PrivateSessionBus {
 public:
  // Nothing when there is no dbus-daemon or it did not start.
  static std::unique_ptr<PrivateSessionBus> start();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const QString& address() const { return address_; }

 private:
  explicit PrivateSessionBus(std::unique_ptr<tallowmere::testsupport::PrivateBusDaemon> daemon)
      : daemon_(std::move(daemon)), address_(QString::fromStdString(daemon_->address())) {}

  std::unique_ptr<tallowmere::testsupport::PrivateBusDaemon> daemon_;
  QString address_;
};

// Serves one stand-in object under a well-known name, on a connection and event loop of its own as
// another program on the bus would, so that the blocking calls of the code under test are answered.
// It serves from its construction until it goes.
template <typename StandIn>
class StandInServiceThread {
 public:
  StandInServiceThread(QString address, QString objectPath, QString serviceName)
      : address_(std::move(address)),
        objectPath_(std::move(objectPath)),
        serviceName_(std::move(serviceName)),
        connectionName_("stand-in " + serviceName_),
        thread_([this](const EventLoopThread::RunLoop& runLoop) { serve(runLoop); }) {}

  // The stand-in while the thread serves it; guard what it notes with its own lock.
  StandIn* standIn() const { return standIn_.load(); }
  bool ready() const { return ready_.load(); }

  // A signal from the stand-in's own connection, as the service itself would send it.
  void emitSignal(const QString& interface, const QString& name, const QList<QVariant>& arguments) {
    auto message = QDBusMessage::createSignal(objectPath_, interface, name);
    message.setArguments(arguments);
    QDBusConnection(connectionName_).send(message);
  }

 private:
  void serve(const EventLoopThread::RunLoop& runLoop) {
    auto bus = QDBusConnection::connectToBus(address_, connectionName_);
    StandIn stand;
    standIn_ = &stand;
    bus.registerObject(objectPath_, &stand, QDBusConnection::ExportScriptableSlots);
    ready_ = bus.registerService(serviceName_);
    runLoop();
    bus.unregisterService(serviceName_);
    standIn_ = nullptr;
    // A later test's stand-in must get a connection of its own, to its own bus.
    QDBusConnection::disconnectFromBus(connectionName_);
  }

  QString address_;
  QString objectPath_;
  QString serviceName_;
  QString connectionName_;
  std::atomic<StandIn*> standIn_{nullptr};
  std::atomic<bool> ready_{false};
  EventLoopThread thread_;  // last: serves once the rest is set, and is joined first
};

// Spins the test thread's event loop until `done` holds or 30 s have passed; answers `done()`.
bool runEventsUntil(const std::function<bool()>& done);

// The fixture of a test of code that talks to one service over the session bus: a private bus, an
// application object for the code's connections, and the stand-in service once the test starts it.
// Skipped where the machine has no dbus-daemon.
template <typename StandIn>
class PrivateBusTest : public testing::Test {
 protected:
  void SetUp() override {
    bus_ = PrivateSessionBus::start();
    if (!bus_) GTEST_SKIP() << "no dbus-daemon";
    address_ = bus_->address();
    application_ = std::make_unique<QCoreApplication>(argc_, argv_);
  }
  void TearDown() override {
    service_.reset();
    application_.reset();
    bus_.reset();
  }

  // Starts serving the stand-in and waits until the bus knows its name.
  void startStandIn(const QString& objectPath, const QString& serviceName) {
    service_ = std::make_unique<StandInServiceThread<StandIn>>(address_, objectPath, serviceName);
    ASSERT_TRUE(runEventsUntil([&] { return service_->ready(); }));
  }
  StandIn& standIn() { return *service_->standIn(); }
  StandInServiceThread<StandIn>& service() { return *service_; }
  static bool runUntil(const std::function<bool()>& done) { return runEventsUntil(done); }

  QString address_;

 private:
  std::unique_ptr<PrivateSessionBus> bus_;
  int argc_ = 1;
  char name_[16] = "platform_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QCoreApplication> application_;
  std::unique_ptr<StandInServiceThread<StandIn>> service_;
};

}  // namespace testsupport
