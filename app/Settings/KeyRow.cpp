/*
 * Shows one of two lines, an entry field or a saved key with its buttons, according to the kind of
 * key the setup model reports. Typing runs through edited(), which either checks at once or starts
 * a timer; Return, the timer and a paste all meet in check(), the one place that hands the text to
 * the model. The result comes back through refresh(), which works out visibility, colours and
 * messages anew from the model. The row does not subscribe to the model itself, so whoever holds
 * it has to call refresh() after a change.
 */
#include "app/Settings/KeyRow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/Settings/SettingsCard.hpp"
#include "app/UI/BusyBar.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/Typography.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::settings {
namespace {

using KeyCase = SetupModel::KeyField::Case;

// A message and whether it is drawn in the error colour; the secondary colour is used otherwise.
struct Line {
  L10n::Key key;
  bool error;
};

// Two reasons have words of their own; an unknown reason leaves the switch and gets the general
// message at the end.
L10n::Key uncheckedWords(SetupModel::KeyField::Unchecked why) {
  using Why = SetupModel::KeyField::Unchecked;
  switch (why) {
    case Why::noAnswer:
      return L10n::keyNoAnswer;
    case Why::certificateRefused:
      return L10n::keyCertificateRefused;
    case Why::unknown:
      break;
  }
  return L10n::keyCouldNotCheck;
}

// The message under the row, first match wins.
std::optional<Line> lineFor(const SetupModel::KeyField& key, bool replacementRefused) {
  // A refused replacement comes before everything else because the key's own state can still be a
  // good one: a saved, valid key would otherwise give no message at all.
  if (replacementRefused) return Line{L10n::keyReplacementNotValid, true};
  // Must stand before the tests of the state: a saved key that is being confirmed says that it is
  // being checked, whatever its last known state was.
  if (key.kind == KeyCase::saved && key.confirming) return Line{L10n::keyChecking, false};
  if (key.kind == KeyCase::notValid) return Line{L10n::keyNotValid, true};
  if (key.kind == KeyCase::saved && key.state == OpenAIKeyState::rejected) return Line{L10n::keyNotValid, true};
  if (key.kind == KeyCase::saved && key.state == OpenAIKeyState::unchecked)
    return Line{uncheckedWords(key.unchecked), false};
  // What is left needs no message here, for instance a saved valid key, which has its badge, or a
  // key under its first check, which has the busy bar beside the field.
  return std::nullopt;
}

}  // namespace

KeyRow::KeyRow(const Look& look, SetupModel& setup, QWidget* parent) : QWidget(parent), look_(look), setup_(setup) {
  setObjectName("settings.keyRow");
  // Both lines sit in one stack as the form row's single control, and refresh() shows exactly one
  // of them, so the label stays in place when they change over.
  auto* control = new QWidget;
  auto* stack = new QVBoxLayout(control);
  stack->setContentsMargins(0, 0, 0, 0);

  entryLine_ = new QWidget;
  auto* entryLine = rowOn(entryLine_, 8);
  entry_ = new QLineEdit;
  entry_->setObjectName("settings.key.field");
  entry_->setEchoMode(QLineEdit::Password);
  entry_->setPlaceholderText(look.words(L10n::keyPlaceholder));
  entry_->setAccessibleName(look.words(L10n::keyLabel));
  entry_->setFont(Typography::body());
  connect(entry_, &QLineEdit::textEdited, this, [this](const QString& text) { edited(text); });
  connect(entry_, &QLineEdit::returnPressed, this, [this] { check(); });
  entryLine->addWidget(entry_, 1);
  busy_ = busyBar(16, 16);
  entryLine->addWidget(busy_);
  checking_ = plainLabel(look, look.words(L10n::keyChecking), Typography::callout(), Palette::cardTertiaryText,
                         "settings.key.state");
  entryLine->addWidget(checking_);
  stack->addWidget(entryLine_);

  // The masked key with its badge, and the buttons under it: the row is too narrow for one line.
  savedLine_ = new QWidget;
  auto* saved = columnOn(savedLine_, 6);
  auto* maskedLine = innerRow(8);
  masked_ = titleLabel(look, {}, "settings.key.saved");
  maskedLine->addWidget(masked_);
  valid_ = plainLabel(look, QString::fromUtf8("\u2713 ") + look.words(L10n::keyValid), Typography::callout(),
                      Palette::success, "settings.key.valid");
  maskedLine->addWidget(valid_);
  maskedLine->addStretch();
  saved->addLayout(maskedLine);
  auto* savedLine = innerRow(8);
  saved->addLayout(savedLine);
  replace_ = new QPushButton(look.words(L10n::keyReplace));
  replace_->setObjectName("settings.key.replace");
  smallBordered(replace_, look);
  connect(replace_, &QPushButton::clicked, this, [this] { setup_.ownKey().replaceKey(); });
  remove_ = new QPushButton(look.words(L10n::keyRemove));
  remove_->setObjectName("settings.key.remove");
  smallBordered(remove_, look);
  connect(remove_, &QPushButton::clicked, this, [this] { setup_.ownKey().removeKey(); });
  savedLine->addWidget(replace_);
  savedLine->addWidget(remove_);
  savedLine->addStretch();
  stack->addWidget(savedLine_);

  auto* column = columnOn(this, 6);
  column->addWidget(formRow(look, look.words(L10n::keyLabel), control));
  // The left margin of 120 moves the notes in from the row's edge, while the form row above keeps
  // the full width.
  auto* notes = innerColumn(2, {120, 0, 0, 0});
  line_ = secondaryLabel(look, {}, "settings.key.line", true);
  footnote_ = plainLabel(look, look.words(L10n::keyFootnote), Typography::subheadline(), Palette::cardTertiaryText,
                         "settings.key.footnote", true);
  notes->addWidget(line_);
  notes->addWidget(footnote_);
  column->addLayout(notes);

  // The timer fires once for each start. It is a member of the row, so it ends with the row and
  // cannot call check() afterwards.
  pause_.setSingleShot(true);
  pause_.setInterval(pauseMilliseconds);
  connect(&pause_, &QTimer::timeout, this, [this] { check(); });
  refresh();
}

