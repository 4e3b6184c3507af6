#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "app/UI/AccountSheetWindow.hpp"
#include "core/Appearance/Colour.hpp"

class QFont;
class QLabel;
class QPushButton;

namespace tallowmere {
class PaletteColour;
}

namespace tallowmere::app {

class AccountSheetFrame;
class PrimaryButton;

// An act of a sharing sheet that finishes later: it is started with what to do when it has
// finished (`true` when it succeeded). A sheet that is gone by then ignores the answer.
using SharingDone = std::function<void(bool succeeded)>;
using SharingAttempt = std::function<void(SharingDone done)>;

// The frame every sharing sheet shares: a window-modal sheet of the library window, titled only,
// 480 points wide and as tall as its content, the title in semibold body words over a column of
// lines 12 apart, 16 in from every edge, on the window background. The title is also the window's
// name for screen readers. Every outside text (names, titles) is shown as plain text.
class SharingSheet : public AccountSheetWindow {
 public:
  SharingSheet(const QString& title, const char* identifier, Appearance appearance, QWidget* parent);

  AccountSheetFrame& frame() const { return *frame_; }
  Appearance appearance() const { return appearance_; }

  // A line of plain text in the column, wrapping unless `wraps` is false.
  QLabel* addLine(const QString& text, const QFont& font, const PaletteColour& colour, const char* identifier = nullptr,
                  bool wraps = true);
  // A line made but not placed, for the sheet's own rows.
  QLabel* line(const QString& text, const QFont& font, const PaletteColour& colour, const char* identifier = nullptr,
               bool wraps = true) const;
  // A bordered button that Return never presses.
  QPushButton* button(const QString& text, const char* identifier) const;
  // The sheet's default button: Return presses it while it is enabled.
  PrimaryButton* primaryButton(const QString& text, const char* identifier) const;
  // Makes `button` the sheet's way out: pressing it and Escape both do `leave`.
  void setCancel(QPushButton* button, std::function<void()> leave);
  // Puts the buttons at the trailing end of the sheet's last row, in order.
  void addButtons(std::vector<QWidget*> buttons);
  // Grows or shrinks the sheet to its content after a line was shown or hidden.
  void fitContent();
  // Starts `attempt` with `failureLine` hidden; a failed answer shows the line again. Either answer
  // then goes to `answered`, unless the sheet is gone by then.
  void attemptShowingFailure(const SharingAttempt& attempt, QLabel& failureLine,
                             std::function<void(bool succeeded)> answered);

 private:
  Appearance appearance_;
  AccountSheetFrame* frame_;
};

}  // namespace tallowmere::app
