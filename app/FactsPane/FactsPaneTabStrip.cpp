/*
 * Paints the tabs as plain words in one widget and tells assistive technology about them as if
 * each were a control of its own. `third` is the one source of a tab's place: painting, mouse
 * presses and the accessible rectangles all use it, so they agree, mirrored layouts included.
 * Presses, arrow keys and accessible actions all end in `choose`, and only `show` changes the
 * words and the selection. The accessible objects hold no copy of either; they ask the strip each
 * time.
 */
#include "app/FactsPane/FactsPaneTabStrip.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <memory>
#include <vector>

#include "app/UI/PaintedLeafAccessible.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"

namespace tallowmere::app {
namespace {

constexpr int stripSide = 14;
constexpr int stripTop = 12;
constexpr int wordGap = 6;
constexpr int barHeight = 2;

// One tab of the strip as assistive technology sees it: a radio button that presses to choose.
class TabStripRadio final : public PaintedLeafAccessible<FactsPaneTabStrip>, public QAccessibleActionInterface {
 public:
  // Keeps only its position, so the same radio follows the strip when the words or the selection
  // change.
  TabStripRadio(FactsPaneTabStrip* strip, int index) : PaintedLeafAccessible(strip), index_(index) {}
  bool isValid() const override { return owner() != nullptr; }
  QString text(QAccessible::Text t) const override {
    // The words may have become fewer since this radio was made; a position past the end gives an
    // empty name.
    if (!owner() || t != QAccessible::Name || index_ >= owner()->words().size()) return {};
    return owner()->words().at(index_);
  }
  QRect rect() const override {
    if (!owner()) return {};
    const QRect local = owner()->third(index_);
    // Assistive technology works in screen coordinates, whereas `third` answers in the strip's
    // own.
    return QRect(owner()->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override { return QAccessible::RadioButton; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.checkable = true;
    s.checked = owner() && owner()->selected() == index_;
    s.invisible = !owner() || !owner()->isVisible();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // Without this answer the radio would be described but could not be pressed, as Qt finds the
    // action methods only through this cast.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (owner() && name == pressAction() && owner()->choose) owner()->choose(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  int index_;
};

// The strip itself: a radio group whose children are its tabs.
class TabStripGroup final : public QAccessibleWidget {
 public:
  explicit TabStripGroup(FactsPaneTabStrip* strip) : QAccessibleWidget(strip, QAccessible::Grouping) {}
  ~TabStripGroup() override {
    // The radios were registered one by one in `child`, so the group that holds their ids also
    // gives them up.
    for (auto id : ids_) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override { return static_cast<int>(strip()->words().size()); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // Fills the list in order up to the position asked for, so that `ids_[i]` belongs to tab i. If
    // tab 2 is asked for first, radios 0, 1 and 2 are made; later calls find them there. The list
    // is mutable because Qt asks through a const method.
    while (static_cast<int>(ids_.size()) <= index) {
      auto* radio = new TabStripRadio(strip(), static_cast<int>(ids_.size()));
      ids_.push_back(QAccessible::registerAccessibleInterface(radio));
    }
    return QAccessible::accessibleInterface(ids_[static_cast<std::size_t>(index)]);
  }
  // Comparing pointers is enough, since `child` returns the same registered object for a position
  // each time.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i)
      if (this->child(i) == child) return i;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < childCount(); ++i)
      if (child(i)->rect().contains(x, y)) return child(i);
    return nullptr;
  }

 private:
  FactsPaneTabStrip* strip() const { return static_cast<FactsPaneTabStrip*>(widget()); }
  mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface* tabStripAccessible(const QString& className, QObject* object) {
  // Qt offers factories the class name from the meta-object, namespace included, so this text must
  // change along with the class or its namespace. The name is what makes the cast below right;
  // null leaves other objects to other factories.
  if (className == QLatin1String("tallowmere::app::FactsPaneTabStrip") && object && object->isWidgetType())
    return new TabStripGroup(static_cast<FactsPaneTabStrip*>(object));
  return nullptr;
}

}  // namespace

FactsPaneTabStrip::FactsPaneTabStrip(const QString& label, Appearance appearance, QWidget* parent)
    : QWidget(parent), appearance_(appearance) {
  // The factories go with the application object, which tests make more than once: installed
  // again each time, never twice.
  QAccessible::removeFactory(tabStripAccessible);
  QAccessible::installFactory(tabStripAccessible);
  setObjectName("library.factsPane.picker");
  setAccessibleName(label);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// This overload hides `QWidget::show()` for callers holding a strip, which is why they turn it on
// and off with `setVisible`.
void FactsPaneTabStrip::show(const QStringList& words, int selected) {
  // The pane calls this at every refresh, usually with the same words, so a new layout and a
  // reorder event are kept for a real change.
  if (words != words_) {
    words_ = words;
    updateGeometry();
    QAccessibleEvent changed(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&changed);
  }
  if (selected == selected_) return;
  selected_ = selected;
  update();
  QAccessibleStateChangeEvent checked(this, QAccessible::State{});
  QAccessible::updateAccessibility(&checked);
}

// Measured in the heavier font of the current tab. With a font height of 16 the strip is 12 + 16 +
// 6 + 1 = 35 high: the word fills rows 12 to 27, the bar rows 32 and 33, the hairline row 34. The
// width is only a wish, as the strip expands sideways.
QSize FactsPaneTabStrip::sizeHint() const {
  const QFontMetrics metrics(Typography::weighted(Typography::callout(), QFont::DemiBold));
  return {200, stripTop + metrics.height() + wordGap + 1};
}

QRect FactsPaneTabStrip::row() const { return rect().adjusted(stripSide, stripTop, -stripSide, 0); }

QRect FactsPaneTabStrip::third(int position) const {
  const QRect strip = row();
  // At least one, so that a strip with no words yet does not divide by zero.
  const int count = std::max<int>(1, static_cast<int>(words_.size()));
  const int width = strip.width() / count;
  // In a strip 328 wide the row is 300 and each of three tabs 100. Position 0 starts at 14 from
  // left to right; mirrored, it becomes slot 2 and starts at 214. Pixels left over by the division
  // stay unused at the right end.
  const int fromLeading = layoutDirection() == Qt::RightToLeft ? count - 1 - position : position;
  return {strip.left() + fromLeading * width, strip.top(), width, strip.height()};
}

void FactsPaneTabStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor label = qColour(Palette::label, appearance_);
  const QColor secondary = qColour(Palette::librarySecondaryText, appearance_);
  const QRect strip = row();
  painter.fillRect(QRect(strip.left(), height() - 1, strip.width(), 1), qColour(Palette::libraryHairline, appearance_));
  for (int i = 0; i < words_.size(); ++i) {
    const bool current = i == selected_;
    const QFont font = current ? Typography::weighted(Typography::callout(), QFont::DemiBold) : Typography::callout();
    painter.setFont(font);
    // Font and pen are set again for each word, because the focus ring below leaves its accent pen
    // in the painter.
    painter.setPen(current ? label : secondary);
    const QRect slot = third(i);
    const QFontMetrics metrics(font);
    const QRect wordRect(slot.left(), slot.top(), slot.width(), metrics.height());
    painter.drawText(wordRect, Qt::AlignCenter, words_.at(i));
    if (current) {
      // Measured in the font just used for the word, so the bar is as wide as the word and not as
      // the tab.
      const int width = metrics.horizontalAdvance(words_.at(i));
      painter.fillRect(QRect(slot.center().x() - width / 2, height() - 1 - barHeight, width, barHeight), label);
      if (hasFocus()) {
        // The focus ring outlines the current tab only.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(qColour(Palette::accent, appearance_), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(slot.adjusted(2, -2, -2, -1)), 6, 6);
      }
    }
  }
}

// Each tab also takes presses in the space above its word, up to the strip's top edge; the side
// margins belong to no tab. The loop ends as soon as `choose` returns, since that call can come
// back through `show` and replace the words.
void FactsPaneTabStrip::mousePressEvent(QMouseEvent* event) {
  for (int i = 0; i < words_.size(); ++i)
    if (third(i).adjusted(0, -stripTop, 0, 0).contains(event->position().toPoint())) {
      if (choose) choose(i);
      return;
    }
}

void FactsPaneTabStrip::keyPressEvent(QKeyEvent* event) {
  // Arrows follow what is seen. In a mirrored layout the step is -1, so Left from position 1 asks
  // for position 2, which `third` places further left.
  const int step = layoutDirection() == Qt::RightToLeft ? -1 : 1;
  int target = 0;
  if (event->key() == Qt::Key_Left)
    target = selected_ - step;
  else if (event->key() == Qt::Key_Right)
    target = selected_ + step;
  else
    return QWidget::keyPressEvent(event);
  // The arrow is taken at either end too: the selection does not wrap.
  if (target >= 0 && target < words_.size() && choose) choose(target);
  event->accept();
}

void FactsPaneTabStrip::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) {
    // `third` mirrors the tabs by itself, so a new direction needs only a repaint and word to
    // assistive technology that the rectangles have moved.
    update();
    QAccessibleEvent moved(this, QAccessible::LocationChanged);
    QAccessible::updateAccessibility(&moved);
  }
}

}  // namespace tallowmere::app
