#include "app/Library/LibraryStateViews.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

}  // namespace

MessageBand::MessageBand(Appearance appearance, QWidget* parent) : QWidget(parent), appearance_(appearance) {
  setObjectName("library.message.band");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16 + 10, 10 + 10, 16 + 10, 10);
  row->setSpacing(8);
  text_ = plainLabel({}, Typography::callout(), qColour(Palette::label, appearance), this);
  text_->setObjectName("library.message");
  auto* closeButton = new QToolButton(this);
  closeButton->setObjectName("library.message.close");
  closeButton->setAutoRaise(true);
  closeButton->setText(QStringLiteral("✕"));
  connect(closeButton, &QToolButton::clicked, this, [this] {
    if (close) close();
  });
  row->addWidget(text_, 1, Qt::AlignTop);
  row->addWidget(closeButton, 0, Qt::AlignTop);
}

void MessageBand::setText(const QString& text) { text_->setText(text); }

void MessageBand::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath ground;
  ground.addRoundedRect(QRectF(rect()).adjusted(16, 10, -16, 0), 7, 7);
  painter.fillPath(ground, qColour(Palette::accentTint10, appearance_));
}

EmptyLibraryView::EmptyLibraryView(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(8);
  QFont titleFont = Typography::weighted(Typography::title3(), QFont::DemiBold);
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  titleFont.setStyleHint(QFont::Serif);
  titleFont.setFamilies({QStringLiteral("serif")});
  auto* title = plainLabel(QString::fromStdString(strings.words(L10n::libraryEmptyTitle)), titleFont,
                           qColour(Palette::label, appearance), this);
  title->setObjectName("library.empty");
  auto* detail = plainLabel(QString::fromStdString(strings.words(L10n::libraryEmptyDetail)), Typography::body(),
                            qColour(Palette::librarySecondaryText, appearance), this);
  detail->setMaximumWidth(420);
  start_ = new QPushButton(QString::fromStdString(strings.words(L10n::startRecording)), this);
  start_->setObjectName("library.empty.start");
  connect(start_, &QPushButton::clicked, this, [this] {
    if (start) start();
  });
  auto* hint = plainLabel(QString::fromStdString(strings.words(L10n::libraryEmptyImport)), Typography::callout(),
                          qColour(Palette::librarySecondaryText, appearance), this);
  hint->setObjectName("library.empty.import");
  for (auto* label : {title, detail, hint}) label->setAlignment(Qt::AlignHCenter);
  column->addStretch(1);
  column->addWidget(title, 0, Qt::AlignHCenter);
  column->addWidget(detail, 0, Qt::AlignHCenter);
  column->addWidget(start_, 0, Qt::AlignHCenter);
  column->addWidget(hint, 0, Qt::AlignHCenter);
  column->addStretch(1);
  // A hidden button keeps its room, so the words stay put when a recording starts or stops.
  QSizePolicy keepRoom = start_->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  start_->setSizePolicy(keepRoom);
}

void EmptyLibraryView::show(bool canStart, bool offersStart) {
  start_->setVisible(offersStart);
  start_->setEnabled(canStart && offersStart);
}

StateView::StateView(Appearance appearance, QWidget* parent) : QWidget(parent), appearance_(appearance) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  title_ = plainLabel({}, Typography::weighted(Typography::body(), QFont::DemiBold), QColor(), this);
  title_->setObjectName("library.state");
  title_->setAlignment(Qt::AlignHCenter);
  column->addStretch(1);
  column->addWidget(title_);
  column->addStretch(1);
}

void StateView::show(const QString& title, const PaletteColour& colour) {
  title_->setText(title);
  QPalette palette = title_->palette();
  palette.setColor(QPalette::WindowText, qColour(colour, appearance_));
  title_->setPalette(palette);
}

QString StateView::title() const { return title_->text(); }

}  // namespace tallowmere::app
