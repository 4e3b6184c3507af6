// The approval sheet over the real account model, which talks to the service double through its
// HTTPS front with the program's own client. The double's scripted approving device plays the
// account's other computer: it offers at once, shows the code "864200", and refuses when told to.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/Settings/Account/AccountApprovalSheet.hpp"
#include "app/Settings/Account/CodeBoxes.hpp"
#include "app/Settings/tests/AccountViewsFixture.hpp"
#include "app/UI/AccountField.hpp"
#include "app/UI/BusyLine.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/AccountModel/AccountApproval.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesApprovals.hpp"
#include "core/ServiceRules/ScriptedApprover.hpp"

namespace {

using namespace accountviewstest;
using tallowmere::ApprovalEnding;
using tallowmere::ApprovalStep;
using Block = tallowmere::ApprovalSheetView::Block;

// Passed to the scripted approver as its code, so typing it is what approves; the wrong-code tests
// type "000011", which differs from it.
const std::string approvalSheetOtherCode = "864200";

// Each test starts with an account that exists on the double while this computer is still signed
// out of it. openFromSignIn must run before the other helpers, since they look into the open
// sheet. Two different codes then pass through the six boxes: first the e-mailed one, then the one
// the other device shows.
class AccountApprovalSheetTest : public AccountViewsTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the lines below already use the double.
    AccountViewsTest::SetUp();
    // The account exists only on the double; the script plays its signed-in computer.
    auto challenge = fake->account().signUpStart(roadEmail);
    ASSERT_TRUE(challenge.has_value());
    tallowmere::SignUpRequest request;
    request.challengeID = *challenge;
    request.code = fake->account().latestCode(roadEmail).value_or("");
    request.accountID = base::UUID::random();
    request.signInSecret = base::bytesOf("secret");
    request.kdf = tallowmere::KDFParameters::standard();
    request.device = tallowmere::ServiceDevice{base::UUID::random(), "linux", std::nullopt, std::nullopt, std::nullopt};
    ASSERT_TRUE(fake->account().signUpComplete(request));
    fake->setScriptedApprover(script);
    {
      // The sign-up above had a code e-mailed too. Emptying the list leaves in it just what the
      // approval itself sends, which AskAgainSendsANewCodeToTheSameAddressAndStartsClean counts.
      // The lock is held wherever this file touches the list.
      std::lock_guard guard(codesLock);
      codes.clear();
    }
  }

  // From the sign-in sheet's offer to the approval sheet, with the e-mailed code on its way.
  void openFromSignIn() {
    openAccountTab();
    // Set after openAccountTab and on every opening, because the value sits on the model's
    // approval object and the join-sync test throws the model away between its cases. With 20 ms
    // the tests notice the other device's answers quickly.
    account().approval().approvalPollInterval = std::chrono::milliseconds(20);
    sheets().setEmail(roadEmail);
    sheets().show(Route::of(Route::Case::signIn));
    settle();
    pressInSheet("account.sheet.approve");
    ASSERT_TRUE(settleUntil([&] { return sheetOpen(Route::of(Route::Case::approve)); }));
    ASSERT_EQ(approvalSheet()->block(), Block::email);
  }
  // Null when no sheet is open or the open one is of another kind, so blockIs can be polled while
  // sheets change.
  tallowmere::app::settings::AccountApprovalSheet* approvalSheet() {
    return dynamic_cast<tallowmere::app::settings::AccountApprovalSheet*>(partsOf(*window).accountSheet());
  }
  bool blockIs(Block block) { return approvalSheet() && approvalSheet()->block() == block; }
  // An empty step matches when no approval is under way.
  bool stepIs(const std::optional<ApprovalStep>& step) { return account().approval().approvalStep() == step; }
  // Pastes a code into the first box, from which it spreads over the six.
  void typeCode(const std::string& code) {
    auto* first = inSheet<QLineEdit>("account.field.code.1");
    ASSERT_NE(first, nullptr);
    first->setFocus();
    // QLineEdit::insert replaces the selection, so a digit left in the first box does not end up
    // in front of the new code.
    first->selectAll();
    first->insert(QString::fromStdString(code));
    settle();
  }
  // The open sheet's first widget of a class of ours (they carry no meta-object of their own, so
  // Qt's lookups by class cannot tell them from their base).
  template <typename W>
  W* ofSheet() {
    // Needs an open sheet, as the pointer is used unchecked. Wait for a block or a route before
    // calling anything built on this: boxes, boxesHold or hint.
    for (auto* widget : partsOf(*window).accountSheet()->findChildren<QWidget*>())
      if (auto* found = dynamic_cast<W*>(widget)) return found;
    return nullptr;
  }
  CodeBoxes* boxes() { return ofSheet<CodeBoxes>(); }
  // The words keep absent boxes apart from empty ones: a comparison with "" fails when there are
  // no boxes at all.
  std::string boxesHold() { return boxes() ? boxes()->code() : std::string("no boxes"); }
  QString hint() {
    auto* frame = ofSheet<tallowmere::app::AccountSheetFrame>();
    return frame ? frame->hint().text() : QString("no frame");
  }
  // The refusal line of the open block, when it shows.
  std::optional<QString> refusal() {
    // Visibility is asked relative to the sheet, so refusal lines that are hidden, or lie in a
    // hidden block, are passed over, whether or not the window itself is on screen.
    for (auto* widget : partsOf(*window).accountSheet()->findChildren<QWidget*>())
      if (auto* line = dynamic_cast<tallowmere::app::AccountRefusal*>(widget);
          line && line->isVisibleTo(partsOf(*window).accountSheet()))
        return line->text();
    return std::nullopt;
  }
  // A button that is not in the sheet counts as not enabled.
  bool enabled(const char* button) {
    auto* found = inSheet<QAbstractButton>(button);
    return found && found->isEnabled();
  }
  // Gets past the e-mailed code and waits for the other device's offer, leaving the boxes ready
  // for the code that device shows.
  void reachTheCodeStep() {
    openFromSignIn();
    typeCode(lastCode());
    pressInSheet("account.sheet.continue");
    ASSERT_TRUE(settleUntil([&] { return blockIs(Block::code); }));
  }
  std::string words(tallowmere::L10n::Key key) { return english().words(key); }

  // GoogleTest makes a new fixture object for each test, so each has its own account key and its
  // own refusing flag. The double shares this object, which lets a test change the flag after
  // SetUp has handed it over.
  std::shared_ptr<tallowmere::ScriptedApprover> script =
      std::make_shared<tallowmere::ScriptedApprover>(tallowmere::AccountKey::make(), approvalSheetOtherCode);
};

