#pragma once

#include <QString>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Settings/SettingsKit.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace base {
class MainQueue;
}

namespace tallowmere {
class AccountSheets;
class AppModel;
class OwnServiceChoice;
}  // namespace tallowmere

namespace tallowmere::app {
class ElidedLabel;
}

namespace tallowmere::app::settings {

class DevicesCard;
class OwnServiceCard;
class SyncCard;

// The account tab: signed out, the introduction with Sign in and Create account; signed in, the
// account card (address and Sign out, then either the locked block or the password, recovery-key
// and web rows), the notices, the sharing row, the sync card, the devices card and Delete account; in
// every shape, the service card at the foot (which service, and the person's own). Every button calls
// one account operation or shows a route; the tab changes no account data itself. Its blocks are
// made again only when what it shows changes shape; lines that change in place (the sync line
// above all) set their words alone.
class AccountTab : public QWidget {
  // The tests' way to its parts (app/Settings/tests/SettingsViewParts.hpp).
  friend class AccountTabParts;

 public:
  AccountTab(const Look& look, std::shared_ptr<AppModel> model, AccountSheets& sheets,
             std::function<void()> showSharing, base::MainQueue& mainQueue, QWidget* parent = nullptr);
  ~AccountTab() override;

  // What shapes the tab: a change of any of these builds the blocks again.
  struct Shape {
    bool signedIn = false;
    bool locked = false;
    bool noService = false;
    // Another service was chosen for the next start: nothing is offered on this one meanwhile.
    bool serviceChanging = false;
    std::optional<bool> hasCopy;
    bool webRow = false;
    std::optional<bool> signInDiffered;
    bool sharing = false;
    bool webUnreachable = false;
    bool operator==(const Shape&) const = default;
  };

  OwnServiceCard* serviceCard() const { return serviceCard_; }
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  Shape shapeNow() const;
  void build(const Shape& shape);
  void buildSignedOut(const Shape& shape);
  void buildSignedIn(const Shape& shape);
  QWidget* accountCard(const Shape& shape);
  QWidget* recoveryKeyRow(const Shape& shape);
  void updateTexts();
  void cameIntoView();
  void followPendingKey();
  void askRecordingsIfWanted();
  QPushButton* small(L10n::Key words, const char* identifier, std::function<void()> action);
  QWidget* notice(const QString& words, const char* identifier);

  struct RecoveryFacts {
    std::optional<std::chrono::system_clock::time_point> madeAt, givenAt;
    std::optional<bool> hasCopy;
    bool operator==(const RecoveryFacts&) const = default;
  };

  Look look_;
  std::optional<QString> webHost_;
  bool noService_ = false;
  std::optional<RecoveryFacts> recoveryShown_;
  std::optional<std::int64_t> sharingShown_;
  std::shared_ptr<AppModel> model_;
  AccountSheets& sheets_;
  std::function<void()> showSharing_;
  QVBoxLayout* column_;
  QWidget* blocks_ = nullptr;
  std::optional<Shape> shape_;
  bool webUnreachable_ = false;
  bool hadPendingKey_ = false;
  bool wanted_ = false;
  bool hadRoute_ = false;
  std::optional<base::UUID> accountID_;
  ElidedLabel* email_ = nullptr;
  QLabel* recoveryWords_ = nullptr;
  QLabel* sharingWords_ = nullptr;
  SyncCard* sync_ = nullptr;
  DevicesCard* devices_ = nullptr;
  std::shared_ptr<OwnServiceChoice> serviceChoice_;
  OwnServiceCard* serviceCard_ = nullptr;
  std::vector<base::Observation> observations_;
};

}  // namespace tallowmere::app::settings
