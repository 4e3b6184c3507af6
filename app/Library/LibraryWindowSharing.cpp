// The window's sharing: the share flow that shows the sharing sheets and the link menu, the
// model's three requests routed to it, and the share command with the line that says why a record
// cannot be shared now.
#include <QAction>

#include "app/Library/LibraryWindow.hpp"
#include "app/Sharing/ShareFlow.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "platform/App/PortalLinkSender.hpp"

namespace tallowmere::app {

// Runs before anything here that touches shareFlow_, since setLinkSender and refreshSharing use it
// without a null check. An empty shareSite in the window's actions means the site LegalDocuments
// gives for no argument.
void LibraryWindow::makeSharing() {
  shareFlow_ =
      ShareFlow::make({.library = library_,
                       .window = this,
                       .strings = &strings_,
                       .appearance = appearance_,
                       .sender = std::make_shared<platform::PortalLinkSender>(),
                       .site = actions_.shareSite.empty() ? LegalDocuments::site(std::nullopt) : actions_.shareSite});
  // The listeners hold the flow weakly, so a registration in observations_ does not keep it alive,
  // and a request that comes after the flow is gone does nothing.
  std::weak_ptr<ShareFlow> flow = shareFlow_;
  observations_.push_back(library_->sharing().shareAskRequested.listen([flow] {
    if (auto held = flow.lock()) held->ask();
  }));
  observations_.push_back(library_->sharing().shareRequested.listen([flow] {
    if (auto held = flow.lock()) held->share();
  }));
  observations_.push_back(library_->sharing().everyMeetingAskRequested.listen([flow](const base::UUID& personID) {
    if (auto held = flow.lock()) held->askEveryMeeting(personID);
  }));
}

void LibraryWindow::setLinkSender(std::shared_ptr<LinkSender> sender) {
  shareFlow_->menu().setSender(std::move(sender));
}

// Goes through the model and not straight to shareFlow_.
void LibraryWindow::shareRecord() { library_->sharing().requestShare(); }

// The rename question belongs to one open record on the records screen. With no open record,
// several selected, or the people or series screen shown, the flow is handed nothing to show.
void LibraryWindow::refreshSharing() {
  const auto& open = library_->open();
  const bool recordShown =
      open && library_->screen.get() == LibraryScreen::records && !library_->openRecord().selectsSeveral();
  shareFlow_->showRenamedAway(recordShown ? library_->sharing().renamedAwayToAsk(open->id) : std::nullopt);
}

// Either command may be absent, and each is handled by itself. Signed out in an active window, for
// instance, the share command is disabled and the line shows the signed-out words. When sharing is
// available the command is enabled and the line is hidden and emptied.
void LibraryWindow::validateSharing(bool active) {
  const auto& c = *commands_;
  const auto availability = library_->sharing().shareAvailability();
  if (c.shareRecord) c.shareRecord->setEnabled(active && availability == ShareAvailability::available);
  // An availability other than the two below leaves `why` empty, so the share command can be
  // disabled with no line to explain it.
  if (!c.shareRefusalLine) return;
  std::optional<L10n::Key> why;
  if (availability == ShareAvailability::signedOut) why = L10n::shareUnavailableSignedOut;
  if (availability == ShareAvailability::notFinal) why = L10n::shareUnavailableNotFinal;
  // The line only informs: it stays disabled even while it is visible.
  c.shareRefusalLine->setEnabled(false);
  c.shareRefusalLine->setVisible(active && why.has_value());
  c.shareRefusalLine->setText(why ? QString::fromStdString(strings_.words(*why)) : QString());
}

}  // namespace tallowmere::app
