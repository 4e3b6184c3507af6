#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QPushButton;

namespace tallowmere {
class AppUpdates;
class UpdatesModel;
}  // namespace tallowmere

namespace tallowmere::app {

// The notice at the foot of the panel's status card when an update needs the person: one that
// the remote configuration requires, or one ready to install. It draws `UpdateBandFacts` and
// takes no room when neither applies. Its buttons install through the updates model, open the
// update window, or open the download page.
class UpdateBand : public QWidget {
 public:
  struct Actions {
    std::function<void()> showUpdate;
    std::function<void()> openDownload;
  };
  UpdateBand(std::shared_ptr<AppUpdates> model, std::shared_ptr<UpdatesModel> updates, Actions actions,
             const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);

  void refresh();

 private:
  std::shared_ptr<AppUpdates> model_;
  std::shared_ptr<UpdatesModel> updates_;
  Actions actions_;
  const L10n::Strings& strings_;
  std::vector<base::Observation> observations_;

  QWidget* required_ = nullptr;
  QLabel* reason_ = nullptr;
  QLabel* downloading_ = nullptr;
  QPushButton* requiredNow_ = nullptr;
  QWidget* waiting_ = nullptr;
  QLabel* waitingWords_ = nullptr;
  QWidget* waitingButtons_ = nullptr;
  QWidget* requiredByHand_ = nullptr;
  QWidget* waitingByHand_ = nullptr;
};

}  // namespace tallowmere::app
