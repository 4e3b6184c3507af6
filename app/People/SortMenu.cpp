/*
 * Shows a label and a combo box of four sort orders and passes the user's choice on through the
 * chosen callback. The item's index and the PeopleSort value are converted straight into each
 * other, in both directions.
 */
#include "app/People/SortMenu.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

SortMenu::SortMenu(const L10n::Strings& strings, const QString& identifier, Appearance appearance, QWidget* parent)
    : QWidget(parent) {
  auto* row = rowOn(this, 10);
  const QString sortBy = QString::fromStdString(strings.words(L10n::peopleSortBy));
  auto* label = plainTextLabel(sortBy, Typography::callout(), this, false);
  label->setStyleSheet(QString("color: %1;").arg(qColour(Palette::librarySecondaryText, appearance).name()));
  menu_ = new QComboBox(this);
  menu_->setObjectName(identifier);
  menu_->setAccessibleName(sortBy);
  menu_->setFont(Typography::callout());
  menu_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // The order of these keys must match the numeric values of PeopleSort. Moving or inserting one
  // alone would make an item stand for another order.
  for (const L10n::Key key :
       {L10n::peopleSortName, L10n::peopleSortMostRecords, L10n::peopleSortMostRecent, L10n::peopleSortMostTime})
    menu_->addItem(QString::fromStdString(strings.words(key)));
  // activated is sent for a choice by the user, not for setCurrentIndex, so showSort does not call
  // chosen.
  connect(menu_, &QComboBox::activated, this, [this](int index) {
    if (chosen) chosen(static_cast<PeopleSort>(index));
  });
  row->addWidget(label);
  row->addWidget(menu_);
}

void SortMenu::showSort(PeopleSort sort) {
  if (menu_->currentIndex() != static_cast<int>(sort)) menu_->setCurrentIndex(static_cast<int>(sort));
}

}  // namespace tallowmere::app
