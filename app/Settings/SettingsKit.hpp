#pragma once

#include <QFrame>
#include <QString>
#include <functional>
#include <string>

#include "app/UI/QtText.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Key.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QFont;
class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace tallowmere::app::settings {

// What every settings view draws with: the program's words and the appearance in force.
struct Look {
  const L10n::Strings& strings;
  Appearance appearance;

  QString words(L10n::Key key) const;
  QColor colour(const PaletteColour& colour) const;
};

using app::qText;

// A label that shows its text as plain text, never as markup, in the given font and colour.
QLabel* plainLabel(const Look& look, const QString& text, const QFont& font, const PaletteColour& colour,
                   const char* objectName = nullptr, bool wraps = false);
void setColour(QWidget* widget, const Look& look, const PaletteColour& colour);
// The two standing styles of the settings' words: a row's title (body, in the label colour) and
// the quieter line that explains or qualifies it (callout, in the card's secondary colour).
QLabel* titleLabel(const Look& look, const QString& text, const char* objectName = nullptr, bool wraps = false);
QLabel* secondaryLabel(const Look& look, const QString& text, const char* objectName = nullptr, bool wraps = false);

// A rectangle one point high across its container, in the separator colour.
QFrame* rule(const Look& look, const char* objectName = nullptr);

// The button looks of the settings: small bordered (secondary), small filled (accent), destructive,
// and a link.
void smallBordered(QPushButton* button, const Look& look);
void smallFilled(QPushButton* button, const Look& look);
void destructive(QPushButton* button, const Look& look);
void linkStyled(QPushButton* button, const Look& look);
// A small bordered button of its own size that Return never presses; a click runs `action` while
// `context` lives.
QPushButton* smallButton(const Look& look, const QString& words, const char* objectName, const QObject& context,
                         std::function<void()> action);

// A tab of the window: 480 points wide whatever the language, on the window's ground.
// The width of every tab of the settings window.
inline constexpr int tabWidth = 480;
void dressAsTab(QWidget& tab, const Look& look);

// An on/off switch with its words hidden: the row's text says what it switches.
QCheckBox* switchControl(const Look& look, const QString& spokenLabel, const char* objectName);

// Sets the checked state without telling the switch's own listeners.
void showChecked(QAbstractButton* button, bool checked);

}  // namespace tallowmere::app::settings
