/*
 * Shows the outcome of the last people act as a sentence beside an undo button. The constructor
 * builds both widgets once and leaves the view hidden; refresh() then copies the line and the undo
 * state out of the model, and a click on the button goes straight back to the model. No copy of
 * that state is kept here, so the view is as current as the last refresh().
 */
#include "app/People/PeopleLineView.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "app/Record/LinkButton.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/PeopleWords.hpp"

namespace tallowmere::app {

PeopleLineView::PeopleLineView(PeopleModel& model, const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QWidget(parent), model_(model), strings_(strings) {
  auto* row = rowOn(this, 10, {24, 0, 24, 8});
  sentence_ = plainTextLabel({}, Typography::callout(), this);
  sentence_->setObjectName("library.people.line");
  sentence_->setStyleSheet(QString("color: %1;").arg(qColour(Palette::label, appearance).name()));
  undo_ = new LinkButton(QString::fromStdString(strings.words(L10n::undo)), Typography::callout(), appearance, this);
  undo_->setObjectName("library.people.line.undo");
  connect(undo_, &QPushButton::clicked, this, [this] { model_.undoPeopleAct(); });
  row->addWidget(sentence_, 1);
  row->addWidget(undo_, 0, Qt::AlignVCenter);
  hide();
}

void PeopleLineView::refresh() {
  const auto& line = *model_.peopleLine;
  setVisible(line.has_value());
  // Without a line only the visibility changes: the label keeps its old text, and sentence() would
  // still return it.
  if (!line) return;
  const QString words = QString::fromStdString(PeopleWords::line(strings_, *line));
  if (sentence_->text() != words) sentence_->setText(words);
  undo_->setVisible(line->canUndo);
  undo_->setEnabled(!model_.peopleUndoRefused());
  // Escaped because Qt shows a tooltip that looks like markup as rich text. An undo refused for
  // some other reason gets a disabled button without a tooltip.
  undo_->setToolTip(model_.peopleUndoBlocked()
                        ? QString::fromStdString(strings_.words(L10n::peopleBlockedUndo)).toHtmlEscaped()
                        : QString());
}

QString PeopleLineView::sentence() const { return sentence_->text(); }

}  // namespace tallowmere::app
