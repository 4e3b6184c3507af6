#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "base/ChangeNotifier.hpp"
#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/Playback/StillFade.hpp"

namespace tallowmere {
class VideoPlayback;
}  // namespace tallowmere

class QGraphicsOpacityEffect;

namespace tallowmere::app {

class StillMark;

// The layer over a movie that begins later than the record's audio: its first picture, while the
// playhead is before it or the movie has not shown a picture yet, and (where marks may show) the
// start mark in the bottom-left corner while the playhead is before it. Clicks pass through to
// what lies under it; the mark alone takes the pointer, for its tooltip. Picture and mark fade
// in and out over a fifth of a second as the playhead crosses the first picture, or come and go
// at once where the desktop reduces motion.
class VideoStillView final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Record/tests/RecordViewParts.hpp).
  friend class VideoStillViewParts;

 public:
  VideoStillView(std::shared_ptr<VideoPlayback> playback, RecordedVideo video, bool marked,
                 const L10n::Strings& strings, QWidget* parent = nullptr);

  // The clock the fade runs on (seconds, steady) and where the desktop's motion setting is read;
  // the desktop's own unless told otherwise.
  struct Motion {
    std::function<double()> clock;
    std::function<bool()> reduceMotion;
  };
  void setMotion(Motion motion);

  // The position the surrounding view shows, in seconds.
  void setShown(double seconds);
  // How much of the picture and of the mark shows now.
  StillLook look() const;
  // Draws the fade as it stands now: the picture, and the mark's opacity and whether it shows.
  // The frame timer calls it while a fade runs.
  void showFade();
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
  Motion motion_;
  StillFade fade_;
  QTimer frames_;
  // How much of the picture the last paint asked for drew; a beat repaints only a change.
  double paintedImage_ = 0;
  // The first picture as drawn, made once for each first picture found.
  std::optional<double> imageTime_;
  QImage image_;
  StillMark* mark_;
  QGraphicsOpacityEffect* markFade_;
  base::Observation observation_;
};

}  // namespace tallowmere::app
