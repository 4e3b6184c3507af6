/*
 * Turns the model's status into what the tray shows, through one of two outlets: a
 * StatusNotifierItem when one could be made, else a QSystemTrayIcon. A change in the model runs
 * refresh, which works out the words and goes on to drawFrame when the icon changed, or straight
 * to showOnTray when only the words did. The sweep's timer enters at drawFrame. Clicks from either
 * outlet end in toggle, which relies on panelClosed having noted when the panel last closed.
 */
#include "app/Shell/StatusItem.hpp"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <algorithm>

#include "app/Shell/StatusGlyph.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/GlyphSweep.hpp"
#include "platform/App/StatusNotifierItem.hpp"

namespace tallowmere::app {
namespace {

constexpr int iconSize = 64;
// The sweep redraws the icon this often; every frame travels to the tray host over the bus.
constexpr int sweepFramesPerSecond = 15;
// A click this soon after the panel closed belongs to the close.
constexpr std::int64_t reopenGuardMilliseconds = 250;
// The widest clock the item shows, so that a host keeps the item's width as the seconds go by.
constexpr const char* widestClock = "00:00:00";

// An X11 tray shows a picture only: the glyph over the clock, the clock as wide as the picture.
QImage withClock(const QImage& glyph, const QString& clock, QColor colour) {
  QImage picture(glyph.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const int side = picture.width();
  // A 64-pixel picture gives the glyph 36 pixels and leaves 28 below it for the clock.
  const int glyphSide = side * 9 / 16;
  painter.drawImage(QRect((side - glyphSide) / 2, 0, glyphSide, glyphSide), glyph);
  QFont font = QApplication::font();
  font.setBold(true);
  font.setPixelSize(side - glyphSide);
  const int widest = QFontMetrics(font).horizontalAdvance(clock);
  // Text too wide for the picture shrinks in proportion: 112 pixels wide at size 28, with 64 to
  // fill, becomes size 16. The floor of 1 is there because a font takes no pixel size of zero.
  if (widest > side) font.setPixelSize(std::max(1, font.pixelSize() * side / widest));
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QRect(0, glyphSide, side, side - glyphSide), Qt::AlignCenter, clock);
  return picture;
}

}  // namespace

bool StatusItem::trayIsAvailable() {
  return platform::StatusNotifierItem::hostIsPresent() || QSystemTrayIcon::isSystemTrayAvailable();
}

StatusItem::StatusItem(std::shared_ptr<AppRecording> model, Hooks hooks, const std::string& busAddress)
    : model_(std::move(model)), hooks_(std::move(hooks)) {
  if (!hooks_.now) {
    // The lambda shares ownership of the timer, so the default clock counts milliseconds from here
    // for as long as the hook lives. From now on hooks_.now can be called without a test.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    hooks_.now = [clock] { return std::int64_t(clock->elapsed()); };
  }
  // A tray host on the bus shows our own item, whose title and label Qt's tray icon cannot set.
  if (platform::StatusNotifierItem::hostIsPresent(busAddress))
    notifier_ = platform::StatusNotifierItem::make("tallowmere",
                                                   {.activate =
                                                        [this](int, int) {
                                                          // Queued, so toggle runs from the event loop and not
                                                          // inside the notifier's own callback. With this as
                                                          // the context, a call still waiting is dropped when
                                                          // the item is destroyed.
                                                          QMetaObject::invokeMethod(
                                                              this, [this] { toggle(); }, Qt::QueuedConnection);
                                                        }},
                                                   busAddress);
  // Reached both when no host was found and when make gave nothing, so exactly one of notifier_
  // and icon_ is set afterwards.
  if (!notifier_) {
    icon_ = std::make_unique<QSystemTrayIcon>();
    icon_->setObjectName("statusItem");
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
      if (reason == QSystemTrayIcon::Trigger) toggle();
    });
  }
  sweep_.setInterval(1000 / sweepFramesPerSecond);
  connect(&sweep_, &QTimer::timeout, this, [this] { drawFrame(); });
  observation_ = model_->changeNotifier().observe([this] { refresh(); });
  refresh();
  // Shown last, because a tray icon needs a picture first and refresh has just set it.
  if (icon_) icon_->show();
}

