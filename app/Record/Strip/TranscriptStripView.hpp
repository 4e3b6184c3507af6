#pragma once

#include <QPixmap>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/Record/Strip/StripLanes.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere {
class LibraryModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The open record's whole length as a strip with one lane per speaker: coloured bars where each
// speaks, the stretches without the computer's audio, the pauses, the stretches not transcribed
// and the playhead. In its full form the names stand on the left, the playhead's clock above and
// a time axis below; in the player bar's row all lanes share one line. A press or drag over the
// lanes scrubs, and the arrows, Home and End step through the record. The lanes are drawn once
// per change of the lines, the selection or the size; a beat of playback draws only the playhead.
class LanesTrack;

class TranscriptStripView final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Record/tests/RecordViewParts.hpp).
  friend class TranscriptStripViewParts;

 public:
  static constexpr int laneHeight = 12;
  static constexpr int laneGap = 3;
  // Between the playhead's time and the lanes: clear of the lanes' edge and of the outlines of
  // stretches not transcribed, which reach a point above it.
  static constexpr int badgeGap = 3;
  static constexpr int axisRow = 12;
  // Between the lanes and the axis: the outlines of stretches not transcribed reach a point below
  // the lanes, and their word labels stand clear of them.
  static constexpr int axisGap = 3;
  // The arrow keys and a screen reader's increment and decrement move the playhead this far.
  static constexpr double step = 5;

  TranscriptStripView(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
                      bool inRow, QWidget* parent = nullptr);

  void refresh();
  // Redraws the playhead when it moved; the lanes stay as drawn.
  void refreshPlayhead();
  void setAppearance(Appearance appearance);
  const std::vector<StripLanes::Lane>& lanes() const { return lanes_; }
  double nameWidth() const;
  // The lanes area, in the strip's coordinates.
  QRectF track() const;
  // The playhead's time over the lanes, as drawn.
  QRectF badge() const;
  // The row above the lanes that holds it.
  static int labelRow();
  // The dashed outline of a stretch not transcribed, as drawn: a point beyond the lanes above and below.
  QRectF gapOutline(const SecondsRange& gap) const;
  // The word labels the time axis shows, each with where its ink stands.
  struct AxisWords {
    QString words;
    QPointF baseline;
    QRectF ink;
  };
  std::vector<AxisWords> axisWords() const;
  // A lane's name as the name column shows it: cut with an ellipsis when it does not fit its room.
  struct LaneName {
    QString shown;
    QRectF room;
  };
  LaneName laneName(std::size_t lane) const;
  // The whole name of the lane whose name stands at `point`, for its tooltip.
  std::optional<QString> nameAt(const QPointF& point) const;
  static QFont nameFont(bool selected);
  const std::vector<SecondsRange>& gaps() const { return gaps_; }

  QSize sizeHint() const override;

  // The focus ring shows while the keyboard brought the focus here, not the pointer.
  bool showsFocusRing() const { return hasFocus() && !focusedByPointer_; }
  // The player bar's form: all lanes on one line, no names.
  bool inRow() const { return inRow_; }

  // What screen readers hear: the strip's voices and length, the slider's name, and where the
  // playhead stands (with who speaks there while playing).
  QString lanesLabel() const;
  QString playheadWords() const;
  QString spokenPosition() const;
  double playheadPosition() const { return position(); }
  // The span the lanes show: the record's length, but at least a second.
  double span() const;
  // Moves the playhead by `seconds` from where it stands, as the arrow keys do.
  void stepBy(double seconds);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  double length() const;
  double position() const;
  double widestName() const;
  void drawLanes(QPainter& painter, const QRectF& track) const;
  void drawAxis(QPainter& painter) const;
  double axisBaseline() const;
  void drawBadge(QPainter& painter) const;
  double timeAt(double x) const;
  void placeTrack();
  void seekTo(double target);

  // Held weakly: the strip never keeps the library alive (the video window's bar holds one too).
  std::weak_ptr<LibraryModel> library_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  bool inRow_;
  std::vector<StripLanes::Lane> lanes_;
  std::vector<double> pauses_;
  std::vector<SecondsRange> gaps_;
  struct Drawn {
    std::int64_t version = -1;
    std::optional<base::UUID> record;
    std::optional<base::UUID> selected;
    QSize size;
    Appearance appearance;
    bool operator==(const Drawn&) const = default;
  };
  Drawn drawn_;
  QPixmap lanesPicture_;
  mutable std::optional<std::pair<std::vector<std::string>, double>> widest_;
  bool scrubbing_ = false;
  double shownPosition_ = -1;
  bool focusedByPointer_ = false;
  LanesTrack* track_;
};

}  // namespace tallowmere::app
