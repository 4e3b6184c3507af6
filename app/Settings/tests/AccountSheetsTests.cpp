// Each account sheet over the real account model and the service double: its keys, its refusals,
// and where it leads.
#include "app/Settings/Account/AccountSheet.hpp"
#include "app/Settings/Account/CodeBoxes.hpp"
#include "app/Settings/Account/SyncCard.hpp"
#include "app/Settings/DeleteAllDataSheet.hpp"
#include "app/Settings/tests/AccountViewsFixture.hpp"
#include "app/Settings/tests/OtherDevicesOnTheDouble.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AccountTabWords.hpp"
#include "core/App/AppSync.hpp"
#include "core/Localization/Keys.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"

namespace accountviewstest {
namespace {

using Case = Outcome::Case;
using Purpose = tallowmere::AccountSheets::ProofPurpose;

class AccountSheetsViewTest : public AccountViewsTest {};

// The computer's owner check, answering what the test last set.
class ScriptedLoginCheck final : public tallowmere::LoginCheck {
 public:
  bool isAvailable() const override { return true; }
  tallowmere::LoginAnswer confirm(tallowmere::LoginReason reason) override {
    asked.push_back(reason);
    return answer;
  }
  tallowmere::LoginAnswer answer = tallowmere::LoginAnswer::confirmed;
  std::vector<tallowmere::LoginReason> asked;
};

// Show… asks the computer's owner first. A refusal opens nothing; where the computer has no way
// of asking (no polkit, or no authentication agent on the desktop) the password proof opens with
// a line saying why, and the account password, checked by the account as ever, alone lets the key
// be seen.
TEST_F(AccountSheetsViewTest, ShowingTheKeyWhereTheComputerCannotAskItsOwnerTakesTheAccountPassword) {
  using tallowmere::LoginAnswer;
  auto check = std::make_shared<ScriptedLoginCheck>();
  loginCheck = check;
  openAccountTab();
  signedUpThroughModel();
  struct Step {
    const char* name;
    LoginAnswer answer;
    bool proofOpens;
    std::optional<tallowmere::L10n::Key> note;
  };
  const Step steps[] = {
      {"confirmed", LoginAnswer::confirmed, true, std::nullopt},
      {"refused", LoginAnswer::refused, false, std::nullopt},
      {"no authority", LoginAnswer::noAuthority, true, tallowmere::L10n::accountLoginNoAuthority},
      {"no agent", LoginAnswer::noAgent, true, tallowmere::L10n::accountLoginNoAgent},
  };
  for (const auto& c : steps) {
    SCOPED_TRACE(c.name);
    check->answer = c.answer;
    const auto asked = check->asked.size();
    pressInTab("account.recoveryKey.show");
    ASSERT_TRUE(settleUntil([&] { return check->asked.size() > asked; }));
    EXPECT_EQ(check->asked.back(), tallowmere::LoginReason::showRecoveryKey);
    if (!c.proofOpens) {
      settle();
      EXPECT_FALSE(sheetOpen(Route::provePassword(Purpose::show)));
      EXPECT_TRUE(noSheet()) << "a refusal opens nothing";
      continue;
    }
    // The answer reaches the window a turn or more after it was asked: wait for the sheet.
    ASSERT_TRUE(settleUntil([&] { return sheetOpen(Route::provePassword(Purpose::show)); }));
    auto* note = partsOf(*window).accountSheet()->findChild<QLabel*>("account.sheet.ownerNote");
    EXPECT_EQ(note != nullptr, c.note.has_value());
    if (note && c.note) {
      EXPECT_TRUE(note->isVisible());
      EXPECT_EQ(note->text().toStdString(), words(*c.note));
    }
    if (c.answer != LoginAnswer::noAgent) {
      sheets().show(std::nullopt);
      settle();
    }
  }
  screenshotOfSheet("account-prove-password-no-agent");
  type("account.field.password", "not the password at all");
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return sheetRefused(Case::currentPasswordWrong); }));
  inSheet<QLineEdit>("account.field.password")->clear();
  type("account.field.password", roadPassword);
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return sheetOpen(Route::of(Route::Case::showKey)); }));
  ASSERT_TRUE(keptKey);
  ASSERT_TRUE(settleUntil([&] {
    auto* sheet = partsOf(*window).accountSheet();
    auto* shown = sheet ? sheet->findChild<QLabel*>("account.sheet.recoveryKey") : nullptr;
    return shown && shown->text().toStdString() == keptKey->lines()[0].text() + "\n" + keptKey->lines()[1].text();
  })) << "the key is shown";
  settle();
  screenshotOfSheet("account-show-key");
  // "Done" is said once, by the button that closes the sheet; the line under the key asks the
  // person to keep it.
  for (auto* label : partsOf(*window).accountSheet()->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(partsOf(*window).accountSheet())) continue;
    EXPECT_NE(label->text().toStdString(), words(tallowmere::L10n::accountDone)) << "a stray line above Done";
  }
}

