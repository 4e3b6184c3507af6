#pragma once

#include <QWidget>
#include <memory>

#include "app/Settings/SettingsKit.hpp"
#include "app/Settings/SettingsPorts.hpp"
#include "core/Account/RecoveryKey.hpp"
#include "core/Localization/Key.hpp"

class QLabel;
class QPushButton;

namespace tallowmere {
class RecoveryKeyClipboard;
}

namespace tallowmere::app::settings {

// The one view that shows a recovery key: the key in two lines, Copy and Save, and the sentence
// about keeping it. The key's text cannot be selected, so it never reaches the desktop's primary
// selection (which conceals nothing and is never cleared); Copy puts it on the clipboard marked as
// a secret and takes it back after a minute, Save writes a file only its owner can read. Leaving
// the view takes back a copy still on the clipboard.
class RecoveryKeyBlock : public QWidget {
 public:
  RecoveryKeyBlock(const Look& look, RecoveryKey key, L10n::Key keep, std::shared_ptr<RecoveryKeyClipboard> clipboard,
                   std::shared_ptr<FileChooser> files, QWidget* parent = nullptr);
  ~RecoveryKeyBlock() override;

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void save();

  Look look_;
  RecoveryKey key_;
  L10n::Key keep_;
  std::shared_ptr<RecoveryKeyClipboard> clipboard_;
  std::shared_ptr<FileChooser> files_;
  QLabel* keyBox_;
};

}  // namespace tallowmere::app::settings
