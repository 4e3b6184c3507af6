/*
 * Hosts the export of one record: start() makes a flow, the flow calls back here to show or close
 * its sheet and to ask for a destination, and the sheet's buttons call the flow again. One sheet
 * is up at a time, and each showing builds a new one. The flow is owned here while the sheet is a
 * child of the library window, so either can go first.
 */
#include "app/Export/RecordExport.hpp"

#include "app/Export/RecordExportSheet.hpp"
#include "app/UI/QtText.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
RecordExport::RecordExport(std::shared_ptr<LibraryModel> library, FileDialogs& dialogs, const L10n::Strings& strings,
                           Appearance appearance, QWidget& window, std::function<PageSize()> paper)
    : library_(std::move(library)),
      dialogs_(dialogs),
      strings_(strings),
      appearance_(appearance),
      window_(window),
      paper_(std::move(paper)) {}

RecordExportSheet* RecordExport::sheet() const { return sheet_; }

RecordExport::~RecordExport() {
  // The window may have deleted its child sheet already; the QPointer is null then.
  if (sheet_) delete sheet_.data();
}

void RecordExport::start() {
  if (sheet_) {
    sheet_->raise();
    sheet_->activateWindow();
    return;
  }
  if (library_->output().exportAvailability() != ExportAvailability::available) return;
  // Stored before present(), because showSheet() takes the weak pointer for the buttons from
  // flow_.
  flow_ = RecordExportFlow::make(library_, *this, paper_);
  flow_->present();
}

void RecordExport::showSheet(const RecordExportFlow::Sheet& sheet) {
  closeSheet();
  // The buttons hold the flow weakly, so a sheet does not keep it alive; lock() keeps it through
  // the call even if flow_ is replaced meanwhile.
  std::weak_ptr<RecordExportFlow> weak = flow_;
  RecordExportSheet::Acts acts{.exportChosen =
                                   [weak](ExportFormat format, bool includes) {
                                     if (auto flow = weak.lock()) flow->exportChosen(format, includes);
                                   },
                               .tryAgain =
                                   [weak] {
                                     if (auto flow = weak.lock()) flow->tryAgain();
                                   },
                               .cancel =
                                   [weak] {
                                     if (auto flow = weak.lock()) flow->cancel();
                                   }};
  sheet_ = new RecordExportSheet(sheet, std::move(acts), strings_, appearance_, &window_);
  sheet_->open();
}

void RecordExport::closeSheet() {
  if (!sheet_) return;
  // Its own button may be what closes it: it goes once that press is over.
  sheet_->hide();
  sheet_->deleteLater();
  // Cleared at once, since deletion waits for the event loop: start() and showSheet() must not
  // take the hidden sheet for a live one.
  sheet_.clear();
}

std::optional<std::filesystem::path> RecordExport::chooseDestination(const RecordExportFlow::DestinationAsk& ask) {
  FileDialogs::Save save;
  save.suggestedName = QString::fromStdString(ask.suggestedName);
  // Without a file format this asks for a folder, and filter and suffix stay empty.
  if (ask.file) {
    const bool pdf = *ask.file == ExportFormat::pdf;
    save.title = qWords(strings_, L10n::exportTitle);
    save.filter = qWords(strings_, pdf ? L10n::exportPDF : L10n::exportMarkdown) + (pdf ? " (*.pdf)" : " (*.md)");
    save.suffix = pdf ? "pdf" : "md";
  } else {
    save.title = qWords(strings_, L10n::exportFolderMessage);
  }
  // The chooser cannot refuse a place while it is open: it comes back saying why it must.
  if (ask.refused) save.title = qWords(strings_, L10n::exportRefused);
  return dialogs_.save(window_, save);
}

}  // namespace tallowmere::app
