/*
 * Posts notifications over a D-Bus connection and turns the server's answering signals into clicks
 * on the main queue. `show` stores a notification's `userInfo` under the id the server returns;
 * `invoked` looks that id up and posts the click, and `closed` drops the entry. Signals reach
 * these two through the receiver inside `Connection`, whose callbacks the constructor sets before
 * it subscribes. `lock_` guards `asked_` and `shown_` and is not held during bus calls or while a
 * click is posted.
 */
#include "platform/Notifications/DesktopNotifier.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include "base/MainQueue.hpp"
#include "core/Environment/NotificationLog.hpp"
#include "platform/App/SessionBus.hpp"
#include "platform/Notifications/NotificationMarkup.hpp"

namespace tallowmere::platform {

namespace {
constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* path = "/org/freedesktop/Notifications";
constexpr const char* interface = "org.freedesktop.Notifications";

// The numeric code a failed call reports: the D-Bus error type as Qt numbers it.
std::int32_t codeOf(const QDBusMessage& reply) { return static_cast<std::int32_t>(QDBusError(reply).type()); }
}  // namespace

// Receives the notification server's two signals and hands them on.
class NotificationServerSignals : public QObject {
  Q_OBJECT

 public:
  std::function<void(uint id, const QString& action)> onInvoked;
  std::function<void(uint id)> onClosed;

 public slots:
  void actionInvoked(uint id, const QString& action) {
    if (onInvoked) onInvoked(id, action);
  }
  // The unnamed second argument has to stay: Qt matches the slot to the signal by its argument
  // types, and the server sends two numbers.
  void notificationClosed(uint id, uint) {
    if (onClosed) onClosed(id);
  }
};

// Each notifier gets a connection of its own, so that several may live side by side. The receiver
// is declared first so that it outlives the connection's close.
struct DesktopNotifier::Connection {
  // Members are initialised in the order they are declared, so `own` exists by the time `bus` is
  // taken from it.
  explicit Connection(std::string address) : own(std::move(address), "notifier"), bus(own.open()) {}

  NotificationServerSignals receiver;
  OwnBusConnection own;
  QDBusConnection bus;
};

DesktopNotifier::DesktopNotifier(std::shared_ptr<marlowgate::Log> log, WordsOf words, ClickHandler clicked,
                                 base::MainQueue& main, std::string busAddress)
    : log_(std::move(log)),
      words_(std::move(words)),
      clicked_(std::move(clicked)),
      main_(main),
      connection_(std::make_unique<Connection>(busAddress)) {
  connection_->receiver.onInvoked = [this](uint id, const QString& action) { invoked(id, action.toStdString()); };
  connection_->receiver.onClosed = [this](uint id) { closed(id); };
  // Naming the service makes Qt deliver only signals sent by the current owner of that name. The
  // argument types in `SLOT` must match the slot's declaration, since they are compared as text at
  // run time.
  connection_->bus.connect(service, path, interface, "ActionInvoked", &connection_->receiver,
                           SLOT(actionInvoked(uint, QString)));
  connection_->bus.connect(service, path, interface, "NotificationClosed", &connection_->receiver,
                           SLOT(notificationClosed(uint, uint)));
}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::askPermissionIfNeeded() {
  {
    // The flag is set before the call and under the lock, so two threads asking at once still
    // produce one question and one log entry.
    std::lock_guard guard(lock_);
    if (asked_) return;
    asked_ = true;
  }
  // Desktops ask nobody: whether a server answers is the whole answer, logged once per run.
  auto call = QDBusMessage::createMethodCall(service, path, interface, "GetServerInformation");
  auto reply = connection_->bus.call(call);
  bool answered = reply.type() == QDBusMessage::ReplyMessage;
  NotificationLog::permissionAnswered(answered, answered ? std::nullopt : std::optional(codeOf(reply)), *log_);
}

void DesktopNotifier::show(const AppNotification& notification) {
  auto words = words_(notification);
  auto call = QDBusMessage::createMethodCall(service, path, interface, "Notify");
  // The argument types form the D-Bus signature: `0u` goes out as unsigned and means a new
  // notification rather than a replacement, `-1` goes out as signed and leaves the display time to
  // the server. Actions come in pairs of key and label, and `invoked` compares against the key
  // "default".
  call << QString("Tallowmere") << 0u << QString() << QString::fromStdString(words.title)
       << QString::fromStdString(notificationMarkupEscaped(words.body)) << QStringList{"default", "Open"}
       << QVariantMap{} << -1;
  auto reply = connection_->bus.call(call);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    NotificationLog::shown(codeOf(reply), *log_);
    return;
  }
  std::lock_guard guard(lock_);
  shown_[reply.arguments().first().toUInt()] = notification.userInfo();
}

NotificationPermission DesktopNotifier::permission() {
  // Asks afresh on each call and logs nothing, so a server that starts later changes the answer.
  auto call = QDBusMessage::createMethodCall(service, path, interface, "GetServerInformation");
  if (connection_->bus.call(call).type() != QDBusMessage::ReplyMessage) return NotificationPermission::unknown();
  return NotificationPermission(NotificationPermission::Status::authorized, NotificationPermission::AlertStyle::banner);
}

void DesktopNotifier::invoked(std::uint32_t id, const std::string& action) {
  // Copied out under the lock, so that building and posting the click need neither the lock nor
  // the map entry, which `closed` may erase meanwhile.
  std::map<std::string, std::string> info;
  {
    std::lock_guard guard(lock_);
    auto found = shown_.find(id);
    if (found == shown_.end()) return;  // another program's notification
    info = found->second;
  }
  if (action != "default") return;
  auto click = AppNotification::click(info);
  // The task holds copies of the handler and the click, not `this`, so it can still run after the
  // notifier is gone.
  main_.post([handler = clicked_, click] { handler(click); });
}

void DesktopNotifier::closed(std::uint32_t id) {
  // Ids of other programs' notifications arrive here too; erasing an unknown id does nothing.
  std::lock_guard guard(lock_);
  shown_.erase(id);
}

}  // namespace tallowmere::platform

#include "DesktopNotifier.moc"
