#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Reports/ReportActions.hpp"
#include "app/Reports/ReportKit.hpp"
#include "app/Reports/ReportPlayer.hpp"
#include "app/Reports/ReportSheets.hpp"
#include "base/UUID.hpp"
#include "core/Environment/SystemSettingsLink.hpp"
#include "core/Events/TallowmereEvent.hpp"

class QMessageBox;

namespace tallowmere {
class AccountModel;
class ReportDraftModel;
}  // namespace tallowmere

namespace tallowmere::app::reports {

class ReportDropView;
class ReportModelMaker;
class ReportView;

// The problem-report window: a top-level window 520 points wide with close and minimise only,
// the form over a drop view that takes pictures anywhere on it. Closing it with an unsent draft
// that has content asks first (keep editing, or discard).
class ReportWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit ReportWindow(QWidget* parent = nullptr);
  // Asked when the person closes the window; true lets it close.
  std::function<bool()> shouldClose;
  // Closes without the question.
  void closeNow();

 signals:
  // Told once when the window closes, whichever way.
  void willClose();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool closingNow_ = false;
  bool closed_ = false;
};

// Makes the report window on demand with a draft model of its own, brings it forward, takes
// screenshots of the program's other windows for it, presents its two sheets, and asks before a
// draft with content is discarded. One for the life of the program; main thread only.
//
// A window that is only minimised is still the open window: `show` restores it with its model,
// so two models never edit one draft. Closing a window drops only that window's model.
class ReportWindowController {
  // The tests' way to its parts (app/Reports/tests/ReportViewParts.hpp).
  friend class ReportWindowControllerParts;

 public:
  struct Services {
    std::function<void(const TallowmereEvent&)> record;
    // The product site's base address; the privacy policy lies under "privacy/policy".
    std::string site;
    std::function<void(const QUrl&)> openAddress;
    std::function<void(SystemSettingsLink)> openSystemSettings;
    ReportPlayer::MakeSink makeSink;
    // The program's windows, most recently active first.
    std::function<std::vector<QWidget*>()> windowsFrontToBack;
    // Asks for the terms (the program's terms window).
    std::function<void()> showTerms;
  };

  ReportWindowController(std::shared_ptr<ReportModelMaker> maker, AccountModel* account, const Look& look,
                         Services services);
  ~ReportWindowController();

  void show();

  // Hooks the shell sets; each empty hook makes its control absent or its action do nothing.
  std::function<void()> makeAccount;
  std::function<void(std::optional<base::UUID>)> showInMyReports;
  std::function<bool(const QWidget&)> excludedFromScreenshot;
  // Set by the shell when the build has no service: nothing can be sent.
  bool noService = false;

  ReportWindow* window() const { return window_; }
  const std::shared_ptr<ReportDraftModel>& model() const { return model_; }
  ReportView* view() const;
  ReportSheetState& sheet() { return sheet_; }
  QMessageBox* question() const;
  void takeScreenshot();

 private:
  ReportWindow* makeWindow(const std::shared_ptr<ReportDraftModel>& model);
  ReportActions actions(const std::shared_ptr<ReportDraftModel>& model);
  bool shouldClose(const std::shared_ptr<ReportDraftModel>& model);
  void willClose(ReportWindow* window, const std::shared_ptr<ReportDraftModel>& model);
  void present();

  std::shared_ptr<ReportModelMaker> maker_;
  AccountModel* account_;
  Look look_;
  Services services_;
  QPointer<ReportWindow> window_;
  QPointer<ReportView> view_;
  std::shared_ptr<ReportDraftModel> model_;
  ReportSheetState sheet_;
  base::Observation routeHeard_;
  QPointer<QDialog> openSheet_;
  QPointer<QMessageBox> question_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tallowmere::app::reports