TEST_F(AccountApprovalSheetTest, AnotherDeviceApprovesThisComputerWithTheCodeItShows) {
  openFromSignIn();
  EXPECT_EQ(hint().toStdString(), "We sent a six-digit code to " + roadEmail + ".");
  screenshotOfSheet("account-approval-email");
  typeCode(lastCode().substr(0, 5));
  EXPECT_FALSE(enabled("account.sheet.continue")) << "five digits";
  typeCode(lastCode());
  ASSERT_TRUE(enabled("account.sheet.continue")) << "six digits";
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return blockIs(Block::code); })) << "the other device offered";
  EXPECT_EQ(hint(), QString::fromStdString(words(tallowmere::L10n::accountApprovalCode)));
  EXPECT_EQ(refusal(), std::nullopt) << "nothing wrong yet";
  // The e-mailed code must not be carried over into the boxes for the device's code.
  EXPECT_EQ(boxesHold(), "");
  screenshotOfSheet("account-approval-code");

  typeCode("000011");
  pressInSheet("account.sheet.continue");
  // The step counts wrong tries: code(0) before the first, code(1) after this one. Three are
  // allowed, so the sentence below says 3 - 1 = 2 left.
  ASSERT_TRUE(settleUntil([&] { return stepIs(ApprovalStep::code(1)); }));
  // The model's step can change before the sheet has redrawn, so the sheet gets its turn before
  // the boxes and the refusal are read.
  settle();
  EXPECT_EQ(boxesHold(), "") << "a wrong code empties the boxes";
  EXPECT_EQ(refusal(), QString("Wrong code. 2 tries left."));
  EXPECT_FALSE(enabled("account.sheet.continue"));
  screenshotOfSheet("account-approval-wrong");

  typeCode(approvalSheetOtherCode);
  EXPECT_EQ(refusal(), std::nullopt) << "six digits typed again";
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return noSheet(); })) << "approved: the sheet closes by itself";
  EXPECT_EQ(account().approval().approvalStep(), std::nullopt) << "the step is cleared";
  EXPECT_TRUE(account().state().isOpen());
  // Asserted, not just expected, because the next line dereferences the key.
  ASSERT_TRUE(account().accountKey());
  EXPECT_EQ(*account().accountKey(), script->accountKey()) << "the key came from the other device";
}

