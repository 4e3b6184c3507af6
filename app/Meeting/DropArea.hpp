#pragma once

#include <QWidget>
#include <optional>

#include "app/Meeting/MeetingViewContext.hpp"
#include "core/Configuration/KillSwitch.hpp"
#include "platform/Appearance/DesktopLook.hpp"

class QLabel;
class QPushButton;

namespace tallowmere::app {

class KillSwitchMessage;
namespace MeetingDrawing {
class RoundedGround;
}

// The invitation to drop or paste a screenshot of the call's participant list, showing the model's
// reading state: at rest, an image over the window, reading, names added (with Undo), nothing new,
// nothing read. The whole window takes the drop; this area only shows. While reading names from
// screenshots is switched off remotely, the switch's notice stands in its place.
class DropArea : public QWidget {
 public:
  DropArea(MeetingViewContext context, platform::DesktopLook look, QWidget* parent = nullptr);
  void refresh();

 private:
  enum class Shown { rest, dragOver, reading, added, nothingNew, failed, killSwitch };
  void showState(Shown shown);

  MeetingViewContext context_;
  platform::DesktopLook look_;
  MeetingDrawing::RoundedGround* ground_;
  QLabel* line_;
  QLabel* second_;
  QLabel* notKept_;
  QPushButton* undo_;
  QWidget* notice_ = nullptr;
  std::optional<KillSwitch> shownSwitch_;
  std::optional<Shown> shown_;
};

}  // namespace tallowmere::app
