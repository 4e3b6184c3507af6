#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "app/Sharing/LinkMenu.hpp"
#include "app/Sharing/SheetSlot.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Library/RenamedAway.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QWidget;

namespace tallowmere {
class LibraryModel;
class LinkSender;
}  // namespace tallowmere

namespace tallowmere::app {

// The library window's sharing: it shows, one at a time, the ask before sharing, the share sheet
// and the ask to share every meeting as sheets of the window, makes the share through the library
// model, and then opens the link menu and tells the model which way the link went. The window
// routes the model's three requests here. Every action it hands out holds the flow weakly and does
// nothing once the flow is gone; a sheet's close names that sheet, so an answer that comes late
// leaves a newer sheet up.
class ShareFlow : public std::enable_shared_from_this<ShareFlow> {
 public:
  struct Setup {
    std::shared_ptr<LibraryModel> library;
    QWidget* window = nullptr;
    const L10n::Strings* strings = nullptr;
    Appearance appearance{};
    std::shared_ptr<LinkSender> sender{};
    std::string site{};  // the maker's site, where links point
  };

  static std::shared_ptr<ShareFlow> make(Setup setup);
  ShareFlow(const ShareFlow&) = delete;
  ShareFlow& operator=(const ShareFlow&) = delete;

  // The ask before the first share.
  void ask();
  // The share sheet for the open record.
  void share();
  // The ask to share every meeting with the sharing partner of this person; nothing for anyone
  // else, and then a sheet shown stays.
  void askEveryMeeting(const base::UUID& personID);

  // Asks about the open record's first share renamed away for as long as the model reports it,
  // one sheet per share; none closes that sheet. Another sheet shown meanwhile is left up, and the
  // question waits for it.
  void showRenamedAway(const std::optional<RenamedAway>& away);

  SheetSlot& sheets() { return sheets_; }
  LinkMenu& menu() { return menu_; }
  // The last share made through this flow, and its link.
  const std::optional<base::UUID>& shareID() const { return shareID_; }
  const std::optional<std::string>& link() const { return link_; }

 private:
  explicit ShareFlow(Setup setup);
  void sent(const std::string& link, const base::UUID& shareID);

  Setup setup_;
  SheetSlot sheets_;
  LinkMenu menu_;
  std::optional<base::UUID> shareID_;
  std::optional<std::string> link_;
  QPointer<QDialog> renamed_;
  std::optional<base::UUID> renamedShare_;
};

}  // namespace tallowmere::app
