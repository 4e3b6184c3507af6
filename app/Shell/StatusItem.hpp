#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/ChangeNotifier.hpp"
#include "core/App/MenuBarStatus.hpp"

class QSystemTrayIcon;

namespace tallowmere {
class AppRecording;
namespace platform {
class StatusNotifierItem;
}
}  // namespace tallowmere

namespace tallowmere::app {

// The program's permanent presence: an icon in the desktop's tray that shows the model's state and
// the running clock of a recording, and opens and closes the panel when clicked. Where a tray host
// is on the session bus the item is a StatusNotifierItem whose title and label carry the clock
// (hosts that show labels draw it beside the icon); in an X11 tray the clock is drawn on the
// icon itself. The tooltip carries it too. While recording the glyph sweeps there and back,
// unless motion is reduced. Main thread only.
class StatusItem : public QObject {
  Q_OBJECT
  // The tests' way to its parts (app/Shell/tests/ShellParts.hpp).
  friend class StatusItemParts;

 public:
  struct Hooks {
    // The words of the state ("statusItem.recording"…), shown as the tooltip's first line.
    std::function<std::string(StatusIcon)> label;
    std::function<bool()> panelIsShown;
    // Opens the panel next to the item (`item` empty when the tray tells no place), or closes it.
    std::function<void(QRect item)> openPanel;
    std::function<void()> closePanel;
    std::function<bool()> reducedMotion;
    // Milliseconds on a steady clock; the steady clock itself when not given.
    std::function<std::int64_t()> now;
    // The item's words changed while the panel is open (each second of a recording): a tray
    // that sizes items by their words may have moved this one.
    std::function<void()> wordsChangedWhileOpen;
  };

  // Whether a tray host is there to show an item at all.
  static bool trayIsAvailable();

  // `busAddress`: the session bus to publish on; the session's own when empty.
  StatusItem(std::shared_ptr<AppRecording> model, Hooks hooks, const std::string& busAddress = {});
  ~StatusItem() override;

  // The item's place on screen, when the tray tells it.
  QRect geometry() const;
  // The button's click: closes an open panel; opens a closed one, unless it closed just now
  // (the click that closed a popup by landing outside it must not open it again).
  void toggle();
  // The panel told that it closed.
  void panelClosed();

  // What is shown now, for tests.
  const MenuBarStatus& shown() const { return shown_; }
  QString toolTip() const;
  // The words shown on the item: the running clock while recording, else nothing.
  QString title() const { return title_; }

 private:
  void refresh();
  void drawFrame();
  void showOnTray();

  std::shared_ptr<AppRecording> model_;
  Hooks hooks_;
  std::unique_ptr<platform::StatusNotifierItem> notifier_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  QString title_;
  QString tip_;
  QImage trayImage_;
  base::Observation observation_;
  MenuBarStatus shown_;
  bool shownOnce_ = false;
  QTimer sweep_;
  QElapsedTimer sweepClock_;
  std::optional<std::int64_t> closedAt_;
  QImage image_;
};

}  // namespace tallowmere::app
