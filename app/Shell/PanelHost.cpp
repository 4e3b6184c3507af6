#include "app/Shell/PanelHost.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace tallowmere::app {

PanelHost::PanelHost(Kind kind)
    : QWidget(nullptr, kind == Kind::popup ? Qt::Popup | Qt::FramelessWindowHint : Qt::Window), kind_(kind) {
  setObjectName("panel.host");
  setWindowTitle(QApplication::applicationDisplayName());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Until the panel fills it, the host still has a size a person can find and close.
  setMinimumSize(360, 240);
}

void PanelHost::setContent(QWidget* content) {
  if (content_) content_->deleteLater();
  content_ = content;
  setMinimumSize(0, 0);
  layout()->addWidget(content);
  adjustSize();
}

void PanelHost::open(QPoint origin) {
  if (kind_ == Kind::popup) {
    adjustSize();
    move(origin);
  }
  show();
  raise();
  activateWindow();
  focusFirstControl();
}

// Each opening starts the keyboard at the panel's first control, as a freshly shown panel does,
// not at whatever had the focus when it last closed.
void PanelHost::focusFirstControl() {
  if (!content_) return;
  for (auto* widget = content_->nextInFocusChain(); widget && widget != content_; widget = widget->nextInFocusChain()) {
    if (!content_->isAncestorOf(widget)) break;
    if (widget->isVisibleTo(this) && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)) {
      widget->setFocus(Qt::ActiveWindowFocusReason);
      return;
    }
  }
}

void PanelHost::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PanelHost::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (didClose) didClose();
}

}  // namespace tallowmere::app
