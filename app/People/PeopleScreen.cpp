/*
 * Lays out the people screen and keeps it in step with the people model. Input from the controls
 * is written to the model; the model's change notifier then leads to refresh(), which rereads the
 * state and passes it to the head, the controls, the result line and the list. The row state is
 * one object shared by reference with the list view and its delegate, so selection, hover and
 * rename are written there before the repaint. While the screen is hidden a change only marks it
 * stale, and showing it catches up.
 */
#include "app/People/PeopleScreen.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/People/FindBox.hpp"
#include "app/People/MergeIntoList.hpp"
#include "app/People/PeopleLineView.hpp"
#include "app/People/PeopleListModel.hpp"
#include "app/People/PeopleListView.hpp"
#include "app/People/PersonNameEditor.hpp"
#include "app/People/ScreenHead.hpp"
#include "app/People/SortMenu.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/PeopleWords.hpp"

namespace tallowmere::app {

PeopleScreen::PeopleScreen(PeopleModel& model, PeopleActions actions, const L10n::Strings& strings,
                           Appearance appearance, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)), strings_(strings), appearance_(appearance) {
  setObjectName("library.people");
  setAccessibleName(qWords(strings, L10n::sidebarPeople));
  const QString secondary = QString("color: %1;").arg(qColour(Palette::librarySecondaryText, appearance).name());

  auto* column = columnOn(this, 0);
  head_ = new ScreenHead(qWords(strings, L10n::screenBack), qWords(strings, L10n::sidebarPeople), "library.people.head",
                         appearance, this);
  head_->goBack = [this] { model_.closeScreen(); };
  column->addWidget(head_);

  auto* controls = innerRow(10, {24, 0, 24, 8});
  find_ = new FindBox(qWords(strings, L10n::peopleFindPrompt), "library.people.find", appearance, this);
  // textEdited is emitted for edits by the user and not for text set by code, so the text
  // refresh() puts in the box is not sent back to the model.
  connect(find_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.peopleFind.set(text.toStdString()); });
  sort_ = new SortMenu(strings, "library.people.sort", appearance, this);
  sort_->chosen = [this](PeopleSort sort) { model_.peopleSort.set(sort); };
  auto* showLabel = plainTextLabel(qWords(strings, L10n::peopleShowLabel), Typography::callout(), this, false);
  showLabel->setStyleSheet(secondary);
  show_ = new QComboBox(this);
  show_->setObjectName("library.people.show");
  show_->setAccessibleName(showLabel->text());
  show_->setFont(Typography::callout());
  show_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The order of the entries must match the values of PeopleShow, since the index is cast to that
  // type and back. A new entry in the middle needs its value at the same place.
  for (const L10n::Key key :
       {L10n::peopleShowEveryone, L10n::peopleShowSpoke, L10n::peopleShowListOnly, L10n::peopleShowSharing})
    show_->addItem(qWords(strings, key));
  // activated reports only choices made by the user, so setCurrentIndex() in refresh() does not
  // write to the model again.
  connect(show_, &QComboBox::activated, this,
          [this](int index) { model_.peopleShow.set(static_cast<PeopleShow>(index)); });
  controls->addWidget(find_);
  controls->addStretch(1);
  controls->addWidget(sort_);
  controls->addWidget(showLabel);
  controls->addWidget(show_);
  column->addLayout(controls);

  line_ = new PeopleLineView(model, strings, appearance, this);
  column->addWidget(line_);
  refusal_ = plainTextLabel({}, Typography::callout(), this);
  refusal_->setObjectName("library.people.refusal");
  refusal_->setStyleSheet(secondary);
  refusal_->setContentsMargins(24, 0, 24, 8);
  refusal_->hide();
  column->addWidget(refusal_);

  rows_ = new PeopleListModel(strings, this);
  // The members are passed, not the constructor's parameter: the list keeps references to them,
  // and the parameter has already been moved from.
  list_ = new PeopleListView(model, *rows_, state_, actions_, strings, appearance, this);
  list_->delegate().makeEditor = [this](QWidget* parent, int) -> QWidget* {
    auto* editor = new PersonNameEditor(model_, actions_, strings_, appearance_, parent);
    editor->rowHeight = list_->delegate().rowHeight();
    return editor;
  };
  // The row arrives in the coordinates of the list's viewport and is mapped to the screen, where
  // the popup is placed beside it.
  list_->openMergeInto = [this](const PersonEntry& entry, const QRect& row) {
    auto* popup = new MergeIntoList(model_, entry, actions_, strings_, appearance_, this);
    popup->popUp(QRect(list_->viewport()->mapToGlobal(row.topLeft()), row.size()));
  };
  column->addWidget(list_, 1);

  // Filled when first shown and kept up to date while shown: listing every person costs a walk of
  // the whole library's links, and the window is made with this screen hidden behind the records.
  observation_ = model.changeNotifier().observe([this] { refreshIfShown(); });
}

