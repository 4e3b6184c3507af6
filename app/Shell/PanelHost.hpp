#pragma once

#include <QWidget>
#include <functional>

namespace tallowmere::app {

// Holds the menu-bar panel: a frameless popup next to the status item that closes when the
// person clicks elsewhere or presses Escape. Where the desktop has no tray to hold the status
// item the same host is a normal window instead, opened at start, so the program is never
// invisible. The panel's own content is set into it; the host draws nothing itself.
class PanelHost : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { popup, window };

  explicit PanelHost(Kind kind);

  Kind kind() const { return kind_; }
  // Takes the panel's content; the host takes the content's size, and follows it when it changes.
  void setContent(QWidget* content);
  // Shows the panel with its top-left corner at `origin` (the popup), or brings the window forward.
  void open(QPoint origin);
  bool isShown() const { return isVisible(); }

 signals:
  // Told after the panel closed, whatever closed it.
  void didClose();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void focusFirstControl();
  void fitContent();

  Kind kind_;
  QWidget* content_ = nullptr;
};

}  // namespace tallowmere::app
