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
  content->installEventFilter(this);
  fitContent();
}

// The host is as large as its content wants to be; wrapped words count at the content's width.
void PanelHost::fitContent() {
  const int width = std::clamp(content_->sizeHint().width(), content_->minimumWidth(), content_->maximumWidth());
  const int wanted = content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
  const QSize size(width, std::clamp(wanted, content_->minimumHeight(), content_->maximumHeight()));
  if (size != this->size()) setFixedSize(size);
}

// The content's layout changed (a band came or went): the panel takes its new size at once.
bool PanelHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_ && event->type() == QEvent::LayoutRequest) fitContent();
  return QWidget::eventFilter(watched, event);
}

void PanelHost::open(QPoint origin) {
  if (content_) fitContent();
  if (kind_ == Kind::popup) move(origin);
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
  emit didClose();
}

}  // namespace tallowmere::app