// A computer let into an account whose other computers sync (the service holds its records) is
// asked once, as the approval closes, whether it syncs too; one let into an account that holds
// nothing yet is not asked.
TEST_F(AccountApprovalSheetTest, AComputerLetIntoAnAccountThatSyncsIsAskedOnceWhetherItSyncsToo) {
  struct Case {
    const char* name;
    bool accountSyncs;
    std::optional<const char*> answer;  // the button pressed; none: no question
    bool syncOn;
  };
  // In this order: the account's records stay on the service from one case to the next.
  const Case cases[] = {
      {"nothing synced yet", false, std::nullopt, false},
      {"syncs, and this computer too", true, "account.joinSyncSheet.yes", true},
      {"syncs, not now", true, "account.joinSyncSheet.notNow", false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    if (each.accountSyncs) {
      // One tombstone, the mark of a deleted record, is enough for the service to hold something
      // for the account. It is written in the name of the script's device, so it comes from
      // another computer than this one. The third case adds a second one under a fresh id.
      const auto record = base::UUID::random();
      fake->objects().scriptTombstone(roadEmail, tallowmere::SyncObjectKind::details, record, record,
                                      script->deviceID());
    }
    reachTheCodeStep();
    typeCode(approvalSheetOtherCode);
    pressInSheet("account.sheet.continue");
    // Both conditions are needed: the question comes as the approval closes, so an open account
    // with the step still set is too early.
    ASSERT_TRUE(settleUntil([&] { return account().state().isOpen() && !account().approval().approvalStep(); }));
    // Gives a question time to appear; without it, the case that expects no sheet could pass
    // before one had a chance to open.
    settle();
    if (each.answer) {
      ASSERT_TRUE(settleUntil([&] { return sheetOpen(Route::of(Route::Case::joinSync)); })) << "asked as it joins";
      if (each.syncOn) screenshotOfSheet("account-join-sync");
      pressInSheet(*each.answer);
      EXPECT_TRUE(noSheet());
    } else {
      EXPECT_TRUE(noSheet()) << "nothing to ask";
    }
    EXPECT_EQ(account().sync().syncOn(), each.syncOn);
    EXPECT_FALSE(account().sync().joinSyncWanted()) << "asked once";
    // Showing the tab again asks nothing more.
    window->select(SettingsTab::general);
    window->select(SettingsTab::account);
    settle();
    EXPECT_TRUE(noSheet());
    // The next case joins afresh.
    bool out = false;
    // The callback writes to a local variable of this round, so the wait below must end before the
    // round does.
    account().signOut([&] { out = true; });
    ASSERT_TRUE(settleUntil([&] { return out; }));
    // The window goes before the model it draws from, and what is still queued runs last. The next
    // round's openFromSignIn then builds both again, while the double keeps the account and its
    // records.
    closeWindow();
    model.reset();
    main.drain();
  }
}

TEST_F(AccountApprovalSheetTest, AWrongEmailCodeMarksTheBoxesUntilTheCodeIsEdited) {
  openFromSignIn();
  const auto right = lastCode();
  // The double picks the code, so a fixed wrong one could happen to be right. If "111111" was
  // sent, "222222" is typed; for any other code "111111" is.
  const std::string wrong = right == "111111" ? "222222" : "111111";
  typeCode(wrong);
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return sheetRefused(Outcome::Case::codeWrong); }));
  ASSERT_NE(boxes(), nullptr);
  EXPECT_TRUE(boxes()->refused());
  EXPECT_TRUE(refusal().has_value()) << "the refusal in place of the spam hint";
  EXPECT_FALSE(enabled("account.sheet.continue")) << "held until the code is edited";
  // Unlike a wrong code from the other device, which empties the boxes, a wrong e-mailed code
  // stays to be corrected.
  EXPECT_EQ(boxesHold(), wrong) << "the typed code stays";

  auto* last = inSheet<QLineEdit>("account.field.code.6");
  last->setFocus();
  // Removing one digit is already an edit, so the mark goes although the code is now incomplete.
  QTest::keyClick(last, Qt::Key_Backspace);
  settle();
  EXPECT_FALSE(boxes()->refused());
  EXPECT_EQ(refusal(), std::nullopt) << "the spam hint returns";
}