StatusItem::~StatusItem() = default;

// A StatusNotifierItem's host tells no place for the item.
QRect StatusItem::geometry() const { return icon_ ? icon_->geometry() : QRect(); }

QString StatusItem::toolTip() const { return tip_; }

void StatusItem::toggle() {
  if (hooks_.panelIsShown && hooks_.panelIsShown()) {
    if (hooks_.closePanel) hooks_.closePanel();
    return;
  }
  // After a close noted at 1000, a click at 1250 is still ignored and one at 1251 opens the panel.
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
  // The change notifier may fire for things the item does not show; an equal status ends here.
  // shownOnce_ lets the first call through even if the status equals the default shown_, so a
  // first picture is drawn.
  if (shownOnce_ && status == shown_) return;
  const bool iconChanged = !shownOnce_ || status.icon != shown_.icon;
  shown_ = status;
  shownOnce_ = true;

  // The words of the state and, while recording, the clock; no outside text goes in here.
  QString tip = QString::fromStdString(hooks_.label ? hooks_.label(status.icon) : std::string());
  title_ = status.elapsedText ? QString::fromStdString(*status.elapsedText) : QString();
  if (status.elapsedText) tip += "\n" + title_;
  const bool wordsChanged = tip != tip_;
  tip_ = tip;
  if (wordsChanged && hooks_.wordsChangedWhileOpen && hooks_.panelIsShown && hooks_.panelIsShown())
    hooks_.wordsChangedWhileOpen();

  // A tick of the clock alone leaves the sweep's timer and phase untouched. Only a change of icon
  // starts or stops the sweep, so reducedMotion is asked at that moment and not during a
  // recording.
  if (!iconChanged) return showOnTray();
  const bool animate = status.icon == StatusIcon::recording && !(hooks_.reducedMotion && hooks_.reducedMotion());
  if (animate) {
    sweepClock_.start();
    sweep_.start();
  } else {
    sweep_.stop();
  }
  drawFrame();
}

void StatusItem::drawFrame() {
  // While recording, a stopped timer means that motion is reduced, and the glyph then keeps one
  // fixed position.
  const double position = shown_.icon != StatusIcon::recording ? 0
                          : sweep_.isActive() ? GlyphSweep::position(double(sweepClock_.elapsed()) / 1000.0)
                                              : GlyphSweep::reducedPosition;
  image_ = StatusGlyph::draw(shown_.icon, position, iconSize, QApplication::palette().color(QPalette::WindowText));
  showOnTray();
}

void StatusItem::showOnTray() {
  if (notifier_) {
    // Without a clock the title falls back to the program's name, while the label and its width
    // guide stay empty.
    const QString name = QApplication::applicationDisplayName();
    const std::string firstLine = tip_.section('\n', 0, 0).toStdString();
    notifier_->show(image_, {.title = (title_.isEmpty() ? name : title_).toStdString(),
                             .label = title_.toStdString(),
                             .labelGuide = title_.isEmpty() ? std::string() : widestClock,
                             .toolTipTitle = firstLine,
                             .toolTipText = title_.toStdString()});
    trayImage_ = image_;
    return;
  }
  const QImage picture =
      title_.isEmpty() ? image_ : withClock(image_, title_, QApplication::palette().color(QPalette::WindowText));
  // Picture and tooltip are compared separately, so a refresh that changes one does not set the
  // other again.
  if (picture != trayImage_) {
    trayImage_ = picture;
    icon_->setIcon(QIcon(QPixmap::fromImage(trayImage_)));
  }
  if (icon_->toolTip() != tip_) icon_->setToolTip(tip_);
}

}  // namespace tallowmere::app
