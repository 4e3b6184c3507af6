#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "app/Settings/SettingsKit.hpp"

class QLabel;
class QPlainTextEdit;

namespace tallowmere::app::settings {

// The diagnostics file shown whole before anything is written: its text in a read-only view that
// scrolls both ways with unbroken lines, a line when the last save failed, Cancel (Escape) and
// Save (Return).
class DiagnosticsSheet : public QDialog {
  // The tests' way to its parts (app/Settings/tests/SettingsViewParts.hpp).
  friend class DiagnosticsSheetParts;

 public:
  DiagnosticsSheet(const Look& look, const std::string& text, std::function<void()> save, QWidget* parent = nullptr);

  void setSaveFailed(bool failed);

 private:
  QPlainTextEdit* text_;
  QLabel* failed_;
};

}  // namespace tallowmere::app::settings
