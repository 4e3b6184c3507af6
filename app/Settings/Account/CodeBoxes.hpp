#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "app/Settings/SettingsKit.hpp"
#include "core/App/CodeEntry.hpp"

class QLineEdit;

namespace tallowmere::app::settings {

// Six one-digit boxes for an e-mailed or shown code. Typing moves on to the next box, deleting
// stays, and a pasted code spreads over all six with the caret after the last digit. Only ASCII
// digits are taken. `changed` hears the whole code after every edit that changed it.
class CodeBoxes : public QWidget {
 public:
  CodeBoxes(const Look& look, std::string code, std::function<void(const std::string&)> changed,
            QWidget* parent = nullptr);

  std::string code() const { return CodeEntry::joined(digits_); }
  // Every box gets the error edge while the last attempt was refused as a wrong code.
  void setRefused(bool refused);
  bool refused() const { return refused_; }
  QLineEdit& box(std::size_t index) { return *boxes_[index]; }

 private:
  void edited(std::size_t index, const QString& text);
  void showDigits();
  void dress();

  Look look_;
  CodeEntry::Digits digits_;
  std::array<QLineEdit*, CodeEntry::length> boxes_{};
  std::function<void(const std::string&)> changed_;
  bool refused_ = false;
};

}  // namespace tallowmere::app::settings
