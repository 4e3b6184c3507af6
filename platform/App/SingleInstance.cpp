/*
 * Decides at start whether this copy of the program is the one to run. claim asks the session bus
 * first and turns to a lock file only when there is no bus to ask. The copy that gets the bus name
 * serves later copies through an exported object; a copy that is refused calls that object
 * instead. The outcome starts as first, so a path that can tell nothing lets the program run.
 */
#include "platform/App/SingleInstance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <cstdlib>

#include "platform/App/DebugInstance.hpp"

namespace tallowmere::platform {

namespace {

// The name of this instance on the bus: a second computer of a debug build owns one of its own.
QString ownBusName() { return QString::fromStdString(DebugInstance::named(SingleInstance::busName, '.')); }

}  // namespace

// The object a later copy calls.
class SingleInstanceService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "app.tallowmere.Tallowmere")

 public:
  std::function<void()> showRequested;
  std::function<void(const std::string&)> linkOpened;

 public slots:
  Q_SCRIPTABLE void Show() {
    if (showRequested) showRequested();
  }
  // Any program of the person's session can call this: the text is only ever read as a link.
  Q_SCRIPTABLE void Open(const QString& link) {
    // The limit counts UTF-8 bytes, not characters: 512 bytes pass, 513 are dropped without an
    // error to the caller.
    const auto text = link.toStdString();
    if (text.size() > SingleInstance::longestLink) return;
    if (linkOpened) linkOpened(text);
  }
};

struct SingleInstance::Service {
  SingleInstanceService object;
};

std::unique_ptr<SingleInstance> SingleInstance::claim(std::function<void()> showRequested,
                                                      std::function<void(const std::string&)> linkOpened,
                                                      const std::optional<std::string>& link) {
  std::unique_ptr<SingleInstance> instance(new SingleInstance);
  if (!instance->claimOnBus(showRequested, linkOpened, link)) instance->claimByLock();
  return instance;
}

SingleInstance::~SingleInstance() {
  if (service_) {
    auto bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath);
    bus.unregisterService(ownBusName());
  }
  if (lock_ >= 0) ::close(lock_);
}

// False when there is no session bus to ask.
bool SingleInstance::claimOnBus(std::function<void()>& showRequested,
                                std::function<void(const std::string&)>& linkOpened,
                                const std::optional<std::string>& link) {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  service_ = std::make_unique<Service>();
  // The callbacks are in place and the object is exported before the name is asked for, so a call
  // that comes as soon as the name is owned finds them.
  service_->object.showRequested = std::move(showRequested);
  service_->object.linkOpened = std::move(linkOpened);
  bus.registerObject(objectPath, &service_->object, QDBusConnection::ExportScriptableSlots);
  const auto reply = bus.interface()->registerService(ownBusName(), QDBusConnectionInterface::DontQueueService,
                                                      QDBusConnectionInterface::DontAllowReplacement);
  if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
    outcome_ = Claim::first;
    return true;
  }
  bus.unregisterObject(objectPath);
  // An empty service_ also tells the destructor that there is no name to give back.
  service_.reset();
  auto call = QDBusMessage::createMethodCall(ownBusName(), objectPath, interfaceName, link ? "Open" : "Show");
  if (link) call << QString::fromStdString(*link);
  // Blocks for up to 10 seconds. An error reply, or no answer in that time, gives another.
  const auto answer = bus.call(call, QDBus::Block, 10'000);
  outcome_ = answer.type() == QDBusMessage::ReplyMessage ? Claim::handedOver : Claim::another;
  return true;
}

std::optional<std::filesystem::path> SingleInstance::lockFile() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative path would name a different file in each working directory, so it counts as unset.
  if (!runtime || runtime[0] != '/') return std::nullopt;
  return std::filesystem::path(runtime) / DebugInstance::named("app.tallowmere", '.').append(".lock");
}

void SingleInstance::claimByLock() {
  const auto file = lockFile();
  if (!file) return;  // nothing to tell by: run
  lock_ = ::open(file->c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_ < 0) return;
  // LOCK_NB makes a held lock fail at once instead of waiting for the other copy to end. The lock
  // belongs to the open descriptor, not to the file's existence, so a file left behind by an ended
  // copy does not stop the next one.
  if (::flock(lock_, LOCK_EX | LOCK_NB) == 0) return;
  ::close(lock_);
  lock_ = -1;
  outcome_ = Claim::another;
}

}  // namespace tallowmere::platform

#include "SingleInstance.moc"
