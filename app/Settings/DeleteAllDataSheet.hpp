#pragma once

#include <QDialog>
#include <functional>

#include "app/Settings/SettingsKit.hpp"

class QLabel;
class QPushButton;

namespace tallowmere::app::settings {

// The question before everything on this computer is deleted: what goes, what stays, that the
// program quits afterwards, and, while a recording runs, that it is finished first. Return and
// Escape both keep everything; only the destructive button deletes, once.
class DeleteAllDataSheet : public QDialog {
 public:
  DeleteAllDataSheet(const Look& look, std::function<void()> confirm, QWidget* parent = nullptr);

  void setRecordingRuns(bool runs);
  bool busy() const { return busy_; }

 private:
  QWidget* list(const Look& look, L10n::Key title, std::initializer_list<L10n::Key> items);

  std::function<void()> confirm_;
  QLabel* recordingEnds_;
  QPushButton* confirmButton_;
  bool busy_ = false;
};

}  // namespace tallowmere::app::settings
