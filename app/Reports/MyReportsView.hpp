#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "app/Reports/MyReportPage.hpp"
#include "app/Reports/ReportKit.hpp"
#include "base/ChangeNotifier.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/Reports/MyReportsModel.hpp"

class QCheckBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tallowmere::app::reports {

// The whole content of the My Reports window: the list column (280 points) with the reports
// waiting to be sent, the block of the list's state and, while signed in, the e-mail choice; the
// page area with the chosen report's page or a short text. It reads the My Reports model and the
// account's state and starts the model's operations; it keeps nothing of its own between redraws.
class MyReportsView final : public QWidget {
 public:
  static constexpr int listWidth = 280;

  // `noService`: the build has no service, so the list says it has no reports to show and offers
  // no sign-in.
  MyReportsView(std::shared_ptr<MyReportsModel> model, AccountModel* account, MyReportsActions actions,
                const Look& look, MyReportsPlayer::MakeSink makeSink, MyReportsPlayer::Decode decode,
                bool noService = false, QWidget* parent = nullptr);
  ~MyReportsView() override;

  void refresh();
  MyReportPage* page() const { return page_; }
  MyReportsPlayer& player() { return *player_; }
  ReportPagePictures& pictures() { return pictures_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Shown;
  void rebuildList();
  QWidget* sentRow(const ReportSummary& summary, bool chosen);
  QWidget* notSentRow(const MyReportsModel::NotSent& notSent);
  QWidget* stateBlock();
  void refreshEmail();
  void refreshPageArea();
  void loadOlderWhenSeen();
  void watched();

  std::shared_ptr<MyReportsModel> model_;
  AccountModel* account_;
  MyReportsActions actions_;
  Look look_;
  bool noService_ = false;
  MyReportsPlayer* player_;
  ReportPagePictures pictures_;
  std::optional<base::UUID> picturesOf_;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QWidget* olderRow_ = nullptr;
  bool olderAsked_ = false;
  QWidget* emailBlock_ = nullptr;
  QCheckBox* emails_ = nullptr;
  QLabel* emailHint_ = nullptr;
  QLabel* emailFailed_ = nullptr;
  QStackedWidget* area_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* failed_ = nullptr;
  QWidget* noneChosen_ = nullptr;
  MyReportPage* page_ = nullptr;
  std::unique_ptr<Shown> shown_;
  std::optional<AccountState> accountState_;
  std::optional<std::optional<ReportMoment>> watchedChange_;
  std::optional<int> reportsSent_;
  bool opened_ = false;
  base::Observation observation_;
  base::Observation accountObservation_;
};

}  // namespace tallowmere::app::reports
