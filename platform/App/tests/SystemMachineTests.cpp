/*
 * Checks what SystemMachine tells about the computer and its user. The parsing functions are
 * static and get fixed texts, so their results do not depend on the machine running the tests. One
 * test reads the real machine and asserts only what holds on each. The last serves a fake
 * hostnamed on a private bus, from a thread of its own, and asks for the pretty name before and
 * after it appears.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/App/SystemMachine.hpp"

namespace {

using tallowmere::MachineClass;
using tallowmere::platform::SystemMachine;

TEST(SystemMachine, ReleaseVersionIsThreeNumbers) {
  struct Case {
    const char* release;
    const char* version;
  };
  for (const auto& c : {
           Case{"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\nID=debian\n", "12.0.0"},
           Case{"NAME=Ubuntu\nVERSION_ID=\"22.04\"\n", "22.4.0"},
           Case{"VERSION_ID=39\n", "39.0.0"},
           Case{"VERSION_ID='15.5.1.7'\n", "15.5.1"},
           Case{"ID=arch\nBUILD_ID=rolling\n", ""},
           Case{"VERSION_ID=\"rolling\"\n", ""},
           Case{"VERSION_ID=\"1..2\"\n", ""},
           Case{"", ""},
       })
    EXPECT_EQ(SystemMachine::versionOfRelease(c.release), c.version) << c.release;
}

// In the first case PRETTY_NAME stands before NAME, so a plain search for "NAME=" would stop
// inside the wrong key. Double quotes, single quotes and no quotes are all accepted.
TEST(SystemMachine, ReleaseNameIsTheUnquotedName) {
  struct Case {
    const char* release;
    const char* name;
  };
  for (const auto& c : {
           Case{"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n",
                "Debian GNU/Linux"},
           Case{"NAME=Ubuntu\nVERSION_ID=\"22.04\"\n", "Ubuntu"},
           Case{"NAME='Fedora Linux'\n", "Fedora Linux"},
           // A key that only begins with NAME is another key.
           Case{"PRETTY_NAME=\"Arch Linux\"\nNAMESPACE=x\n", ""},
           Case{"", ""},
       })
    EXPECT_EQ(SystemMachine::nameOfRelease(c.release), c.name) << c.release;
}

TEST(SystemMachine, ProcessorClassAndLocale) {
  EXPECT_EQ(SystemMachine::classOf("aarch64"), MachineClass::arm64);
  EXPECT_EQ(SystemMachine::classOf("x86_64"), MachineClass::x86_64);
  // The first value that is set decides, and what follows its "." or "@" is cut off. In the third
  // case below "C.UTF-8" comes before "de_DE", so the answer is en_US_POSIX, the same as when
  // nothing is set.
  EXPECT_EQ(SystemMachine::localeOf(std::nullopt, std::nullopt, "de_DE.UTF-8"), "de_DE");
  EXPECT_EQ(SystemMachine::localeOf("fr_FR@euro", std::nullopt, "de_DE.UTF-8"), "fr_FR");
  EXPECT_EQ(SystemMachine::localeOf(std::nullopt, "C.UTF-8", "de_DE"), "en_US_POSIX");
  EXPECT_EQ(SystemMachine::localeOf(std::nullopt, std::nullopt, std::nullopt), "en_US_POSIX");
}

// The comment is in the form of the passwd comment field: only the text before the first comma is
// the name, and & stands for the login with a capital, so "& Byron" for ada gives "Ada Byron".
// Outer spaces are trimmed, and when nothing is left, as with ",,,", the login is used.
TEST(SystemMachine, TheUsersNameIsTheFullNameElseTheLogin) {
  struct Case {
    const char* comment;
    const char* login;
    const char* name;
  };
  for (const auto& c : {
           Case{"Ada Lovelace", "ada", "Ada Lovelace"},
           Case{"Ada Lovelace,Room 12,555-0100,,", "ada", "Ada Lovelace"},
           Case{"& Byron", "ada", "Ada Byron"},
           Case{"  Bo  ", "bo", "Bo"},
           Case{"", "bo", "bo"},
           Case{",,,", "bo", "bo"},
           Case{"", "", ""},
       })
    EXPECT_EQ(SystemMachine::userNameOf(c.comment, c.login), c.name) << c.comment;
}

TEST(SystemMachine, ReadsThisMachine) {
  SystemMachine machine;
  EXPECT_FALSE(machine.osBuild().empty());  // uname always answers
  // A user id may have no passwd entry, as in some containers; then there is no name to expect.
  if (::getpwuid(::getuid()) != nullptr) {
    EXPECT_FALSE(machine.userName().empty());
  }
  auto version = machine.osVersion();
  // An empty version is allowed, as a rolling release has none; any other must have three numbers,
  // thus two dots.
  if (!version.empty()) {
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2);
  }
}

}  // namespace

#include <signal.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "testsupport/EventLoopThread.hpp"
#include "testsupport/PrivateBusDaemon.hpp"

namespace {

// systemd-hostnamed as it answers for the pretty name: one read-only property.
class FakeHostnamed : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.hostname1")
  Q_PROPERTY(QString PrettyHostname READ prettyHostname SCRIPTABLE true)

 public:
  explicit FakeHostnamed(QString pretty) : pretty_(std::move(pretty)) {}
  QString prettyHostname() const { return pretty_; }

 private:
  QString pretty_;
};

// Serves it on a thread of its own, so that the machine's blocking call from the test's thread is
// answered.
class HostnamedThread {
 public:
  HostnamedThread(QString address, QString pretty)
      : address_(std::move(address)),
        pretty_(std::move(pretty)),
        thread_([this](const testsupport::EventLoopThread::RunLoop& runLoop) { serve(runLoop); }) {}
  // Written by the serving thread and polled by the test. It is declared before thread_, so it is
  // initialised before serve can set it, and it stays false when the name cannot be registered.
  std::atomic<bool> ready{false};

 private:
  void serve(const testsupport::EventLoopThread::RunLoop& runLoop) {
    const QString name = "fake-hostnamed";
    {
      auto bus = QDBusConnection::connectToBus(address_, name);
      FakeHostnamed hostnamed(pretty_);
      // The object goes on the bus before the name does, so whoever finds the name also finds the
      // property.
      bus.registerObject("/org/freedesktop/hostname1", &hostnamed, QDBusConnection::ExportScriptableProperties);
      ready = bus.registerService("org.freedesktop.hostname1");
      runLoop();
      bus.unregisterService("org.freedesktop.hostname1");
    }
    // A named connection closes only when no QDBusConnection object refers to it any more, which
    // is why bus lives in the block above.
    QDBusConnection::disconnectFromBus(name);
  }

  QString address_;
  QString pretty_;
  testsupport::EventLoopThread thread_;  // last: serves once the rest is set, and is joined first
};

// The pretty name is what hostnamed answers on the bus; a bus without it gives none, and the host
// name is the kernel's whatever the bus says.
TEST(SystemMachine, ThePrettyNameIsHostnamedsAndTheHostNameTheKernels) {
  if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-daemon";
  const auto daemon = tallowmere::testsupport::PrivateBusDaemon::start();
  ASSERT_TRUE(daemon);
  int argc = 1;
  char program[] = "platform_tests";
  char* argv[] = {program, nullptr};
  {
    QCoreApplication application(argc, argv);
    const std::string& bus = daemon->address();
    SystemMachine machine(bus);
    EXPECT_EQ(machine.prettyHostName(), "") << "nobody on the bus answers for the name";
    // Zeroed, with the last byte kept out of the call, because gethostname need not terminate a
    // name it cuts short.
    char kernels[256] = {};
    ASSERT_EQ(::gethostname(kernels, sizeof kernels - 1), 0);
    EXPECT_EQ(machine.hostName(), kernels);

    HostnamedThread hostnamed(QString::fromStdString(bus), "Ada’s Study Desktop");
    for (int i = 0; i < 3000 && !hostnamed.ready; ++i) QThread::msleep(10);
    // The loop above gives up after 3000 sleeps of 10 ms, about 30 s.
    ASSERT_TRUE(hostnamed.ready);
    // The same machine object answered "" earlier, so an empty answer must not be remembered.
    EXPECT_EQ(machine.prettyHostName(), "Ada’s Study Desktop");
  }
}

}  // namespace

#include "SystemMachineTests.moc"
