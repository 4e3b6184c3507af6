#pragma once

#include <QDialog>

#include "app/Reports/MyReportPage.hpp"
#include "app/Reports/ReportWindowController.hpp"

namespace tallowmere::app::reports {

// The sheets of the report windows as tests read them; the program never asks for them. Each view
// names its parts class its friend, so that its public face is what the program uses.

class ReportWindowControllerParts {
 public:
  explicit ReportWindowControllerParts(const ReportWindowController& controller) : controller_(controller) {}
  // The sheet over the report window, while one is up.
  QDialog* openSheet() const { return controller_.openSheet_; }

 private:
  const ReportWindowController& controller_;
};

class MyReportPageParts {
 public:
  explicit MyReportPageParts(const MyReportPage& page) : page_(page) {}
  // The question before a report is withdrawn, while it is up.
  QDialog* withdrawQuestion() const { return page_.question_; }

 private:
  const MyReportPage& page_;
};

inline ReportWindowControllerParts partsOf(const ReportWindowController& controller) {
  return ReportWindowControllerParts(controller);
}
inline MyReportPageParts partsOf(const MyReportPage& page) { return MyReportPageParts(page); }

}  // namespace tallowmere::app::reports
