/*
 * Works out the look from an environment variable or, failing that, from the portal's settings on
 * the session bus, and passes later changes on. An override that parses ends the search before the
 * bus is touched. The watcher takes a signal only as a hint: it ignores the value sent along and
 * reads the whole look again, so the first reading and later ones follow the same path.
 */
#include "platform/Appearance/DesktopLook.hpp"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>
#include <cstdlib>
#include <string>

namespace tallowmere::platform {
namespace {

constexpr auto kService = "org.freedesktop.portal.Desktop";
constexpr auto kPath = "/org/freedesktop/portal/desktop";
constexpr auto kInterface = "org.freedesktop.portal.Settings";
constexpr auto kOverride = "TALLOWMERE_APPEARANCE";

// The portal wraps values in one or two variants depending on its version.
QVariant unwrapped(QVariant value) {
  // Stops at the first value that is not a D-Bus variant, so a plain value comes back as it is.
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
    value = value.value<QDBusVariant>().variant();
  return value;
}

// Blocks the caller: each call may take up to 2000 ms, so a key that times out on both methods
// costs about 4 s. Nothing comes back when the portal is absent or both calls fail.
std::optional<QVariant> readSetting(const QString& space, const QString& key) {
  QDBusInterface portal(kService, kPath, kInterface, QDBusConnection::sessionBus());
  if (!portal.isValid()) return std::nullopt;
  portal.setTimeout(2000);
  QDBusReply<QDBusVariant> reply = portal.call("ReadOne", space, key);
  // Any error of the first call leads here, not just an unknown method.
  if (!reply.isValid()) reply = portal.call("Read", space, key);
  if (!reply.isValid()) return std::nullopt;
  return unwrapped(reply.value().variant());
}

DesktopLook portalLook() {
  DesktopLook look;
  // Each setting stands alone: one that cannot be read leaves its default in place and the others
  // still count. Of the scheme's values only 1 means dark; 0, 2 or a value that is no number leave
  // the look light.
  if (auto scheme = readSetting("org.freedesktop.appearance", "color-scheme"))
    look.appearance.dark = scheme->toUInt() == 1;
  if (auto contrast = readSetting("org.freedesktop.appearance", "contrast"))
    look.appearance.highContrast = contrast->toUInt() == 1;
  // The desktop's switch says that animations are on, the look's field that they are off, hence
  // the negation.
  if (auto animations = readSetting("org.gnome.desktop.interface", "enable-animations"))
    look.reduceMotion = !animations->toBool();
  return look;
}

std::optional<DesktopLook> overrideLook() {
  const char* text = std::getenv(kOverride);
  if (!text) return std::nullopt;
  // A text that does not parse gives the same result as an unset variable, so the portal then
  // decides.
  return lookFromOverride(text);
}

}  // namespace

// Receives the portal's SettingChanged signal and hands the look on.
class LookReceiver : public QObject {
  Q_OBJECT

 public:
  explicit LookReceiver(std::function<void(DesktopLook)> changed) : changed_(std::move(changed)) {}

 public slots:
  void settingChanged(const QString& space, const QString&, const QDBusVariant&) {
    // Changes in other namespaces are dropped before the costly reading of all settings.
    if (space == "org.freedesktop.appearance" || space == "org.gnome.desktop.interface") changed_(currentDesktopLook());
  }

 private:
  std::function<void(DesktopLook)> changed_;
};

// Eats the text from the front, so the order of the parts is fixed. "dark-high-still" loses 4, 5
// and 6 characters and ends empty, which is accepted; "dark-still-high" still has "-high" left at
// the end and is refused.
std::optional<DesktopLook> lookFromOverride(std::string_view text) {
  DesktopLook look;
  std::string rest(text);
  if (rest.starts_with("dark")) {
    look.appearance.dark = true;
    rest.erase(0, 4);
  } else if (rest.starts_with("light")) {
    rest.erase(0, 5);
  } else {
    return std::nullopt;
  }
  if (rest.starts_with("-high")) {
    look.appearance.highContrast = true;
    rest.erase(0, 5);
  }
  if (rest.starts_with("-still")) {
    look.reduceMotion = true;
    rest.erase(0, 6);
  }
  if (!rest.empty()) return std::nullopt;
  return look;
}

DesktopLook currentDesktopLook() {
  if (auto forced = overrideLook()) return *forced;
  return portalLook();
}

std::unique_ptr<void, void (*)(void*)> watchDesktopLook(std::function<void(DesktopLook)> changed) {
  // With the override in force the receiver is made all the same but not connected, so the caller
  // gets a non-null object either way.
  auto* receiver = new LookReceiver(std::move(changed));
  if (!overrideLook()) {
    QDBusConnection::sessionBus().connect(kService, kPath, kInterface, "SettingChanged", receiver,
                                          SLOT(settingChanged(QString, QString, QDBusVariant)));
  }
  // The pointer's type is void, so the deleter has to cast back for the right destructor to run;
  // destroying the QObject also ends its signal connection.
  return {receiver, [](void* object) { delete static_cast<LookReceiver*>(object); }};
}

}  // namespace tallowmere::platform

#include "DesktopLook.moc"
