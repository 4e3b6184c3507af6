/*
 * Builds a new popup menu for each link and reports the chosen way through one callback. Opening
 * first deletes a menu that is still up, then adds two actions whose handlers hold their own
 * copies of the link. The popup call returns at once, so the choice arrives later, from the event
 * loop.
 */
#include "app/Sharing/LinkMenu.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Sharing/LinkSender.hpp"

namespace tallowmere::app {
namespace {

constexpr int linkMenuBelowTop = 80;

const QWidget& linkMenuContent(const QWidget& window) {
  if (const auto* main = qobject_cast<const QMainWindow*>(&window); main && main->centralWidget())
    return *main->centralWidget();
  return window;
}

}  // namespace

LinkMenu::LinkMenu(const L10n::Strings& strings, std::shared_ptr<LinkSender> sender)
    : strings_(strings), sender_(std::move(sender)) {}

// The menu's parent is the window, so it could outlive this object; the guarded pointer is null if
// the menu has already gone.
LinkMenu::~LinkMenu() {
  if (menu_) delete menu_.data();
}

QPoint LinkMenu::place(const QWidget& window) {
  const auto& content = linkMenuContent(window);
  // With content 1000 wide this is the point (500, 80) inside the content, mapped to the screen.
  return content.mapToGlobal(QPoint(content.width() / 2, linkMenuBelowTop));
}

void LinkMenu::open(QWidget& window, Link link, Sent sent) {
  if (menu_) delete menu_.data();
  auto* menu = new QMenu(&window);
  menu->setObjectName("share.menu");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu_ = menu;
  const auto tell = [sent](ShareSentVia via) {
    if (sent) sent(via);
  };
  auto* copy = menu->addAction(QString::fromStdString(strings_.words(L10n::shareMenuCopyLink)));
  copy->setObjectName("share.menu.copyLink");
  QObject::connect(copy, &QAction::triggered, menu, [address = link.address, tell] {
    auto* data = new QMimeData;
    // Strict parsing turns a malformed address into an empty QUrl; the plain text still carries it
    // as given.
    data->setUrls({QUrl(QString::fromStdString(address), QUrl::StrictMode)});
    data->setText(QString::fromStdString(address));
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    tell(ShareSentVia::copy);
  });
  auto* email = menu->addAction(QString::fromStdString(strings_.words(L10n::shareMenuEmail)));
  email->setObjectName("share.menu.email");
  QObject::connect(email, &QAction::triggered, menu, [sender = sender_, link, tell] {
    if (sender) sender->email({.subject = link.title, .link = link.address});
    tell(ShareSentVia::mail);
  });
  menu->popup(place(window));
}

}  // namespace tallowmere::app
