/*
 * Drives the panel as a person would, clicking widgets found by their object names, over the
 * application model with its test capture engine. The checks compare the model's state with what
 * labels, tooltips and accessible descriptions say. A test prepares the model and any extra
 * callbacks first, then calls open(), which builds the panel. Changes in the model reach the
 * widgets through the main queue, so main.drain() or drainUntil() stands between an action and the
 * checks on it; callbacks to the shell run within the click itself and need no drain.
 */
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <set>

#include "app/Panel/LevelMeter.hpp"
#include "app/Panel/PanelView.hpp"
#include "app/Panel/ScrollingLine.hpp"
#include "app/Panel/tests/PanelFixture.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Panel/tests/MakersTranscriptionService.hpp"

namespace appmodeltest {
namespace {

using tallowmere::app::LevelMeter;
using tallowmere::app::PanelActions;
using tallowmere::app::PanelView;
using tallowmere::app::ScrollingLine;

// Holds one panel over the inherited model, with counters that stand in for the shell: each
// callback adds to its own, so a test can tell that a control called out and how often.
class PanelViewTest : public WindowOverModelTest {
 protected:
  // Needs a model, so it comes after launch() or AppModel::make. It overwrites
  // finishAndTranscribe, close and openLibrary, so a test's own versions of those would be lost;
  // other callbacks set beforehand, such as useOwnKey, are passed on. The drain at the end lets
  // the model's first state reach the widgets before anything is checked.
  void open() {
    // Counts the call and really finishes the recording, so a test can check both the route taken
    // and the model's state afterwards.
    actions.finishAndTranscribe = [this] {
      ++finishes;
      model->recording().finishRecording();
    };
    actions.close = [this] { ++closes; };
    actions.openLibrary = [this] { ++libraries; };
    panel = std::make_unique<PanelView>(model, actions, english(), tallowmere::Appearance{});
    model->recording().panelWillOpen();
    main.drain();
  }
  void TearDown() override {
    // The panel was built on the model, so it is destroyed before the base fixture takes its own
    // things down.
    panel.reset();
    WindowOverModelTest::TearDown();
  }
  template <typename W = QWidget>
  W* find(const char* name) const {
    // The lookup goes by type as well as by name. A failed EXPECT does not end the test, so the
    // missing name is already reported when the null pointer goes back to the caller.
    auto* found = panel->findChild<W*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Asks whether the widget would show if the panel did. open() never shows the panel, so a plain
  // isVisible() would be false for its children.
  bool shown(const char* name) const { return find(name)->isVisibleTo(panel.get()); }
  std::string label(const char* name) const { return find<QLabel>(name)->text().toStdString(); }
  std::string words(tallowmere::L10n::Key key) const { return english().words(key); }

  PanelActions actions;
  int finishes = 0, closes = 0, libraries = 0, ownKeys = 0;
  std::unique_ptr<PanelView> panel;
};

TEST_F(PanelViewTest, StartsPausesResumesAndFinishesARecording) {
  launch();
  acceptTerms();
  open();
  EXPECT_TRUE(shown("panel.startRecording"));
  EXPECT_TRUE(shown("panel.startGlyph"));
  for (auto* name : {"panel.finish", "panel.meetingDetails", "panel.discard", "panel.pauseOrResume"})
    EXPECT_FALSE(shown(name)) << name << " waits for a recording";

  find<QPushButton>("panel.startRecording")->click();
  // A click only asks for the recording; the queue has to run until the model reports it as
  // started.
  drainUntil([&] { return model->isRecordingOrPaused(); });
  // One recorded second is what makes the clock read 00:00:01 below.
  record(1.0, true);
  main.drain();
  for (auto* name : {"panel.finish", "panel.meetingDetails", "panel.discard", "panel.pauseOrResume"})
    EXPECT_TRUE(shown(name)) << name;
  EXPECT_FALSE(shown("panel.startRecording"));
  EXPECT_EQ(label("panel.clock"), "00:00:01");
  EXPECT_EQ(label("panel.statusHeader"), words(tallowmere::L10n::recording));
  EXPECT_EQ(find("panel.pauseOrResume")->toolTip().toStdString(), words(tallowmere::L10n::pauseRecording));

  // The header names the present state and the tooltip the next action, so the two change in
  // opposite ways: "paused" goes with "resume".
  find<QPushButton>("panel.pauseOrResume")->click();
  main.drain();
  EXPECT_EQ(model->state().recording.kind, tallowmere::RecordingActivity::Kind::paused);
  EXPECT_EQ(label("panel.statusHeader"), words(tallowmere::L10n::paused));
  EXPECT_EQ(find("panel.pauseOrResume")->toolTip().toStdString(), words(tallowmere::L10n::resumeRecording))
      << "the control names what a press will do";
  EXPECT_TRUE(shown("panel.finish")) << "a paused recording shows the same controls";

  find<QPushButton>("panel.pauseOrResume")->click();
  main.drain();
  EXPECT_EQ(model->state().recording.kind, tallowmere::RecordingActivity::Kind::recording);

  // The count shows that the button went through the callback, and the stopped model that the
  // callback did its work. The controls then return to those seen before the start.
  find<QPushButton>("panel.finish")->click();
  main.drain();
  EXPECT_EQ(finishes, 1) << "finishing goes through the shell's action";
  EXPECT_FALSE(model->isRecordingOrPaused());
  EXPECT_TRUE(shown("panel.startRecording"));
  EXPECT_FALSE(shown("panel.finish"));
}

// Start pressed before the terms greys the start while the terms are open, and both of its
// controls say why; with the terms accepted they are pressable and say nothing more.
TEST_F(PanelViewTest, AStartGreyedForTheTermsSaysWhyOnItsControls) {
  for (const bool accepted : {false, true}) {
    SCOPED_TRACE(accepted ? "terms accepted" : "terms not yet accepted");
    launch();
    if (accepted) acceptTerms();
    // Plays the shell's part: when the start asks for the terms, the window is only marked as open
    // in the model, which is the state that greys the controls. It is set before the panel opens
    // and the start is pressed.
    model->showTerms = [this](bool) { model->setTermsWindowOpen(true); };
    open();
    if (!accepted) {
      find<QPushButton>("panel.startRecording")->click();
      main.drain();
      ASSERT_TRUE(model->state().termsWindowOpen) << "the start asked for the terms";
    }
    // The same loop checks both passes: before acceptance both controls are disabled and carry the
    // reason, afterwards both are enabled with an empty tooltip, so a reason left standing would
    // fail.
    const auto why = accepted ? std::string() : words(tallowmere::L10n::panelTermsPressed);
    for (auto* name : {"panel.startRecording", "panel.startGlyph"}) {
      EXPECT_EQ(find<QPushButton>(name)->isEnabled(), accepted) << name;
      EXPECT_EQ(find(name)->toolTip().toStdString(), why) << name;
    }
    if (!accepted) writeScreenshot(panel->grab().toImage(), "panel-start-waits-for-terms");
    // Each pass launches its own model. The panel goes first because it was built on that model,
    // and the drain then runs what is still queued before the next launch.
    panel.reset();
    model.reset();
    main.drain();
  }
}

// The title typed in the meeting window shows under the clock and is part of what a screen
// reader hears of the pause control; a title of white space is no title.
TEST_F(PanelViewTest, TheRunningMeetingsTitleShowsUnderTheClockAndInTheControlsSpokenValue) {
  launch();
  acceptTerms();
  open();
  EXPECT_FALSE(shown("panel.meetingTitle")) << "no title line without a recording";
  startAndWait();
  record(1.0, true);
  main.drain();
  auto* title = find<ScrollingLine>("panel.meetingTitle");
  // Reads the description afresh at each call, so one helper serves before, during and after the
  // title changes.
  const auto spoken = [&] { return find("panel.pauseOrResume")->accessibleDescription().toStdString(); };
  EXPECT_FALSE(shown("panel.meetingTitle")) << "an untitled meeting has no empty line under the clock";
  EXPECT_EQ(spoken(), "Recording, 00:00:01");

  struct Case {
    std::string typed;
    std::optional<std::string> line;
    std::string spoken;
  };
  // The order matters. The blank title follows a real one, so it proves that the line is hidden
  // again and the title dropped from the spoken value, not merely that neither ever appeared. The
  // first title also shows that outer white space is cut: "  Budget review \n" becomes "Budget
  // review".
  for (const auto& c : std::vector<Case>{{"  Budget review \n", "Budget review", "Recording, 00:00:01, Budget review"},
                                         {" \n  ", std::nullopt, "Recording, 00:00:01"},
                                         {"Roadmap", "Roadmap", "Recording, 00:00:01, Roadmap"}}) {
    model->recording().meeting()->setTitle(c.typed);
    main.drain();
    EXPECT_EQ(shown("panel.meetingTitle"), c.line.has_value()) << c.typed;
    if (c.line) {
      EXPECT_EQ(title->text().toStdString(), *c.line);
    }
    EXPECT_EQ(spoken(), c.spoken) << c.typed;
  }

  // Pausing changes only the first word of the spoken value; the time and the last title stay.
  model->recording().pauseRecording();
  main.drain();
  EXPECT_EQ(spoken(), "Paused, 00:00:01, Roadmap");
  model->recording().finishRecording();
  main.drain();
  EXPECT_FALSE(shown("panel.meetingTitle")) << "the title goes with its recording";
}

TEST_F(PanelViewTest, MetersFollowTheSourcesLevelsAndTheWidgetsAreNeverRebuilt) {
  launch();
  acceptTerms();
  open();
  panel->resize(panel->sizeHint());
  auto* microphone = find<LevelMeter>("panel.microphone.meter");
  auto* system = find<LevelMeter>("panel.systemAudio.meter");
  EXPECT_FALSE(microphone->isVisibleTo(panel.get())) << "no meter without a recording";
  startAndWait();
  // Taken once the recording runs, so widgets made by the start itself do not count. The list
  // holds pointers in child order, so comparing it later catches an object that was added,
  // removed, replaced or moved.
  const auto before = panel->findChildren<QObject*>();

  record(1.5, true, 0.5f);
  main.drain();
  EXPECT_TRUE(microphone->isVisibleTo(panel.get()));
  EXPECT_GT(microphone->value(), 0.0);
  EXPECT_GT(system->value(), 0.0);
  // Compared for exact equality: the meter has to hold the model's level as it is, without
  // smoothing or scaling of its own.
  EXPECT_EQ(microphone->value(), model->state().levels.at(AppModelState::Source::microphone));
  const auto loud = microphone->value();
  writeScreenshot(panel->grab().toImage(), "panel-recording");

  // The sound drops from 0.5 to 0, so the meter has to come down from `loud`. It is not expected
  // to reach zero, since the level may take longer than this half second to fall.
  record(0.5, true, 0.0f);
  main.drain();
  EXPECT_LT(microphone->value(), loud) << "the meter falls with the sound";

  record(0.5, true, 0.05f);
  main.drain();
  EXPECT_EQ(panel->findChildren<QObject*>(), before) << "beats change values, they never rebuild the panel";

  model->recording().finishRecording();
  main.drain();
  EXPECT_FALSE(microphone->isVisibleTo(panel.get()));
}

TEST_F(PanelViewTest, SwitchesWriteThroughToTheModelAndFollowIt) {
  launch();
  acceptTerms();
  open();
  auto* microphone = find<QCheckBox>("panel.microphone");
  auto* system = find<QCheckBox>("panel.systemAudio");
  EXPECT_TRUE(microphone->isChecked());
  // The two audio switches go off one after the other, because the hint and the greyed start
  // belong to both being off. With the microphone off alone, the computer's audio can still be
  // recorded.
  microphone->click();
  main.drain();
  EXPECT_FALSE(model->state().microphoneOn);
  EXPECT_FALSE(shown("panel.startHint")) << "the computer's audio is still on";
  system->click();
  main.drain();
  EXPECT_FALSE(model->state().systemAudioOn);
  EXPECT_TRUE(shown("panel.startHint"));
  EXPECT_FALSE(find("panel.startRecording")->isEnabled());

  // The model changes by another way: the switch follows.
  model->recording().setMicrophone(true);
  main.drain();
  EXPECT_TRUE(microphone->isChecked());
  EXPECT_FALSE(shown("panel.startHint"));

  // The screen shows its estimate once switched on; the camera row says no camera is known and
  // cannot be switched.
  EXPECT_FALSE(shown("panel.screen.detail"));
  // Clicking the switch turns the screen on in the model, and the detail then appears through the
  // model's update.
  find<QCheckBox>("panel.screen")->click();
  main.drain();
  EXPECT_TRUE(model->state().screenOn);
  EXPECT_TRUE(shown("panel.screen.detail"));
  // Looks for the figure alone, so the wording around it can change without breaking the test; the
  // whole label is printed on failure.
  EXPECT_NE(label("panel.screen.detail").find("140"), std::string::npos) << label("panel.screen.detail");
  EXPECT_EQ(label("panel.camera.detail"), words(tallowmere::L10n::cameraNone));
  EXPECT_FALSE(find("panel.camera")->isEnabled());
}

TEST_F(PanelViewTest, WarningsAfterARecordingStoppedAtItsMaximum) {
  countdownSeconds = 1;
  launch();
  acceptTerms();
  model->setup().setMaximumRecordingHours(2);
  open();
  startAndWait();
  // Lowers the limit of the running session only, to 0.5, so that record(2.0) runs past it. The
  // setting stays at two hours, and the notice is expected to name that figure, "2 hours".
  model->recording().session()->setMaximum(0.5);
  record(2.0, true);
  main.drain();
  ASSERT_FALSE(model->isRecordingOrPaused());
  // Collects all the notices instead of using find(), so a second one would be noticed too. The
  // ASSERT on the size also guards the access to notices[0].
  const auto notices = panel->findChildren<QLabel*>("panel.notice");
  ASSERT_EQ(notices.size(), 1);
  EXPECT_NE(notices[0]->text().toStdString().find("2 hours"), std::string::npos) << notices[0]->text().toStdString();
}

TEST_F(PanelViewTest, AUsedUpAllowanceShowsItsBandWithTheOwnKeyButtonUntilARecordingRuns) {
  // Builds the model by hand instead of calling launch(), because the account's service has to be
  // in the environment before the model is made.
  auto env = environment();
  env.account.service = std::make_shared<MakersTranscriptionService>();
  model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
  acceptTerms();
  actions.useOwnKey = [this] { ++ownKeys; };
  open();
  EXPECT_FALSE(shown("panel.allowance"));
  auto& setup = model->setup();
  // These calls come with the panel already open and its band checked as absent, so the band has
  // to appear through an update and not just when the panel is built.
  setup.accountChanged(true, false);
  setup.chooseTransport(tallowmere::TranscriptionTransportChoice::tallowmere);
  setup.markAllowanceUsed();
  main.drain();
  ASSERT_TRUE(shown("panel.allowance"));
  EXPECT_NE(label("panel.allowance").find("20 hours"), std::string::npos) << label("panel.allowance");
  // As its host shows it: laid out, as tall as its words need at its width.
  panel->show();
  QApplication::processEvents();
  panel->resize(panel->width(), panel->heightForWidth(panel->width()));
  writeScreenshot(panel->grab().toImage(), "panel-allowance");
  find<QPushButton>("panel.allowance.useOwnKey")->click();
  EXPECT_EQ(ownKeys, 1);

  startAndWait();
  EXPECT_FALSE(shown("panel.allowance")) << "a running recording hides it";
}

TEST_F(PanelViewTest, ARefusedMicrophonesButtonOpensTheDesktopsPageInItsWordsAndIsNotOfferedWithoutOne) {
  using tallowmere::SystemSettingsLink;
  using tallowmere::SystemSettingsPage;
  struct Case {
    const char* desktop;
    std::optional<SystemSettingsPage> page;
    std::string button;  // empty: no button
  };
  const std::vector<Case> cases = {
      {"a desktop whose page is about sound", SystemSettingsPage::sound, "Open Sound Settings"},
      {"a desktop with a privacy page", SystemSettingsPage::privacy, "Open Settings"},
      {"a desktop with nothing to open", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktop);
    // Set before launch(), so the model meets the refusal from its start.
    engine->permission = tallowmere::MicrophonePermission::refused;
    launch();
    acceptTerms();
    std::vector<SystemSettingsLink> asked, opened;
    // Notes each link asked about and answers with this case's page. The callbacks refer to
    // `asked`, `opened` and `c`, which live for one pass only, so the panel that calls them is
    // reset before the pass ends.
    actions.systemSettingsPage = [&](SystemSettingsLink link) {
      asked.push_back(link);
      return c.page;
    };
    actions.openSystemSettings = [&](SystemSettingsLink link) { opened.push_back(link); };
    open();
    // The banner shows in all three cases; only its button depends on the desktop having a page.
    // With std::nullopt the refusal is still told, but nothing is offered to press.
    ASSERT_TRUE(shown("panel.banner"));
    EXPECT_EQ(label("panel.banner"), words(tallowmere::L10n::microphoneRefused));
    auto* button = find<QPushButton>("panel.bannerButton");
    EXPECT_EQ(button->isVisibleTo(panel.get()), !c.button.empty());
    if (!c.button.empty()) {
      EXPECT_EQ(button->text().toStdString(), c.button);
      button->click();
      EXPECT_EQ(opened, std::vector{SystemSettingsLink::microphone});
    }
    // Searched and not compared as a whole, since the panel may ask about other links as well, and
    // more than once.
    EXPECT_NE(std::find(asked.begin(), asked.end(), SystemSettingsLink::microphone), asked.end());
    // Unlike the banner's button, this one is judged by its own hidden flag, so the result does
    // not depend on whether the hint around it is showing.
    auto* hint = find<QPushButton>("panel.systemAudioHintButton");
    // The computer's audio's hint shows with its sound, but offers its button only where there is a page.
    EXPECT_EQ(hint->isHidden(), c.button.empty());
    if (!c.button.empty()) {
      EXPECT_EQ(hint->text().toStdString(), c.button);
    }
    panel.reset();
    model.reset();
    main.drain();
  }
}

TEST_F(PanelViewTest, EscapeClosesAndMenuRowsCallTheShell) {
  launch();
  open();
  // Sent straight to the panel, so the test needs neither a visible window nor keyboard focus.
  // sendEvent returns after the event is handled, so `closes` can be checked at once.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(panel.get(), &escape);
  EXPECT_EQ(closes, 1);
  find<QPushButton>("panel.openLibrary")->click();
  EXPECT_EQ(libraries, 1);
  // Holds although nothing here shows or resizes the panel, so the width comes from the panel
  // itself.
  EXPECT_EQ(panel->width(), 272);
}

// The meeting-details row tells how many attend and how well their voices are marked, as the
// marks are made; a screen reader hears the same sentence as the row's value.
TEST_F(PanelViewTest, TheMeetingDetailsRowTellsTheAttendeesAndHowWellTheyAreHeard) {
  launch();
  acceptTerms();
  open();
  find<QPushButton>("panel.startRecording")->click();
  drainUntil([&] { return model->isRecordingOrPaused(); });
  record(1.0);
  main.drain();
  auto& meeting = *model->recording().meeting();
  EXPECT_FALSE(shown("panel.meetingDetails.detail")) << "no detail while the meeting has no attendees";
  // Adding two people makes the row's detail appear; until then it is hidden, not shown as "0
  // attendees".
  meeting.add({"Maya Okafor", "Jonas Berg"}, false);
  main.drain();
  struct Step {
    const char* name;
    int marks;  // presses on the first attendee's row so far
    const char* detail;
  };
  const std::vector<Step> steps{
      {"nobody heard yet", 0, "2 attendees · 2 not heard yet"},
      {"one heard once", 1, "2 attendees · 1 not heard yet"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // Presses once per step with a count above zero, not `marks` times. The steps share one
    // meeting, so marks add up: after the second step one of the two attendees has been heard,
    // leaving 2 - 1 = 1 not heard yet. A further step would have to raise the count by exactly
    // one.
    if (step.marks > 0) meeting.mark(meeting.rows().front().id);
    main.drain();
    EXPECT_TRUE(shown("panel.meetingDetails.detail"));
    EXPECT_EQ(label("panel.meetingDetails.detail"), step.detail);
    EXPECT_EQ(find("panel.meetingDetails")->accessibleDescription().toStdString(), step.detail);
  }
  writeScreenshot(panel->grab().toImage(), "panel-meeting-details-detail");
  find<QPushButton>("panel.finish")->click();
  main.drain();
  EXPECT_FALSE(shown("panel.meetingDetails.detail"));
}

// Earphones that drop out mid-meeting leave the built-in microphone recording: the band says so
// prominently, led by a warning dot, until the panel has closed once over it; then it names the
// recording time of the fall-back in grey, with no dot.
TEST_F(PanelViewTest, TheFallbackBandLeadsWithADotUntilThePanelClosedOverIt) {
  // Has to be a Bluetooth device before the recording starts, since the test is about losing such
  // a microphone midway.
  engine->microphone->kind = tallowmere::AudioDeviceKind::bluetooth;
  launch();
  acceptTerms();
  open();
  find<QPushButton>("panel.startRecording")->click();
  drainUntil([&] { return model->isRecordingOrPaused(); });
  record(3.0);
  // The source's callback is there once the recording runs; it is checked first because the next
  // line calls it.
  ASSERT_TRUE(engine->microphone->tell);
  // Reports a change of input route whose new device is of kind `none`, as when the earphones
  // vanish. That alone is not taken as the fall-back: the test goes on recording silence, and then
  // waits until the model has noted the time of the fall-back.
  engine->microphone->tell(tallowmere::SourceEvent{tallowmere::SourceEvent::InputRouteChanged{
      {tallowmere::InputRouteChange::Device{tallowmere::AudioDeviceKind::none}}}});
  record(12.0, false, 0.0f);
  drainUntil([&] { return model->state().microphoneFellBackAt.has_value(); });
  main.drain();
  ASSERT_TRUE(shown("panel.fallback.band"));
  EXPECT_TRUE(shown("panel.fallback.dot")) << "unread";
  EXPECT_EQ(label("panel.fallback.band"), words(tallowmere::L10n::fallbackBand));
  writeScreenshot(panel->grab().toImage(), "panel-fallback-unread");

  // Tells the model of a closing and a new opening while the panel object stays the same. The dot
  // therefore has to go, and the text to change, by an update of the existing widgets.
  model->recording().panelDidClose();
  model->recording().panelWillOpen();
  main.drain();
  ASSERT_TRUE(model->state().fallbackBandRead);
  EXPECT_TRUE(shown("panel.fallback.band"));
  EXPECT_FALSE(shown("panel.fallback.dot")) << "read";
  EXPECT_NE(label("panel.fallback.band"), words(tallowmere::L10n::fallbackBand)) << "the read band names the time";
  writeScreenshot(panel->grab().toImage(), "panel-fallback-read");
}

// The open-at-login row is checkable: a screen reader hears it on or off, following the login
// item's real state, also after a change the desktop refused.
TEST_F(PanelViewTest, TheOpenAtLoginRowIsHeardOnOrOffAsTheLoginItemIs) {
  auto env = environment();
  env.loginItem = std::make_shared<tallowmere::ScriptedLoginItem>(false);
  // The scripted login item starts off, so the two clicks take it on and off again, and the spoken
  // value is checked in each state.
  model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
  open();
  auto* row = find<QPushButton>("panel.openAtLogin");
  EXPECT_EQ(row->accessibleDescription().toStdString(), words(tallowmere::L10n::toggleOff));
  row->click();
  main.drain();
  EXPECT_TRUE(row->isChecked());
  EXPECT_EQ(row->accessibleDescription().toStdString(), words(tallowmere::L10n::toggleOn));
  row->click();
  main.drain();
  EXPECT_EQ(row->accessibleDescription().toStdString(), words(tallowmere::L10n::toggleOff));
}

TEST_F(PanelViewTest, TheOpenAtLoginCheckShowsTheRealStateWhenAChangeIsRefused) {
  // Stays off whatever it is asked, and reports each change as failed.
  class Refusing final : public tallowmere::LoginItem {
   public:
    bool isOn() const override { return false; }
    bool setOn(bool) override { return false; }
  };
  auto env = environment();
  env.loginItem = std::make_shared<Refusing>();
  model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
  open();
  auto* row = find<QPushButton>("panel.openAtLogin");
  // A click on a checkable button flips its check by itself. The check is off again after the
  // drain only if the row is set back to the login item's real state.
  row->click();
  main.drain();
  EXPECT_FALSE(row->isChecked());
}

// A program that cannot open at login here (run from its build folder) greys the row and says why;
// an entry left on from before can still be switched off.
TEST_F(PanelViewTest, AnOpenAtLoginThatCannotGoOnHereIsGreyedWithWhy) {
  // Can be switched off but not on: setOn(true) fails and leaves the state alone, setOn(false)
  // succeeds. canSwitchOn() says so beforehand, which lets the row be greyed without trying.
  class OnlyOff final : public tallowmere::LoginItem {
   public:
    explicit OnlyOff(bool on) : on_(on) {}
    bool isOn() const override { return on_; }
    bool setOn(bool on) override {
      if (on) return false;
      on_ = false;
      return true;
    }
    bool canSwitchOn() const override { return false; }

   private:
    bool on_;
  };
  struct Case {
    const char* what;
    bool onBefore;
    bool enabled;
  };
  // The row is enabled if the item is on or could go on. Starting off gives neither, so it is
  // greyed with a reason; starting on leaves one useful press.
  for (const auto& c : {Case{"off: greyed, with why", false, false}, Case{"left on: can go off", true, true}}) {
    SCOPED_TRACE(c.what);
    auto env = environment();
    env.loginItem = std::make_shared<OnlyOff>(c.onBefore);
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    open();
    auto* row = find<QPushButton>("panel.openAtLogin");
    EXPECT_EQ(row->isEnabled(), c.enabled);
    EXPECT_EQ(row->toolTip().toStdString(), c.enabled ? "" : words(tallowmere::L10n::openAtLoginNotInstalled));
    if (!c.enabled) writeScreenshot(panel->grab().toImage(), "panel-open-at-login-not-installed");
    if (c.enabled) {
      // The press uses up the only change possible, which brings this case to the state the first
      // one started in: unchecked and greyed.
      row->click();
      main.drain();
      EXPECT_FALSE(row->isChecked());
      EXPECT_FALSE(row->isEnabled()) << "once off, it cannot go on again here";
    }
    panel.reset();
    model.reset();
  }
}

}  // namespace
}  // namespace appmodeltest
