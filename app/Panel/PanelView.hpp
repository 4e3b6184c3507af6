#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/Panel/PanelActions.hpp"
#include "base/ChangeNotifier.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/Key.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tallowmere {
class AppModel;
class MeetingModel;
}  // namespace tallowmere

namespace tallowmere::app {

class ScrollingLine;
class SourceRow;

// The panel under the tray item: the status card (state, clock, warnings, the one banner), the
// start or the recording controls, the four sources with their meters, and the menu rows. It is
// built once; each change of the model updates only the widgets whose value changed (a beat
// while recording touches the clock and the two meters). It decides nothing itself: what it
// shows comes from the model and `PanelFacts`, what it does goes through the model and the
// shell's actions. Fixed 272 wide; its height follows what is shown. Main thread only.
class PanelView : public QWidget {
 public:
  PanelView(std::shared_ptr<AppModel> model, PanelActions actions, const L10n::Strings& strings, Appearance appearance,
            QWidget* parent = nullptr);
  ~PanelView() override;

  // Reads the model again; called by the model's change notices.
  void refresh();
  // The shell's update band, at the foot of the status card (the panel takes it).
  void placeUpdateBand(QWidget* band);
  // The desktop asks for reduced motion: the meeting's title then stands still.
  void setReduceMotion(bool reduce);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void build();
  QPushButton* menuRow(const std::string& title, const std::string& identifier, const std::string& shortcut);
  void followMeeting();
  void refreshState();
  void refreshCard();
  std::optional<SystemSettingsPage> settingsPage(SystemSettingsLink link) const;
  // "Open Sound Settings" for the sound page, "Open Settings" for the desktop's own settings.
  static L10n::Key pageButton(SystemSettingsPage page);
  void refreshFallback();
  void refreshMeetingDetails();
  void refreshSources();
  void showWarnings(const std::vector<std::string>& warnings);

  std::shared_ptr<AppModel> model_;
  PanelActions actions_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  std::vector<base::Observation> observations_;
  // The running meeting, whose title the card shows as it is typed.
  std::weak_ptr<MeetingModel> followedMeeting_;
  base::Observation meetingSeen_;

  QPushButton* glyph_ = nullptr;  // pause or resume, with the clock
  QLabel* clock_ = nullptr;
  QLabel* stateWord_ = nullptr;
  ScrollingLine* meetingTitle_ = nullptr;  // under the clock, while the meeting has a title
  QPushButton* startGlyph_ = nullptr;      // ready to record
  QVBoxLayout* warningsBox_ = nullptr;
  std::vector<std::string> shownWarnings_;
  QWidget* fallback_ = nullptr;    // the microphone fell back, or came back
  QLabel* fallbackDot_ = nullptr;  // while the band is unread
  QLabel* fallbackText_ = nullptr;
  QPushButton* fallbackRetry_ = nullptr;
  QWidget* allowance_ = nullptr;  // the maker's transcription time is used up
  QLabel* allowanceText_ = nullptr;
  QVBoxLayout* cardColumn_ = nullptr;
  QWidget* banner_ = nullptr;
  QLabel* bannerText_ = nullptr;
  QPushButton* bannerButton_ = nullptr;
  std::function<void()> bannerAction_;
  QPushButton* start_ = nullptr;
  QLabel* startHint_ = nullptr;
  QPushButton* finish_ = nullptr;
  QPushButton* meetingDetails_ = nullptr;
  QLabel* meetingDetailsTitle_ = nullptr;
  QLabel* meetingDetailsDetail_ = nullptr;  // the attendees and how well they are heard
  QPushButton* discard_ = nullptr;
  SourceRow* system_ = nullptr;
  QWidget* systemHint_ = nullptr;
  SourceRow* microphone_ = nullptr;
  SourceRow* screen_ = nullptr;
  SourceRow* camera_ = nullptr;
  QPushButton* openAtLogin_ = nullptr;
  std::string shownGlyphValue_;
};

}  // namespace tallowmere::app
