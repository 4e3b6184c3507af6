/*
 * Joins the status item, the panel and the follower through hooks, in one of two shapes chosen at
 * construction and kept for the object's life. With a tray, a click goes from the item's toggle to
 * open, and the panel's didClose goes back to the item, which notes the time and tells the model.
 * Without one, item_ and follower_ stay null and didClose tells the model directly. The model must
 * hear panelWillOpen before open runs; toggle and show both see to that, open itself does not.
 */
#include "app/Shell/StatusPanel.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <vector>

#include "app/Shell/PanelFollower.hpp"
#include "app/Shell/PanelHost.hpp"
#include "app/Shell/Placement.hpp"
#include "app/Shell/StatusItem.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/StatusItemDisplay.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "platform/Appearance/DesktopLook.hpp"
#include "platform/Capture/X11Display.hpp"

namespace tallowmere::app {
namespace {

// Read anew for each placement, so a screen added or resized since the last one counts. The second
// rectangle leaves out the space the desktop reserves, such as its bars.
std::vector<Placement::Screen> statusPanelScreens() {
  std::vector<Placement::Screen> all;
  for (auto* screen : QGuiApplication::screens()) all.push_back({screen->geometry(), screen->availableGeometry()});
  return all;
}

// Idle and a value outside the list both reach the last return, so there is always a key to look
// up.
L10n::Key statusPanelLabel(StatusIcon icon) {
  switch (icon) {
    case StatusIcon::recording:
      return L10n::statusItemRecording;
    case StatusIcon::paused:
      return L10n::statusItemPaused;
    case StatusIcon::needsNames:
      return L10n::statusItemNeedsNames;
    case StatusIcon::transcribing:
      return L10n::statusItemTranscribing;
    case StatusIcon::idle:
      break;
  }
  return L10n::statusItemIdle;
}

}  // namespace

StatusPanel::StatusPanel(std::shared_ptr<AppRecording> recording, const L10n::Strings& strings,
                         std::shared_ptr<StatusItemDisplay> display, std::function<void()> opened)
    : recording_(std::move(recording)), display_(std::move(display)), opened_(std::move(opened)) {
  const bool tray = StatusItem::trayIsAvailable();
  panel_ = std::make_unique<PanelHost>(tray ? PanelHost::Kind::popup : PanelHost::Kind::window);
  if (!tray) {
    QObject::connect(panel_.get(), &PanelHost::didClose, panel_.get(), [this] { recording_->panelDidClose(); });
    return;
  }
  item_ = std::make_unique<StatusItem>(
      recording_, StatusItem::Hooks{
                      .label = [&strings](StatusIcon icon) { return strings.words(statusPanelLabel(icon)); },
                      .panelIsShown = [this] { return panel_->isShown(); },
                      .openPanel = [this](QRect item) { open(item); },
                      .closePanel = [this] { close(); },
                      .reducedMotion = [] { return platform::currentDesktopLook().reduceMotion; },
                      .now = nullptr,
                      .wordsChangedWhileOpen =
                          [this] {
                            // follower_ is made after the item and reset before it, so the item
                            // can call this while there is no follower.
                            if (follower_) follower_->start();
                          },
                  });
  follower_ = std::make_unique<PanelFollower>(PanelFollower::Hooks{
      .itemGeometry = [this] { return item_->geometry(); },
      .panelIsShown = [this] { return panel_->isShown(); },
      .place =
          [this](QRect item) { panel_->move(Placement::panelOrigin(panel_->size(), item, statusPanelScreens())); }});
  QObject::connect(panel_.get(), &PanelHost::didClose, panel_.get(), [this] { item_->panelClosed(); });
}

StatusPanel::~StatusPanel() {
  // The item and its follower first: they ask the panel whether it is shown.
  follower_.reset();
  item_.reset();
}

bool StatusPanel::isShown() const { return panel_->isShown(); }

std::optional<QRect> StatusPanel::popupFrame() const {
  if (!panel_->isShown() || panel_->kind() != PanelHost::Kind::popup) return std::nullopt;
  return panel_->frameGeometry();
}

void StatusPanel::open(QRect item) {
  if (panel_->kind() == PanelHost::Kind::window) {
    panel_->open({});
  } else {
    // Trays that tell no place for the item: the panel comes up where the person clicked.
    if (item.isEmpty()) item = QRect(QCursor::pos(), QSize(0, 0));
    panel_->open(Placement::panelOrigin(panel_->size(), item, statusPanelScreens()));
  }
  // Clicks and show both come through here, so opened_ hears of either kind of opening, after the
  // panel was told to open.
  if (opened_) opened_();
}

void StatusPanel::show() {
  // A panel already open is only brought forward: the model hears of no second opening and opened_
  // does not run.
  if (panel_->isShown()) {
    panel_->raise();
    panel_->activateWindow();
    return;
  }
  recording_->panelWillOpen();
  // The rectangle is empty without an item or when its place is unknown; open then uses the
  // cursor's place for a popup and ignores it for a window.
  open(item_ ? item_->geometry() : QRect());
}

void StatusPanel::close() {
  if (panel_->isShown()) panel_->close();
}

// The number of the screen that shows the status item (else the panel), as the X server names its
// monitors; kept until a screen is known again. Asked of the X server only when the screen changed.
void StatusPanel::publishScreen() {
  QScreen* screen = nullptr;
  // The item's centre decides, so an item across two screens still gives one. screenAt gives null
  // for a point on no screen, and the open panel's screen is tried next.
  if (item_ && !item_->geometry().isEmpty()) screen = QGuiApplication::screenAt(item_->geometry().center());
  if (!screen && panel_->isShown()) screen = panel_->screen();
  if (!screen || screen->name() == publishedScreen_) return;
  publishedScreen_ = screen->name();
  display_->publish(platform::x11MonitorID(publishedScreen_.toStdString()));
}

}  // namespace tallowmere::app
