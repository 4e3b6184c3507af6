/*
 * Gives the sharing sheets one frame, makers of lines and buttons that fill in the sheet's
 * appearance, and the handling of acts that answer later. Showing or hiding a line changes the
 * height needed, so attemptShowingFailure calls fitContent after each such change.
 */
#include "app/Sharing/SharingSheet.hpp"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>

#include "app/Sharing/SharingLine.hpp"
#include "app/UI/AccountButtonRow.hpp"
#include "app/UI/AccountSheetFrame.hpp"
#include "app/UI/PrimaryButton.hpp"

namespace tallowmere::app {

SharingSheet::SharingSheet(const QString& title, const char* identifier, Appearance appearance, QWidget* parent)
    : AccountSheetWindow(parent),
      appearance_(appearance),
      frame_(new AccountSheetFrame(title, std::nullopt, appearance)) {
  setWindowTitle(title);
  setAccessibleName(title);
  frame_->setObjectName(identifier);
  frame_->setAccessibleName(title);
  setContent(frame_);
}

QLabel* SharingSheet::line(const QString& text, const QFont& font, const PaletteColour& colour, const char* identifier,
                           bool wraps) const {
  return sharingLine(text, font, colour, appearance_, identifier, wraps);
}

QLabel* SharingSheet::addLine(const QString& text, const QFont& font, const PaletteColour& colour,
                              const char* identifier, bool wraps) {
  auto* label = line(text, font, colour, identifier, wraps);
  frame_->add(label);
  return label;
}

QPushButton* SharingSheet::button(const QString& text, const char* identifier) const {
  return accountSecondaryButton(text, appearance_, identifier);
}

PrimaryButton* SharingSheet::primaryButton(const QString& text, const char* identifier) const {
  auto* button = new PrimaryButton(text, appearance_);
  button->setObjectName(identifier);
  return button;
}

void SharingSheet::setCancel(QPushButton* button, std::function<void()> leave) {
  // The connection takes its copy first; moving leave into escape before this would connect an
  // empty function.
  connect(button, &QPushButton::clicked, this, leave);
  escape = std::move(leave);
}

void SharingSheet::addButtons(std::vector<QWidget*> buttons) {
  frame_->add(new AccountButtonRow({}, std::move(buttons)));
}

void SharingSheet::fitContent() {
  // Works from the inside out: the frame's layout drops its cached sizes, the sheet's layout is
  // redone, and only then is the window resized to the fresh size hint.
  frame_->layout()->invalidate();
  frame_->updateGeometry();
  layout()->activate();
  adjustSize();
}

void SharingSheet::attemptShowingFailure(const SharingAttempt& attempt, QLabel& failureLine,
                                         std::function<void(bool succeeded)> answered) {
  // Hidden before the start, since an attempt may answer at once and its failure must stay
  // visible.
  failureLine.hide();
  fitContent();
  // The sheet and the line are watched separately, as the line can be deleted while the sheet
  // lives on.
  attempt([self = QPointer(this), line = QPointer(&failureLine), answered = std::move(answered)](bool succeeded) {
    if (!self) return;
    if (!succeeded && line) {
      line->show();
      self->fitContent();
    }
    // Comes last, so the handler may close the sheet: nothing after it touches the sheet.
    answered(succeeded);
  });
}

}  // namespace tallowmere::app
