/*
 * Asks which of several people remains when they are merged, and reports the answer through a
 * callback. `kept_` carries the answer throughout: firstKept() sets it before the widgets are
 * made, the radio buttons change it, and the merge button hands it over. When the user is among
 * the people there are no radio buttons, so `kept_` stays as it was first set. Cancelling closes
 * the sheet without calling back.
 */
#include "app/People/MergePeopleSheet.hpp"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/People/MergePersonSheet.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/PeopleWords.hpp"

namespace tallowmere::app {

// The user wins whatever the record counts are. Otherwise the strict comparison lets only a larger
// count replace the leader: with 4, 9 and 9 records, the second person is returned. An empty list
// gives a default UUID.
base::UUID MergePeopleSheet::firstKept(const std::vector<PersonEntry>& people) {
  for (const auto& person : people)
    if (person.isUser) return person.id;
  const PersonEntry* most = nullptr;
  for (const auto& person : people)
    if (!most || person.records() > most->records()) most = &person;
  return most ? most->id : base::UUID{};
}

// `kept_` is worked out from the member `people_`, not from the parameter, which has been moved
// from by then. This needs `people_` to be declared before `kept_`.
MergePeopleSheet::MergePeopleSheet(std::vector<PersonEntry> people, const L10n::Strings& strings,
                                   std::function<void(const base::UUID& kept)> merge, Appearance appearance,
                                   QWidget* parent)
    : QDialog(parent), people_(std::move(people)), kept_(firstKept(people_)) {
  setObjectName("library.people.mergePeopleSheet");
  // With a parent, only that window and its ancestors are blocked; without one, there is no window
  // to attach to and the whole application is.
  setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  const QString heading = QString::fromStdString(PeopleWords::mergeSheetHeading(strings, people_));
  setWindowTitle(heading);
  setAccessibleName(heading);
  setFixedWidth(420);
  const QString secondary =
      QString("color: %1;").arg(qColour(Palette::secondaryLabel, appearance).name(QColor::HexArgb));
  auto* column = columnOn(this, 8, {20, 20, 20, 20});
  // The dialog keeps to the layout's size hint, so its height follows the wrapped texts and the
  // number of choices, and it cannot be resized by hand.
  column->setSizeConstraint(QLayout::SetFixedSize);
  column->addWidget(mergeSheetWrapped(heading, Typography::weighted(Typography::body(), QFont::DemiBold), this));
  bool withUser = false;
  for (const auto& person : people_) withUser = withUser || person.isUser;
  // In this case `choices_` stays null, so callers of choices() must check for it.
  if (withUser) {
    auto* kept = mergeSheetWrapped(QString::fromStdString(PeopleWords::mergeSheetYouKept(strings, people_)),
                                   Typography::callout(), this);
    kept->setObjectName("library.people.merge.youKept");
    kept->setStyleSheet(secondary);
    column->addWidget(kept);
  } else {
    const QString choose = QString::fromStdString(strings.words(L10n::peopleMergeSheetChoose));
    auto* words = mergeSheetWrapped(choose, Typography::callout(), this);
    words->setStyleSheet(secondary);
    column->addWidget(words);
    choices_ = new QButtonGroup(this);
    auto* group = new QWidget(this);
    group->setObjectName("library.people.merge.keep");
    group->setAccessibleName(choose);
    auto* radios = new QVBoxLayout(group);
    radios->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < people_.size(); ++i) {
      auto* radio = new QRadioButton(QString::fromStdString(PeopleWords::mergeSheetChoice(strings, people_[i])), group);
      radio->setChecked(people_[i].id == kept_);
      // The button's id is the person's index in `people_`, and the click handler below uses it to
      // look the person up. The order of `people_` must therefore not change while the sheet is
      // open.
      choices_->addButton(radio, int(i));
      radios->addWidget(radio);
    }
    // idClicked comes from clicks, not from the setChecked() above; the first choice needs no
    // signal because `kept_` already holds it.
    connect(choices_, &QButtonGroup::idClicked, this, [this](int id) { kept_ = people_[std::size_t(id)].id; });
    column->addWidget(group);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QString::fromStdString(strings.words(L10n::libraryDeleteCancel)), this);
  cancel->setObjectName("question.cancel");
  // An auto-default button takes over Return when it has the focus. With that off, Merge stays the
  // default.
  cancel->setAutoDefault(false);
  merge_ = new CautionButton(QString::fromStdString(strings.words(L10n::peopleMergeButton)), appearance, this);
  merge_->setObjectName("library.people.sheet.confirm");
  merge_->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(merge_, &QPushButton::clicked, this, [this, merge = std::move(merge)] {
    // Copied before the sheet closes, so the callback gets the choice as it stood at the click and
    // not a reference into the sheet.
    const auto kept = kept_;
    accept();
    if (merge) merge(kept);
  });
  buttons->addWidget(cancel);
  buttons->addWidget(merge_);
  column->addLayout(buttons);
}

base::UUID MergePeopleSheet::kept() const { return kept_; }

}  // namespace tallowmere::app