// Return presses the sheet's default button and Escape does what its Cancel does; the delete sheet
// has them the other way round (Return keeps the account) and the recordings question has no Cancel.
TEST_F(AccountSheetsViewTest, ReturnAndEscapeOfEverySheet) {
  openAccountTab();
  signedUpThroughModel();
  struct Case {
    Route route;
    const char* defaultButton;
    bool escapeCloses;
  };
  const Case cases[] = {
      {Route::of(Route::Case::signIn), "account.sheet.continue", true},
      {Route::of(Route::Case::create), "account.sheet.continue", true},
      {Route::of(Route::Case::forgot), "account.sheet.continue", true},
      {Route::of(Route::Case::recoverWithKey), "account.sheet.continue", true},
      {Route::of(Route::Case::resetByEmail), "account.sheet.continue", true},
      {Route::of(Route::Case::enterKey), "account.sheet.continue", true},
      {Route::of(Route::Case::changePassword), "account.sheet.continue", true},
      {Route::provePassword(Purpose::show), "account.sheet.continue", true},
      {Route::of(Route::Case::makeKey), "account.sheet.makeKey", true},
      {Route::of(Route::Case::deleteAccount), "account.sheet.cancel", true},
      {Route::of(Route::Case::recordingsSheet), "account.recordingsSheet.yes", false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.defaultButton + std::string(" of route ") + std::to_string(int(each.route.what)));
    sheets().show(each.route);
    settle();
    ASSERT_TRUE(sheetOpen(each.route));
    auto* primary = inSheet<QPushButton>(each.defaultButton);
    ASSERT_NE(primary, nullptr);
    EXPECT_TRUE(primary->isDefault());
    for (auto* other : partsOf(*window).accountSheet()->findChildren<QPushButton*>()) {
      if (other == primary) continue;
      EXPECT_FALSE(other->isDefault() || other->autoDefault()) << other->objectName().toStdString();
    }
    keyIntoSheet(Qt::Key_Escape);
    EXPECT_EQ(noSheet(), each.escapeCloses);
    sheets().show(std::nullopt);
    settle();
  }
  // The delete sheet's Return presses Cancel: the account stays.
  sheets().show(Route::of(Route::Case::deleteAccount));
  settle();
  type("account.sheet.deletePassword", roadPassword);
  keyIntoSheet(Qt::Key_Return);
  EXPECT_TRUE(noSheet());
  EXPECT_TRUE(account().state().signedIn);
}

