#pragma once

#include <QWidget>
#include <vector>

#include "app/Settings/SettingsActions.hpp"
#include "app/Settings/SettingsKit.hpp"
#include "base/ChangeNotifier.hpp"

class QCheckBox;
class QLabel;
class QListWidget;
class QStackedWidget;

namespace tallowmere {
class AccountModel;
class ConsentModel;
}  // namespace tallowmere

namespace tallowmere::app::settings {

// The fourth tab: usage reporting with its state, what the person agreed to and when (with the
// switches of the two transcription routes), every sending of data the share ledger holds, the
// legal pages and the way to delete all data here. Drawn from the consent model; it changes
// consent only through the model's setters and the usage action. While an account is signed in
// the usage lines speak of the account, whose answer the usage switch follows; otherwise of this
// computer.
class PrivacyTab : public QWidget {
 public:
  PrivacyTab(const Look& look, ConsentModel& consent, AccountModel& account, PrivacyActions actions,
             QWidget* parent = nullptr);

  void refresh();

 private:
  QWidget* usageCard();
  QWidget* agreedSection();
  QWidget* sentSection();
  QWidget* linkRow();
  QWidget* agreedRow(L10n::Key title, QLabel*& second, const char* identifier, QCheckBox* control);
  QLabel* header(const QString& text);

  Look look_;
  ConsentModel& consent_;
  AccountModel& account_;
  PrivacyActions actions_;
  QCheckBox* usage_;
  QLabel* usageState_;
  QLabel* usageAgreed_;
  QLabel* tallowmereLine_;
  QLabel* openAILine_;
  QLabel* syncLine_;
  QCheckBox* tallowmere_;
  QCheckBox* openAI_;
  QLabel* sentHeader_;
  QStackedWidget* sent_;
  QListWidget* sentList_;
  std::vector<base::Observation> observations_;
};

}  // namespace tallowmere::app::settings
