#pragma once

#include <QWidget>
#include <vector>

#include "app/Settings/SettingsActions.hpp"
#include "app/Settings/SettingsKit.hpp"
#include "base/ChangeNotifier.hpp"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tallowmere {
class SetupModel;
}

namespace tallowmere::app::settings {

class CameraPopUp;
class DownloadedRecordingsRow;
class FolderRow;
class MarkdownCopyGroup;
class MaximumLengthPopUp;
class ScreenQualityPopUp;

// The first tab: the person's name, the maximum length, the camera, the screen quality, the
// downloaded recordings, the meeting window, opening at log-in; the recordings folder and the advanced group; the
// diagnostics button and the acknowledgements link. It redraws from the setup model whenever the
// model changes and changes it only through the model's setters and the window's actions.
// The software-updates card is the shell's, placed at the top when the window is made.
class GeneralTab : public QWidget {
 public:
  GeneralTab(const Look& look, SetupModel& setup, SettingsActions actions, QWidget* parent = nullptr);

  void refresh();
  void placeUpdates(QWidget* card);
  MarkdownCopyGroup& copies() { return *copies_; }
  DownloadedRecordingsRow& downloaded() { return *downloaded_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* nameRow(const Look& look);
  QWidget* choiceRow(const Look& look, L10n::Key label, QWidget* popUp);
  QWidget* meetingWindowRow(const Look& look);
  QWidget* openAtLoginRow(const Look& look);
  QHBoxLayout* footer(const Look& look);

  Look look_;
  SetupModel& setup_;
  SettingsActions actions_;
  QLineEdit* name_;
  MaximumLengthPopUp* maximum_;
  CameraPopUp* camera_;
  ScreenQualityPopUp* quality_;
  QLabel* sentence_;
  DownloadedRecordingsRow* downloaded_;
  QCheckBox* meetingWindow_;
  QCheckBox* openAtLogin_;
  FolderRow* recordings_;
  MarkdownCopyGroup* copies_;
  QPushButton* diagnostics_;
  std::vector<base::Observation> observations_;
};

}  // namespace tallowmere::app::settings
