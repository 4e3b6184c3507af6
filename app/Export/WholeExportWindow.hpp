#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>

#include "core/Appearance/Colour.hpp"
#include "core/Library/WholeExportFlow.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tallowmere::app {

class FileDialogs;
class FileReveal;

// The window of an export of the whole library, transient for the library window: what the
// export will hold and whether the recordings come along, the folder, the progress with Stop, and
// what was written. It draws its flow's stage and hands its buttons to the flow; the progress is
// taken from the flow at most ten times a second. It has no close control: it closes through
// Cancel or Done, and not at all while the export runs (Cancel then stops the run). Escape is
// Cancel where Cancel is offered.
class WholeExportWindow final : public QDialog, public WholeExportFlow::Host {
  Q_OBJECT
  // The tests' way to its parts (app/Export/tests/ExportViewParts.hpp).
  friend class WholeExportWindowParts;

 public:
  static constexpr int progressIntervalMs = 100;

  WholeExportWindow(std::shared_ptr<LibraryModel> library, FileDialogs& dialogs, FileReveal& reveal,
                    const L10n::Strings& strings, Appearance appearance, QWidget& libraryWindow);
  ~WholeExportWindow() override;

  WholeExportFlow& flow() const { return *flow_; }
  QLabel* heading() const { return heading_; }
  QLabel* detail() const { return detail_; }
  QProgressBar* bar() const { return bar_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* primaryButton() const { return primary_; }

  void presentWindow() override;
  void closeWindow() override;
  std::optional<std::filesystem::path> chooseFolder(const std::string& suggestedName) override;
  void reveal(const std::filesystem::path& folder) override;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void build();
  void redraw();
  void drawHeading();
  void drawContent();
  void drawButtons();

  std::shared_ptr<LibraryModel> library_;
  FileDialogs& dialogs_;
  FileReveal& reveal_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  QWidget& libraryWindow_;
  std::shared_ptr<WholeExportFlow> flow_;
  base::Observation flowHeard_;
  QTimer progress_;
  bool closing_ = false;

  QLabel* heading_ = nullptr;
  QProgressBar* reading_ = nullptr;
  QLabel* summary_ = nullptr;
  QWidget* includeRow_ = nullptr;
  QCheckBox* include_ = nullptr;
  QLabel* includeLine_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QLabel* detail_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* show_ = nullptr;
  QPushButton* primary_ = nullptr;
};

}  // namespace tallowmere::app
