#pragma once

#include <QWidget>
#include <vector>

#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QPushButton;

namespace tallowmere::app {

// The foot of an account sheet: the leading side (a busy line or a secondary button), a flexible
// space, and the trailing buttons (Cancel, then the primary button), vertically centred, 8 apart.
class AccountButtonRow : public QWidget {
 public:
  AccountButtonRow(std::vector<QWidget*> leading, std::vector<QWidget*> trailing, QWidget* parent = nullptr);
};

// A bordered secondary button: its words in the callout font on the card fill with a thin edge.
// Never the dialog's default button, so Return always reaches the primary button.
QPushButton* accountSecondaryButton(const QString& text, Appearance appearance, const char* identifier);
void dressAccountSecondaryButton(QPushButton* button, Appearance appearance);

// The sheets' Cancel: "account.sheet.cancel", never disabled.
QPushButton* accountCancelButton(const L10n::Strings& strings, Appearance appearance);

}  // namespace tallowmere::app
