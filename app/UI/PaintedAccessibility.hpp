#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tallowmere::app {

// One thing a screen reader meets: a painted widget itself, or a part it paints (a row of a card,
// a label in a list) that has no widget of its own.
struct AccessiblePart {
  struct Action {
    QString name;  // QAccessibleActionInterface::pressAction() for the default action
    std::function<void()> run;
  };
  QAccessible::Role role = QAccessible::StaticText;
  QString name;
  QString value;
  QString description;  // the hint
  QRect rect;           // in the widget's coordinates; a part only
  bool selected = false;
  std::vector<Action> actions;
};

// Mixed into a widget that paints what it shows: it says what it is and which parts it paints,
// and screen readers get them through Qt's accessibility interface. Asked again on every query,
// so what is read is always what is painted now.
class PaintedAccessibility {
 public:
  virtual ~PaintedAccessibility() = default;
  // What the widget itself is; none keeps Qt's own account of it.
  virtual std::optional<AccessiblePart> accessibleSelf() const { return std::nullopt; }
  // The parts it paints, after its child widgets.
  virtual std::vector<AccessiblePart> accessibleParts() const { return {}; }

 protected:
  PaintedAccessibility();
};

}  // namespace tallowmere::app
