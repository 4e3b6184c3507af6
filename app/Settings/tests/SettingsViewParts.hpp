#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <chrono>

#include "app/Settings/Account/AccountSheetPresenter.hpp"
#include "app/Settings/Account/AccountTab.hpp"
#include "app/Settings/Account/DevicesCard.hpp"
#include "app/Settings/Account/SyncCard.hpp"
#include "app/Settings/DiagnosticsSheet.hpp"
#include "app/Settings/KeyRow.hpp"
#include "app/Settings/SettingsWindow.hpp"
#include "app/Settings/TranscriptionTab.hpp"
#include "app/UI/ElidedLabel.hpp"
#include "core/App/AccountSheets.hpp"
#include "core/Environment/OwnServiceChoice.hpp"

namespace tallowmere::app::settings {

// The parts of the settings window that tests press and read and the program never asks for. Each
// view names its parts class its friend, so that its public face is what the program uses.

class SettingsWindowParts {
 public:
  explicit SettingsWindowParts(const SettingsWindow& window) : window_(window) {}
  AccountSheets& accountSheets() const { return *window_.sheets_; }
  // The open account sheet's window and its content; none while no sheet is open.
  QDialog* accountSheetWindow() const { return window_.presenter_->openWindow(); }
  QWidget* accountSheet() const { return window_.presenter_->openContent(); }
  // The diagnostics file's sheet while it is open.
  DiagnosticsSheet* diagnosticsSheet() const { return window_.diagnostics_; }

 private:
  const SettingsWindow& window_;
};

class AccountTabParts {
 public:
  explicit AccountTabParts(const AccountTab& tab) : tab_(tab) {}
  // The cards and the account's address line; none while the tab does not show them.
  SyncCard* syncCard() const { return tab_.sync_; }
  DevicesCard* devicesCard() const { return tab_.devices_; }
  ElidedLabel* emailLine() const { return tab_.email_; }
  // The choice of service the tab reads and writes.
  OwnServiceChoice& serviceChoice() const { return *tab_.serviceChoice_; }

 private:
  const AccountTab& tab_;
};

class DevicesCardParts {
 public:
  explicit DevicesCardParts(DevicesCard& card) : card_(card) {}
  // How often the shown card reads the devices again (`DevicesCard::defaultFollowEvery`).
  void followEvery(std::chrono::milliseconds every) const { card_.follow_.setInterval(every); }
  // The question before another device is signed out, while it is on screen.
  QMessageBox* signOutQuestion() const { return card_.question_; }

 private:
  DevicesCard& card_;
};

class SyncCardParts {
 public:
  explicit SyncCardParts(const SyncCard& card) : card_(card) {}
  QLabel& stateLine() const { return *card_.state_; }
  QCheckBox& syncSwitch() const { return *card_.switch_; }

 private:
  const SyncCard& card_;
};

class DiagnosticsSheetParts {
 public:
  explicit DiagnosticsSheetParts(const DiagnosticsSheet& sheet) : sheet_(sheet) {}
  QPlainTextEdit& fileText() const { return *sheet_.text_; }

 private:
  const DiagnosticsSheet& sheet_;
};

class TranscriptionTabParts {
 public:
  explicit TranscriptionTabParts(const TranscriptionTab& tab) : tab_(tab) {}
  KeyRow* keyRow() const { return tab_.key_; }

 private:
  const TranscriptionTab& tab_;
};

class KeyRowParts {
 public:
  explicit KeyRowParts(const KeyRow& row) : row_(row) {}
  // Whether the pause after typing runs, before the key is checked.
  bool checkIsPending() const { return row_.pause_.isActive(); }

 private:
  const KeyRow& row_;
};

inline SettingsWindowParts partsOf(const SettingsWindow& window) { return SettingsWindowParts(window); }
inline AccountTabParts partsOf(const AccountTab& tab) { return AccountTabParts(tab); }
inline DevicesCardParts partsOf(DevicesCard& card) { return DevicesCardParts(card); }
inline SyncCardParts partsOf(const SyncCard& card) { return SyncCardParts(card); }
inline DiagnosticsSheetParts partsOf(const DiagnosticsSheet& sheet) { return DiagnosticsSheetParts(sheet); }
inline TranscriptionTabParts partsOf(const TranscriptionTab& tab) { return TranscriptionTabParts(tab); }
inline KeyRowParts partsOf(const KeyRow& row) { return KeyRowParts(row); }

}  // namespace tallowmere::app::settings
