#pragma once

#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tallowmere {
class AppRecording;
class StatusItemDisplay;
namespace L10n {
class Strings;
}  // namespace L10n
}  // namespace tallowmere

namespace tallowmere::app {

class PanelFollower;
class PanelHost;
class StatusItem;

// The status item and the panel it opens: where a tray host is, a popup placed beside the item
// (and moved with it); else the panel is a window of its own and there is no item. It also tells
// the capture engine which screen shows the item. Main thread only.
class StatusPanel {
 public:
  // `opened` is told each time the panel opens.
  StatusPanel(std::shared_ptr<AppRecording> recording, const L10n::Strings& strings,
              std::shared_ptr<StatusItemDisplay> display, std::function<void()> opened);
  ~StatusPanel();
  StatusPanel(const StatusPanel&) = delete;
  StatusPanel& operator=(const StatusPanel&) = delete;

  bool hasTray() const { return item_ != nullptr; }
  PanelHost& host() { return *panel_; }
  bool isShown() const;
  // Where the popup panel stands while it is shown; none for the window.
  std::optional<QRect> popupFrame() const;
  // Opens the panel beside the item at `item` (where the person clicked when the tray tells no place).
  void open(QRect item);
  // Opens the panel by the program's own choice (a notification, another launch, no tray), or
  // brings it forward.
  void show();
  void close();
  // Publishes the screen that shows the item (else the open panel) when it changed.
  void publishScreen();

 private:
  std::shared_ptr<AppRecording> recording_;
  std::shared_ptr<StatusItemDisplay> display_;
  std::function<void()> opened_;
  std::unique_ptr<PanelHost> panel_;
  std::unique_ptr<StatusItem> item_;
  std::unique_ptr<PanelFollower> follower_;
  QString publishedScreen_;
};

}  // namespace tallowmere::app
