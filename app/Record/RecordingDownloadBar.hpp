#pragma once

#include <QWidget>

#include "core/Appearance/Colour.hpp"

namespace tallowmere::app {

// The download bar: a track and the share fetched so far, 0 to 1. The facts pane's recording
// blocks and the player bar's fetching row show it; a share set again repaints only when it moved.
class RecordingDownloadBar final : public QWidget {
  Q_OBJECT

 public:
  RecordingDownloadBar(double share, Appearance appearance, QWidget* parent = nullptr);

  double share() const { return share_; }
  void setShare(double share);
  void setAppearance(Appearance appearance);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double share_;
  Appearance appearance_;
};

}  // namespace tallowmere::app
