#pragma once

#include <QPointer>
#include <functional>
#include <memory>

#include "app/Export/FileDialogs.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Library/RecordExportFlow.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

class RecordExportSheet;

// The library window's export of the open record: each export command makes a new flow that
// shows its sheet over the window and asks the desktop's file chooser where to write.
class RecordExport final : public RecordExportFlow::Host {
 public:
  // `paper`: the page of a PDF, from the locale unless a test says otherwise.
  RecordExport(std::shared_ptr<LibraryModel> library, FileDialogs& dialogs, const L10n::Strings& strings,
               Appearance appearance, QWidget& window, std::function<PageSize()> paper = TranscriptPdf::localePaper);
  ~RecordExport() override;

  // The export command: only while the open record can be exported. A sheet already up comes to the front.
  void start();

  RecordExportSheet* sheet() const;
  const RecordExportFlow* flow() const { return flow_.get(); }

  void showSheet(const RecordExportFlow::Sheet& sheet) override;
  void closeSheet() override;
  std::optional<std::filesystem::path> chooseDestination(const RecordExportFlow::DestinationAsk& ask) override;

 private:
  std::shared_ptr<LibraryModel> library_;
  FileDialogs& dialogs_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  QWidget& window_;
  std::function<PageSize()> paper_;
  std::shared_ptr<RecordExportFlow> flow_;
  QPointer<RecordExportSheet> sheet_;
};

}  // namespace tallowmere::app
