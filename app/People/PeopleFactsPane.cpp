/*
 * Shows the facts of whatever is selected on the people or series screen, in one scroll area.
 * showFacts() has read() gather a plain value from the model, compares it with the value last
 * shown, and builds new widgets only when the two differ. The kind of entry held in that value
 * decides which widget is made: several people, one person, one series, or a line saying nothing
 * is selected. The pane also opens the merge-into popup on behalf of a person's facts.
 */
#include "app/People/PeopleFactsPane.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "app/People/MergeIntoList.hpp"
#include "app/People/PersonFacts.hpp"
#include "app/People/SeriesFacts.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "app/UI/VerticalScroll.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/PeopleModel.hpp"

namespace tallowmere::app {

PeopleFactsPane::PeopleFactsPane(PeopleModel& model, PeopleActions actions, const L10n::Strings& strings,
                                 Appearance appearance, QWidget* parent)
    : QScrollArea(parent), model_(model), actions_(std::move(actions)), strings_(strings), appearance_(appearance) {
  setObjectName("library.factsPane");
  makeVerticalScroll(*this);
  // The second selector reaches the content widget inside the viewport, so the ground colour also
  // covers the part the facts leave free.
  setStyleSheet(QString("QScrollArea { background: %1; } QScrollArea > QWidget > QWidget { background: %1; }")
                    .arg(qColour(Palette::libraryFactsGround, appearance).name()));
}

// Builds no widgets. A selection that is empty, or whose entry the model no longer finds, leaves
// `shown` at its default, which showFacts() turns into the empty line.
PeopleFactsPane::Facts PeopleFactsPane::read(LibraryScreen screen) const {
  Facts facts;
  facts.peopleCount = model_.peopleCount();
  if (screen == LibraryScreen::series) {
    if (*model_.selectedSeries)
      if (auto entry = model_.seriesEntry(**model_.selectedSeries)) facts.shown = std::move(*entry);
    return facts;
  }
  // Two or more people count as a selection of several and take precedence. With one or none, the
  // single selected person is read instead.
  if (auto several = model_.selectedPeopleShown(); several.size() >= 2) {
    // The assignment inside the condition is meant: it keeps the first block found and stops
    // there, so one blocked person is enough to block the whole selection.
    for (const auto& person : several)
      if ((facts.block = model_.personActBlocked(person.id))) break;
    facts.shown = std::move(several);
  } else if (*model_.selectedPerson) {
    if (auto entry = model_.personEntry(**model_.selectedPerson)) {
      facts.block = model_.personActBlocked(entry->id);
      if (sharing_.partner) facts.partner = sharing_.partner(entry->id);
      facts.shown = std::move(*entry);
    }
  }
  return facts;
}

void PeopleFactsPane::showFacts(LibraryScreen screen) {
  auto facts = read(screen);
  // Leaving here keeps the present widgets, so a repeated call with nothing changed does not
  // rebuild the pane.
  if (shown_ == facts) return;
  QWidget* made = nullptr;
  if (const auto* several = std::get_if<std::vector<PersonEntry>>(&facts.shown)) {
    made = new PeopleSelectionFacts(model_, *several, actions_, strings_, appearance_);
  } else if (const auto* person = std::get_if<PersonEntry>(&facts.shown)) {
    auto* personFacts = new PersonFacts(model_, *person, actions_, strings_, appearance_);
    // The facts know only the entry and the place to open at; the pane supplies the model, actions
    // and strings the popup needs.
    personFacts->openMergeInto = [this](const PersonEntry& entry, const QRect& anchor) {
      openMergeInto(entry, anchor);
    };
    made = personFacts;
    // The sharing block needs all three: a partner for this person, an agreement with that
    // partner, and a builder for the block. Otherwise the person's facts stand alone.
    if (facts.partner && facts.partner->agreement && sharing_.facts) {
      // The sharing block under the person's own facts.
      auto* both = new QWidget;
      auto* column = new QVBoxLayout(both);
      column->setContentsMargins(0, 0, 0, 0);
      column->addWidget(personFacts);
      auto* block = sharing_.facts(*facts.partner);
      block->setContentsMargins(14, 0, 14, 12);
      column->addWidget(block);
      column->addStretch(1);
      made = both;
    }
  } else if (const auto* series = std::get_if<SeriesEntry>(&facts.shown)) {
    made = new SeriesFacts(model_, *series, strings_, appearance_);
  } else {
    auto* line = new QLabel(QString::fromStdString(strings_.words(L10n::factsPaneNoRecord)));
    line->setObjectName("library.speakers.empty");
    line->setTextFormat(Qt::PlainText);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setFont(Typography::callout());
    line->setStyleSheet(QString("color: %1;").arg(qColour(Palette::librarySecondaryText, appearance_).name()));
    made = line;
  }
  // The new widget was made without a parent, and the scroll area takes ownership of it here,
  // deleting the one before.
  setWidget(made);  // the earlier facts go with it
  // Moved only now, because the pointers used in the branches above point into `facts`.
  shown_ = std::move(facts);
}

// The popup deletes itself when it closes, so no pointer to it is kept. As a child of the pane, it
// also goes when the pane does.
void PeopleFactsPane::openMergeInto(const PersonEntry& person, const QRect& anchor) {
  auto* list = new MergeIntoList(model_, person, actions_, strings_, appearance_, this);
  list->popUp(anchor);
}

}  // namespace tallowmere::app
