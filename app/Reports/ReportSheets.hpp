#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "app/Reports/ReportKit.hpp"
#include "base/Listeners.hpp"
#include "core/AccountModel/AccountOutcome.hpp"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tallowmere {
class AccountModel;
}

namespace tallowmere::app {
class AccountField;
class AccountRefusal;
class BusyLine;
}  // namespace tallowmere::app

namespace tallowmere::app::reports {

// Which sheet the report window shows: none, the sign-in sheet or the diagnostics sheet; at most
// one at a time. A sheet never closes itself: it asks for no route, and the window ends it.
struct ReportSheetState {
  enum class Route { signIn, diagnostics };
  std::optional<Route> route;
  base::Listeners<> routeChanged;

  void show(std::optional<Route> next) {
    if (route == next) return;
    route = next;
    routeChanged.notify();
  }
};

// A window-modal dialog of the report window whose every ending (Escape, the window system's
// close) goes through the route: it asks for none.
class ReportSheet : public QDialog {
 public:
  ReportSheet(std::function<void()> close, QWidget* parent);
  void reject() override;

 protected:
  std::function<void()> close_;
};

// The diagnostics file that goes with the report, read-only, as it was when the sheet opened.
class ReportDiagnosticsSheet final : public ReportSheet {
 public:
  ReportDiagnosticsSheet(const Look& look, const std::string& text, std::function<void()> done, QWidget* parent);
};

// Signs the person in from the report window, in the account sheets' frame and fields: e-mail and
// password, Create an Account, Cancel and Sign In (disabled while busy or while a field is empty;
// spaces count). A wrong password empties
// the password field and shows its sentence under it; any other refusal shows under the fields.
// The last refusal stays until the next answer.
class ReportSignInSheet final : public ReportSheet {
 public:
  ReportSignInSheet(const Look& look, AccountModel& account, std::function<void()> makeAccount,
                    std::function<void()> close, QWidget* parent);

 private:
  void signIn();
  void refresh();

  Look look_;
  AccountModel& account_;
  AccountField* email_;
  AccountField* password_;
  AccountRefusal* refusal_;
  QPushButton* makeAccount_;
  BusyLine* busyLine_;
  QPushButton* continue_;
  std::optional<AccountOutcome> outcome_;
  bool busy_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tallowmere::app::reports
