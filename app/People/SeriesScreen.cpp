/*
 * Assembles the series screen and keeps it in step with the people model. User input goes one way:
 * the back button, the find box, the sort menu and the list each call or set something on the
 * model. Changes come back through one observation that runs refresh, which rewrites every
 * changing part from the model's current state. The widgets thus keep no state of their own that
 * the model would have to ask for.
 */
#include "app/People/SeriesScreen.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/People/FindBox.hpp"
#include "app/People/ScreenHead.hpp"
#include "app/People/SeriesListModel.hpp"
#include "app/People/SeriesListView.hpp"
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

SeriesScreen::SeriesScreen(PeopleModel& model, const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), model_(model), strings_(strings), appearance_(appearance) {
  setObjectName("library.series");
  setAccessibleName(qWords(strings, L10n::seriesTitle));
  auto* column = columnOn(this, 0);
  head_ = new ScreenHead(qWords(strings, L10n::screenBack), qWords(strings, L10n::seriesTitle), "library.series.head",
                         appearance, this);
  head_->goBack = [this] { model_.closeScreen(); };
  column->addWidget(head_);
  controls_ = new QWidget(this);
  auto* controls = rowOn(controls_, 10, {24, 0, 24, 8});
  find_ = new FindBox(qWords(strings, L10n::seriesFindPrompt), "library.series.find", appearance, controls_);
  // textEdited fires for the user's typing only, not for text set by code, so showing the model's
  // find text in refresh does not write it back.
  connect(find_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.seriesFind.set(text.toStdString()); });
  sort_ = new SortMenu(strings, "library.series.sort", appearance, controls_);
  sort_->chosen = [this](PeopleSort sort) { model_.seriesSort.set(sort); };
  controls->addWidget(find_);
  controls->addStretch(1);
  controls->addWidget(sort_);
  column->addWidget(controls_);
  empty_ = plainTextLabel(qWords(strings, L10n::seriesEmpty), Typography::body(), this);
  empty_->setObjectName("library.series.empty");
  empty_->setContentsMargins(24, 0, 24, 0);
  empty_->setStyleSheet(QString("color: %1;").arg(qColour(Palette::librarySecondaryText, appearance).name()));
  column->addWidget(empty_);
  // The view takes the row model by reference, so the rows must exist first.
  rows_ = new SeriesListModel(strings, this);
  list_ = new SeriesListView(model, *rows_, appearance, this);
  column->addWidget(list_, 1);
  column->addStretch(0);
  // Observing comes after the widgets are built, because refresh uses them all. The direct call
  // then fills the screen without waiting for a first change.
  observation_ = model.changeNotifier().observe([this] { refresh(); });
  refresh();
}

// The observer holds this object. Cancelling here, before the child widgets are destroyed, keeps a
// late change from refreshing a half-destroyed screen.
SeriesScreen::~SeriesScreen() { observation_.cancel(); }

QListView& SeriesScreen::list() const { return *list_; }

void SeriesScreen::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), qColour(Palette::libraryCanvas, appearance_));
}

void SeriesScreen::refresh() {
  const auto& all = model_.seriesEntriesAll();
  head_->setHead(QString::fromStdString(PeopleWords::seriesHead(strings_, all, model_.listedRecordCount())));
  // Judged by all series, not by the rows shown: a find text that matches nothing empties the list
  // but leaves the find box there to be cleared.
  const bool any = !all.empty();
  controls_->setVisible(any);
  list_->setVisible(any);
  empty_->setVisible(!any);
  find_->showText(QString::fromStdString(*model_.seriesFind));
  sort_->showSort(*model_.seriesSort);
  // The rows come before the hover check below, which needs the new row count.
  rows_->update(model_.seriesRowsShown());
  list_->selected = *model_.selectedSeries;
  // With the pointer on row 4 and only 3 rows left, the hover is dropped until the mouse moves
  // again.
  if (list_->hoverRow >= rows_->rowCount()) list_->hoverRow = -1;
  // The selected id and the hover are plain fields that announce no change, so the repaint is
  // asked for here.
  list_->viewport()->update();
}

}  // namespace tallowmere::app