// However many changes arrive while the screen is hidden, they cost one refresh when it is next
// shown.
void PeopleScreen::refreshIfShown() {
  if (isVisible())
    refresh();
  else
    stale_ = true;
}

void PeopleScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) refresh();
}

// The observer captures this object, so it is cancelled before the members it would touch are
// destroyed.
PeopleScreen::~PeopleScreen() { observation_.cancel(); }

PersonNameEditor* PeopleScreen::editor() const { return editor_; }

// The canvas is painted here and shows through the list, whose own background is transparent.
void PeopleScreen::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), qColour(Palette::libraryCanvas, appearance_));
}

// The order of the steps matters. The selection is counted from the new rows before they are moved
// into the list model; the hovered row is checked and the rename field placed only after the
// update, because both depend on the rows now listed.
void PeopleScreen::refresh() {
  stale_ = false;
  const auto agreements = model_.sharingAgreements();
  std::vector<SharingAgreement> partners;
  for (const auto& [person, agreement] : agreements) partners.push_back(agreement);
  head_->setHead(QString::fromStdString(*model_.peopleShow == PeopleShow::sharing
                                            ? PeopleWords::peopleHeadSharing(strings_, partners, model_.peopleCount())
                                            : PeopleWords::peopleHead(strings_, model_.peopleCount())));
  find_->showText(QString::fromStdString(*model_.peopleFind));
  sort_->showSort(*model_.peopleSort);
  if (show_->currentIndex() != static_cast<int>(*model_.peopleShow))
    show_->setCurrentIndex(static_cast<int>(*model_.peopleShow));
  line_->refresh();
  const auto& refusal = *model_.peopleRefusal;
  refusal_->setVisible(refusal.has_value());
  if (refusal) refusal_->setText(QString::fromStdString(PeopleWords::refusal(strings_, *refusal)));

  auto rows = model_.peopleRows();
  // A multi-selection is drawn while at least two of its people are listed; else the one person.
  int shownSelected = 0;
  for (const auto& row : rows) shownSelected += model_.selectedPeople->contains(row.id) ? 1 : 0;
  // With A, B and C selected and a find text that leaves A and B, the count is 2 and all three ids
  // are kept. If only A is left, the count is 1, the set starts empty and the model's single
  // selected person, if there is one, is added.
  state_.selected = shownSelected >= 2 ? *model_.selectedPeople : std::set<base::UUID>{};
  if (shownSelected < 2 && *model_.selectedPerson) state_.selected.insert(**model_.selectedPerson);
  rows_->update(std::move(rows), model_.listedRecordCount(), agreements);
  // A shorter list can leave the hovered row past its end, where looking up its entry would be out
  // of range.
  if (state_.hoverRow >= rows_->rowCount()) state_.hoverRow = -1;
  refreshRename();
  // Selection, hover and rename live in the row state and not in the model's items, so a change to
  // them sends no dataChanged; the whole viewport is repainted instead.
  list_->viewport()->update();
}

// The rename field is the renamed person's persistent editor: opened while the model renames a
// listed person, closed when the rename ends; the row grows while the merge offer shows.
void PeopleScreen::refreshRename() {
  const auto renaming = *model_.renamingPerson;
  const int row = renaming ? rows_->rowOf(*renaming) : -1;
  // The editor also goes when another person is renamed, or when the renamed one drops out of the
  // list, for example through the find text.
  if (editor_ && (editorFor_ != renaming || row < 0)) {
    // The view can close the editor only through an index. If its person is no longer listed there
    // is none, so the widget is deleted directly, and later, in case one of its own events led
    // here.
    if (const int was = editorFor_ ? rows_->rowOf(*editorFor_) : -1; was >= 0)
      list_->closePersistentEditor(rows_->index(was));
    else
      editor_->deleteLater();
    editor_ = nullptr;
  }
  // A renamed person who is not listed counts as no rename here. Once listed again, the person
  // gets a new editor, even though the model's rename never ended.
  state_.renaming = row >= 0 ? renaming : std::nullopt;
  editorFor_ = state_.renaming;
  if (row < 0) {
    state_.editorHeight = 0;
    return;
  }
  const QModelIndex index = rows_->index(row);
  if (!editor_) {
    list_->openPersistentEditor(index);
    editor_ = qobject_cast<PersonNameEditor*>(list_->indexWidget(index));
    list_->scrollTo(index);
  }
  // Without an editor of the expected type there is nothing to size or place.
  if (!editor_) return;
  const int height = editor_->refresh();
  // The delegate is told only of a real change, and the shared height is written first so that it
  // works from the new value.
  if (height != state_.editorHeight) {
    state_.editorHeight = height;
    list_->delegate().heightChanged(index);
  }
  // The row is given from 0, 0 and not from its place in the viewport, because the field is
  // positioned within the editor, which has its own coordinates.
  editor_->placeField(list_->delegate().nameFieldRect(QRect(0, 0, list_->visualRect(index).width(), height)));
}

}  // namespace tallowmere::app
