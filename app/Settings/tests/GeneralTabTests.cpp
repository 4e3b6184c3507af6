#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <atomic>

#include "app/Panel/PanelView.hpp"
#include "app/Settings/DownloadedRecordingsRow.hpp"
#include "app/Settings/GeneralTab.hpp"
#include "app/Settings/MarkdownCopyGroup.hpp"
#include "app/Settings/PopUps.hpp"
#include "app/Settings/SettingsWords.hpp"
#include "app/Settings/tests/SettingsFixture.hpp"
#include "app/UI/ElidedLabel.hpp"
#include "app/UI/tests/ScopedEnvironment.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Settings/WindowSettings.hpp"

namespace settingstest {
namespace {

using tallowmere::ScreenQuality;

// Adds nothing to the shared fixture and only gives these tests a suite name of their own; window,
// model, chooser, engine and loginItem are inherited.
class GeneralTabTest : public SettingsWindowTest {};

TEST_F(GeneralTabTest, EachRowChangesTheStoredSettings) {
  launchOnDisk();
  open();
  ASSERT_EQ(window->tab(), SettingsTab::general);

  auto* name = find<QLineEdit>("settings.name");
  name->setFocus();
  // The spaces at both ends matter: trimming anywhere between the field and the settings would
  // make the comparison fail. Return ends the edit.
  QTest::keyClicks(name, " Ada ");
  QTest::keyClick(name, Qt::Key_Return);
  settle();
  EXPECT_EQ(stored().transcription().userName(), " Ada ") << "the name is stored as typed, spaces and all";

  auto* maximum = find<MaximumLengthPopUp>("settings.maximumLength");
  ASSERT_EQ(maximum->count(), 7);
  std::vector<qlonglong> hours;
  // Reads the hours from the item data, not from the labels, so the wording can change freely. An
  // entry without data would read as 0 and show up in the comparison.
  for (int i = 0; i < maximum->count(); ++i) hours.push_back(maximum->itemData(i).toLongLong());
  EXPECT_EQ(hours, (std::vector<qlonglong>{1, 2, 3, 4, 6, 8, 12}));
  // QComboBox emits activated when a person picks an entry, but not on setCurrentIndex(), so the
  // test emits it itself. The lookup goes by value: 8 hours is at index 5 of the seven.
  maximum->activated(maximum->findData(qlonglong(8)));
  settle();
  EXPECT_EQ(stored().recording().maximumRecordingHours(), 8);

  auto* quality = find<ScreenQualityPopUp>("settings.screenQuality");
  // Index 1 has to be balanced here, and index 2 sharpest in the recording test below, so the
  // order of the entries is part of what is tested.
  quality->activated(1);
  settle();
  EXPECT_EQ(stored().recording().screenQuality(), ScreenQuality::balanced);
  EXPECT_EQ(find<QLabel>("settings.screenQuality.sentence")->text().toStdString(),
            tallowmere::app::settings::words::screenQualitySentence(english(), ScreenQuality::balanced, false));
  // The sentence is a label apart from the pop-up. Carrying the same text as the accessible
  // description lets a screen reader speak it along with the control.
  EXPECT_EQ(quality->accessibleDescription(), find<QLabel>("settings.screenQuality.sentence")->text());

  auto* meetingWindow = find<QCheckBox>("settings.meetingWindow");
  // The box has to start checked, since click() toggles: one click from checked is what stores
  // false below.
  EXPECT_TRUE(meetingWindow->isChecked());
  meetingWindow->click();
  settle();
  EXPECT_FALSE(stored().windows().meetingWindowShown());

  auto* camera = find<CameraPopUp>("settings.camera");
  EXPECT_FALSE(camera->isEnabled()) << "no camera is connected";
  EXPECT_EQ(camera->itemText(0).toStdString(), words(tallowmere::L10n::settingsCameraNone));
}

// The switch shows whether the program opens at log-in as the desktop says, after the person's
// change and after one the desktop refused, and the tray panel's check follows the same state.
TEST_F(GeneralTabTest, TheOpenAtLoginSwitchShowsTheDesktopsAnswer) {
  class AnsweringLoginItem final : public tallowmere::LoginItem {
   public:
    explicit AnsweringLoginItem(bool refuses) : refuses_(refuses) {}
    bool isOn() const override { return on_; }
    // Returns whether the change was taken, while isOn() tells the state that resulted. With
    // refuses_ true, setOn(true) returns false and isOn() stays false.
    bool setOn(bool on) override {
      if (!refuses_) on_ = on;
      return !refuses_;
    }

   private:
    bool refuses_;
    bool on_ = false;
  };
  struct Case {
    const char* desktop;
    bool refuses;
    bool onAfterClick;
  };
  for (const Case& c : {Case{"takes the change", false, true}, Case{"refuses it", true, false}}) {
    SCOPED_TRACE(c.desktop);
    // Runs the fixture's own cycle by hand so that each case gets a fresh window and settings. The
    // pairs stay balanced: the first TearDown() closes the SetUp() made by GoogleTest, and
    // GoogleTest's last TearDown() closes the final SetUp() here.
    TearDown();
    SetUp();
    // Has to come after SetUp() and before launchOnDisk(), so that the program starts with this
    // login item.
    loginItem = std::make_shared<AnsweringLoginItem>(c.refuses);
    launchOnDisk();
    open();
    auto* opens = find<QCheckBox>("settings.openAtLogin");
    ASSERT_TRUE(opens);
    EXPECT_TRUE(opens->isVisibleTo(window.get()));
    EXPECT_FALSE(opens->isChecked());
    opens->click();
    settle();
    EXPECT_EQ(model->state().opensAtLogin, c.onAfterClick);
    // Qt has already flipped the box by the time the desktop answers. In the refusing case it must
    // therefore be set back to unchecked, not merely left alone.
    EXPECT_EQ(opens->isChecked(), c.onAfterClick);
    // A refusing desktop is still off, so there is nothing to switch off again; only the accepting
    // case goes on.
    if (!c.onAfterClick) continue;
    loginItem->setOn(false);  // switched off from the tray panel
    // The line above changes the login item behind the model's back. Reading it again brings the
    // new state into the model, and from there to the box.
    model->lifecycle().readLoginItem();
    settle();
    EXPECT_FALSE(opens->isChecked());
  }
}

// One label shows two kinds of text: the sentence of the chosen quality, and the "later" words
// while a recording runs. The same pointer is read before and after the recording, so the label
// has to be updated in place, not rebuilt.
TEST_F(GeneralTabTest, WhileRecordingTheQualitySentenceSaysItAppliesLater) {
  launchOnDisk();
  acceptTerms();
  open();
  start();
  settle();
  auto* sentence = find<QLabel>("settings.screenQuality.sentence");
  EXPECT_EQ(sentence->text().toStdString(), words(tallowmere::L10n::screenQualityLater));
  find<ScreenQualityPopUp>("settings.screenQuality")->activated(2);
  settle();
  EXPECT_EQ(stored().recording().screenQuality(), ScreenQuality::sharpest) << "a choice while recording is still kept";
  model->recording().finishRecording();
  settle();
  EXPECT_NE(sentence->text().toStdString(), words(tallowmere::L10n::screenQualityLater));
}

TEST_F(GeneralTabTest, FoldersAreChosenThroughTheChooserAndShownFromHome) {
  launchOnDisk();
  open();
  const auto meetings = root / "Meetings";
  fs::create_directories(meetings);
  // Queues the chooser's next answer: a path stands for a folder picked, std::nullopt for a
  // cancel. It must be queued before the click that opens the chooser.
  chooser->answers.push_back(meetings);
  find<QPushButton>("settings.recordings.choose")->click();
  settle();
  ASSERT_EQ(model->setup().folders().recordingsFolder(), tallowmere::SetupFolders::ChosenFolder::chosen(meetings));
  EXPECT_EQ(find<tallowmere::app::ElidedLabel>("settings.recordings")->text().toStdString(), meetings.string());

  chooser->answers.push_back(std::nullopt);
  find<QPushButton>("settings.recordings.choose")->click();
  settle();
  EXPECT_EQ(chooser->starts.back(), meetings) << "the chooser starts at the chosen folder";
  EXPECT_EQ(model->setup().folders().recordingsFolder(), tallowmere::SetupFolders::ChosenFolder::chosen(meetings))
      << "a cancel changes nothing";
}

// A chooser told to start in a folder that is not there would open in the program's working
// folder: it starts in the nearest folder that is there.
TEST_F(GeneralTabTest, FolderChoosersStartInAFolderThatIsThere) {
  launchOnDisk();
  open();
  const auto meetings = root / "Meetings" / "Weekly";
  fs::create_directories(meetings);
  chooser->answers.push_back(meetings);
  find<QPushButton>("settings.recordings.choose")->click();
  settle();
  // Takes away both levels of the chosen path. The search for a start folder finds Weekly gone,
  // then Meetings gone, and stops at root.
  fs::remove_all(root / "Meetings");
  chooser->answers.push_back(std::nullopt);
  find<QPushButton>("settings.recordings.choose")->click();
  settle();
  // The recorded start is optional, so it is asserted to be there before it is dereferenced.
  ASSERT_TRUE(chooser->starts.back());
  EXPECT_EQ(*chooser->starts.back(), root) << "the chosen folder is gone: the nearest folder above it";

  chooser->answers.push_back(std::nullopt);
  find<QPushButton>("settings.copyFolder.choose")->click();
  settle();
  ASSERT_TRUE(chooser->starts.back());
  // This test does not set HOME, so the exact folder depends on the account that runs it; only its
  // existence can be asked.
  EXPECT_TRUE(fs::is_directory(*chooser->starts.back())) << chooser->starts.back()->string();
}

TEST_F(GeneralTabTest, TheCopySwitchAsksForAFolderAndRefusesOneInsideTheRecordings) {
  launchOnDisk();
  open();
  auto* group = &window->general().copies();
  EXPECT_FALSE(group->expanded()) << "copies are off";
  // The group is closed while copies are off, so it is opened by hand before its rows are checked
  // for being shown.
  group->setExpanded(true);
  auto* copies = find<QCheckBox>("settings.copySwitch");

  // The chooser opens in the documents folder of $HOME, whatever the account's entry says.
  const auto home = root / "home";
  // Made before the click because a chooser starts only in a folder that is there; without it the
  // start could not be Documents.
  fs::create_directories(home / "Documents");
  tallowmere::app::testing::ScopedEnvironment environment;
  environment.set("HOME", home.string());
  // A user-dirs.dirs file in the account's real configuration folder could name another documents
  // folder, so the configuration folder is moved as well.
  environment.set("XDG_CONFIG_HOME", (home / ".config").string());
  // No answer was queued, and that counts as a cancel. The click turned the switch on, so it has
  // to fall back to off, with nothing stored.
  copies->click();  // no folder yet: the chooser opens, and the person cancels
  settle();
  EXPECT_EQ(chooser->messages.back(), words(tallowmere::L10n::copyFolderPicker));
  EXPECT_EQ(chooser->starts.back(), home / "Documents");
  EXPECT_FALSE(copies->isChecked());
  EXPECT_FALSE(stored().library().markdownCopyOn());
  EXPECT_FALSE(shown("settings.copyFolder"));

  chooser->answers.push_back(model->setup().folders().ownRecordingsFolder() / "Notes");
  // The folder is created so that the refusal can only come from where it lies, not from its being
  // missing.
  fs::create_directories(model->setup().folders().ownRecordingsFolder() / "Notes");
  copies->click();
  settle();
  EXPECT_FALSE(copies->isChecked()) << "a folder inside the recordings is refused";
  EXPECT_TRUE(shown("settings.copyFolder.refused"));

  const auto notes = root / "Notes";
  fs::create_directories(notes);
  chooser->answers.push_back(notes);
  copies->click();
  settle();
  EXPECT_TRUE(copies->isChecked());
  EXPECT_TRUE(stored().library().markdownCopyOn());
  // An accepted folder also clears the refusal left by the attempt before.
  EXPECT_FALSE(shown("settings.copyFolder.refused"));
  EXPECT_TRUE(shown("settings.copyFolder"));
  EXPECT_EQ(find<tallowmere::app::ElidedLabel>("settings.copyFolder")->text().toStdString(), notes.string());

  copies->click();
  settle();
  EXPECT_FALSE(stored().library().markdownCopyOn());
  EXPECT_TRUE(group->expanded()) << "switching copies off leaves the group open";
}

// The downloads are measured and removed off the main thread; the window only shows the answers.
class CountingDownloads final : public DownloadedRecordingsLink {
 public:
  // offMain only ever goes from true to false, so a single call on the main thread stays on record
  // until the test reads it.
  std::int64_t bytes() override {
    if (onMain()) offMain = false;
    return held.load();
  }
  std::int64_t removeAll() override {
    if (onMain()) offMain = false;
    ++removals;
    // Takes the amount and sets it to 0 in one step, so a measurement running at the same time
    // sees either the full amount or 0. A second removal would return 0.
    return held.exchange(0);
  }
  static bool onMain() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
  // The fields are atomic because the worker thread changes them while the test reads them from
  // the main thread.
  std::atomic<std::int64_t> held{2'500'000'000};
  std::atomic<bool> offMain{true};
  std::atomic<int> removals{0};
};

TEST_F(GeneralTabTest, DownloadedRecordingsAreMeasuredAndRemovedOffTheMainThread) {
  launchOnDisk();
  auto downloads = std::make_shared<CountingDownloads>();
  SettingsWindow::Services services;
  services.downloaded = downloads;
  open(std::move(services));
  auto* value = find<QLabel>("settings.downloadedRecordings.value");
  auto* remove = find<QPushButton>("settings.downloadedRecordings.remove");
  // The measurement arrives some time after open(), and the button becomes enabled once there is
  // something to remove, so that is the sign to wait for.
  ASSERT_TRUE(settleUntil([&] { return remove->isEnabled(); }));
  EXPECT_EQ(value->text().toStdString(), tallowmere::DisplayFormats::bytes(2'500'000'000, english().locale()));

  remove->click();
  ASSERT_TRUE(settleUntil([&] { return downloads->removals == 1 && !remove->isEnabled(); }));
  // Waited for separately, since the button can be disabled before the new measurement reaches the
  // label.
  ASSERT_TRUE(
      settleUntil([&] { return value->text().toStdString() == words(tallowmere::L10n::downloadedRecordingsNone); }));
  EXPECT_TRUE(downloads->offMain) << "the disk work ran on the main thread";
  const auto* row = &window->general().downloaded();
  // The row keeps the amount that removeAll() returned, although the link itself now holds 0.
  ASSERT_TRUE(row->removed().has_value());
  EXPECT_EQ(*row->removed(), 2'500'000'000);
  EXPECT_NE(find<QLabel>("settings.downloadedRecordings.sentence")->text().toStdString(),
            words(tallowmere::L10n::downloadedRecordingsNote))
      << "the freed amount shows for a while";
}

TEST_F(GeneralTabTest, WithoutDownloadsTheRowSaysNoneAndCannotRemove) {
  launchOnDisk();
  open();
  EXPECT_EQ(find<QLabel>("settings.downloadedRecordings.value")->text().toStdString(),
            words(tallowmere::L10n::downloadedRecordingsNone));
  EXPECT_FALSE(find<QPushButton>("settings.downloadedRecordings.remove")->isEnabled());
}

// The camera chosen in the tab is the one every window shows at once: the pop-up itself and the
// panel's camera row, which warns of a camera another program holds.
TEST_F(GeneralTabTest, ACameraChosenHereIsShownAtOnceByThePopUpAndThePanel) {
  // The last field tells the two cameras apart: it is true for the phone, whose name the in-use
  // warning must carry, and false for the desk camera.
  const tallowmere::CameraDevice phone{"cam-phone", "Ada's Phone Camera", tallowmere::CameraKind::continuity, true};
  const tallowmere::CameraDevice desk{"cam-desk", "Desk Camera", tallowmere::CameraKind::external, false};
  engine->connectedCameras = {phone, desk};
  launchOnDisk();
  acceptTerms();
  open();
  // Built on the same model as the settings window. That shared model is the only path by which a
  // choice made in the tab reaches the panel here.
  tallowmere::app::PanelView panel(model, {}, english(), tallowmere::Appearance{});
  model->recording().setCamera(true);
  settle();
  auto* detail = panel.findChild<QLabel*>("panel.camera.detail");
  ASSERT_NE(detail, nullptr);
  const auto inUse =
      english().fill(tallowmere::L10n::cameraInUseFormat, {tallowmere::L10n::Argument::text("camera", phone.name)});
  ASSERT_EQ(detail->text().toStdString(), inUse) << "the first camera is chosen while none is stored";

  auto* camera = find<CameraPopUp>("settings.camera");
  ASSERT_EQ(camera->count(), 2);
  // The entries follow the order of connectedCameras, so index 1 is the desk camera.
  camera->activated(1);
  settle();
  // The id is what gets stored, while the pop-up shows the name.
  EXPECT_EQ(stored().recording().cameraDevice(), desk.id);
  EXPECT_EQ(camera->currentText().toStdString(), desk.name);
  EXPECT_NE(detail->text().toStdString(), inUse) << "the panel no longer warns of the camera left";
  EXPECT_NE(detail->text().toStdString().find("per hour"), std::string::npos) << detail->text().toStdString();
  screenshot("settings-general-camera-chosen");
  writeScreenshot(panel.grab().toImage(), "panel-camera-chosen");
}

TEST_F(GeneralTabTest, APictureOfTheTab) {
  launchOnDisk();
  // Set before open(), so the picture shows a filled name field. The test compares nothing; it
  // only produces the picture.
  model->setup().setUserName("Ada Lovelace");
  open();
  screenshot("settings-general");
}

}  // namespace
}  // namespace settingstest
