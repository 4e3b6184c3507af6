#pragma once

#include <QFrame>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/Settings/SettingsKit.hpp"
#include "base/ChangeNotifier.hpp"
#include "core/Environment/AppInfo.hpp"

class QCheckBox;
class QLabel;
class QPushButton;

namespace tallowmere {
class AppUpdates;
class UpdatesModel;
}  // namespace tallowmere

namespace tallowmere::app {

class Announcer;

// The software-updates card of the settings' general tab: the automatic-updates switch, the status
// line, the notices, the last failure and one action button (check now, update now, try again),
// with the beta-channel row under it. It draws `UpdatesModel` and the facts core works out
// (`UpdatesCardFacts`); its one state of its own is the moment the line is worked out for, moved
// on by a timer when the line's next change is due. A check by hand that ends is announced.
class UpdatesCard : public QFrame {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  UpdatesCard(const settings::Look& look, std::shared_ptr<AppUpdates> model, std::shared_ptr<UpdatesModel> updates,
              AppInfo info, Clock now, Announcer* announcer, QWidget* parent = nullptr);
  ~UpdatesCard() override;

  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* betaRow();
  void pressed();
  void scheduleLine();
  void announceCheck();

  settings::Look look_;
  std::shared_ptr<AppUpdates> model_;
  std::shared_ptr<UpdatesModel> updates_;
  AppInfo info_;
  Clock clock_;
  Announcer* announcer_;
  std::chrono::system_clock::time_point now_;
  bool wasChecking_ = false;
  std::vector<base::Observation> observations_;
  QTimer lineTimer_;
  QWidget* watchedWindow_ = nullptr;

  QCheckBox* switch_ = nullptr;
  QLabel* line_ = nullptr;
  QLabel* offDownloaded_ = nullptr;
  QLabel* offNotice_ = nullptr;
  QLabel* failure_ = nullptr;
  QLabel* withoutFeed_ = nullptr;
  QPushButton* button_ = nullptr;
  QCheckBox* beta_ = nullptr;
  QLabel* betaSince_ = nullptr;
};

}  // namespace tallowmere::app