TEST_F(AccountSheetsViewTest, AResetByEMailLocksTheAccountUntilTheRecoveryKeyOpensIt) {
  openAccountTab();
  signedUpThroughModel();
  ASSERT_TRUE(keptKey);
  account().signOut();
  ASSERT_TRUE(settleUntil([&] { return !account().state().signedIn; }));

  pressInTab("account.signIn");
  type("account.field.email", roadEmail);
  pressInSheet("account.sheet.forgot");
  ASSERT_TRUE(sheetOpen(Route::of(Route::Case::forgot)));
  pressInSheet("account.sheet.forgotEmail");
  screenshotOfSheet("account-forgot");
  keyIntoSheet(Qt::Key_Return);
  ASSERT_TRUE(settleUntil([&] { return sheetOpen(Route::of(Route::Case::resetByEmail)); }));

  // A wrong code marks the boxes; the next digit typed takes the mark back.
  auto* first = inSheet<QLineEdit>("account.field.code.1");
  first->setFocus();
  first->insert(lastCode() == "000000" ? "111111" : "000000");
  type("account.field.password", "a new password of some length");
  type("account.field.passwordAgain", "a new password of some length");
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return sheetRefused(Case::codeWrong); }));
  CodeBoxes* boxes = nullptr;
  for (auto* widget : partsOf(*window).accountSheet()->findChildren<QWidget*>())
    if (!boxes) boxes = dynamic_cast<CodeBoxes*>(widget);
  ASSERT_NE(boxes, nullptr);
  EXPECT_TRUE(boxes->refused());
  screenshotOfSheet("account-new-password-code-wrong");
  first = inSheet<QLineEdit>("account.field.code.1");
  first->setFocus();
  first->selectAll();
  first->insert(QString::fromStdString(lastCode()));
  settle();
  EXPECT_FALSE(boxes->refused());
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return account().state().signedIn && noSheet(); }));
  ASSERT_TRUE(account().state().locked) << "the records wait for the recovery key";
  ASSERT_TRUE(settleUntil([&] { return window->account().findChild<QWidget*>("account.locked.block") != nullptr; }));
  EXPECT_FALSE(inTab<QWidget>("account.delete")->isEnabled());
  ASSERT_NE(partsOf(window->account()).syncCard(), nullptr);
  EXPECT_FALSE(partsOf(*partsOf(window->account()).syncCard()).syncSwitch().isEnabled());
  screenshot("settings-account-locked");

  pressInTab("account.locked.enterKey");
  ASSERT_TRUE(sheetOpen(Route::of(Route::Case::enterKey)));
  type("account.field.recoveryKey", "NOT A KEY");
  if (account().needsPasswordToUnlock()) type("account.field.password", "a new password of some length");
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return sheetRefused(Case::recoveryKeyWrong); }));
  screenshotOfSheet("account-enter-key-refused");
  auto* key = inSheet<QLineEdit>("account.field.recoveryKey");
  key->clear();
  type("account.field.recoveryKey", QString::fromStdString(keptKey->grouped().text()).toLower().toStdString());
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return account().state().isOpen() && noSheet(); }));
}

// A new password set with the recovery key ends the sessions of the account's other devices: the
// sheet says so before the person sets it, and the other device's session is gone after.
TEST_F(AccountSheetsViewTest, TheRecoveryKeySheetSaysTheOtherDevicesAreSignedOutAsTheyAre) {
  openAccountTab();
  signedUpThroughModel();
  ASSERT_TRUE(keptKey);
  const auto accountID = account().session()->accountID;
  fake->seed([&](tallowmere::RulesTables& tables, tallowmere::RulesDataTables&) {
    otherdevices::addOtherDevices(tables, accountID, {{"linux", "Second", clock->now(), std::nullopt}});
  });
  auto otherSessions = [&] {
    std::size_t count = 0;
    for (const auto& [token, session] : fake->snapshot().tables.sessions)
      if (session.accountID == accountID &&
          session.refreshDigest == tallowmere::tokenDigest("refresh-" + session.deviceID.text()))
        ++count;
    return count;
  };
  ASSERT_EQ(otherSessions(), 1u);
  account().signOut();
  ASSERT_TRUE(settleUntil([&] { return !account().state().signedIn; }));

  pressInTab("account.signIn");
  type("account.field.email", roadEmail);
  pressInSheet("account.sheet.forgot");
  pressInSheet("account.sheet.forgotKey");
  keyIntoSheet(Qt::Key_Return);
  ASSERT_TRUE(settleUntil([&] { return sheetOpen(Route::of(Route::Case::recoverWithKey)); }));
  QStringList said;
  for (auto* label : partsOf(*window).accountSheet()->findChildren<QLabel*>()) said << label->text();
  const auto words = said.join(" | ");
  EXPECT_TRUE(words.contains("other devices are signed out")) << words.toStdString();
  EXPECT_FALSE(words.contains("stay signed in")) << words.toStdString();
  screenshotOfSheet("account-recover-with-key");

  type("account.field.recoveryKey", keptKey->grouped().text());
  type("account.field.password", "a new password of some length");
  type("account.field.passwordAgain", "a new password of some length");
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return account().state().isOpen() && noSheet(); }));
  EXPECT_EQ(otherSessions(), 0u) << "the other device was signed out";
}

