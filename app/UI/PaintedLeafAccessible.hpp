#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>

namespace tallowmere::app {

// What a screen reader meets for one thing a widget paints (a tab of a strip, a name in a
// column): no object of its own and no children; its parent is the painting widget's interface.
// The widget may go first: then the part has no window and no parent.
template <typename Widget>
class PaintedLeafAccessible : public QAccessibleInterface {
 public:
  explicit PaintedLeafAccessible(Widget* owner) : owner_(owner) {}

  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner_.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  Widget* owner() const { return owner_.data(); }

 private:
  QPointer<Widget> owner_;
};

}  // namespace tallowmere::app
