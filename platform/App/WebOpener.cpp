#include "platform/App/WebOpener.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "platform/App/SessionBus.hpp"

namespace tallowmere::platform {
namespace {

// The portal may ask the person which browser to use before it answers.
constexpr int webPortalAnswerMs = 30'000;

}  // namespace

WebOpener::WebOpener(std::string busAddress, Fallback fallback)
    : fallback_(std::move(fallback)), bus_(std::move(busAddress), "web-opener") {
  if (!fallback_)
    fallback_ = [](const std::string& address) {
      QProcess::startDetached("xdg-open", QStringList{QString::fromStdString(address)});
    };
}

void WebOpener::open(const std::string& address) {
  auto bus = bus_.open();
  if (!bus.isConnected()) return fallback_(address);
  auto call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                             "org.freedesktop.portal.OpenURI", "OpenURI");
  // No parent window, the address, no options.
  call.setArguments({QString(), QString::fromStdString(address), QVariantMap()});
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, webPortalAnswerMs));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                   [watcher, fallback = fallback_, address](QDBusPendingCallWatcher*) {
                     if (watcher->isError()) fallback(address);
                     watcher->deleteLater();
                   });
}

}  // namespace tallowmere::platform
