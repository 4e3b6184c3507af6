#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "base/Listeners.hpp"

class QWidget;

namespace tallowmere::app {

// A small titled window that can be closed and shown again with new content (the About, release
// notes and update-offer windows). The window is made on its first showing, centred on the
// screen then, and kept: closing only hides it, and a later showing reuses it where the person
// left it, with the new content set to the window's fixed width. Main thread only.
class HostedWindow {
 public:
  // `identifier` names the window for automation and assistive technology ("about.window").
  HostedWindow(QString title, QString identifier, int width);
  ~HostedWindow();
  HostedWindow(const HostedWindow&) = delete;
  HostedWindow& operator=(const HostedWindow&) = delete;

  // Shows `content` (the window takes it) in place of the previous content, and brings the
  // window forward.
  void show(QWidget* content);

  // The window once it was shown; none before.
  QWidget* window() const;
  const QString& title() const { return title_; }
  int width() const { return width_; }

  // Told when the window closes.
  base::Listeners<> closed;

  class Frame;

 private:
  QString title_;
  QString identifier_;
  int width_;
  std::unique_ptr<Frame> frame_;
};

}  // namespace tallowmere::app
