#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "base/ChangeNotifier.hpp"

namespace tallowmere {
class VideoPlayback;
struct VideoFrame;
}  // namespace tallowmere

namespace tallowmere::app {

// One movie on screen: the picture its playback last decoded, centred on black. The playback
// scales pictures to this view's size on its worker, so painting copies the picture as it is.
// It takes no keys (they go on to the window) and is no element of its own for assistive
// technology: the pane around it is.
class VideoView final : public QWidget {
  Q_OBJECT

 public:
  VideoView(std::shared_ptr<VideoPlayback> playback, QWidget* parent = nullptr);
  ~VideoView() override;

  // The picture shown now; null before the movie showed one.
  const QImage& picture() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void takeFrame();
  void askForBox();

  std::shared_ptr<VideoPlayback> playback_;
  std::shared_ptr<const VideoFrame> frame_;  // the bytes `image_` is drawn from
  QImage image_;
  base::Observation frames_;
};

}  // namespace tallowmere::app
