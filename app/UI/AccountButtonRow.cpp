/*
 * Builds the foot of an account sheet and the secondary buttons that stand in it. The Cancel
 * button is a secondary button with fixed words and name, and each secondary button gets its look
 * from one dressing function, which can be called again when the appearance changes.
 */
#include "app/UI/AccountButtonRow.hpp"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/UI/Layouts.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

AccountButtonRow::AccountButtonRow(std::vector<QWidget*> leading, std::vector<QWidget*> trailing, QWidget* parent)
    : QWidget(parent) {
  auto* row = rowOn(this, 8);
  for (auto* widget : leading) row->addWidget(widget, 0, Qt::AlignVCenter);
  // The stretch takes all the spare width, so the trailing buttons keep to the far edge even when
  // nothing leads.
  row->addStretch(1);
  for (auto* widget : trailing) row->addWidget(widget, 0, Qt::AlignVCenter);
}

void dressAccountSecondaryButton(QPushButton* button, Appearance appearance) {
  // Written with the alpha first, as Qt style sheets read eight-digit colours; the plain name
  // would drop the opacity, such as the 0.7 of the pressed fill.
  const auto css = [&](const PaletteColour& colour) { return qColour(colour, appearance).name(QColor::HexArgb); };
  button->setFont(Typography::callout());
  button->setStyleSheet(QString("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 6px;"
                                " padding: 2px 9px; min-height: 18px; }"
                                "QPushButton:pressed { background: %4; }"
                                "QPushButton:focus { border: 2px solid %5; }"
                                "QPushButton:disabled { color: %6; }")
                            .arg(css(Palette::label), css(Palette::cardFill), css(Palette::separator),
                                 css(Palette::cardFill.withOpacity(0.7)), css(Palette::focusRing),
                                 css(Palette::tertiaryLabel)));
}

QPushButton* accountSecondaryButton(const QString& text, Appearance appearance, const char* identifier) {
  // Made without a parent: the caller owns it until a layout or widget takes it over.
  auto* button = new QPushButton(text);
  button->setObjectName(identifier);
  // Push buttons in a dialog are auto-default unless told otherwise, and would then take Return
  // while focused.
  button->setAutoDefault(false);
  button->setDefault(false);
  dressAccountSecondaryButton(button, appearance);
  return button;
}

QPushButton* accountCancelButton(const L10n::Strings& strings, Appearance appearance) {
  return accountSecondaryButton(QString::fromStdString(strings.words(L10n::cancel)), appearance,
                                "account.sheet.cancel");
}

}  // namespace tallowmere::app
