#pragma once

#include <QWidget>

#include "app/Settings/SettingsActions.hpp"
#include "app/Settings/SettingsKit.hpp"

class QCheckBox;
class QLabel;
class QToolButton;

namespace tallowmere {
class SetupModel;
}

namespace tallowmere::app::settings {

class FolderRow;

// The advanced group at the end of the folders card: the switch for Markdown copies of
// transcripts, the copies folder while copies are on, and the notes about that folder. It opens
// by itself when copies are on (at first, and whenever they are switched on); only a click on its
// heading closes it.
class MarkdownCopyGroup : public QWidget {
 public:
  MarkdownCopyGroup(const Look& look, SetupModel& setup, const SettingsActions& actions, QWidget* parent = nullptr);

  void refresh();
  bool expanded() const { return expanded_; }
  void setExpanded(bool expanded);

 private:
  SetupModel& setup_;
  QToolButton* heading_;
  QWidget* content_;
  QCheckBox* switch_;
  FolderRow* folder_;
  QLabel* unreachable_;
  QLabel* refused_;
  bool expanded_ = false;
  bool copiesWereOn_ = false;
};

}  // namespace tallowmere::app::settings
