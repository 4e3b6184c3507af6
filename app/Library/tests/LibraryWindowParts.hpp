#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

#include "app/Library/ImagePreview.hpp"
#include "app/Library/LibraryWindow.hpp"

namespace tallowmere::app {

// The library window's parts that tests press and read and the program never asks the window for.
// The window names this class its friend, so that its public face is what the program uses.
class LibraryWindowParts {
 public:
  explicit LibraryWindowParts(const LibraryWindow& window) : window_(window) {}

  const LibraryLayout& layout() const { return window_.layout_; }
  RecordView& recordView() const { return *window_.record_; }
  RecordsListModel& listModel() const { return *window_.listModel_; }
  RecordsListView& list() const { return *window_.list_; }
  RecordQuestions& questions() const { return *window_.questions_; }
  LibraryWindowKeys& keys() const { return *window_.keys_; }
  LibraryImports& imports() const { return *window_.imports_; }
  // What the window's views may ask of the program, the window's own questions included.
  const LibraryActions& actions() const { return window_.actions_; }
  // The line over the list: how many records it shows, of how many, under which filter.
  QString bandText() const { return window_.band_->text(); }
  QLineEdit& searchField() const { return *window_.search_; }
  // The page the middle pane shows (a record, several, the empty library, a screen, ...).
  QWidget* middlePage() const { return window_.pages_->currentWidget(); }
  // The people and series screens and the people questions; none where the model has no people side.
  PeopleScreen* peopleScreen() const { return window_.people_; }
  SeriesScreen* seriesScreen() const { return window_.series_; }
  PeopleQuestions* peopleQuestions() const { return window_.peopleQuestions_.get(); }
  RecordExport& recordExport() const { return *window_.recordExport_; }
  // The current export of the whole library; none before the first.
  WholeExportWindow* wholeExport() const { return window_.wholeExport_.get(); }
  // The alert of the last handover to the web application that did not open, while it is up.
  QWidget* webAlert() const { return window_.webAlert_; }
  ShareFlow& shareFlow() const { return *window_.shareFlow_; }
  // The image viewer on screen, if any.
  ImagePreview* imagePreview() const { return window_.preview_; }

 private:
  const LibraryWindow& window_;
};

// `partsOf(window).searchField()` reads as what it reaches.
inline LibraryWindowParts partsOf(const LibraryWindow& window) { return LibraryWindowParts(window); }

}  // namespace tallowmere::app
