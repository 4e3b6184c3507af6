#include "platform/App/PolkitLoginCheck.hpp"

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QVariantMap>
#include <climits>

#include "base/Files.hpp"

namespace {

// polkit's subject: ("unix-process", {"pid": u, "start-time": t}).
struct PolkitSubject {
  QString kind;
  QVariantMap details;
};

QDBusArgument& operator<<(QDBusArgument& out, const PolkitSubject& subject) {
  out.beginStructure();
  out << subject.kind << subject.details;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PolkitSubject& subject) {
  in.beginStructure();
  in >> subject.kind >> subject.details;
  in.endStructure();
  return in;
}

// The answer of CheckAuthorization: (is_authorized, is_challenge, details).
struct PolkitResult {
  bool authorized = false;
  bool challenge = false;
  QMap<QString, QString> details;
};

QDBusArgument& operator<<(QDBusArgument& out, const PolkitResult& result) {
  out.beginStructure();
  out << result.authorized << result.challenge << result.details;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, PolkitResult& result) {
  in.beginStructure();
  in >> result.authorized >> result.challenge >> result.details;
  in.endStructure();
  return in;
}

}  // namespace

Q_DECLARE_METATYPE(PolkitSubject)
Q_DECLARE_METATYPE(PolkitResult)

namespace tallowmere::platform {

namespace {

constexpr const char* authority = "org.freedesktop.PolicyKit1";

// The process's start time in clock ticks since boot (field 22 of /proc/self/stat), which polkit
// needs to tell this process from a later one with the same id.
std::optional<quint64> startTime() {
  auto stat = base::files::readText("/proc/self/stat");
  if (!stat) return std::nullopt;
  auto afterName = stat->rfind(')');
  if (afterName == std::string::npos) return std::nullopt;
  std::size_t position = afterName + 2;  // field 3 starts here
  for (int field = 3; field < 22; ++field) {
    position = stat->find(' ', position);
    if (position == std::string::npos) return std::nullopt;
    ++position;
  }
  return std::strtoull(stat->c_str() + position, nullptr, 10);
}

}  // namespace

bool PolkitLoginCheck::isAvailable() const {
  auto bus = QDBusConnection::systemBus();
  if (!bus.isConnected() || !bus.interface()) return false;
  auto owned = bus.interface()->isServiceRegistered(authority);
  if (owned.isValid() && owned.value()) return true;
  // polkit is often started by the bus only when first asked.
  auto startable = bus.interface()->activatableServiceNames();
  return startable.isValid() && startable.value().contains(authority);
}

LoginAnswer PolkitLoginCheck::answerOf(const Reply& reply) {
  if (reply.errorName) {
    // The bus knows no authority, or polkit does not know the program's action: no check exists.
    const bool noAuthority = *reply.errorName == "org.freedesktop.DBus.Error.ServiceUnknown" ||
                             *reply.errorName == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
                             (*reply.errorName == "org.freedesktop.PolicyKit1.Error.Failed" &&
                              reply.errorMessage.find("not registered") != std::string::npos);
    return noAuthority ? LoginAnswer::noAuthority : LoginAnswer::refused;
  }
  if (reply.authorized) return LoginAnswer::confirmed;
  // polkit hands the challenge back when no agent of the subject's session could take it.
  return reply.challenge ? LoginAnswer::noAgent : LoginAnswer::refused;
}

LoginAnswer PolkitLoginCheck::confirm(LoginReason reason) {
  auto started = startTime();
  if (!isAvailable()) return LoginAnswer::noAuthority;
  if (!started) return LoginAnswer::refused;
  qDBusRegisterMetaType<PolkitSubject>();
  qDBusRegisterMetaType<PolkitResult>();
  qDBusRegisterMetaType<QMap<QString, QString>>();

  PolkitSubject subject{
      "unix-process",
      {{"pid", QVariant::fromValue(static_cast<quint32>(::getpid()))}, {"start-time", QVariant::fromValue(*started)}}};
  QMap<QString, QString> details{{"polkit.message", QString::fromStdString(reasons_(reason))}};
  auto call = QDBusMessage::createMethodCall(authority, "/org/freedesktop/PolicyKit1/Authority",
                                             "org.freedesktop.PolicyKit1.Authority", "CheckAuthorization");
  constexpr quint32 allowUserInteraction = 1;
  call << QVariant::fromValue(subject) << QString(actionID) << QVariant::fromValue(details)
       << QVariant::fromValue(allowUserInteraction) << QString();
  // The person may take their time with the prompt.
  auto reply = QDBusConnection::systemBus().call(call, QDBus::Block, INT_MAX);
  if (reply.type() == QDBusMessage::ErrorMessage)
    return answerOf({reply.errorName().toStdString(), reply.errorMessage().toStdString()});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return LoginAnswer::refused;
  auto argument = reply.arguments().first().value<QDBusArgument>();
  PolkitResult result;
  argument >> result;
  return answerOf({std::nullopt, {}, result.authorized, result.challenge});
}

}  // namespace tallowmere::platform
