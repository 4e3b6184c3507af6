/*
 * Turns pointer, keyboard and assistive input on a thin strip into changes of the video pane's
 * share of the column. Each input asks the divider logic for an optional change, based on the last
 * place set from outside, and a single method passes the result to the model. The widget never
 * resizes the pane itself. Assistive technology reaches the same step and slider values through an
 * accessible interface made by a factory.
 */
#include "app/Record/Video/VideoPaneDividerView.hpp"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "app/UI/QtColour.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

namespace {

// The divider as a slider: its value is the pane's share of the column in percent, which only
// the steps change (a value set from outside is ignored, as it would skip the model's clamping).
class DividerAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  // The name is copied when the interface is made, so a later change of the widget's accessible
  // name does not reach it.
  DividerAccessible(VideoPaneDividerView& divider, QString name)
      : QAccessibleWidget(&divider, QAccessible::Slider), name_(std::move(name)) {}

  void* interface_cast(QAccessible::InterfaceType kind) override {
    // The cast has to name the value interface: with two base classes its address differs from
    // that of the object, and a void pointer can't correct that later.
    if (kind == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(kind);
  }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Name) return name_;
    if (kind == QAccessible::Value) return divider().spokenValue();
    return QAccessibleWidget::text(kind);
  }
  QVariant currentValue() const override { return divider().slider().value; }
  void setCurrentValue(const QVariant&) override {}
  QVariant minimumValue() const override { return divider().slider().minimum; }
  QVariant maximumValue() const override { return divider().slider().maximum; }
  QVariant minimumStepSize() const override { return VideoPaneDivider::step; }
  QStringList actionNames() const override {
    return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
  }
  void doAction(const QString& name) override {
    // Increase is the same direction as the Down key: the strip lies under the pane, so down means
    // a taller pane.
    if (name == increaseAction()) return divider().step(+1);
    if (name == decreaseAction()) return divider().step(-1);
    QAccessibleWidget::doAction(name);
  }

 private:
  VideoPaneDividerView& divider() const { return static_cast<VideoPaneDividerView&>(*widget()); }
  QString name_;
};

QAccessibleInterface* dividerInterface(const QString&, QObject* object) {
  // Qt offers the factory other objects too; a null answer leaves them to their usual interfaces.
  auto* divider = qobject_cast<VideoPaneDividerView*>(object);
  return divider ? new DividerAccessible(*divider, divider->accessibleName()) : nullptr;
}

}  // namespace

VideoPaneDividerView::VideoPaneDividerView(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings,
                                           Appearance appearance, QWidget* parent)
    : QWidget(parent), library_(std::move(library)), strings_(strings), appearance_(appearance) {
  // Qt forgets its factories with the application object, so each divider gives it again.
  QAccessible::installFactory(dividerInterface);
  setObjectName("library.video.divider");
  setAccessibleName(QString::fromStdString(strings_.words(L10n::videoDivider)));
  setToolTip(QString::fromStdString(strings_.words(L10n::videoDividerHelp)).toHtmlEscaped());
  setFixedHeight(thickness);
  setCursor(Qt::SizeVerCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void VideoPaneDividerView::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  update();
}

QString VideoPaneDividerView::spokenValue() const {
  const std::string percent = DisplayFormats::percent(slider().fraction, strings_.locale());
  return QString::fromStdString(
      strings_.fill(L10n::videoDividerValueFormat, {L10n::Argument::text("percent", percent)}));
}

// Steps from assistive technology use the coarse size; only the arrow keys with Alt ask for the
// fine one.
void VideoPaneDividerView::step(int direction) { apply(divider_.stepped(place_, direction, false)); }

void VideoPaneDividerView::apply(const std::optional<VideoPaneDivider::Change>& change) {
  if (!change) return;
  if (change->hide) {
    // Hiding replaces the drag's last share with none, passing false where an ordinary change
    // passes its own record flag, and then hides the pane.
    library_->setVideoPaneProportion(std::nullopt, false);
    library_->setVideoPaneHidden(true);
    return;
  }
  library_->setVideoPaneProportion(change->share, change->record);
}

void VideoPaneDividerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Only one pixel row is painted, at y 4 of the 8 high strip; the rest is just room to grab.
  painter.fillRect(QRect(0, height() / 2, width(), 1), qColour(Palette::libraryHairline, appearance_));
}

void VideoPaneDividerView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // Global coordinates, because the strip itself moves as the pane's height changes and local ones
  // would shift under a still pointer.
  pressedAt_ = event->globalPosition();
  dragging_ = false;
}

void VideoPaneDividerView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressedAt_) return;
  // The distance is counted from the press, not from the previous move event.
  const double moved = event->globalPosition().y() - pressedAt_->y();
  // A drag begins once the pointer moved a point; a click that wobbles less is no drag.
  if (!dragging_ && std::hypot(event->globalPosition().x() - pressedAt_->x(), moved) < 1) return;
  dragging_ = true;
  apply(divider_.dragged(place_, moved));
}

void VideoPaneDividerView::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressedAt_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const double moved = event->globalPosition().y() - pressedAt_->y();
  // The press is forgotten before the change is applied. A release without a drag, say from y 300
  // to 300.6, then ends here and leaves the height alone.
  pressedAt_.reset();
  if (!std::exchange(dragging_, false)) return;
  apply(divider_.dragEnded(place_, moved));
}

// Qt delivers the second press of a double click here instead of as a press, so no press position
// is set and the release that follows can't end a drag.
void VideoPaneDividerView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  apply(divider_.doubleClicked(place_));
}

void VideoPaneDividerView::keyPressEvent(QKeyEvent* event) {
  // Other keys go to the base class, which normally ignores them so that the parent gets its turn.
  if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down) return QWidget::keyPressEvent(event);
  const bool fine = event->modifiers().testFlag(Qt::AltModifier);
  apply(divider_.stepped(place_, event->key() == Qt::Key_Down ? +1 : -1, fine));
  event->accept();
}

}  // namespace tallowmere::app
