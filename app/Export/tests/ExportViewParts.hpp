#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/Export/RecordExportSheet.hpp"
#include "app/Export/WholeExportWindow.hpp"

namespace tallowmere::app {

// The parts of the export sheet and window that tests press and read and the program never asks
// for. Each names its parts class its friend, so that its public face is what the program uses.

class RecordExportSheetParts {
 public:
  explicit RecordExportSheetParts(const RecordExportSheet& sheet) : sheet_(sheet) {}
  QRadioButton* markdownChoice() const { return sheet_.markdown_; }
  QRadioButton* pdfChoice() const { return sheet_.pdf_; }
  QCheckBox* includeChoice() const { return sheet_.include_; }
  // The line under the checkbox: what an included recording holds.
  QLabel* holdsLine() const { return sheet_.holds_; }

 private:
  const RecordExportSheet& sheet_;
};

class WholeExportWindowParts {
 public:
  explicit WholeExportWindowParts(const WholeExportWindow& window) : window_(window) {}
  QCheckBox* includeChoice() const { return window_.include_; }
  QPushButton* showButton() const { return window_.show_; }

 private:
  const WholeExportWindow& window_;
};

inline RecordExportSheetParts partsOf(const RecordExportSheet& sheet) { return RecordExportSheetParts(sheet); }
inline WholeExportWindowParts partsOf(const WholeExportWindow& window) { return WholeExportWindowParts(window); }

}  // namespace tallowmere::app