// Receives a person's edits only, since textEdited is not emitted when refresh() clears the field.
void KeyRow::edited(const QString& text) {
  setup_.ownKey().keyWasEdited();
  // Stopped before anything is decided, so that emptying the field also cancels the check that an
  // earlier keystroke had scheduled.
  pause_.stop();
  // A paste is told by the growth in length alone. From an empty field, 8 characters arriving
  // together are enough; with 20 characters there, the new text needs at least 28. A paste over
  // selected text of similar length therefore waits for the timer like typing.
  const bool pasted = text.size() >= previous_.size() + pastedCharacters;
  previous_ = text;
  if (pasted) {
    check();
  } else if (!text.isEmpty()) {
    // Each keystroke starts the full pause again, so the check comes only when typing has rested
    // for 1000 milliseconds.
    pause_.start();
  }
}

void KeyRow::check() {
  // Return may arrive while the timer is still running; without this the same text would be
  // submitted again when it fires.
  pause_.stop();
  const auto typed = entry_->text().toStdString();
  // Nothing is sent for an empty field, nor while an earlier check is still under way.
  if (typed.empty() || setup_.ownKey().key().kind == KeyCase::checking) return;
  // A key still being typed, or a fragment, stays here.
  if (!SetupOwnKey::isPlausibleKey(typed)) return;
  setup_.ownKey().enterKey(typed);
}

void KeyRow::focusEntry() {
  // isVisibleTo() asks whether the line would show once this row does, so it also answers
  // correctly while the window is still hidden. With a saved key there is no entry line and the
  // focus stays where it is.
  if (entryLine_->isVisibleTo(this)) entry_->setFocus(Qt::OtherFocusReason);
}

void KeyRow::refresh() {
  // The models document may send the key to a service other than OpenAI: the line says where.
  const auto elsewhere = setup_.ownKeyGoesElsewhere();
  footnote_->setText(
      elsewhere ? qText(look_.strings.fill(L10n::keyFootnoteToFormat, {L10n::Argument::text("host", *elsewhere)}))
                : look_.words(L10n::keyFootnote));
  const auto& key = setup_.ownKey().key();
  const bool saved = key.kind == KeyCase::saved;
  const bool checking = key.kind == KeyCase::checking;
  entryLine_->setVisible(!saved);
  savedLine_->setVisible(saved);
  // A saved key leaves nothing typed behind; a refused one stays in the field to be corrected.
  if (saved && !entry_->text().isEmpty()) {
    entry_->clear();
    // Clearing the field emits no textEdited, so the remembered text must be cleared by hand. If
    // 50 old characters were still remembered, pasting a new key of 50 would fall short of the 58
    // needed and wait for the timer.
    previous_.clear();
  }
  // The field is locked during the check, so its text remains the one being checked.
  entry_->setEnabled(!checking);
  busy_->setVisible(checking);
  checking_->setVisible(checking);
  const bool refused = key.kind == KeyCase::notValid;
  // An empty style sheet takes the red border away again and returns the field to its ordinary
  // look.
  entry_->setStyleSheet(refused ? QString("QLineEdit { border: 1px solid %1; border-radius: 6px; padding: 2px 4px;"
                                          " background: %2; }")
                                      .arg(look_.colour(Palette::errorBorder).name(QColor::HexArgb),
                                           look_.colour(Palette::cardFill).name(QColor::HexArgb))
                                : QString());
  if (saved) {
    masked_->setText(qText(look_.strings.fill(L10n::maskedKeyFormat, {L10n::Argument::text("last", key.lastFour)})));
    masked_->setAccessibleName(
        qText(look_.strings.fill(L10n::savedKeySpokenFormat, {L10n::Argument::text("last", key.lastFour)})));
  }
  // The badge is held back while the key is being confirmed, so it never stands beside the message
  // that the key is being checked.
  valid_->setVisible(saved && key.state == OpenAIKeyState::valid && !key.confirming);
  const auto line = lineFor(key, setup_.ownKey().replacementRefused());
  line_->setVisible(line.has_value());
  if (line) {
    line_->setText(look_.words(line->key));
    setColour(line_, look_, line->error ? Palette::errorText : Palette::cardSecondaryText);
  }
  footnote_->setVisible(saved);
}

}  // namespace tallowmere::app::settings
