#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "app/Settings/SettingsKit.hpp"
#include "base/UUID.hpp"
#include "core/AccountModel/ApprovalWatcher.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tallowmere::app {

// The small floating window of one device that asks to join the account: the code to type on that
// device, who asked and when, and "Not me"; once settled, whether it joined or was refused, and
// Done. It floats above other windows without taking the focus from the person's work, and its
// title bar has no close button: only Done, or the watcher dropping the request, takes it away.
// It draws the watcher's entry of its request and decides nothing itself.
class ApprovalWindow : public QWidget {
 public:
  static constexpr int windowWidth = 420;

  // `email` is the signed-in account's address when the window was made (empty without one).
  ApprovalWindow(ApprovalWatcher& watcher, base::UUID id, std::string email, settings::Look look,
                 QWidget* parent = nullptr);

  const base::UUID& id() const { return id_; }
  // Draws the request's entry again (its phase may have moved on).
  void refresh();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::optional<ApprovalWatcher::Shown> entry() const;
  void build(const ApprovalWatcher::Shown& shown);
  QWidget* deviceCard(const ApprovalWatcher::Shown& shown);
  QWidget* waitingBlock(const ApprovalWatcher::Shown& shown);
  QWidget* finishedBlock(const QString& detail, std::optional<QString> advice);
  QString kindWord(const ApprovalWatcher::Shown& shown) const;
  QString deviceName(const ApprovalWatcher::Shown& shown) const;

  ApprovalWatcher& watcher_;
  base::UUID id_;
  std::string email_;
  settings::Look look_;
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
  std::optional<ApprovalWatcher::Shown::Phase> builtPhase_;
};

}  // namespace tallowmere::app
