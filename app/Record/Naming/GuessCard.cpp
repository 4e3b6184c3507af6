/*
 * Builds a small card that offers one proposed name with the time it was heard at, and passes its
 * two buttons on to callbacks. The owner sets the callbacks, fills the card through showGuess,
 * then asks for its natural height and places it. The time given with the guess is kept, so the
 * play button starts from the guess last shown.
 */
#include "app/Record/Naming/GuessCard.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/RoundedBox.hpp"
#include "app/UI/Typography.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

GuessCard::GuessCard(const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), strings_(strings), appearance_(appearance) {
  setObjectName("library.guess.card");
  setFixedWidth(cardWidth);
  auto* column = columnOn(this, 8, {10, 10, 10, 10});
  auto* first = innerRow(8);
  play_ = new QPushButton(QStringLiteral("▶"), this);
  play_->setObjectName("library.guess.play");
  play_->setAccessibleName(QString::fromStdString(strings.words(L10n::turnPlayFromHere)));
  // The side of 18 goes with the style sheet's radius of 9, half of it, which makes the button a
  // circle; change the two together.
  play_->setFixedSize(18, 18);
  play_->setFont(Typography::weighted(Typography::caption(), QFont::Bold));
  play_->setCursor(Qt::PointingHandCursor);
  play_->setStyleSheet(
      QString("QPushButton { border: none; border-radius: 9px; padding: 0; background: %1; color: %2; }")
          .arg(qColour(Palette::accent, appearance).name(), qColour(Palette::onAccent, appearance).name()));
  // The callback and the time are read at the click, so both may be set after construction, and an
  // unset callback does nothing.
  connect(play_, &QPushButton::clicked, this, [this] {
    if (playFrom) playFrom(at_);
  });
  proposal_ = plainTextLabel({}, Typography::body(), this);
  proposal_->setObjectName("library.guess.proposal");
  proposal_->setStyleSheet(QString("color: %1;").arg(qColour(Palette::label, appearance).name()));
  first->addWidget(play_, 0, Qt::AlignTop);
  first->addWidget(proposal_, 1);
  column->addLayout(first);
  keep_ = new QPushButton(QString::fromStdString(strings.words(L10n::keepThisName)), this);
  keep_->setObjectName("library.guess.keep");
  keep_->setDefault(true);
  connect(keep_, &QPushButton::clicked, this, [this] {
    if (keep) keep();
  });
  column->addWidget(keep_, 0, Qt::AlignLeft);
  auto* keys = plainTextLabel(QString::fromStdString(strings.words(L10n::guessKeys)), Typography::subheadline(), this);
  keys->setStyleSheet(QString("color: %1;").arg(qColour(Palette::librarySecondaryText, appearance).name()));
  column->addWidget(keys);
  // A child that is not hidden would appear together with its parent, before there is a guess to
  // show.
  hide();
}

void GuessCard::showGuess(const std::string& name, double at) {
  // Stored even when the words turn out the same, since two times can read alike on the clock and
  // still differ.
  at_ = at;
  const QString words = QString::fromStdString(L10n::proposalMark(strings_, name, {ElapsedClock::panel(at)}));
  // Setting the text anew would cost a layout and a repaint for nothing when the same guess is
  // shown again.
  if (proposal_->text() != words) proposal_->setText(words);
}

QString GuessCard::proposal() const { return proposal_->text(); }

int GuessCard::naturalHeight() const {
  // A layout that has no height depending on its width answers -1 here; the size hint then gives
  // the height.
  return layout()->heightForWidth(cardWidth) > 0 ? layout()->heightForWidth(cardWidth) : sizeHint().height();
}

void GuessCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintRoundedBox(painter, rect(), 7, qColour(Palette::cardFill, appearance_), qColour(Palette::separator, appearance_),
                  0.5);
}

}  // namespace tallowmere::app
