/*
 * Gives screen readers an accessible tree for widgets that paint their own contents. The mixin's
 * constructor installs a factory; when Qt asks it about such a widget, it returns a
 * PaintedWidgetAccessible, which lists child widgets first and then one PaintedPartAccessible for
 * each painted part. Names, states and actions are not stored: queries call accessibleSelf() or
 * accessibleParts() again. What is kept is the ids of the part interfaces, so a part is known only
 * by its position in the list.
 */
#include "app/UI/PaintedAccessibility.hpp"

#include <QAccessibleWidget>
#include <QWidget>

#include "app/UI/PaintedLeafAccessible.hpp"

namespace tallowmere::app {

namespace {

QStringList paintedActionNames(const AccessiblePart& part) {
  QStringList names;
  for (const auto& action : part.actions) names << action.name;
  return names;
}

// Runs the first action that has this name and a callback, then stops; an unknown name does
// nothing.
void runPaintedAction(const AccessiblePart& part, const QString& name) {
  for (const auto& action : part.actions)
    if (action.name == name && action.run) return action.run();
}

QString paintedText(const AccessiblePart& part, QAccessible::Text kind) {
  switch (kind) {
    case QAccessible::Name:
      return part.name;
    case QAccessible::Value:
      return part.value;
    case QAccessible::Description:
      return part.description;
    default:
      return {};
  }
}

// A part painted by a widget: read anew from the widget each time it is asked.
class PaintedPartAccessible final : public PaintedLeafAccessible<QWidget>, public QAccessibleActionInterface {
 public:
  // Holds a position, not the part itself: if the widget inserts a part before this one, the same
  // interface then describes whichever part has moved into the place.
  PaintedPartAccessible(QWidget& widget, std::size_t index) : PaintedLeafAccessible(&widget), index_(index) {}

