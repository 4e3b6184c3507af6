#pragma once

#include <QPointer>
#include <functional>
#include <optional>

#include "app/Settings/Account/AccountSheet.hpp"
#include "core/App/AccountSheets.hpp"

class QDialog;

namespace tallowmere::app::settings {

class DeleteAllDataSheet;

// Shows the router's route as a sheet over the settings window: ends the open sheet first, makes
// the route's sheet, and puts it in a window-modal sheet window. At most one is open; every sheet
// closes through the router, which calls back here.
class AccountSheetPresenter {
 public:
  struct Hooks {
    std::function<void()> deleteAllData;
    std::function<void(bool)> answerRecordingsSync;
    std::function<bool()> recordingRuns;
  };

  AccountSheetPresenter(QWidget& window, AccountSheetContext context, Hooks hooks);
  ~AccountSheetPresenter();

  void present(const std::optional<AccountSheets::Route>& route);

  // The open sheet's window and its content (none while no sheet is open).
  QDialog* openWindow() const { return open_; }
  QWidget* openContent() const;
  DeleteAllDataSheet* deleteAllSheet() const;

 private:
  void end();
  QWidget* makeSheet(const AccountSheets::Route& route);

  QWidget& window_;
  AccountSheetContext context_;
  Hooks hooks_;
  QPointer<QDialog> open_;
};

}  // namespace tallowmere::app::settings
