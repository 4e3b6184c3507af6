#pragma once

#include <QDialog>
#include <functional>

#include "core/Appearance/Colour.hpp"
#include "core/Library/RecordExportFlow.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tallowmere::app {

// The sheet of a record's export over the library window: the format and whether the recording
// comes along (choosing), a running folder export, or a failure with Try Again. It draws what the
// flow made it from and hands its buttons to the flow. Escape cancels; Return presses Export or
// Try Again. The person cannot close it otherwise.
class RecordExportSheet final : public QDialog {
  Q_OBJECT
  // The tests' way to its parts (app/Export/tests/ExportViewParts.hpp).
  friend class RecordExportSheetParts;

 public:
  struct Acts {
    std::function<void(ExportFormat, bool includes)> exportChosen;
    std::function<void()> tryAgain;
    std::function<void()> cancel;
  };

  RecordExportSheet(const RecordExportFlow::Sheet& sheet, Acts acts, const L10n::Strings& strings,
                    Appearance appearance, QWidget* parent);

  // The words of what an included recording holds, as the line under the checkbox says them.
  static QString holdsWords(const L10n::Strings& strings, const ExportHolds& holds);

  QPushButton* cancelButton() const { return cancel_; }
  // Export while choosing, Try Again after a failure; none while exporting.
  QPushButton* primaryButton() const { return primary_; }

 protected:
  void reject() override;

 private:
  void addChoices(const RecordExportFlow::Sheet& sheet, const L10n::Strings& strings, Appearance appearance);
  void followInclude();
  void pressPrimary();

  Acts acts_;
  RecordExportMode mode_;
  bool hasRecording_ = false;
  QRadioButton* markdown_ = nullptr;
  QRadioButton* pdf_ = nullptr;
  QCheckBox* include_ = nullptr;
  QLabel* holds_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* primary_ = nullptr;
};

}  // namespace tallowmere::app