TEST_F(AccountApprovalSheetTest, WhileNoDeviceHasOfferedTheSheetWaitsAndCancelClosesAtOnce) {
  // Taken away before the sheet opens, so that the right e-mailed code leads to the waiting block
  // and no offer moves it on.
  fake->setScriptedApprover(nullptr);
  openFromSignIn();
  typeCode(lastCode());
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return blockIs(Block::waiting); }));
  EXPECT_EQ(hint(), QString::fromStdString(words(tallowmere::L10n::accountApprovalOpen)));
  auto* busy = ofSheet<tallowmere::app::BusyLine>();
  ASSERT_NE(busy, nullptr);
  EXPECT_TRUE(busy->isVisibleTo(partsOf(*window).accountSheet()));
  screenshotOfSheet("account-approval-waiting");

  // From here the service cannot answer, so a Cancel that waited for it would leave the sheet
  // open, and the check below does not poll.
  fake->changeKnobs([](tallowmere::DoubleKnobs& knobs) { knobs.unreachable = true; });
  pressInSheet("account.sheet.cancel");
  EXPECT_TRUE(noSheet()) << "closed without waiting for the service";
  EXPECT_EQ(account().approval().approvalStep(), std::nullopt);
}

// The rows share one open sheet and run in this order for a reason: the lapsed one takes the
// approver away and nothing puts it back, so it has to be last.
TEST_F(AccountApprovalSheetTest, EachEndingShowsItsSentenceOverTheSameBlock) {
  struct Row {
    const char* name;
    ApprovalEnding ending;
    tallowmere::L10n::Key hint;
  };
  const Row rows[] = {
      {"refused on the other device", ApprovalEnding::refused, tallowmere::L10n::accountApprovalEndedRefused},
      {"three wrong codes", ApprovalEnding::wrongCodes, tallowmere::L10n::accountApprovalEndedWrong},
      {"lapsed", ApprovalEnding::expired, tallowmere::L10n::accountApprovalEndedExpired},
  };
  openFromSignIn();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Set for each row, since the script keeps the flag and would refuse in the wrong-codes row as
    // well.
    script->setRefuses(row.ending == ApprovalEnding::refused);
    if (row.ending == ApprovalEnding::expired) fake->setScriptedApprover(nullptr);
    // The first row already stands at the e-mail block; the later ones start from the ended block
    // of the row before.
    if (!blockIs(Block::email)) {
      pressInSheet("account.sheet.approvalAskAgain");
      // The e-mail block shows as soon as the button is pressed, before the new code has been
      // sent, so the sheet must also have stopped being busy before a code is typed.
      ASSERT_TRUE(settleUntil([&] { return blockIs(Block::email) && !approvalSheet()->busy(); }));
    }
    typeCode(lastCode());
    pressInSheet("account.sheet.continue");
    if (row.ending == ApprovalEnding::wrongCodes) {
      // Waits for code(0), code(1) and code(2) in turn, so each try is counted before the next is
      // typed; the third wrong code ends the approval instead of reaching code(3).
      for (std::int64_t wrong = 0; wrong < 3; ++wrong) {
        ASSERT_TRUE(settleUntil([&] { return stepIs(ApprovalStep::code(wrong)); }));
        settle();
        typeCode("000011");
        pressInSheet("account.sheet.continue");
      }
    }
    if (row.ending == ApprovalEnding::expired) {
      // The request has to be waiting before the clock moves; only then does the jump by its whole
      // lifetime make it lapse.
      ASSERT_TRUE(settleUntil([&] { return blockIs(Block::waiting); }));
      clock->advance(std::chrono::seconds(tallowmere::FakeService::approvalSeconds));
    }
    ASSERT_TRUE(settleUntil([&] { return blockIs(Block::ended); }));
    EXPECT_EQ(hint(), QString::fromStdString(words(row.hint)));
    // The ways on are the same after every ending; only the sentence differs.
    for (const char* button : {"account.sheet.approvalAskAgain", "account.sheet.approvalUsePassword",
                               "account.sheet.approvalUseRecoveryKey", "account.sheet.cancel"})
      EXPECT_TRUE(enabled(button)) << button;
    if (row.ending == ApprovalEnding::refused) screenshotOfSheet("account-approval-ended");
  }
}

