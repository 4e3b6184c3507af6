/*
 * Lays out the facts column for one selected person or for several. Each panel is built once in
 * its constructor and nothing here updates it afterwards, so changed data needs a new widget.
 * Texts come from the strings and PeopleWords, blocks from FactsBlocks, and the buttons pass their
 * act to the people model or to a callback. Whether an act is blocked is asked while building, and
 * that answer drives the buttons, their tool tips and the reason line together. Click handlers
 * hold the model and the actions by reference, so both must outlive the panel.
 */
#include "app/People/PersonFacts.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

#include "app/People/FactsBlocks.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtText.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/PeopleWords.hpp"

namespace tallowmere::app {

namespace {

// "Never", or "In 3 records".
QString personFactsIn(const L10n::Strings& strings, std::int64_t count) {
  // Zero, or anything below it, takes its own wording, so the format is filled with 1 or more.
  if (count < 1) return qWords(strings, L10n::peopleFactsNever);
  return qText(strings.fill(L10n::peopleFactsInRecordsFormat,
                            {L10n::Argument::text("records", PeopleWords::records(strings, count))}));
}

}  // namespace

PersonFacts::PersonFacts(PeopleModel& model, const PersonEntry& entry, const PeopleActions& actions,
                         const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent) {
  setObjectName("library.people.facts");
  const QString name = qText(PeopleWords::name(strings, entry));
  setAccessibleName(name);
  auto* column = columnOn(this, 8, {14, 14, 14, 14});
  const auto& locale = strings.locale();
  column->addWidget(FactsBlocks::heading(name, entry.isUser ? qWords(strings, L10n::peopleYou) : QString(),
                                         qWords(strings, L10n::peopleFactsSubtitle), appearance, this));
  column->addWidget(FactsBlocks::facts(
      qWords(strings, L10n::peopleFactsRecords),
      {{qWords(strings, L10n::peopleFactsRecords), qText(strings.number(entry.records()))},
       {qWords(strings, L10n::peopleFactsTime), qText(DisplayFormats::shortLength(entry.seconds, locale))},
       {qWords(strings, L10n::peopleFactsLast),
        entry.last ? qText(DisplayFormats::rowDay(*entry.last, locale)) : QStringLiteral("–")}},
      appearance, this));
  column->addWidget(
      FactsBlocks::facts(qWords(strings, L10n::peopleFactsPart),
                         {{qWords(strings, L10n::peopleFactsSpoke), personFactsIn(strings, entry.spokeIn)},
                          {qWords(strings, L10n::peopleFactsOnList), personFactsIn(strings, entry.onListIn)},
                          {qWords(strings, L10n::peopleFactsVoice),
                           qWords(strings, entry.hasVoice ? L10n::peopleFactsSaved : L10n::peopleFactsNone)}},
                         appearance, this));
  // Without records the block is left out entirely. The handler copies the id because entry is
  // only a reference to the caller's object and may be gone by the time of a click.
  if (entry.records() > 0)
    column->addWidget(FactsBlocks::records(
        model, strings, qWords(strings, L10n::peopleFactsTheirRecords), entry.recordIDs,
        qText(PeopleWords::showRecords(strings, entry)), "library.people.facts.show",
        [&model, id = entry.id] { model.showRecords(LibraryListFilter{LibraryListFilter::Person{id}}); }, appearance,
        this));
  // The order of the tests matters: the user is taken first, so the user's own hint shows even
  // when they have no records. Another person gets the merge and undo hints with one record or
  // more, and the sentence with their name at zero.
  QString hint;
  if (entry.isUser)
    hint = qWords(strings, L10n::peopleFactsYou);
  else if (entry.records() > 0)
    hint = qWords(strings, L10n::peopleMergeHint) + " " + qWords(strings, L10n::peopleUndoHint);
  else
    hint = qText(strings.fill(L10n::peopleFactsNoRecordsFormat, {L10n::Argument::text("name", entry.name)}));
  column->addWidget(FactsBlocks::words(hint, appearance, this));

  // One answer serves all the buttons below. An empty block means the acts can run; then there is
  // no reason, the tool tips are empty and no reason line is added.
  const auto block = model.personActBlocked(entry.id);
  const auto reason = PeopleWords::block(strings, block);
  // Escaped because a Qt tool tip shows text that looks like markup as rich text; the label
  // further down gets the plain words.
  const QString tip = reason ? qText(*reason).toHtmlEscaped() : QString();
  // The facts column is too narrow for the three buttons in a row: they stand one under another.
  auto [buttons, row] = columnWidget(2, {}, this);
  row->setAlignment(Qt::AlignLeft);
  auto* rename = FactsBlocks::button(qWords(strings, L10n::peopleRename), "library.people.facts.rename", buttons);
  connect(rename, &QPushButton::clicked, this, [&model, id = entry.id] { model.beginPersonRename(id); });
  row->addWidget(rename);
  if (!entry.isUser) {
    auto* into = FactsBlocks::button(qWords(strings, L10n::peopleMergeInto), "library.people.facts.mergeInto", buttons);
    // The callback is read at the click, not here, because the owner can set openMergeInto only
    // after the constructor has returned. It receives a copy of the entry and the button's
    // rectangle in screen coordinates.
    connect(into, &QPushButton::clicked, this, [this, into, entry] {
      if (openMergeInto) openMergeInto(entry, QRect(into->mapToGlobal(QPoint(0, 0)), into->size()));
    });
    // Merging needs somebody to merge into: with a peopleCount() of 1 the button stays disabled
    // even when nothing is blocked. It is also disabled when no askMergeInto callback was given.
    into->setEnabled(!block && model.peopleCount() >= 2 && actions.askMergeInto);
    into->setToolTip(tip);
    row->addWidget(into);
    auto* remove = FactsBlocks::button(qWords(strings, L10n::peopleDeleteMenu), "library.people.facts.delete", buttons);
    connect(remove, &QPushButton::clicked, this, [&model, &actions, entry] {
      // A person with no records is deleted at once, without a question. With one record or more
      // the model words the question and the window asks it; nothing is deleted in this handler
      // then.
      if (entry.records() == 0) {
        model.deletePerson(entry.id);
        return;
      }
      if (const auto question = model.deleteQuestion(entry.id); question && actions.askPerson)
        actions.askPerson(*question);
    });
    remove->setEnabled(!block);
    remove->setToolTip(tip);
    row->addWidget(remove);
  }
  rename->setEnabled(!block);
  rename->setToolTip(tip);
  column->addWidget(buttons);
  if (reason) {
    auto* blocked = FactsBlocks::words(qText(*reason), appearance, this);
    blocked->setObjectName("library.people.facts.blocked");
    column->addWidget(blocked);
  }
  column->addStretch(1);
}

QPushButton* PersonFacts::button(const char* identifier) const {
  // Searches all descendants by object name and answers null when there is none. For the user, the
  // merge-into and delete identifiers find nothing, since those buttons are not created.
  return findChild<QPushButton*>(QString::fromLatin1(identifier));
}

PeopleSelectionFacts::PeopleSelectionFacts(PeopleModel& model, const std::vector<PersonEntry>& people,
                                           const PeopleActions& actions, const L10n::Strings& strings,
                                           Appearance appearance, QWidget* parent)
    : QWidget(parent) {
  setObjectName("library.people.selection");
  const QString count = qText(
      strings.fill(L10n::peopleSelectedCountFormat, {L10n::Argument::count("count", std::int64_t(people.size()))}));
  setAccessibleName(count);
  auto* column = columnOn(this, 8, {14, 14, 14, 14});
  std::vector<std::string> names;
  // A set, so a record shared by several people counts once: one person in records A and B and
  // another in B and C give 3, not 4.
  std::set<base::UUID> records;
  std::vector<base::UUID> ids;
  std::optional<PersonActBlock> block;
  for (const auto& person : people) {
    names.push_back(person.name);
    ids.push_back(person.id);
    records.insert(person.recordIDs.begin(), person.recordIDs.end());
    if (!block) block = model.personActBlocked(person.id);  // the first blocked person's reason
  }
  auto* heading = FactsBlocks::heading(count, {}, qText(strings.list(names)), appearance, this);
  // The heading must contain a widget named "facts.name", as the result is used without a null
  // test. After this line that widget answers only to its new name.
  heading->findChild<QWidget*>("facts.name")->setObjectName("library.people.selected.count");
  column->addWidget(heading);
  column->addWidget(FactsBlocks::words(
      qText(
          strings.fill(L10n::peopleSelectedInAllFormat,
                       {L10n::Argument::text("records", PeopleWords::records(strings, std::int64_t(records.size())))})),
      appearance, this));
  column->addWidget(FactsBlocks::words(qWords(strings, L10n::peopleSelectedSentence), appearance, this));
  const auto reason = PeopleWords::block(strings, block);
  auto* merge = FactsBlocks::button(qWords(strings, L10n::peopleMergeSeveral), "library.people.mergeSeveral", this);
  // One blocked person is enough to disable the merge of the whole selection.
  merge->setEnabled(!block && actions.askToMergePeople);
  merge->setToolTip(reason ? qText(*reason).toHtmlEscaped() : QString());
  // The ids are copied in the order of the selection given, so the handler does not depend on the
  // caller's vector.
  connect(merge, &QPushButton::clicked, this, [&actions, ids] {
    if (actions.askToMergePeople) actions.askToMergePeople(ids);
  });
  column->addWidget(merge, 0, Qt::AlignLeft);
  if (reason) column->addWidget(FactsBlocks::words(qText(*reason), appearance, this));
  column->addStretch(1);
}

}  // namespace tallowmere::app