  bool isValid() const override { return current().has_value(); }
  QAccessible::Role role() const override {
    const auto part = current();
    return part ? part->role : QAccessible::NoRole;
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    const auto part = current();
    // The list has become shorter than this position, or the owner is gone; a reader still holding
    // the interface is told that it is invalid.
    if (!part) {
      state.invalid = true;
      return state;
    }
    state.selectable = part->selected;
    state.selected = part->selected;
    state.readOnly = part->role == QAccessible::StaticText;
    return state;
  }
  QRect rect() const override {
    const auto part = current();
    if (!part || !owner()) return {};
    // Only the corner needs mapping: a part at (8, 40) in a widget whose corner is at (100, 200)
    // on screen is reported at (108, 240), its size unchanged.
    return QRect(owner()->mapToGlobal(part->rect.topLeft()), part->rect.size());
  }
  QString text(QAccessible::Text kind) const override {
    const auto part = current();
    return part ? paintedText(*part, kind) : QString();
  }
  void* interface_cast(QAccessible::InterfaceType kind) override {
    // The cast matters because the result is a void pointer: with two base classes, the action
    // interface does not have to lie at the same address as the object.
    return kind == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override {
    const auto part = current();
    return part ? paintedActionNames(*part) : QStringList();
  }
  void doAction(const QString& name) override {
    // The part is a copy held here, so its callback stays alive while it runs, even if it changes
    // what the widget paints.
    if (const auto part = current()) runPaintedAction(*part, name);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  std::optional<AccessiblePart> current() const {
    // A cast across from QWidget to the mixin, which works because both are bases of the same
    // object; it needs the dynamic type.
    const auto* painted = owner() ? dynamic_cast<const PaintedAccessibility*>(owner()) : nullptr;
    if (!painted) return std::nullopt;
    auto parts = painted->accessibleParts();
    if (index_ >= parts.size()) return std::nullopt;
    return std::move(parts[index_]);
  }

  std::size_t index_;
};

// The painted widget: what it says of itself, its child widgets, then its painted parts.
class PaintedWidgetAccessible final : public QAccessibleWidget {
 public:
  // The role given to the base class is the one at construction; role() asks the widget again, so
  // a later change is seen.
  PaintedWidgetAccessible(QWidget& widget, const PaintedAccessibility& painted)
      : QAccessibleWidget(&widget, painted.accessibleSelf() ? painted.accessibleSelf()->role : QAccessible::Client),
        painted_(painted) {}
  ~PaintedWidgetAccessible() override {
    // Registering handed the part interfaces to Qt's cache, so they are deleted there, by id,
    // along with the widget's own interface.
    for (auto id : parts_) QAccessible::deleteAccessibleInterface(id);
  }

  QAccessible::Role role() const override {
    const auto self = painted_.accessibleSelf();
    return self ? self->role : QAccessibleWidget::role();
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    if (const auto self = painted_.accessibleSelf()) state.selected = self->selected;
    return state;
  }
  QString text(QAccessible::Text kind) const override {
    const auto self = painted_.accessibleSelf();
    // Qt answers the other kinds of text. For these three the widget's own account stands even
    // when it is empty, with no fall back to Qt's words.
    if (!self || (kind != QAccessible::Name && kind != QAccessible::Value && kind != QAccessible::Description))
      return QAccessibleWidget::text(kind);
    return paintedText(*self, kind);
  }
  QStringList actionNames() const override {
    const auto self = painted_.accessibleSelf();
    // A widget that describes itself offers only its own actions; Qt's standard ones are then not
    // listed, and doAction() does not pass names on to them.
    return self ? paintedActionNames(*self) : QAccessibleWidget::actionNames();
  }
  void doAction(const QString& name) override {
    const auto self = painted_.accessibleSelf();
    if (!self) return QAccessibleWidget::doAction(name);
    runPaintedAction(*self, name);
  }

  int childCount() const override { return widgetCount() + partCount(); }
  // With 2 child widgets and 3 parts, index 1 is a widget, index 3 is part 1 (3 - 2) and index 5
  // gives null.
  QAccessibleInterface* child(int index) const override {
    const int widgets = widgetCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    if (index - widgets >= partCount()) return nullptr;
    return part(static_cast<std::size_t>(index - widgets));
  }
  // The reverse of child(), matched by pointer. It looks only at parts already made, and leaves
  // out those whose position lies beyond the current count.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t n = 0; n < parts_.size() && static_cast<int>(n) < partCount(); ++n)
      if (QAccessible::accessibleInterface(parts_[n]) == child) return widgetCount() + static_cast<int>(n);
    return widgetCount() > 0 ? QAccessibleWidget::indexOfChild(child) : -1;
  }

 private:
  // A widget that speaks as one element keeps its child widgets from screen readers.
  int widgetCount() const {
    const auto self = painted_.accessibleSelf();
    return self && !self->showsChildren ? 0 : QAccessibleWidget::childCount();
  }
  int partCount() const { return static_cast<int>(painted_.accessibleParts().size()); }
  // Made once per place and kept, so a screen reader meets the same entry each time it asks.
  QAccessibleInterface* part(std::size_t index) const {
    // Fills the places in order: if part 3 is asked for first, parts 0 to 3 are made, so that an
    // id's place in parts_ equals its part's index. The list does not shrink when the widget
    // paints fewer parts, and an entry becomes valid again once its place is filled.
    while (parts_.size() <= index)
      parts_.push_back(QAccessible::registerAccessibleInterface(new PaintedPartAccessible(*widget(), parts_.size())));
    return QAccessible::accessibleInterface(parts_[index]);
  }

  const PaintedAccessibility& painted_;
  // Mutable because child() is const in Qt's interface, yet makes the parts on demand.
  mutable std::vector<QAccessible::Id> parts_;
};

// The class name is ignored and the cast decides. Null tells Qt that this factory has nothing for
// the object, so other widgets keep their usual interface.
QAccessibleInterface* paintedInterface(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  const auto* painted = widget ? dynamic_cast<const PaintedAccessibility*>(widget) : nullptr;
  return painted ? new PaintedWidgetAccessible(*widget, *painted) : nullptr;
}

}  // namespace

PaintedAccessibility::PaintedAccessibility() {
  // Qt forgets its factories with the application object, so every such widget gives it again;
  // Qt keeps a factory only once however often it is given.
  QAccessible::installFactory(paintedInterface);
}

}  // namespace tallowmere::app