TEST_F(AccountApprovalSheetTest, AskAgainSendsANewCodeToTheSameAddressAndStartsClean) {
  // A refusal is the shortest way to the ended block: no device code has to be typed.
  script->setRefuses(true);
  openFromSignIn();
  typeCode(lastCode());
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return blockIs(Block::ended); }));
  // Counted in a lambda called on the spot, so the lock is released before the waits below take it
  // again.
  const auto sentBefore = [&] {
    std::lock_guard guard(codesLock);
    return codes.size();
  }();
  sheets().setEmail("someone.else@example.org");  // the address the code went to is kept
  pressInSheet("account.sheet.approvalAskAgain");
  // Checked without waiting: the sheet goes back to the e-mail block at the press, not at the
  // service's answer.
  EXPECT_TRUE(blockIs(Block::email));
  EXPECT_EQ(boxesHold(), "") << "empty boxes";
  EXPECT_EQ(refusal(), std::nullopt);
  ASSERT_TRUE(settleUntil([&] {
    std::lock_guard guard(codesLock);
    // Exactly one more, so a press that sent two codes would fail here too.
    return codes.size() == sentBefore + 1;
  })) << "a new code";
  ASSERT_TRUE(settleUntil([&] { return !approvalSheet()->busy(); }));
  EXPECT_EQ(account().codeEmail(), roadEmail);
  EXPECT_EQ(hint().toStdString(), "We sent a six-digit code to " + roadEmail + ".");
}

TEST_F(AccountApprovalSheetTest, TheOtherWaysInLeaveForTheirSheets) {
  const std::pair<const char*, Route> rows[] = {
      {"account.sheet.approvalUsePassword", Route::of(Route::Case::signIn)},
      {"account.sheet.approvalUseRecoveryKey", Route::of(Route::Case::recoverWithKey)},
  };
  script->setRefuses(true);
  openFromSignIn();
  for (const auto& [button, route] : rows) {
    SCOPED_TRACE(button);
    // The first way in has left for the sign-in sheet, so the second row opens the approval again
    // from there. The script still refuses, and the new approval ends the same way.
    if (!sheetOpen(Route::of(Route::Case::approve))) {
      sheets().show(Route::of(Route::Case::signIn));
      settle();
      pressInSheet("account.sheet.approve");
      ASSERT_TRUE(settleUntil([&] { return sheetOpen(Route::of(Route::Case::approve)); }));
    }
    typeCode(lastCode());
    pressInSheet("account.sheet.continue");
    ASSERT_TRUE(settleUntil([&] { return blockIs(Block::ended); }));
    pressInSheet(button);
    EXPECT_TRUE(sheetOpen(route));
    EXPECT_EQ(account().approval().approvalStep(), std::nullopt) << "the ended step is cleared";
  }
}

// The sheets drawn in the dark appearance.
class AccountApprovalSheetDarkTest : public AccountApprovalSheetTest {
 protected:
  void SetUp() override {
    // Set before the base set-up and before a window opens, so the sheets are dark from their
    // first drawing.
    appearance = tallowmere::Appearance{.dark = true};
    AccountApprovalSheetTest::SetUp();
  }
};

TEST_F(AccountApprovalSheetDarkTest, TheApprovalStepsInTheDarkAppearance) {
  reachTheCodeStep();
  typeCode("000011");
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return stepIs(ApprovalStep::code(1)); }));
  settle();
  EXPECT_TRUE(refusal().has_value());
  screenshotOfSheet("account-approval-wrong-dark");
  // Showing no route closes the approval sheet, so the sign-in sheet below is opened from an empty
  // tab.
  sheets().show(std::nullopt);
  settle();
  sheets().show(Route::of(Route::Case::signIn));
  settle();
  screenshotOfSheet("account-sign-in-dark");
}

}  // namespace