TEST_F(AccountSheetsViewTest, ThePasswordChangesAndTheAccountIsDeletedWithTheNewOne) {
  openAccountTab();
  signedUpThroughModel();
  pressInTab("account.changePassword");
  ASSERT_TRUE(sheetOpen(Route::of(Route::Case::changePassword)));
  type("account.field.currentPassword", "wrong current password");
  type("account.field.password", "short");
  type("account.field.passwordAgain", "short");
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return sheetRefused(Case::passwordTooShort); }));
  auto* newField = inSheet<QLineEdit>("account.field.password");
  auto* under = newField->parentWidget()->findChild<QLabel*>("account.refusal");
  ASSERT_NE(under, nullptr);
  EXPECT_TRUE(under->isVisible());
  EXPECT_EQ(under->text().toStdString(), "Use at least 12 characters.");
  screenshotOfSheet("account-change-password-short");
  // One more character: the refusal belonged to the refused length and gives way to the rule.
  type("account.field.password", "x");
  EXPECT_EQ(under->text().toStdString(), words(tallowmere::L10n::accountNewPasswordRule));

  for (auto* name : {"account.field.password", "account.field.passwordAgain"}) inSheet<QLineEdit>(name)->clear();
  type("account.field.password", "another fine password");
  type("account.field.passwordAgain", "another fine password");
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return sheetRefused(Case::currentPasswordWrong); }));
  inSheet<QLineEdit>("account.field.currentPassword")->clear();
  type("account.field.currentPassword", roadPassword);
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return noSheet(); }));

  pressInTab("account.delete");
  ASSERT_TRUE(sheetOpen(Route::of(Route::Case::deleteAccount)));
  EXPECT_FALSE(inSheet<QCheckBox>("account.sheet.deleteLocal")->isChecked());
  EXPECT_FALSE(inSheet<QAbstractButton>("account.sheet.deleteConfirm")->isEnabled());
  type("account.sheet.deletePassword", roadPassword);
  pressInSheet("account.sheet.deleteConfirm");
  ASSERT_TRUE(settleUntil([&] { return sheetRefused(Case::currentPasswordWrong); })) << "the old password is gone";
  EXPECT_TRUE(inSheet<QLineEdit>("account.sheet.deletePassword")->text().isEmpty());
  EXPECT_FALSE(inSheet<QAbstractButton>("account.sheet.deleteConfirm")->isEnabled());
  screenshotOfSheet("account-delete-refused");
  type("account.sheet.deletePassword", "another fine password");
  pressInSheet("account.sheet.deleteConfirm");
  ASSERT_TRUE(settleUntil([&] { return !account().state().signedIn && noSheet(); }));
  EXPECT_FALSE(fake->account().hasAccount(roadEmail));
}

