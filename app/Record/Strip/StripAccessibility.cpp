#include "app/Record/Strip/StripAccessibility.hpp"

#include <QAccessible>
#include <QAccessibleWidget>

#include "app/Record/Strip/LanesTrack.hpp"
#include "app/Record/Strip/TranscriptStripView.hpp"

namespace tallowmere::app {

namespace {

// The whole strip: a group that keeps its children, named by its voices and length.
class StripAccessible final : public QAccessibleWidget {
 public:
  explicit StripAccessible(TranscriptStripView& strip) : QAccessibleWidget(&strip, QAccessible::Grouping) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return strip().lanesLabel();
    return QAccessibleWidget::text(kind);
  }

 private:
  TranscriptStripView& strip() const { return static_cast<TranscriptStripView&>(*widget()); }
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
