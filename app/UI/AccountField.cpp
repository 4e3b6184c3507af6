/*
 * Builds the labelled field of the account sheets and the refusal label that can stand alone. A
 * field keeps its explanatory line and its refusal apart and shows one of them in a single label
 * underneath, the refusal first. Setting either refreshes that label, and a changed refusal also
 * repaints the field's edge. The last appearance is remembered, so these later changes are painted
 * in the current colours.
 */
#include "app/UI/AccountField.hpp"

#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

namespace {

void paintAccountFieldWords(QWidget* widget, const PaletteColour& colour, Appearance appearance) {
  setWordsColour(widget, qColour(colour, appearance));
}

}  // namespace

AccountRefusal::AccountRefusal(const QString& text, Appearance appearance, QWidget* parent) : QLabel(parent) {
  setObjectName("account.refusal");
  setTextFormat(Qt::PlainText);
  setText(text);
  setWordWrap(true);
  setFont(Typography::subheadline());
  setLook(appearance);
}

void AccountRefusal::setLook(Appearance appearance) { paintAccountFieldWords(this, Palette::errorText, appearance); }

// An empty optional hides the label, so a layout gives it no room; an empty string that is present
// still shows it.
void AccountRefusal::setSentence(const std::optional<QString>& sentence) {
  setText(sentence.value_or(QString{}));
  setVisible(sentence.has_value());
}

AccountField::AccountField(const L10n::Strings& strings, Appearance appearance, L10n::Key label, const char* identifier,
                           Options options, QWidget* parent)
    : QWidget(parent),
      appearance_(appearance),
      label_(new QLabel(this)),
      field_(new QLineEdit(this)),
      under_(new QLabel(this)) {
  auto* column = columnOn(this, 4);

  label_->setTextFormat(Qt::PlainText);
  label_->setText(qWords(strings, label));
  label_->setFont(Typography::callout());
  // The field carries the label's words for assistive technologies; the label itself stays silent.
  label_->setAccessibleName({});
  // The buddy link lets a mnemonic in the label move the keyboard to the field.
  label_->setBuddy(field_);
  column->addWidget(label_);

  field_->setObjectName(identifier);
  if (options.secure) field_->setEchoMode(QLineEdit::Password);
  if (options.placeholder) field_->setPlaceholderText(qWords(strings, *options.placeholder));
  field_->setFont(options.monospaced ? Typography::fixedWidthFont() : Typography::body());
  // No completion, prediction or correction of addresses, passwords and keys.
  field_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  field_->setAccessibleName(qWords(strings, options.accessibilityText.value_or(label)));
  column->addWidget(field_);

  under_->setTextFormat(Qt::PlainText);
  under_->setWordWrap(true);
  under_->setFont(Typography::subheadline());
  under_->hide();
  column->addWidget(under_);
  // Last, because it colours the label, the field and the line underneath, which must all exist by
  // now.
  setLook(appearance);
}

void AccountField::setText(const QString& text) {
  // Setting a line edit's text moves the cursor to the end and clears the undo history, so the
  // same text is left alone.
  if (field_->text() != text) field_->setText(text);
}

void AccountField::setLine(std::optional<QString> line) {
  line_ = std::move(line);
  showUnder();
}

void AccountField::setRefusal(std::optional<QString> refusal) {
  // An unchanged refusal stops here, which spares the field a new style sheet.
  if (refusal_ == refusal) return;
  refusal_ = std::move(refusal);
  showUnder();
  // The edge depends on whether there is a refusal, so the field is painted again. setLine needs
  // no such step.
  setLook(appearance_);
}

void AccountField::showUnder() {
  // The line is kept while a refusal covers it: with line "A", setting refusal "B" shows "B", and
  // clearing the refusal brings "A" back.
  const auto& shown = refusal_ ? refusal_ : line_;
  // The name follows what is shown, so the label can be found by its present role.
  under_->setObjectName(refusal_ ? "account.refusal" : "account.field.line");
  under_->setText(shown.value_or(QString{}));
  under_->setVisible(shown.has_value());
  paintAccountFieldWords(under_, refusal_ ? Palette::errorText : Palette::cardSecondaryText, appearance_);
}

void AccountField::setLook(Appearance appearance) {
  appearance_ = appearance;
  paintAccountFieldWords(label_, Palette::label, appearance);
  paintAccountFieldWords(under_, refusal_ ? Palette::errorText : Palette::cardSecondaryText, appearance);
  const auto edge = qColour(refusal_ ? Palette::errorBorder : Palette::fieldEdge, appearance);
  field_->setStyleSheet(QString("QLineEdit { color: %1; background: %2; border: 1px solid %3; border-radius: 6px;"
                                " padding: 3px 6px; selection-background-color: %4; }")
                            .arg(qColour(Palette::label, appearance).name(QColor::HexArgb),
                                 qColour(Palette::cardFill, appearance).name(QColor::HexArgb),
                                 edge.name(QColor::HexArgb),
                                 qColour(Palette::librarySelectionFocused, appearance).name(QColor::HexArgb)));
}

}  // namespace tallowmere::app
