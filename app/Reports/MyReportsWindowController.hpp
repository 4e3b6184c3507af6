#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/Reports/MyReportPage.hpp"
#include "app/Reports/MyReportsPlayer.hpp"
#include "app/Reports/ReportKit.hpp"
#include "base/UUID.hpp"

namespace tallowmere {
class AccountModel;
class MyReportsModel;
}  // namespace tallowmere

namespace tallowmere::app::reports {

class MyReportsView;
class ReportModelMaker;

// The My Reports window: 860 × 720 points when made, never smaller than 860 × 480, with its
// report-a-problem button at the top. Told when it closes.
class MyReportsWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit MyReportsWindow(QWidget* parent = nullptr);

 signals:
  void willClose();

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// Makes the My Reports window and a fresh model on demand, brings it forward and opens one report
// in it when asked. One for the life of the program; main thread only. A minimised window is
// still the open one: `show` restores it with its model, and closing drops only its own model.
class MyReportsWindowController {
 public:
  struct Services {
    MyReportsPlayer::MakeSink makeSink;
    MyReportsPlayer::Decode decode;
    // Installs the waiting update now; absent when the program has no update model.
    std::function<void()> updateNow;
  };

  MyReportsWindowController(std::shared_ptr<ReportModelMaker> maker, AccountModel* account, const Look& look,
                            Services services);
  ~MyReportsWindowController();

  void show(std::optional<base::UUID> report = std::nullopt);

  // Set by the shell; an empty one makes its button do nothing.
  std::function<void()> reportBug;
  std::function<void()> openAccount;
  std::function<void()> whatsNew;
  // Set by the shell when the build has no service.
  bool noService = false;

  MyReportsWindow* window() const { return window_; }
  MyReportsView* view() const;
  const std::shared_ptr<MyReportsModel>& model() const { return model_; }

 private:
  MyReportsActions actions();

  std::shared_ptr<ReportModelMaker> maker_;
  AccountModel* account_;
  Look look_;
  Services services_;
  QPointer<MyReportsWindow> window_;
  QPointer<MyReportsView> view_;
  std::shared_ptr<MyReportsModel> model_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tallowmere::app::reports
