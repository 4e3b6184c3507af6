#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/Record/Video/VideoTexts.hpp"
#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QToolButton;

namespace tallowmere {
class VideoPlayback;
}  // namespace tallowmere

namespace tallowmere::app {

class VideoStillView;
class VideoView;

// One movie of the video pane on black: the movie, its first picture while the playhead is
// before it, at most one line of words over it, and a button that opens the movie in the video
// window. A missing movie shows only its line. A small tile (the camera over the screen's corner)
// shows no line and no start mark, but keeps its button.
class VideoTile final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Record/tests/RecordViewParts.hpp).
  friend class VideoTileParts;

 public:
  VideoTile(RecordedVideo video, bool small, std::shared_ptr<VideoPlayback> playback, const L10n::Strings& strings,
            QWidget* parent = nullptr);

  struct Shown {
    bool missing = false;
    std::optional<VideoTexts::Line> line;
    double still = 0;  // the position the first picture's layer is measured against
  };
  void showState(const Shown& shown);
  std::function<void()> openWindow;

  RecordedVideo video() const { return video_; }
  bool small() const { return small_; }
  VideoView& movie() const { return *movie_; }
  VideoStillView& still() const { return *still_; }
  QLabel& line() const { return *line_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  RecordedVideo video_;
  bool small_;
  VideoView* movie_;
  VideoStillView* still_;
  QLabel* line_;
  QToolButton* open_;
};

}  // namespace tallowmere::app