// Cancel does not stop what a sheet started; when it ends, it does not open its next sheet over
// whatever the person opened since.
TEST_F(AccountSheetsViewTest, ALateAnswerOpensNothingOverTheSheetOpenedSince) {
  openAccountTab();
  signedUpThroughModel();
  account().signOut();
  ASSERT_TRUE(settleUntil([&] { return !account().state().signedIn; }));
  sheets().setEmail(roadEmail);
  sheets().show(Route::of(Route::Case::forgot));
  settle();
  pressInSheet("account.sheet.forgotEmail");
  const auto requestsBefore = fake->requests().size();
  pressInSheet("account.sheet.continue");
  pressInSheet("account.sheet.cancel");
  sheets().show(Route::of(Route::Case::signIn));
  settle();
  ASSERT_TRUE(settleUntil([&] { return fake->requests().size() > requestsBefore && !lastCode().empty(); }));
  // Let the reset's answer come back.
  for (int i = 0; i < 20; ++i) settle();
  EXPECT_TRUE(sheetOpen(Route::of(Route::Case::signIn)));
}

TEST_F(AccountSheetsViewTest, TheRecordingsQuestionFollowsAClosingSheetAndNotNowTurnsSyncOff) {
  syncLeftOn = true;
  openAccountTab();
  ASSERT_TRUE(model->consent().acceptTerms());
  settle();
  signedUpThroughModel();
  ASSERT_TRUE(model->sync().recordingsSheetWanted());
  ASSERT_TRUE(settleUntil([&] { return sheetOpen(Route::of(Route::Case::recordingsSheet)); }))
      << "asked as soon as the key sheet closed";
  screenshotOfSheet("account-recordings-question");
  pressInSheet("account.recordingsSheet.notNow");
  EXPECT_TRUE(noSheet());
  EXPECT_FALSE(model->sync().recordingsSheetWanted());
  EXPECT_FALSE(account().sync().syncOn());
  ASSERT_NE(partsOf(window->account()).syncCard(), nullptr);
  EXPECT_FALSE(partsOf(*partsOf(window->account()).syncCard()).syncSwitch().isChecked());
  EXPECT_EQ(partsOf(*partsOf(window->account()).syncCard()).stateLine().text().toStdString(), "Sync is off.");
  sheets().show(Route::of(Route::Case::changePassword));
  sheets().show(std::nullopt);
  settle();
  EXPECT_TRUE(noSheet()) << "answered once, never asked again";
}

// Deleting everything signs the account out first; a sign-out that has not answered in time gives
// way to ending the session here before the data goes.
TEST_F(AccountSheetsViewTest, DeletingEverythingEndsTheSessionHereWhenTheSignOutDoesNotAnswerInTime) {
  signOutWait = std::chrono::milliseconds(0);
  openAccountTab();
  signedUpThroughModel();
  window->select(SettingsTab::privacy);
  sheets().show(Route::of(Route::Case::deleteAllData));
  settle();
  auto* sheet = window->deleteAllSheet();
  ASSERT_NE(sheet, nullptr);
  auto* confirm = sheet->findChild<QPushButton*>("privacy.deleteAll.confirm");
  ASSERT_NE(confirm, nullptr);
  confirm->click();
  // Only Qt's own events run: the sign-out's answer, which comes through the model's main queue,
  // cannot arrive before the wait is over.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(account().session()) << "ended here before the data goes";
  settle();
}

