/*
 * Puts the questions that come before deleting or merging people, and passes the confirmed act to
 * the model. actions() hands out callbacks that lead back into this object; each builds a sheet
 * with its texts and a confirm callback, and open() shows it without waiting. Since the asking
 * method has returned long before the answer comes, the confirm callbacks carry their ids by
 * value.
 */
#include "app/People/PeopleQuestions.hpp"

#include <QDialog>

#include "app/Library/DestructiveQuestionSheet.hpp"
#include "app/People/MergePeopleSheet.hpp"
#include "app/People/MergePersonSheet.hpp"
#include "app/UI/QtText.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/PeopleWords.hpp"

namespace tallowmere::app {

PeopleQuestions::PeopleQuestions(PeopleModel& model, const L10n::Strings& strings, Appearance appearance,
                                 QWidget& window)
    : model_(model), strings_(strings), appearance_(appearance), window_(window) {}

// The callbacks capture this object, so it must outlive every copy of the returned actions. The
// first two differ only in the source they pass on, which reaches the model with a merge and is
// not used for a deletion.
PeopleActions PeopleQuestions::actions() {
  PeopleActions actions;
  actions.askPerson = [this](const PersonQuestion& q) { askPerson(q, PersonMergeSource::rename); };
  actions.askMergeInto = [this](const PersonQuestion& q) { askPerson(q, PersonMergeSource::menu); };
  actions.askToMergePeople = [this](const std::vector<base::UUID>& people) { askToMergePeople(people); };
  return actions;
}

void PeopleQuestions::open(QDialog* sheet) {
  // The sheet frees itself when closed. shown_ is a QPointer and turns null at that moment, so
  // nothing has to reset it.
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  shown_ = sheet;
  sheet->open();
}

void PeopleQuestions::askPerson(const PersonQuestion& question, PersonMergeSource from) {
  if (const auto* remove = std::get_if<PersonQuestion::Delete>(&question.value)) {
    const auto texts = PeopleWords::question(strings_, question, std::nullopt, std::nullopt);
    DestructiveQuestionSheet::Question ask;
    ask.title = QString::fromStdString(texts.title);
    ask.message = QString::fromStdString(texts.message);
    ask.act = qWords(strings_, L10n::peopleDeleteButton);
    ask.actIdentifier = "library.people.sheet.confirm";
    ask.cancel = qWords(strings_, L10n::libraryDeleteCancel);
    ask.confirm = [this, person = remove->person] { model_.deletePerson(person); };
    open(new DestructiveQuestionSheet(std::move(ask), &window_));
    return;
  }
  // Whatever is not a deletion must be a merge here; std::get throws if the variant holds anything
  // else.
  const auto& merge = std::get<PersonQuestion::Merge>(question.value);
  const auto texts =
      PeopleWords::question(strings_, question, model_.personEntry(merge.person), model_.personEntry(merge.into));
  open(new MergePersonSheet(
      QString::fromStdString(texts.title), QString::fromStdString(texts.message),
      qWords(strings_, L10n::libraryDeleteCancel), qWords(strings_, L10n::peopleMergeButton),
      [this, merge, from] { model_.mergePerson(merge.person, merge.into, from); }, appearance_, &window_));
}

void PeopleQuestions::askToMergePeople(const std::vector<base::UUID>& people) {
  std::vector<PersonEntry> entries;
  for (const auto& id : people)
    if (auto entry = model_.personEntry(id)) entries.push_back(std::move(*entry));
  if (entries.size() < 2) return;
  // The ids are collected first because the entries are moved into the sheet below. Only people
  // the model still knows are among them.
  std::vector<base::UUID> ids;
  for (const auto& entry : entries) ids.push_back(entry.id);
  open(new MergePeopleSheet(
      std::move(entries), strings_,
      [this, ids](const base::UUID& kept) {
        // The person kept is the target, so it must not be among those merged: with A, B and C
        // listed and B kept, A and C are merged into B.
        std::vector<base::UUID> merged;
        for (const auto& id : ids)
          if (id != kept) merged.push_back(id);
        model_.mergePeople(merged, kept, PersonMergeSource::selection);
      },
      appearance_, &window_));
}

}  // namespace tallowmere::app
