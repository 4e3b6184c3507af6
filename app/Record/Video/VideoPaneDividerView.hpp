#pragma once

#include <QPointF>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/Playback/VideoPaneDivider.hpp"

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The thin strip under the video pane that sets its height: dragged, double-clicked, stepped
// with the up and down arrows (finer with Alt) or through assistive technology, where it is a
// slider of the pane's share of the record column. Dragged far enough up it hides the pane. It
// hands every height to the model as a share of the column (core's `VideoPaneDivider` decides
// which); the record view turns the stored share back into the pane's height.
class VideoPaneDividerView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int thickness = 8;

  VideoPaneDividerView(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
                       QWidget* parent = nullptr);

  // The column, the pane's height, the largest it may be, and whether a drag may hide it.
  void setPlace(const VideoPaneDivider::Place& place) { place_ = place; }
  const VideoPaneDivider::Place& place() const { return place_; }
  void setAppearance(Appearance appearance);
  // For assistive technology: the slider, its spoken value, and a step up or down.
  VideoPaneDivider::Slider slider() const { return VideoPaneDivider::slider(place_); }
  QString spokenValue() const;
  void step(int direction);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void apply(const std::optional<VideoPaneDivider::Change>& change);

  std::shared_ptr<LibraryModel> library_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  VideoPaneDivider divider_;
  VideoPaneDivider::Place place_;
  std::optional<QPointF> pressedAt_;  // global, while the button is down
  bool dragging_ = false;
};

}  // namespace tallowmere::app
