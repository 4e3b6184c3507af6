/*
 * Lays out one mark as two lines: a play button with the words, then the links to move or remove
 * it. What is shown is read from the mark while the row is built; the handlers here do not alter
 * it but call the function in `acts_` for the press, if one was given. Moving takes an extra step
 * through a menu, whose attendees are asked for when it opens.
 */
#include "app/FactsPane/MomentRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Record/LinkButton.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

using A = L10n::Argument;

QLabel* momentWords(const QString& words, const PaletteColour& colour, Appearance appearance, QWidget* parent) {
  // A long name goes on to the next line rather than past the pane's edge.
  return plainTextLabel(words, Typography::subheadline(), qColour(colour, appearance), parent);
}

}  // namespace

MomentRow::MomentRow(const Mark& mark, Acts acts, const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), mark_(mark), acts_(std::move(acts)), strings_(strings) {
  // The mark's id, in capitals, goes into the object names so that the rows and their buttons can
  // be told apart; a lookup by name has to use the same capitals.
  const QString id = QString::fromStdString(mark.markID.text()).toUpper();
  setObjectName("library.moment." + id);
  auto* column = columnOn(this, 2);

  auto* first = innerRow(8);
  auto* play = new QToolButton(this);
  play->setObjectName("library.moment.play." + id);
  play->setAutoRaise(true);
  // One button serves for both starting and stopping. Only its icon and spoken name depend on
  // `playing`; the press calls `acts_.play` either way, so whoever supplies that function has to
  // tell the two apart.
  play->setIcon(style()->standardIcon(mark.playing ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
  play->setFixedSize(18, 18);
  play->setAccessibleName(qText(strings.words(mark.playing ? L10n::stop : L10n::playThisMark)));
  connect(play, &QToolButton::clicked, this, [this] {
    if (acts_.play) acts_.play();
  });
  first->addWidget(play);
  // Worked out before the branch, because the spoken name below needs the time even while the mark
  // plays and the visible line leaves it out.
  const std::string time = ElapsedClock::panel(mark.time);
  if (mark.playing) {
    auto* playing = momentWords(qText(strings.fill(L10n::playingVoiceFormat, {A::text("name", mark.name)})),
                                Palette::librarySecondaryText, appearance, this);
    playing->setObjectName("library.moment.progress");
    first->addWidget(playing, 1);
  } else {
    first->addWidget(momentWords(qText(time), Palette::librarySecondaryText, appearance, this));
    auto* named = momentWords(qText(strings.fill(L10n::markedAsFormat, {A::text("name", mark.name)})), Palette::label,
                              appearance, this);
    named->setObjectName("library.moment.name");
    first->addWidget(named, 1);
  }
  // The same in both states, so a screen reader hears the time and the name whether or not the
  // mark is playing.
  setAccessibleName(
      qText(strings.fill(L10n::markLineSpokenFormat, {A::text("time", time), A::text("name", mark.name)})));
  column->addLayout(first);

  auto* second = innerRow(8, {24, 0, 0, 0});
  // A mark that cannot move gets no link at all rather than a disabled one; removing is offered in
  // either case.
  if (mark.canMove) {
    auto* move = new LinkButton(qText(strings.words(L10n::moveTo)), Typography::subheadline(), appearance, this);
    move->setObjectName("library.moment.move." + id);
    // The link itself is passed on, as the menu opens beneath it.
    connect(move, &QPushButton::clicked, this, [this, move] { chooseTarget(move); });
    second->addWidget(move);
  }
  auto* remove = new LinkButton(qText(strings.words(L10n::remove)), Typography::subheadline(), appearance, this);
  remove->setObjectName("library.moment.remove." + id);
  connect(remove, &QPushButton::clicked, this, [this] {
    if (acts_.remove) acts_.remove();
  });
  second->addWidget(remove);
  // Takes up the spare width, so the links stay together at the leading edge.
  second->addStretch(1);
  column->addLayout(second);
}

// The attendees the mark can be given to, under a heading naming its time; the menu closes
// before the mark moves.
void MomentRow::chooseTarget(QWidget* from) {
  // A new menu for each press. It belongs to the row, so without deletion on close the used menus
  // would pile up for as long as the row lives.
  auto* menu = new QMenu(this);
  menu->setObjectName("library.moment.targets");
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addSection(qText(strings_.fill(L10n::moveTitleFormat, {A::text("time", ElapsedClock::panel(mark_.time))})));
  // With no `targets` function the list is empty, and the menu opens with its heading alone.
  for (const auto& attendee : acts_.targets ? acts_.targets() : std::vector<RecordingDetails::Attendee>{}) {
    auto* item = menu->addAction(qText(attendee.name));
    item->setObjectName(qText("library.moment.target." + attendee.name));
    // The id is copied into the handler: the pick comes after this method has returned, when the
    // loop's attendee is no longer there to refer to.
    connect(item, &QAction::triggered, this, [this, menu, id = attendee.id] {
      menu->close();
      if (acts_.move) acts_.move(id);
    });
  }
  // Opens at the link's lower left corner, given in screen coordinates, and returns at once
  // without waiting for a pick.
  menu->popup(from->mapToGlobal(QPoint(0, from->height())));
}

}  // namespace tallowmere::app
