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
 public:
  DiagnosticsSheet(const Look& look, const std::string& text, std::function<void()> save, QWidget* parent = nullptr);

  void setSaveFailed(bool failed);
  QPlainTextEdit& fileText() { return *text_; }

 private:
  QPlainTextEdit* text_;
  QLabel* failed_;
};

}  // namespace tallowmere::app::settings
