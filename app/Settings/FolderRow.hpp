#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/Settings/SettingsKit.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/App/SetupModel.hpp"

class QPushButton;

namespace tallowmere::app {
class ElidedLabel;
}

namespace tallowmere::app::settings {

// A folder's path ("~/…" inside the home folder, shortened in the middle when long) and a button
// that opens the folder chooser.
class FolderRow : public QWidget {
 public:
  struct Content {
    L10n::Key title;
    std::string whenNotChosen;
    const char* identifier;
    const char* chooseIdentifier;
    std::function<void()> choose;
  };
  FolderRow(const Look& look, Content content, QWidget* parent = nullptr);

  void show(const SetupFolders::ChosenFolder& folder);
  ElidedLabel& path() { return *path_; }

 private:
  Look look_;
  Content content_;
  ElidedLabel* path_;
  QPushButton* choose_;
  std::optional<std::string> home_;
};

}  // namespace tallowmere::app::settings
