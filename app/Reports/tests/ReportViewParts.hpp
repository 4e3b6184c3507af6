#pragma once

#include <QDialog>
#include <QPixmap>

#include "app/Reports/MyReportPage.hpp"
#include "app/Reports/ReportKit.hpp"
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

class RoundedBoxParts {
 public:
  explicit RoundedBoxParts(RoundedBox& box) : box_(box) {}
  // Another face for the box, which the program never changes once a box is made: its drawing is
  // made anew at the next redraw.
  void setFace(RoundedBox::Face face) {
    box_.face_ = face;
    box_.drawn_ = QPixmap();
    box_.update();
  }
  // The face as the box keeps it drawn, shown when it is first drawn.
  const QPixmap& face() const { return box_.drawn_; }

 private:
  RoundedBox& box_;
};

inline RoundedBoxParts partsOf(RoundedBox& box) { return RoundedBoxParts(box); }
inline ReportWindowControllerParts partsOf(const ReportWindowController& controller) {
  return ReportWindowControllerParts(controller);
}
inline MyReportPageParts partsOf(const MyReportPage& page) { return MyReportPageParts(page); }

}  // namespace tallowmere::app::reports
