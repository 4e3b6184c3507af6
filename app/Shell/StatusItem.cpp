#include "app/Shell/StatusItem.hpp"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "app/Shell/StatusGlyph.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/GlyphSweep.hpp"

namespace tallowmere::app {
namespace {

constexpr int iconSize = 64;
// The sweep redraws the icon this often; every frame travels to the tray host over the bus.
constexpr int sweepFramesPerSecond = 15;
// A click this soon after the panel closed belongs to the close.
constexpr std::int64_t reopenGuardMilliseconds = 250;

}  // namespace

bool StatusItem::trayIsAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

StatusItem::StatusItem(std::shared_ptr<AppModel> model, Hooks hooks)
    : model_(std::move(model)), hooks_(std::move(hooks)), icon_(std::make_unique<QSystemTrayIcon>()) {
  if (!hooks_.now) {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    hooks_.now = [clock] { return std::int64_t(clock->elapsed()); };
  }
  icon_->setObjectName("statusItem");
  connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) toggle();
  });
  sweep_.setInterval(1000 / sweepFramesPerSecond);
  connect(&sweep_, &QTimer::timeout, this, [this] { drawFrame(); });
  observation_ = model_->changeNotifier().observe([this] { refresh(); });
  refresh();
  icon_->show();
}

StatusItem::~StatusItem() = default;

QRect StatusItem::geometry() const { return icon_->geometry(); }

QString StatusItem::toolTip() const { return icon_->toolTip(); }

void StatusItem::toggle() {
  if (hooks_.panelIsShown && hooks_.panelIsShown()) {
    if (hooks_.closePanel) hooks_.closePanel();
    return;
  }
  if (closedAt_ && hooks_.now() - *closedAt_ <= reopenGuardMilliseconds) return;
  model_->panelWillOpen();
  if (hooks_.openPanel) hooks_.openPanel(geometry());
}

void StatusItem::panelClosed() {
  closedAt_ = hooks_.now();
  model_->panelDidClose();
}

void StatusItem::refresh() {
  const auto status = model_->menuBarStatus();
  if (shownOnce_ && status == shown_) return;
  const bool iconChanged = !shownOnce_ || status.icon != shown_.icon;
  shown_ = status;
  shownOnce_ = true;

  // The words of the state and, while recording, the clock; no outside text goes in here.
  QString tip = QString::fromStdString(hooks_.label ? hooks_.label(status.icon) : std::string());
  if (status.elapsedText) tip += "\n" + QString::fromStdString(*status.elapsedText);
  const bool wordsChanged = tip != icon_->toolTip();
  icon_->setToolTip(tip);
  if (wordsChanged && hooks_.wordsChangedWhileOpen && hooks_.panelIsShown && hooks_.panelIsShown())
    hooks_.wordsChangedWhileOpen();

  if (!iconChanged) return;
  const bool animate =
      status.icon == StatusIcon::recording && !(hooks_.reducedMotion && hooks_.reducedMotion());
  if (animate) {
    sweepClock_.start();
    sweep_.start();
  } else {
    sweep_.stop();
  }
  drawFrame();
}

void StatusItem::drawFrame() {
  const double position = shown_.icon != StatusIcon::recording ? 0
                          : sweep_.isActive() ? GlyphSweep::position(double(sweepClock_.elapsed()) / 1000.0)
                                              : GlyphSweep::reducedPosition;
  image_ = StatusGlyph::draw(shown_.icon, position, iconSize, QApplication::palette().color(QPalette::WindowText));
  icon_->setIcon(QIcon(QPixmap::fromImage(image_)));
}

}  // namespace tallowmere::app