TEST_F(AccountSheetsViewTest, EscapeClosesTheDeleteAllQuestionThroughTheRouter) {
  openAccountTab();
  window->select(SettingsTab::privacy);
  sheets().show(Route::of(Route::Case::deleteAllData));
  settle();
  ASSERT_NE(window->deleteAllSheet(), nullptr);
  QTest::keyClick(window->deleteAllSheet(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(sheets().route(), std::nullopt);
  EXPECT_EQ(window->deleteAllSheet(), nullptr);
}

// A build without a service says so, and offers nothing that could only fail: no Sign In, no
// Create Account, no "try again".
TEST_F(AccountSheetsViewTest, WithoutTheServiceTheTabSaysThisBuildHasNoneAndOffersNoSignIn) {
  service = std::make_shared<tallowmere::NoService>();
  openAccountTab();
  const auto* notice = window->account().findChild<QWidget*>("account.noService");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  const auto* said = notice->findChild<QLabel*>();
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(said->text().toStdString(),
            "This build of Tallowmere has no service, so accounts, sync and sharing are not part of it. Recording, "
            "transcription with your own key, the library and exports work as usual.");
  for (const char* offered : {"account.signIn", "account.create", "account.unreachable"})
    EXPECT_EQ(window->account().findChild<QWidget*>(offered), nullptr) << offered;
  screenshot("settings-account-no-service");
}

// The same data folder and keyring after a build with a service signed in: a build without one
// shows and uses no account, only the notice.
TEST_F(AccountSheetsViewTest, ABuildWithoutAServiceShowsNoAccountStoredByAnotherBuild) {
  openAccountTab();
  signedUpThroughModel();
  settle();
  ASSERT_NE(window->account().findChild<QWidget*>("account.card"), nullptr) << "signed in with the service";
  closeWindow();
  model.reset();
  main.drain();

  service = std::make_shared<tallowmere::NoService>();
  openAccountTab();
  EXPECT_FALSE(account().state().signedIn);
  EXPECT_FALSE(account().session().has_value());
  const auto* notice = window->account().findChild<QWidget*>("account.noService");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->isVisible());
  for (const char* offered : {"account.card", "account.signOut", "account.sync", "account.signIn"})
    EXPECT_EQ(window->account().findChild<QWidget*>(offered), nullptr) << offered;
  screenshot("settings-account-no-service-after-double");
}

// While sync is on, the sync card says when this computer last looked at the service and when it
// looks next, and "Sync Now" looks at once.
TEST_F(AccountSheetsViewTest, TheSyncCardSaysWhenThisComputerLooksAndSyncNowLooksAtOnce) {
  openAccountTab();
  signedUpThroughModel();
  account().sync().setSync(true);
  settle();
  auto* card =
      dynamic_cast<tallowmere::app::settings::SyncCard*>(window->account().findChild<QWidget*>("account.sync"));
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(settleUntil([&] { return account().sync().syncLooks().nextLookAt.has_value(); }))
      << "the first pass ended";
  settle();
  EXPECT_TRUE(card->looksLine().isVisible());
  EXPECT_TRUE(card->looksLine().text().startsWith("Looked for changes ")) << card->looksLine().text().toStdString();
  EXPECT_TRUE(card->looksLine().text().contains("; looks again in ")) << card->looksLine().text().toStdString();
  screenshot("settings-account-sync-looks");

  const auto firstLook = *account().sync().syncLooks().lookedAt;
  clock->advance(std::chrono::seconds(30));
  card->syncNow().click();
  ASSERT_TRUE(settleUntil([&] {
    const auto& looks = account().sync().syncLooks();
    return looks.lookedAt && *looks.lookedAt > firstLook && looks.nextLookAt;
  })) << "Sync Now looked again without waiting for the poll";

  account().sync().setSync(false);
  settle();
  EXPECT_FALSE(card->looksLine().isVisibleTo(card)) << "nothing to say while sync is off";
}

// The looks line is worded apart from the state line: a new look shows as it comes, and a report
// of progress after it sets the state line's words and leaves the look as it was told.
TEST_F(AccountSheetsViewTest, TheSyncCardWordsANewLookAsItComesAndProgressApart) {
  openAccountTab();
  signedUpThroughModel();
  account().sync().setSync(true);
  ASSERT_TRUE(settleUntil([&] { return account().sync().syncLooks().nextLookAt.has_value(); }))
      << "the first pass ended";
  settle();
  auto* card =
      dynamic_cast<tallowmere::app::settings::SyncCard*>(window->account().findChild<QWidget*>("account.sync"));
  ASSERT_NE(card, nullptr);
  const auto now = account().now();
  const tallowmere::SyncLooks looks{now - std::chrono::minutes(5), now + std::chrono::minutes(10)};
  account().sync().reportSyncLooks(looks);
  settle();
  const auto lookWords = tallowmere::AccountTabWords::syncLooks(looks, now, english());
  EXPECT_EQ(card->looksLine().text().toStdString(), lookWords);

  const tallowmere::SyncStatus progress{tallowmere::SyncStatus::Syncing{3, 10}};
  account().sync().scriptSyncStatus(progress);
  settle();
  EXPECT_EQ(partsOf(*card).stateLine().text().toStdString(),
            tallowmere::AccountTabWords::syncState(progress, now, english()));
  EXPECT_EQ(card->looksLine().text().toStdString(), lookWords);
}

// A computer whose clock is two hours behind the service's: the sync card says so in a line of
// its own, shown only while it is so, and the line goes once the clocks agree again.
TEST_F(AccountSheetsViewTest, TheSyncCardSaysWhenThisComputersClockIsOffFromTheServices) {
  openAccountTab();
  signedUpThroughModel();
  // The client holds the answers' date against the system's clock; the double's clock is the test's.
  const auto systemAhead =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() - clock->now()).count();
  fake->changeKnobs([&](tallowmere::DoubleKnobs& knobs) { knobs.dateOffsetSeconds = systemAhead + 7200; });
  auto* card =
      dynamic_cast<tallowmere::app::settings::SyncCard*>(window->account().findChild<QWidget*>("account.sync"));
  ASSERT_NE(card, nullptr);
  EXPECT_FALSE(card->clockLine().isVisibleTo(card)) << "nothing said before an answer told";
  account().sync().setSync(true);
  ASSERT_TRUE(settleUntil([&] { return account().sync().clockOffMinutes().has_value(); })) << "a look at the service";
  settle();
  EXPECT_TRUE(card->clockLine().isVisible());
  EXPECT_EQ(card->clockLine().text().toStdString(),
            "This computer’s clock is 2 hours behind the service’s. When a record is changed here and on another "
            "computer at once, the later clock wins: set this computer’s date and time right.");
  // The picture once the first look has ended, as a person sees the card after a moment.
  ASSERT_TRUE(settleUntil(
      [&] { return std::holds_alternative<tallowmere::SyncStatus::UpToDate>(account().sync().syncStatus().value); }));
  screenshotOfSignedInTab("settings-account-clock-behind");

  fake->changeKnobs([&](tallowmere::DoubleKnobs& knobs) { knobs.dateOffsetSeconds = systemAhead; });
  card->syncNow().click();
  ASSERT_TRUE(settleUntil([&] { return !account().sync().clockOffMinutes().has_value(); })) << "the clocks agree again";
  settle();
  EXPECT_FALSE(card->clockLine().isVisibleTo(card));
}

// A pass whose sends the service refused for the account's storage quota: the card says in words
// that the service has no room left, and what becomes of the changes.
TEST_F(AccountSheetsViewTest, TheSyncCardSaysWhenTheServiceHasNoRoomLeftForTheAccount) {
  openAccountTab();
  signedUpThroughModel();
  account().sync().setSync(true);
  ASSERT_TRUE(settleUntil([&] { return account().sync().syncLooks().nextLookAt.has_value(); }))
      << "the first pass ended";
  settle();
  auto* card =
      dynamic_cast<tallowmere::app::settings::SyncCard*>(window->account().findChild<QWidget*>("account.sync"));
  ASSERT_NE(card, nullptr);
  account().sync().scriptSyncStatus(tallowmere::SyncStatus{tallowmere::SyncStatus::StorageFull{}});
  settle();
  EXPECT_EQ(partsOf(*card).stateLine().text().toStdString(),
            "No room left on the service: changes wait on this computer.");
  screenshotOfSignedInTab("settings-account-storage-full");
}

}  // namespace
}  // namespace accountviewstest
