// The account's roads as a person walks them in the settings window, over the real account model
// and the service double behind its HTTPS front.
#include <sys/stat.h>

#include "app/Settings/Account/AccountCreateSheet.hpp"
#include "app/Settings/Account/CodeBoxes.hpp"
#include "app/Settings/tests/AccountViewsFixture.hpp"
#include "app/UI/ElidedLabel.hpp"
#include "base/Files.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/Localization/Keys.hpp"

namespace accountviewstest {
namespace {

class AccountRoadsTest : public AccountViewsTest {};

// One account is carried through sign-up, the code, the recovery key, sign-out and sign-in, so
// each stage stands on the state the one before left. The steps that wait are ASSERTs because
// nothing after them could work without the sheet or button they wait for.
TEST_F(AccountRoadsTest, ANewAccountKeepsItsKeySignsOutAndSignsInAgain) {
  openAccountTab();
  ASSERT_NE(window->account().findChild<QWidget*>("account.create"), nullptr);
  screenshot("settings-account-signed-out");

  pressInTab("account.create");
  ASSERT_TRUE(sheetOpen(Route::of(Route::Case::create)));
  EXPECT_FALSE(inSheet<QAbstractButton>("account.sheet.continue")->isEnabled());
  type("account.field.email", roadEmail);
  type("account.field.password", roadPassword);
  type("account.field.passwordAgain", roadPassword);
  screenshotOfSheet("account-create-details");
  keyIntoSheet(Qt::Key_Return);
  ASSERT_TRUE(
      settleUntil([&] { return partsOf(*window).accountSheet()->findChild<QWidget*>("account.field.code.1"); }));
  // Checked before the code is cut up below: `substr(3)` throws on an empty string.
  ASSERT_FALSE(lastCode().empty());

  // The code pasted into the first box spreads over all six.
  auto* first = inSheet<QLineEdit>("account.field.code.1");
  first->setFocus();
  // With the box's text selected, the insert replaces whatever it holds instead of adding to it.
  first->selectAll();
  // The code goes in with a space in its middle: 123456 is inserted as "123 456", and box 1 must
  // then hold 1 and box 6 hold 6, so the space takes up no box.
  first->insert(QString::fromStdString(lastCode().substr(0, 3) + " " + lastCode().substr(3)));
  settle();
  EXPECT_EQ(first->text().toStdString(), lastCode().substr(0, 1));
  EXPECT_EQ(inSheet<QLineEdit>("account.field.code.6")->text().toStdString(), lastCode().substr(5, 1));
  screenshotOfSheet("account-create-code");
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(
      settleUntil([&] { return partsOf(*window).accountSheet()->findChild<QWidget*>("account.sheet.recoveryKey"); }));
  ASSERT_TRUE(account().recoveryKey().pendingRecoveryKey());
  // Copied out of the model now, because closing the sheet empties the pending key and the copied
  // and saved text are compared with this one.
  const auto key = *account().recoveryKey().pendingRecoveryKey();

  // The key cannot be selected: it leaves only through Copy and Save.
  auto* keyBox = inSheet<QLabel>("account.sheet.recoveryKey");
  EXPECT_EQ(keyBox->textInteractionFlags(), Qt::NoTextInteraction);
  EXPECT_EQ(partsOf(*window).accountSheet()->findChild<QWidget*>("account.sheet.cancel"), nullptr)
      << "no way out but keeping the key";
  pressInSheet("account.sheet.copy");
  EXPECT_EQ(clipboard->held, key.grouped());
  ASSERT_EQ(clears.size(), 1u) << "the copy is taken back after a minute";
  const auto saved = root / "Recovery Key.txt";
  // The answer is queued before Save is pressed, so that it is there when the press asks where to
  // put the file.
  chooser->answers.push_back(saved);
  pressInSheet("account.sheet.save");
  struct stat info {};
  ASSERT_EQ(::stat(saved.c_str(), &info), 0);
  // The mask drops the file type from the mode and keeps the permission and set-id bits: a regular
  // file's 0100600 becomes 0600, while 0644 would fail because others could read the key.
  EXPECT_EQ(info.st_mode & 07777, 0600);
  // `rfind` from position 0 can match nowhere but at the start, so this asks whether the file
  // begins with the key and an empty line. A file that cannot be read counts as empty text and
  // fails; what follows the key is left open.
  EXPECT_EQ(base::files::readText(saved).value_or("").rfind(key.grouped().text() + "\n\n", 0), 0u);
  screenshotOfSheet("account-create-key");

  EXPECT_FALSE(inSheet<QAbstractButton>("account.sheet.done")->isEnabled());
  inSheet<QCheckBox>("account.sheet.kept")->setChecked(true);
  pressInSheet("account.sheet.done");
  ASSERT_TRUE(settleUntil([&] { return noSheet(); }));
  EXPECT_FALSE(account().recoveryKey().pendingRecoveryKey());
  EXPECT_FALSE(clipboard->held) << "closing the key takes the copy back";
  ASSERT_TRUE(settleUntil([&] { return partsOf(window->account()).emailLine() != nullptr; }));
  EXPECT_EQ(partsOf(window->account()).emailLine()->text().toStdString(), roadEmail);
  EXPECT_EQ(window->account().findChild<QLabel*>("account.service.inUse")->text().toStdString(),
            words(tallowmere::L10n::accountServiceOnThisComputer))
      << "the double this computer talks to, never a build without a service";
  screenshotOfSignedInTab("settings-account-signed-in");

  pressInTab("account.signOut");
  ASSERT_TRUE(settleUntil([&] { return !account().state().signedIn; }));
  // The model's state and the tab are waited for separately: the press below needs the button, not
  // just the signed-out state.
  ASSERT_TRUE(settleUntil([&] { return window->account().findChild<QWidget*>("account.signIn") != nullptr; }));

  pressInTab("account.signIn");
  ASSERT_TRUE(sheetOpen(Route::of(Route::Case::signIn)));
  EXPECT_EQ(inSheet<QLineEdit>("account.field.email")->text().toStdString(), roadEmail) << "the address follows";
  type("account.field.password", "not the password at all");
  keyIntoSheet(Qt::Key_Return);
  ASSERT_TRUE(settleUntil([&] { return sheetRefused(Outcome::Case::passwordWrong); }));
  EXPECT_TRUE(inSheet<QLineEdit>("account.field.password")->text().isEmpty()) << "a wrong password is emptied";
  screenshotOfSheet("account-sign-in-refused");
  // `type` adds to what a field holds, so the right password can be typed straight away just
  // because the refusal emptied the field.
  type("account.field.password", roadPassword);
  keyIntoSheet(Qt::Key_Return);
  ASSERT_TRUE(settleUntil([&] { return account().state().signedIn && noSheet(); }));
}

// A computer that signs in with the password to an account whose other computers sync (the
// service holds its records) is asked, as the sign-in closes, whether it syncs too; Not Now leaves
// sync off and asks no more; signed in to an account that holds nothing, it is not asked.
TEST_F(AccountRoadsTest, ASecondComputerSignedInWithThePasswordIsAskedWhetherItSyncsToo) {
  struct Case {
    const char* name;
    bool accountSyncs;
    // When this is empty the question must not appear at all.
    std::optional<const char*> answer;  // the button pressed; none: no question
    bool syncOn;
  };
  // In this order: the account's records stay on the service from one case to the next.
  const Case cases[] = {
      {"nothing synced yet", false, std::nullopt, false},
      {"syncs, not now", true, "account.joinSyncSheet.notNow", false},
      {"syncs, and this computer too", true, "account.joinSyncSheet.yes", true},
  };
  openAccountTab();
  // This leaves the account signed in, which is why each case begins by signing out.
  signedUpThroughModel();
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    if (each.accountSyncs) {
      // A deletion mark for a random record is enough for the service to hold something of the
      // account. The first case adds none, the second one, and the third another under a new
      // identifier, so two are there by then.
      const auto record = base::UUID::random();
      fake->objects().scriptTombstone(roadEmail, tallowmere::SyncObjectKind::details, record, record,
                                      base::UUID::random());
    }
    bool out = false;
    account().signOut([&] { out = true; });
    ASSERT_TRUE(settleUntil([&] { return out; }));
    ASSERT_TRUE(settleUntil([&] { return window->account().findChild<QWidget*>("account.signIn") != nullptr; }));
    pressInTab("account.signIn");
    ASSERT_TRUE(sheetOpen(Route::of(Route::Case::signIn)));
    // The sheet opens with the last address already filled in, and typing would add to it.
    inSheet<QLineEdit>("account.field.email")->clear();
    type("account.field.email", roadEmail);
    type("account.field.password", roadPassword);
    keyIntoSheet(Qt::Key_Return);
    // Waiting for no sheet at all could hang here, since the sync question may already have taken
    // the sign-in sheet's place. What is waited for is an open account and a route that is no
    // longer sign-in.
    ASSERT_TRUE(settleUntil([&] { return account().state().isOpen() && !sheetOpen(Route::of(Route::Case::signIn)); }));
    // Gives a question time to open, so that finding none in the first case means something.
    settle();
    if (each.answer) {
      ASSERT_TRUE(settleUntil([&] { return sheetOpen(Route::of(Route::Case::joinSync)); })) << "asked as it signs in";
      if (each.syncOn) screenshotOfSheet("account-join-sync-after-sign-in");
      pressInSheet(*each.answer);
    } else {
      EXPECT_FALSE(sheetOpen(Route::of(Route::Case::joinSync))) << "nothing to ask";
    }
    EXPECT_EQ(account().sync().syncOn(), each.syncOn);
    EXPECT_FALSE(account().sync().joinSyncWanted()) << "asked once";
    // Leaving the tab and coming back shows it anew, which would bring the question up again if
    // its answer had not been remembered.
    window->select(SettingsTab::general);
    window->select(SettingsTab::account);
    settle();
    EXPECT_FALSE(sheetOpen(Route::of(Route::Case::joinSync))) << "showing the tab again asks nothing more";
  }
}

}  // namespace
}  // namespace accountviewstest
