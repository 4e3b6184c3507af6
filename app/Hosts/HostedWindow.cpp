/*
 * Implements a reusable window as an owner plus a Frame widget, which the first show() makes and
 * later ones refill. Closing travels the other way: the frame's closeEvent() notifies the owner's
 * `closed` listeners, and the frame stays in place for the next show().
 */
#include "app/Hosts/HostedWindow.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace tallowmere::app {

// The window itself: it tells its owner when it closes, and only hides.
class HostedWindow::Frame : public QWidget {
 public:
  explicit Frame(HostedWindow& owner)
      : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), owner_(owner) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
  }

  void setContent(QWidget* content) {
    // Expects a fresh widget each time, as the previous one is deleted before the new one goes in.
    if (content_) delete content_;
    content_ = content;
    content->setFixedWidth(owner_.width());
    layout()->addWidget(content);
    adjustSize();
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    owner_.closed.notify();
  }

 private:
  // Stays valid because the owner holds the frame and can be neither copied nor moved.
  HostedWindow& owner_;
  QWidget* content_ = nullptr;
};

HostedWindow::HostedWindow(QString title, QString identifier, int width)
    : title_(std::move(title)), identifier_(std::move(identifier)), width_(width) {}

// Defined here because destroying the unique_ptr needs the complete Frame type.
HostedWindow::~HostedWindow() = default;

QWidget* HostedWindow::window() const { return frame_.get(); }

void HostedWindow::show(QWidget* content) {
  const bool made = !frame_;
  if (made) frame_ = std::make_unique<Frame>(*this);
  frame_->setWindowTitle(title_);
  frame_->setObjectName(identifier_);
  frame_->setAccessibleName(title_);
  frame_->setContent(content);
  // Comes after setContent(), since centring needs the size that the content gives the frame.
  if (made) {
    if (auto* screen = QGuiApplication::primaryScreen()) {
      const auto area = screen->availableGeometry();
      frame_->move(area.center() - QPoint(frame_->width() / 2, frame_->height() / 2));
    }
  }
  frame_->show();
  frame_->raise();
  frame_->activateWindow();
}

}  // namespace tallowmere::app
