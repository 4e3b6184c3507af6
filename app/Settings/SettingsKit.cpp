/*
 * Builds and styles the small widgets the settings tabs are made of. Every helper turns palette
 * entries into fixed colours for the look's appearance when it is called, so a widget must be
 * styled again to follow another appearance. Labels and check boxes are coloured through their
 * palette, push buttons through a style sheet. The buttons, rules and switches created here have
 * no parent: the caller must place them in a layout or own them.
 */
#include "app/Settings/SettingsKit.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <optional>

#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

QString Look::words(L10n::Key key) const { return qText(strings.words(key)); }
QColor Look::colour(const PaletteColour& colour) const { return qColour(colour, appearance); }

// Which palette role a widget draws its words in depends on its class and style, so all three text
// roles get the same colour. `palette()` gives a copy, which takes effect only when set back.
void setColour(QWidget* widget, const Look& look, const PaletteColour& colour) {
  auto palette = widget->palette();
  palette.setColor(QPalette::WindowText, look.colour(colour));
  palette.setColor(QPalette::Text, look.colour(colour));
  palette.setColor(QPalette::ButtonText, look.colour(colour));
  widget->setPalette(palette);
}

QLabel* plainLabel(const Look& look, const QString& text, const QFont& font, const PaletteColour& colour,
                   const char* objectName, bool wraps) {
  auto* label = plainTextLabel(text, font, nullptr, wraps);
  // A wrapped label's height depends on its width: it takes the width on offer and is not squeezed
  // below the height it asks for, which would cut off lines.
  if (wraps) label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  if (objectName) label->setObjectName(objectName);
  setColour(label, look, colour);
  return label;
}

QLabel* titleLabel(const Look& look, const QString& text, const char* objectName, bool wraps) {
  return plainLabel(look, text, Typography::body(), Palette::label, objectName, wraps);
}

QLabel* secondaryLabel(const Look& look, const QString& text, const char* objectName, bool wraps) {
  return plainLabel(look, text, Typography::callout(), Palette::cardSecondaryText, objectName, wraps);
}

QFrame* rule(const Look& look, const char* objectName) {
  auto* line = new QFrame;
  line->setFixedHeight(1);
  // A plain widget does not paint its own ground; with this on, Qt fills it with the palette's
  // Window colour, which is what makes the line visible.
  line->setAutoFillBackground(true);
  auto palette = line->palette();
  palette.setColor(QPalette::Window, look.colour(Palette::separator));
  line->setPalette(palette);
  if (objectName) line->setObjectName(objectName);
  line->setAccessibleName({});
  return line;
}

namespace {

// Keeps the alpha, which the default `name()` drops: red at alpha 128 becomes #80ff0000.
// Translucent fills depend on it.
QString css(const QColor& colour) { return colour.name(QColor::HexArgb); }

// The shared sheet behind the bordered, filled and destructive looks. It replaces whatever sheet
// the button had, so the last look applied wins.
void styled(QPushButton* button, const Look& look, const PaletteColour& words, const PaletteColour& fill,
            const std::optional<PaletteColour>& edge, int padding, int height) {
  const auto border = edge ? QString("1px solid %1").arg(css(look.colour(*edge))) : QString("none");
  // Each `arg` call fills the lowest placeholders still open, so the calls must stay in the order
  // of the numbers. `min-height` counts the content alone: for a height of 22 it is 18, and the
  // 2px of padding above and below bring it back to 22; an edge adds 1px on each side.
  button->setStyleSheet(QString("QPushButton { color: %1; background: %2; border: %3; border-radius: 6px;"
                                " padding: 2px %4px; min-height: %5px; }"
                                "QPushButton:pressed { background: %6; }"
                                "QPushButton:disabled { color: %7; background: %8; }")
                            .arg(css(look.colour(words)), css(look.colour(fill)), border)
                            .arg(padding)
                            .arg(height - 4)
                            .arg(css(look.colour(fill.withOpacity(0.7))), css(look.colour(Palette::tertiaryLabel)),
                                 css(look.colour(Palette::disabledFill))));
  // Reached with Tab but not focused by a click, so pressing the button leaves the keyboard focus
  // where it was.
  button->setFocusPolicy(Qt::TabFocus);
}

}  // namespace

void smallBordered(QPushButton* button, const Look& look) {
  button->setFont(Typography::callout());
  styled(button, look, Palette::label, Palette::cardFill, Palette::separator, 9, 22);
}

QPushButton* smallButton(const Look& look, const QString& words, const char* objectName, const QObject& context,
                         std::function<void()> action) {
  auto* button = new QPushButton(words);
  button->setObjectName(objectName);
  button->setAutoDefault(false);
  smallBordered(button, look);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Tied to `context`, the connection ends with it, even if the button lives longer. `action` must
  // hold a callable: an empty function throws when called.
  QObject::connect(button, &QPushButton::clicked, &context, [action = std::move(action)] { action(); });
  return button;
}

void smallFilled(QPushButton* button, const Look& look) {
  // Sets no font, unlike the other button looks: the button keeps the one it has.
  styled(button, look, Palette::onAccent, Palette::accent, std::nullopt, 9, 22);
}

// The desktop has no destructive colours of its own: ours are the error words on a tint of them.
void destructive(QPushButton* button, const Look& look) {
  button->setFont(Typography::body());
  styled(button, look, Palette::errorText, Palette::errorRing, std::nullopt, 14, 24);
}

void linkStyled(QPushButton* button, const Look& look) {
  button->setFont(Typography::subheadline());
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QString("QPushButton { color: %1; text-decoration: underline; border: none; padding: 0;"
                                " background: transparent; }")
                            .arg(css(look.colour(Palette::accent))));
}

void dressAsTab(QWidget& tab, const Look& look) {
  tab.setFixedWidth(tabWidth);
  tab.setAutoFillBackground(true);
  auto palette = tab.palette();
  palette.setColor(QPalette::Window, look.colour(Palette::windowBackground));
  tab.setPalette(palette);
}

QCheckBox* switchControl(const Look& look, const QString& spokenLabel, const char* objectName) {
  auto* box = new QCheckBox;
  box->setObjectName(objectName);
  box->setAccessibleName(spokenLabel);
  setColour(box, look, Palette::label);
  return box;
}

void showChecked(QAbstractButton* button, bool checked) {
  if (button->isChecked() == checked) return;
  // `setChecked` emits `toggled`, which a listener could take for the person's own change. Signals
  // raised while the blocker lives are dropped, not delivered later, and it lifts at the end of
  // the function.
  QSignalBlocker quiet(button);
  button->setChecked(checked);
}

}  // namespace tallowmere::app::settings
