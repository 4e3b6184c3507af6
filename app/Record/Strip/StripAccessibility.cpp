#include "app/Record/Strip/StripAccessibility.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <vector>

#include "app/Record/Strip/LanesTrack.hpp"
#include "app/Record/Strip/TranscriptStripView.hpp"
#include "app/UI/PaintedLeafAccessible.hpp"

namespace tallowmere::app {

namespace {

// One name of the name column: its text the lane's whole name, even when the column cuts it.
class LaneNameAccessible final : public PaintedLeafAccessible<TranscriptStripView> {
 public:
  LaneNameAccessible(TranscriptStripView& strip, std::size_t lane) : PaintedLeafAccessible(&strip), lane_(lane) {}

  bool isValid() const override { return owner() && lane_ < owner()->lanes().size(); }
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    return state;
  }
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect room = owner()->laneName(lane_).room.toAlignedRect();
    return QRect(owner()->mapToGlobal(room.topLeft()), room.size());
  }
  QString text(QAccessible::Text kind) const override {
    if (!isValid() || (kind != QAccessible::Name && kind != QAccessible::Help)) return {};
    return QString::fromStdString(owner()->lanes()[lane_].name);
  }

 private:
  std::size_t lane_;
};

// The whole strip: a group that keeps its children, named by its voices and length. Its children
// are its widgets' (the lanes area) followed by one name entry per lane.
class StripAccessible final : public QAccessibleWidget {
 public:
  explicit StripAccessible(TranscriptStripView& strip) : QAccessibleWidget(&strip, QAccessible::Grouping) {}
  ~StripAccessible() override {
    for (auto id : names_) QAccessible::deleteAccessibleInterface(id);
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return strip().lanesLabel();
    return QAccessibleWidget::text(kind);
  }

  int childCount() const override { return QAccessibleWidget::childCount() + nameCount(); }
  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    if (index - widgets >= nameCount()) return nullptr;
    return name(static_cast<std::size_t>(index - widgets));
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t n = 0; n < names_.size() && static_cast<int>(n) < nameCount(); ++n)
      if (QAccessible::accessibleInterface(names_[n]) == child)
        return QAccessibleWidget::childCount() + static_cast<int>(n);
    return QAccessibleWidget::indexOfChild(child);
  }

 private:
  TranscriptStripView& strip() const { return static_cast<TranscriptStripView&>(*widget()); }
  // The row form shows no names.
  int nameCount() const { return strip().inRow() ? 0 : static_cast<int>(strip().lanes().size()); }
  // Made once per lane and kept, so a screen reader meets the same entry each time it asks.
  QAccessibleInterface* name(std::size_t lane) const {
    while (names_.size() <= lane)
      names_.push_back(QAccessible::registerAccessibleInterface(new LaneNameAccessible(strip(), names_.size())));
    return QAccessible::accessibleInterface(names_[lane]);
  }

  mutable std::vector<QAccessible::Id> names_;
};

// The lanes area: the playhead's slider. Its value cannot be set from outside (the pointer and the
// keys move the playhead); increment and decrement step five seconds as the arrow keys do.
class TrackAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit TrackAccessible(LanesTrack& track) : QAccessibleWidget(&track, QAccessible::Slider) {}

  void* interface_cast(QAccessible::InterfaceType kind) override {
    if (kind == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(kind);
  }

  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Name:
        return strip().playheadWords();
      case QAccessible::Value:
        return strip().spokenPosition();
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  QVariant currentValue() const override { return strip().playheadPosition(); }
  void setCurrentValue(const QVariant&) override {}
  QVariant minimumValue() const override { return 0.0; }
  QVariant maximumValue() const override { return strip().span(); }
  QVariant minimumStepSize() const override { return TranscriptStripView::step; }

  QStringList actionNames() const override {
    return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
  }
  void doAction(const QString& name) override {
    if (name == increaseAction()) return strip().stepBy(TranscriptStripView::step);
    if (name == decreaseAction()) return strip().stepBy(-TranscriptStripView::step);
    QAccessibleWidget::doAction(name);
  }

 private:
  TranscriptStripView& strip() const { return static_cast<LanesTrack&>(*widget()).strip(); }
};

QAccessibleInterface* stripInterface(const QString&, QObject* object) {
  if (auto* track = qobject_cast<LanesTrack*>(object)) return new TrackAccessible(*track);
  if (auto* strip = qobject_cast<TranscriptStripView*>(object)) return new StripAccessible(*strip);
  return nullptr;
}

}  // namespace

void installStripAccessibility() {
  // Qt forgets its factories when the application object goes, so this is asked every time a strip
  // is made rather than once per process; Qt keeps a factory only once however often it is given.
  QAccessible::installFactory(stripInterface);
}

}  // namespace tallowmere::app
