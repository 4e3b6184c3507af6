#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "core/Localization/StringsDeclaration.hpp"
#include "core/Store/Shares/ShareRow.hpp"

class QWidget;

namespace tallowmere {
class LinkSender;
}  // namespace tallowmere

namespace tallowmere::app {

// The menu that hands a new share's link on, opened over the library window: Copy Link first
// (the clipboard gets the link as an address and as plain text), then Email… (a new mail with the
// record's title as subject and the link as body, through `LinkSender`). The way the person
// chose is told to `sent`; closing the menu without a choice tells nothing. The link holds the
// share's key: it goes only to the clipboard and the mail, never to a log.
class LinkMenu {
 public:
  struct Link {
    std::string address{};
    std::string title{};  // the record's; the mail's subject
  };
  using Sent = std::function<void(ShareSentVia via)>;

  LinkMenu(const L10n::Strings& strings, std::shared_ptr<LinkSender> sender);
  ~LinkMenu();

  // Opens the menu, centred across the window's content and 80 points below its top; a menu still
  // open is closed first.
  void open(QWidget& window, Link link, Sent sent);
  QMenu* shown() const { return menu_; }
  void setSender(std::shared_ptr<LinkSender> sender) { sender_ = std::move(sender); }
  // Where the menu opens on `window`, in global coordinates.
  static QPoint place(const QWidget& window);

 private:
  const L10n::Strings& strings_;
  std::shared_ptr<LinkSender> sender_;
  QPointer<QMenu> menu_;
};

}  // namespace tallowmere::app
