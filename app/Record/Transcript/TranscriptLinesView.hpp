#pragma once

#include <QListView>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "app/Record/Transcript/TranscriptRowState.hpp"
#include "app/UI/CoalescedCall.hpp"
#include "app/UI/PaintedAccessibility.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/Media/LibraryDrops.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

class DropOutline;
class PinnedSpeakerLabel;
class TranscriptLinesModel;
class TranscriptRowDelegate;
class TurnHits;

// The scrolling transcript of the open record: a virtualised list, one row per display line,
// drawn by `TranscriptRowDelegate`, so thousands of turns open at once and scroll smoothly. It
// follows the turn at the playhead while the model follows, answers jump requests, tells the
// model when the person scrolls, registers its laid-out rows in the window's `TurnHits` and
// routes clicks through it. Images dragged over a turn are offered to land at its start (through
// the library's drag model), the turn outlined while they would. A beat of playback repaints only
// the playing row. Main thread only.
class TranscriptLinesView final : public QListView {
  Q_OBJECT
  // The tests' way to its parts (app/Record/tests/RecordViewParts.hpp).
  friend class TranscriptLinesViewParts;

 public:
  // A click is a press and release less than this far apart.
  static constexpr double clickSlop = 3;

  TranscriptLinesView(std::shared_ptr<LibraryModel> library, std::shared_ptr<TurnHits> hits,
                      const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);
  ~TranscriptLinesView() override;

  // Reads the lines, the turn at the playhead, the selection and the player again.
  // Answers whether the lines were taken anew (another record, another version of its lines).
  bool refresh(const std::vector<DisplayLine>& lines, const std::string& title);
  // Reads the playhead, the selection and the jump request again; the lines stay.
  void refreshPlayback();
  // The labels of the voice being named show the name typed so far: their rows are laid out again.
  // Answers whether the rows are registered again soon (and `rowsRegistered` told then).
  bool refreshDraft();
  void setAppearance(Appearance appearance);

  const TranscriptLinesModel& lines() const { return *model_; }
  const TranscriptRowDelegate& rows() const { return *delegate_; }
  const TranscriptRowState& state() const { return state_; }
  // The row's rectangle in the viewport, for the line with that index.
  QRect rowRect(std::int64_t index) const;
  // A widget that stays above the pinned label (the naming field that opens over it).
  void keepAbovePinned(QWidget* widget) { abovePinned_ = widget; }
  // Brings a row into view; a row left at the top stands below where the pinned label of its run
  // shows, not under it.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  // The speaker labels of the rows in sight, as screen readers are told of them (rectangles in the
  // viewport), and the tooltip of a confirmed named voice's label.
  struct LabelInSight {
    std::int64_t index = 0;
    AccessiblePart part;
    QString tooltip;
  };
  std::vector<LabelInSight> labelsInSight() const;
  // The images of the rows in sight, as screen readers are told of them (rectangles in the
  // viewport), with what the mouse does to them: choose, open, read names from, remove.
  std::vector<AccessiblePart> imagesInSight() const;

 signals:
  // Told after the rows registered where they lie now (after every layout and scroll).
  void rowsRegistered();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The turn under that point of the viewport as a drop target, if a turn lies there.
  std::optional<LibraryDrops::Target> turnTarget(QPoint at) const;
  // Tells the drag model where the drag is now; whether a drop there would be taken.
  bool dragAt(QDropEvent& event);
  void showOutline();
  TranscriptRowState readState() const;
  // The image whose row lies under this point of the viewport, if any.
  const RecordingDetails::Image* imageAt(QPoint point) const;
  void repaint(const TranscriptRowState& before);
  void repaintRow(std::optional<std::int64_t> index);
  bool imageMissing(const base::UUID& id) const;
  void scrollToLine(std::int64_t index);
  void registerRows();
  // Works out the pinned run from the rows just registered, and shows the model's.
  void pin();
  void showPinned();
  void setHovered(std::optional<std::int64_t> index);
  // The first and last rows the viewport shows (an empty range for an empty list).
  std::pair<int, int> rowsInSight() const;
  void measureUnmeasured();
  void tellSelected();
  // A click on a speaker label names the turn's voice; the pinned label's names its run's.
  void beginNaming(const DisplayLine::Turn& turn, bool inPinned);

  std::shared_ptr<LibraryModel> library_;
  std::shared_ptr<TurnHits> hits_;
  const L10n::Strings& strings_;
  TranscriptLinesModel* model_;
  TranscriptRowDelegate* delegate_;
  PinnedSpeakerLabel* pinned_;
  TranscriptRowState state_;
  std::optional<std::int64_t> hovered_;
  bool imageDoubleClicked_ = false;  // the press under way is the second of a double click
  std::optional<LibraryLines::JumpRequest> jumpSeen_;
  bool jumpRead_ = false;
  base::UUID owner_ = base::UUID::random();
  std::set<std::int64_t> registered_;
  CoalescedCall registerSoon_{*this, [this] { registerRows(); }};
  std::optional<QPointF> pressedAt_;
  bool scrollingItself_ = false;
  QWidget* abovePinned_ = nullptr;
  std::optional<base::UUID> draftVoice_;
  std::string draftSeen_;
  // Rows of the named voice out of sight, measured again once the typing pauses.
  std::vector<int> unmeasured_;  // in order, each row once
  QTimer* measureLater_ = nullptr;
  DropOutline* outline_ = nullptr;
  std::optional<std::int64_t> dragTurn_;
};

}  // namespace tallowmere::app
