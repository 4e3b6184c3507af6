#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "app/Meeting/MeetingActions.hpp"
#include "app/Meeting/MeetingViewContext.hpp"
#include "base/ChangeNotifier.hpp"
#include "core/Settings/Settings.hpp"

class QLabel;
class QScrollArea;

namespace tallowmere::app {

class AddAttendeeField;
class AttendeeList;
class DropArea;
class FindField;
class Footer;
class HintSlot;
class ScreenshotsSection;
class SectionHeading;
class TitleLine;
class UserRow;

// The whole content of the meeting window, made for one meeting: the title line, the foldable
// attendees section (entry field, drop area, hint, the list, the person's own row), the foldable
// screenshots section and the footer. It is as high as its content up to the cap; within the cap
// only the attendee list scrolls, and when even the rest does not fit, the whole content does.
// The sections' open state is kept in the settings. Redraws from the model's change notices; a
// beat of the recording touches only the clock and the footer.
class MeetingDetailsView : public QWidget {
  Q_OBJECT

  // The tests' way to its parts (app/Meeting/tests/MeetingViewParts.hpp).
  friend class MeetingDetailsViewParts;

 public:
  static constexpr int width = 380;

  struct Recording {
    double elapsed = 0;
    bool paused = false;
    bool canScreenshot = false;
    bool operator==(const Recording&) const = default;
  };

  MeetingDetailsView(MeetingViewContext context, MeetingActions actions, Settings settings, double heightCap,
                     QWidget* parent = nullptr);
  ~MeetingDetailsView() override;

  void setRecording(const Recording& recording);
  void refresh();
  // The most the view may be tall; the list scrolls within what is left of it.
  void setHeightCap(double heightCap);
  // While set, the view grows no taller than this (the room its window has above it while the
  // person points at it): the list gives way wholly, and what still does not fit scrolls with
  // the footer kept in view, so nothing moves under the pointer.
  void holdHeightAt(std::optional<double> most);

  SectionHeading* screenshotsHeading() const { return screenshotsHeading_; }
  QScrollArea* listViewport() const { return listScroll_; }
  Footer* footer() const { return footer_; }
  DropArea* dropArea() const { return drop_; }

 signals:
  // Told after the view's own height changed, so that the window follows it both ways.
  void heightChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void relayout();
  void keepFooterInView();

  MeetingViewContext context_;
  MeetingActions actions_;
  Settings settings_;
  double heightCap_;
  std::optional<double> held_;
  bool attendeesOpen_;
  bool screenshotsOpen_;
  Recording recording_;
  std::string findText_;
  base::Observation observation_;

  QScrollArea* outer_ = nullptr;
  QWidget* content_ = nullptr;
  QWidget* top_ = nullptr;
  QWidget* bottom_ = nullptr;
  TitleLine* title_ = nullptr;
  SectionHeading* attendeesHeading_ = nullptr;
  FindField* find_ = nullptr;
  AddAttendeeField* add_ = nullptr;
  DropArea* drop_ = nullptr;
  HintSlot* hint_ = nullptr;
  QScrollArea* listScroll_ = nullptr;
  AttendeeList* list_ = nullptr;
  UserRow* you_ = nullptr;
  QLabel* notMarked_ = nullptr;
  SectionHeading* screenshotsHeading_ = nullptr;
  ScreenshotsSection* screenshots_ = nullptr;
  Footer* footer_ = nullptr;
};

}  // namespace tallowmere::app
