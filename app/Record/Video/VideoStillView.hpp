#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <optional>

#include "base/ChangeNotifier.hpp"
#include "core/Library/Media/RecordedVideo.hpp"

namespace tallowmere {
class VideoPlayback;
namespace L10n {
class Strings;
}
}  // namespace tallowmere

namespace tallowmere::app {

class StillMark;

// The layer over a movie that begins later than the record's audio: its first picture, while the
// playhead is before it or the movie has not shown a picture yet, and (where marks may show) the
// start mark in the bottom-left corner while the playhead is before it. Clicks pass through to
// what lies under it; the mark alone takes the pointer, for its tooltip.
class VideoStillView final : public QWidget {
  Q_OBJECT

 public:
  VideoStillView(std::shared_ptr<VideoPlayback> playback, RecordedVideo video, bool marked,
                 const L10n::Strings& strings, QWidget* parent = nullptr);

  // The position the surrounding view shows, in seconds.
  void setShown(double seconds);
  bool showsPicture() const { return picture_; }
  StillMark& mark() const { return *mark_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();
  void placeMark();

  std::shared_ptr<VideoPlayback> playback_;
  const L10n::Strings& strings_;
  bool marked_;
  double shown_ = 0;
  bool picture_ = false;
  // The first picture as drawn, made once for each first picture found.
  std::optional<double> imageTime_;
  QImage image_;
  StillMark* mark_;
  base::Observation observation_;
};

}  // namespace tallowmere::app
