/*
 * Works the Privacy tab of a real settings window through its named widgets, then compares what
 * the tab shows with what the model, the consent ledger and the disk hold. The window tests share
 * one way in, which launches the model over temporary folders, accepts the terms and opens the
 * tab. Where a result passes through the model's main queue or Qt's events, settle or settleUntil
 * runs before it is read. The rule for legal addresses is tested on its own, without a window.
 */
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/Settings/DeleteAllDataSheet.hpp"
#include "app/Settings/SettingsWords.hpp"
#include "app/Settings/tests/SettingsFixture.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Settings/TranscriptionSettings.hpp"

namespace settingstest {
namespace {

class PrivacyTabTest : public SettingsWindowTest {
 protected:
  // The order matters: the model exists only after launchOnDisk, and the window built over it only
  // after open, so the tab can be selected only then. The last settle lets pending updates reach
  // the widgets before a test reads them.
  void openOnPrivacy() {
    launchOnDisk();
    acceptTerms();
    open();
    window->select(SettingsTab::privacy);
    settle();
  }
  // The name must belong to a label in the window, as the pointer that find returns is
  // dereferenced at once.
  std::string text(const char* name) const { return find<QLabel>(name)->text().toStdString(); }
};

TEST_F(PrivacyTabTest, TheSwitchesRecordTheConsentsTheLinesShow) {
  openOnPrivacy();
  auto& consent = model->consent();
  auto* usage = find<QCheckBox>("privacy.usage.switch");
  EXPECT_TRUE(usage->isChecked());
  EXPECT_EQ(text("privacy.usage.state"), words(tallowmere::L10n::privacyStateComputer));

  usage->click();
  settle();
  EXPECT_FALSE(consent.usageOn());
  EXPECT_FALSE(usage->isChecked());
  // Stops the test here if no date was recorded, because the expected line below dereferences it.
  ASSERT_TRUE(consent.usageOffSince());
  // The expected date comes from the recorded moment and not from a second look at the clock, so a
  // test that runs across midnight still agrees with the label.
  EXPECT_EQ(text("privacy.usage.state"),
            english().fill(
                tallowmere::L10n::privacyOffSinceComputerFormat,
                {tallowmere::L10n::Argument::text(
                    "date", english().longDate(*consent.usageOffSince(), tallowmere::L10n::Strings::Zone::local))}));

  auto* openAI = find<QCheckBox>("privacy.openai.switch");
  EXPECT_FALSE(openAI->isChecked()) << "not asked yet";
  openAI->click();
  settle();
  EXPECT_TRUE(consent.openAIAllowed());
  EXPECT_TRUE(openAI->isChecked());
  openAI->click();
  settle();
  // Switching off does not return to "not asked yet": the record stays, now in the withdrawn
  // state, though the switch looks the same in both cases.
  ASSERT_TRUE(consent.openAIRecord());
  EXPECT_EQ(consent.openAIRecord()->state, marlowgate::ConsentState::withdrawn);
  EXPECT_FALSE(openAI->isChecked());
}

TEST_F(PrivacyTabTest, TheSentListShowsTheLedgerNewestFirst) {
  openOnPrivacy();
  EXPECT_TRUE(shown("privacy.sent.nothing"));
  auto ledger = model->environment().consentLedger;
  ASSERT_TRUE(ledger);
  const auto at = marlowgate::Timestamp::at(std::chrono::system_clock::now(), 0).value();
  // Both shares carry the same timestamp, so time alone cannot order them; the one recorded later
  // has to come first in the list.
  ASSERT_TRUE(tallowmere::ConsentModel::recordTranscriptionShare(*ledger, 90, at, false, std::nullopt));
  ASSERT_TRUE(tallowmere::ConsentModel::recordReportShare(*ledger, "TM-1042", std::nullopt, 0, true, 1, at));
  // The shares were written straight to the ledger, past the consent model's own object, so the
  // test announces the change itself for the tab to read the ledger again.
  model->consent().changeNotifier().notifyChanged();
  settle();
  auto* list = find<QListWidget>("privacy.sent.list");
  // Waits for both rows, since the row lookups below need items 0 and 1 to exist.
  ASSERT_TRUE(settleUntil([&] { return list->count() == 2; }));
  EXPECT_TRUE(list->isVisibleTo(window.get()));
  EXPECT_EQ(list->height(), 184);
  auto headlineOf = [&](int row) {
    // findChild without a name takes the first label it meets, so the headline has to stay the
    // first label in a row's widget.
    return list->itemWidget(list->item(row))->findChild<QLabel*>()->text().toStdString();
  };
  EXPECT_EQ(headlineOf(0), english().fill(tallowmere::L10n::privacyShareReportFormat,
                                          {tallowmere::L10n::Argument::text("reference", "TM-1042")}));
  // The 90 recorded above appears as a count of 2, so a part left over is not cut off: 90 / 60 is
  // 1.5 and must not read as 1.
  EXPECT_EQ(headlineOf(1), english().fill(tallowmere::L10n::privacySentAudioOtherFormat,
                                          {tallowmere::L10n::Argument::count("count", 2)}));
}

// The pages open only at an https address below the site; anything else opens nothing.
TEST(SettingsLegalPages, OnlyHttpsAddressesBelowTheSiteOpen) {
  const struct {
    const char* site;
    const char* path;
    std::optional<std::string> opens;
  } cases[] = {
      {"https://tallowmere.app", "privacy/policy", "https://tallowmere.app/privacy/policy"},
      {"https://tallowmere.app/", "terms", "https://tallowmere.app/terms"},
      {"https://example.test/base", "terms", "https://example.test/base/terms"},
      {"http://tallowmere.app", "terms", std::nullopt},
      {"file:///etc", "terms", std::nullopt},
      {"javascript:alert(1)", "terms", std::nullopt},
      {"", "terms", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto page = SettingsWindow::legalPage(c.site, c.path);
    EXPECT_EQ(page ? std::optional(page->toString().toStdString()) : std::nullopt, c.opens) << c.site;
  }
}

TEST_F(PrivacyTabTest, TheLinksOpenTheLegalPagesOfTheSite) {
  openOnPrivacy();
  find<QPushButton>("privacy.link.policy")->click();
  find<QPushButton>("privacy.link.terms")->click();
  // The fixture's openAddress collects the addresses in place of a browser, and its default site
  // is the base of both.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://site.test/privacy/policy", "https://site.test/terms"}));
}

TEST_F(PrivacyTabTest, DeleteAllFinishesTheRecordingAndEmptiesTheDataFolder) {
  openOnPrivacy();
  // Gives the settings a value that differs from the empty default, so that the empty name read at
  // the end shows a real removal.
  model->setup().setUserName("Ada");
  start();
  record(1.0);
  find<QPushButton>("privacy.deleteAll")->click();
  settle();
  auto* sheet = window->deleteAllSheet();
  ASSERT_NE(sheet, nullptr);
  writeScreenshot(sheet->grab().toImage(), "settings-delete-all");
  auto* recordingEnds = sheet->findChild<QLabel*>("deleteAll.recordingEnds");
  EXPECT_TRUE(recordingEnds->isVisibleTo(sheet)) << "the sheet says the running recording is finished first";
  EXPECT_TRUE(sheet->findChild<QPushButton*>("account.sheet.cancel")->isDefault()) << "Return keeps everything";
  auto* recordingsGo = sheet->findChild<QLabel*>("deleteAll.goes.recordings");
  ASSERT_NE(recordingsGo, nullptr);
  EXPECT_EQ(recordingsGo->text().toStdString(), "•  every recording in the recordings folder, moved to the Trash")
      << "where they go, as they do below";

  bool deleted = false;
  // Listens before the click, so that the announcement cannot be missed.
  auto heardLocalDataDeleted = model->localDataDeleted.listen([&] { deleted = true; });
  // Taken before the deletion, which clears the settings too, so the checks below compare with the
  // folder that was in use while recording.
  const auto recordings = model->setup().folders().ownRecordingsFolder();
  auto* confirm = sheet->findChild<QPushButton*>("privacy.deleteAll.confirm");
  confirm->click();
  settle();
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(model->isRecordingOrPaused()) << "the recording was finished first";
  EXPECT_FALSE(confirm->isEnabled()) << "the destructive button works once";
  // An assertion and not an expectation, because the next lines index the first entry. The entries
  // are the places the folders were moved from, hence the parent check and the check that nothing
  // is left there.
  ASSERT_EQ(trash->moved.size(), 1u) << "the recording's folder went to the Trash";
  EXPECT_EQ(trash->moved[0].parent_path(), recordings);
  EXPECT_FALSE(fs::exists(trash->moved[0]));
  EXPECT_TRUE(fs::is_empty(recordings));
  EXPECT_FALSE(fs::exists(dataFolder() / "record-store.sqlite"));
  // stored() reads the settings file afresh, so this checks the disk and not a value the model
  // still has in memory.
  EXPECT_EQ(stored().transcription().userName(), "") << "the settings went too";
}

TEST_F(PrivacyTabTest, EscapeClosesTheSheetAndNothingIsDeleted) {
  openOnPrivacy();
  find<QPushButton>("privacy.deleteAll")->click();
  settle();
  auto* sheet = window->deleteAllSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->findChild<QLabel*>("deleteAll.recordingEnds")->isVisibleTo(sheet)) << "nothing is recording";
  bool deleted = false;
  auto heardLocalDataDeleted = model->localDataDeleted.listen([&] { deleted = true; });
  QTest::keyClick(sheet, Qt::Key_Escape);
  // The sheet may be gone once this holds, so its pointer is not used again below.
  ASSERT_TRUE(settleUntil([&] { return window->deleteAllSheet() == nullptr; }));
  EXPECT_FALSE(deleted);
  // The acceptance made while opening the tab is still there, a sign that the consents were left
  // alone.
  EXPECT_TRUE(model->termsAccepted());
}

TEST_F(PrivacyTabTest, APictureOfTheTab) {
  openOnPrivacy();
  (void)model->consent().setOpenAI(true);
  auto ledger = model->environment().consentLedger;
  const auto at = marlowgate::Timestamp::at(std::chrono::system_clock::now(), 0).value();
  // Two shares of very different size give the picture a short and a long amount to draw.
  ASSERT_TRUE(tallowmere::ConsentModel::recordTranscriptionShare(*ledger, 40, at, false, std::nullopt));
  ASSERT_TRUE(tallowmere::ConsentModel::recordTranscriptionShare(*ledger, 1500, at, false, std::nullopt));
  model->consent().changeNotifier().notifyChanged();
  settle();
  screenshot("settings-privacy");
}

}  // namespace
}  // namespace settingstest
