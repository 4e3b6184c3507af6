#include "platform/App/PortalLinkSender.hpp"

#include <QDBusMessage>
#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>

#include "platform/App/SessionBus.hpp"

namespace tallowmere::platform {
namespace {

// The portal may ask the person which mail program to use before it answers.
constexpr int mailPortalAnswerMs = 30'000;

}  // namespace

PortalLinkSender::PortalLinkSender(std::string busAddress, OpenMailto openMailto)
    : openMailto_(std::move(openMailto)), bus_(std::move(busAddress), "link-sender") {
  if (!openMailto_)
    openMailto_ = [](const std::string& address) {
      QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode));
    };
}

std::string PortalLinkSender::mailto(const Mail& mail) {
  QUrlQuery query;
  // Encoded whole: '&', '=', '#' and '%' of a title or of the link's fragment stay inside their value.
  const auto encoded = [](const std::string& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(text)));
  };
  query.addQueryItem("subject", encoded(mail.subject));
  query.addQueryItem("body", encoded(mail.link));
  QUrl address;
  address.setScheme("mailto");
  address.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
  return address.toString(QUrl::FullyEncoded).toStdString();
}

void PortalLinkSender::email(const Mail& mail) {
  auto call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                             "org.freedesktop.portal.Email", "ComposeEmail");
  QVariantMap options;
  options.insert("subject", QString::fromStdString(mail.subject));
  options.insert("body", QString::fromStdString(mail.link));
  // No parent window: the portal places its chooser itself.
  call.setArguments({QString(), options});
  bus_.callOrElse(call, mailPortalAnswerMs, [open = openMailto_, address = mailto(mail)] { open(address); });
}

}  // namespace tallowmere::platform
