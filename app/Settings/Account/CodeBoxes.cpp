/*
 * Shows a code as a row of single-digit fields and keeps them in step with digits_, the one record
 * of what has been entered. A user's edit goes through edited() to CodeEntry::edit, which gives
 * back the new digits and says where focus should go. The boxes are then rewritten from those
 * digits, the callback hears the joined code if it changed, and focus moves last, from a
 * zero-delay timer.
 */
#include "app/Settings/Account/CodeBoxes.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

#include "app/UI/FieldSelection.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {

CodeBoxes::CodeBoxes(const Look& look, std::string code, std::function<void(const std::string&)> changed,
                     QWidget* parent)
    : QWidget(parent), look_(look), digits_(CodeEntry::fromCode(code)), changed_(std::move(changed)) {
  auto* row = rowOn(this, 8);
  auto font = Typography::weighted(Typography::title3(), QFont::Medium);
  font.setStyleHint(QFont::Monospace);
  for (std::size_t i = 0; i < CodeEntry::length; ++i) {
    auto* box = new QLineEdit(this);
    const auto position = static_cast<std::int64_t>(i + 1);
    // Positions count from 1 although the array counts from 0: boxes_[0] is account.field.code.1.
    box->setObjectName(QString("account.field.code.%1").arg(position));
    box->setAccessibleName(
        qText(look.strings.fill(L10n::accountCodeDigitFormat, {L10n::Argument::count("position", position)})));
    box->setAlignment(Qt::AlignCenter);
    box->setFont(font);
    box->setFixedSize(32, 32);
    // The hints only steer input methods such as on-screen keyboards. No length limit or validator
    // is set, so a paste reaches edited() whole and CodeEntry::edit sorts it out.
    box->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    connect(box, &QLineEdit::textEdited, this, [this, i](const QString& text) { edited(i, text); });
    boxes_[i] = box;
    row->addWidget(box);
  }
  row->addStretch(1);
  // Both calls walk boxes_, whose pointers are null until the loop above has filled them.
  showDigits();
  dress();
}

void CodeBoxes::setRefused(bool refused) {
  if (refused_ == refused) return;
  refused_ = refused;
  dress();
}

void CodeBoxes::edited(std::size_t index, const QString& text) {
  const auto edit = CodeEntry::edit(digits_, index, text.toStdString());
  digits_ = edit.digits;
  // The box that took a paste or a second digit shows only its own digit again.
  showDigits();
  if (edit.changed && changed_) changed_(code());
  QPointer<CodeBoxes> self(this);
  switch (edit.focus) {
    case CodeEntry::Focus::stays:
      break;
    case CodeEntry::Focus::next:
      // After the field has finished its own edit: on to the next box, or past the last one.
      QTimer::singleShot(0, this, [self, index] {
        if (!self) return;
        auto* box = self->boxes_[index];
        // Focus that went elsewhere before the timer fired is left where it is.
        if (!box->hasFocus()) return;
        // With six boxes, index 4 moves on to box 5, while index 5 fails this test and goes on to
        // the search below.
        if (index + 1 < CodeEntry::length) {
          // The Tab reason makes QLineEdit select its content, so a digit typed there replaces the
          // old one.
          self->boxes_[index + 1]->setFocus(Qt::TabFocusReason);
          return;
        }
        // Past the sixth box: the sheet's next control that takes the keyboard.
        for (auto* next = box->nextInFocusChain(); next && next != box; next = next->nextInFocusChain()) {
          // The focus chain is a ring, so the search ends back at this box if no visible, enabled
          // control takes Tab.
          if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
          }
        }
      });
      break;
    case CodeEntry::Focus::spread:
      QTimer::singleShot(0, this, [self] {
        if (!self) return;
        auto* last = self->boxes_[CodeEntry::length - 1];
        last->setFocus(Qt::OtherFocusReason);
        FieldSelection::settle(last, FieldSelection::Wanted::caretAtEnd);
      });
      break;
  }
}

void CodeBoxes::showDigits() {
  for (std::size_t i = 0; i < CodeEntry::length; ++i) {
    const auto shown = QString::fromStdString(digits_[i]);
    // A box that already shows its digit is left alone, since setText would move its caret.
    if (boxes_[i]->text() == shown) continue;
    QSignalBlocker quiet(boxes_[i]);
    boxes_[i]->setText(shown);
  }
}

void CodeBoxes::dress() {
  // HexArgb keeps the alpha channel, which the plain colour name would drop.
  const auto edge = look_.colour(refused_ ? Palette::errorBorder : Palette::separator).name(QColor::HexArgb);
  const auto style =
      QString("QLineEdit { color: %1; background: %2; border: 1px solid %3; border-radius: 6px; padding: 0; }")
          .arg(look_.colour(Palette::label).name(QColor::HexArgb),
               look_.colour(Palette::cardFill).name(QColor::HexArgb), edge);
  for (auto* box : boxes_) box->setStyleSheet(style);
}

}  // namespace tallowmere::app::settings
