/*
 * Shows a row with a name and an asking link for each partner, and hides itself when there are
 * none. Each show() with a changed list empties the column and fills it again; a press hands the
 * partner's ID to the offer callback and changes nothing here.
 */
#include "app/Sharing/EveryMeetingOfferRows.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QVBoxLayout>

#include "app/Record/LinkButton.hpp"
#include "app/Sharing/SharingLine.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

EveryMeetingOfferRows::EveryMeetingOfferRows(const L10n::Strings& strings, Appearance appearance,
                                             std::function<void(const base::UUID&)> offer, QWidget* parent)
    : QWidget(parent),
      strings_(strings),
      appearance_(appearance),
      offer_(std::move(offer)),
      column_(new QVBoxLayout(this)) {
  setObjectName("library.factsPane.everyMeeting");
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(4);
  hide();
}

void EveryMeetingOfferRows::show(const std::vector<Partner>& partners) {
  // An empty list goes on even when nothing changed; it clears no rows and ends in hiding the
  // widget.
  if (partners == partners_ && !partners.empty()) return;
  partners_ = partners;
  // takeAt() hands over the layout item but does not delete its widget, so both are deleted here.
  while (auto* item = column_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const auto& partner : partners_) {
    auto [row, line] = rowWidget(10);
    line->addWidget(sharingLine(QString::fromStdString(partner.name), Typography::callout(),
                                Palette::librarySecondaryText, appearance_, nullptr, false));
    auto* ask = new LinkButton(QString::fromStdString(strings_.words(L10n::everyMeetingOffer)), Typography::callout(),
                               appearance_);
    ask->setObjectName("library.factsPane.everyMeeting.offer");
    // Every link shows the same words, so the spoken name adds the partner to tell them apart.
    ask->setAccessibleName(QString::fromStdString(
        strings_.fill(L10n::everyMeetingOfferLabelFormat, {L10n::Argument::text("name", partner.name)})));
    // The ID is copied, because partners_ is replaced while the widget lives on.
    connect(ask, &QPushButton::clicked, this, [this, id = partner.personID] {
      if (offer_) offer_(id);
    });
    line->addWidget(ask);
    line->addStretch(1);
    column_->addWidget(row);
  }
  setVisible(!partners_.empty());
}

}  // namespace tallowmere::app
