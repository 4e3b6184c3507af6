#include "platform/App/WebOpener.hpp"

#include <QDBusMessage>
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
  auto call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                             "org.freedesktop.portal.OpenURI", "OpenURI");
  // No parent window, the address, no options.
  call.setArguments({QString(), QString::fromStdString(address), QVariantMap()});
  bus_.callOrElse(call, webPortalAnswerMs, [fallback = fallback_, address] { fallback(address); });
}

}  // namespace tallowmere::platform
