#pragma once

#include <QMargins>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Meeting/MeetingActions.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/Meeting/MeetingUsageEvents.hpp"

class QMimeData;
class QPushButton;

namespace tallowmere {
class AppModel;
class MeetingModel;
class StatusItemDisplay;
}  // namespace tallowmere

namespace tallowmere::app {

class Announcer;
class ImageDropView;
class MeetingDetailsView;
class MeetingScreens;

// The small window above the others that stands beside the person's applications while a
// recording runs: title, attendees, speaker marks and screenshots (`MeetingDetailsView`). It
// never decides by itself whether it shows: it follows the application model's meeting window
// state, whose two hooks it installs, and tells the model when the person closes it. It places
// itself (on X11) in the bottom corner of the status item's screen or where the person left it,
// keeps its title bar on screen, takes dropped and pasted images for the meeting, handles
// Ctrl+Shift+S (screenshot), Ctrl+W (close), Ctrl+V (paste) and Ctrl+Z (undo the last line, only
// while no text field has the keyboard), and announces what happens in it. Made once, kept for the
// life of the program; the content is made anew for each meeting.
class MeetingWindowController : public QWidget {
  // The tests' way to its parts (app/Meeting/tests/MeetingViewParts.hpp).
  friend class MeetingWindowControllerParts;

 public:
  struct Hooks {
    // The screen of the status item, as the display server numbers it.
    std::function<std::optional<std::uint32_t>()> statusItemDisplay = [] { return std::nullopt; };
    // The window of the tray's panel while it is open, left out of screenshots.
    std::function<std::optional<std::int64_t>()> panelWindowNumber = [] { return std::nullopt; };
    std::function<void()> openScreenSettings = [] {};
    std::function<void()> askToDiscard = [] {};
    // What a paste reads; the desktop's clipboard unless a test hands its own.
    std::function<const QMimeData*()> clipboard;
  };

  // Without an announcer, the desktop's is made for the window.
  MeetingWindowController(std::shared_ptr<AppModel> model, const L10n::Strings& strings, Appearance appearance,
                          std::unique_ptr<MeetingScreens> screens, std::unique_ptr<Announcer> announcer, Hooks hooks);

  // The window as the program shows it: the desktop's screens, look and announcer; the status
  // item's screen from `display`; Discard asks with `askToDiscard`.
  static std::unique_ptr<MeetingWindowController> forDesktop(std::shared_ptr<AppModel> model,
                                                             const L10n::Strings& strings,
                                                             std::shared_ptr<StatusItemDisplay> display,
                                                             std::function<void()> askToDiscard);
  ~MeetingWindowController() override;

  MeetingDetailsView* details() const { return details_; }
  double heightCap() const { return heightCap_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void watch();
  bool present(MeetingWindowShowing how);
  void makeContent();
  // The most the content may be tall on the primary screen, title bar and pause bar taken off.
  double contentCap() const;
  // Sizes the window to its content under that cap. A window already shown keeps its bottom edge
  // (and so the footer's Finish under the pointer): it grows and shrinks at the top (resizeEvent).
  void fitContent();
  // While the pointer is over the window, the content may grow only into the room above the
  // window, so that nothing moves under the pointer; once it leaves, the window takes its full
  // height again (kept on the screen).
  void holdUnderPointer();
  void place();
  // Places the window again once the desktop has framed it (or framed it anew).
  void followFrame();
  // What the desktop's frame adds to the window (title bar, borders); nothing until it framed it.
  QMargins decoration() const;
  // The window with its frame, and a move of it that is ours, not the person's.
  QRect frame() const;
  void moveFrameTo(QPoint origin);
  void updatePauseButton();
  void followRecording();
  static bool ownsKey(const QKeyEvent& key);
  bool handleKey(QKeyEvent* key);
  bool paste();
  bool addFieldIsFocused() const;
  void takeScreenshot();
  void finish();
  void announce(const std::string& words);
  void rememberPlace();

  std::shared_ptr<AppModel> model_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  std::unique_ptr<MeetingScreens> screens_;
  std::unique_ptr<Announcer> announcer_;
  Hooks hooks_;
  MeetingActions actions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::shared_ptr<MeetingModel> shownMeeting_;
  ImageDropView* drop_ = nullptr;
  MeetingDetailsView* details_ = nullptr;
  QPushButton* pause_ = nullptr;
  double heightCap_ = 0;
  int shownCount_ = 0;
  std::optional<base::UUID> announced_;
  bool awaitingScreenshot_ = false;
  bool placing_ = false;       // a move of ours, not the person's: not remembered, not kept on screen again
  bool fitting_ = false;       // the content's height followed while the window is being sized to it
  QMargins placedDecoration_;  // the frame the window was last placed with
  QTimer remembering_;         // a drag moves the window many times: its place is written once it rests
  std::vector<base::Observation> observations_;
  base::Observation meetingObservation_;
};

}  // namespace tallowmere::app
