#include "app/Record/PlayerBar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

namespace {

QString clock(double seconds) { return QString::fromStdString(ElapsedClock::panel(seconds)); }

// The play and pause glyphs in the bar's own colour, so they read in every appearance.
QIcon glyph(bool pause, const QColor& colour) {
  QPixmap picture(QSize(44, 44));
  picture.setDevicePixelRatio(2);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  if (pause) {
    painter.drawRoundedRect(QRectF(6, 5, 3.5, 12), 1, 1);
    painter.drawRoundedRect(QRectF(12.5, 5, 3.5, 12), 1, 1);
  } else {
    painter.drawPolygon(QPolygonF({QPointF(7, 4.5), QPointF(17.5, 11), QPointF(7, 17.5)}));
  }
  return QIcon(picture);
}

void setIfChanged(QLabel& label, const QString& text) {
  if (label.text() != text) label.setText(text);
}

}  // namespace

PlayerBar::PlayerBar(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
                     QWidget* parent)
    : QWidget(parent), library_(std::move(library)), strings_(strings), appearance_(appearance) {
  setObjectName("library.player");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 0);
  row->setSpacing(10);
  play_ = new QToolButton(this);
  play_->setObjectName("library.player.play");
  play_->setAutoRaise(true);
  play_->setFixedSize(22, 22);
  connect(play_, &QToolButton::clicked, this, [this] { library_->togglePlayback(); });
  position_ = new QLabel(this);
  position_->setObjectName("library.player.time");
  position_->setTextFormat(Qt::PlainText);
  length_ = new QLabel(this);
  length_->setObjectName("library.player.length");
  length_->setTextFormat(Qt::PlainText);
  for (QLabel* label : {position_, length_}) label->setFont(Typography::subheadline());
  stripSlot_ = new QWidget(this);
  stripSlot_->setMinimumWidth(120);
  stripSlot_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  new QHBoxLayout(stripSlot_);
  stripSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  row->addWidget(play_);
  row->addWidget(position_);
  row->addWidget(length_);
  row->addWidget(stripSlot_, 1);
  setFixedHeight(36);
  setAppearance(appearance);
}

void PlayerBar::setStrip(QWidget* strip) { stripSlot_->layout()->addWidget(strip); }

void PlayerBar::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, qColour(Palette::label, appearance));
  position_->setPalette(colours);
  colours.setColor(QPalette::WindowText, qColour(Palette::librarySecondaryText, appearance));
  length_->setPalette(colours);
  play_->setIcon(QIcon());  // drawn again in the new colour at the next refresh
}

void PlayerBar::refresh() {
  LibraryPlayer& player = library_->app().player();
  const bool failed = player.state() == LibraryPlayer::State::failed;
  const bool pause = player.isPlaying() || library_->playWhenFetched.get();
  if (pause != showsPause_ || play_->icon().isNull()) {
    showsPause_ = pause;
    play_->setIcon(glyph(pause, qColour(Palette::label, appearance_)));
    play_->setIconSize(QSize(22, 22));
    play_->setAccessibleName(QString::fromStdString(strings_.words(pause ? L10n::playerPause : L10n::playerPlay)));
  }
  play_->setEnabled(!failed);
  const double length = library_->open() ? library_->open()->length : 0;
  // The clock reserves the width of the length's text, its widest form.
  const QFont font = player.isPlaying() ? Typography::weighted(Typography::subheadline(), QFont::DemiBold)
                                        : Typography::subheadline();
  if (position_->font() != font) position_->setFont(font);
  if (length_->text() != clock(length)) {
    length_->setText(clock(length));
    position_->setMinimumWidth(QFontMetrics(Typography::weighted(Typography::subheadline(), QFont::DemiBold))
                                   .horizontalAdvance(clock(length)));
  }
  setIfChanged(*position_, clock(player.position()));
}

}  // namespace tallowmere::app
