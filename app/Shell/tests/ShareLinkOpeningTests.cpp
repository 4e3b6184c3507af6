// A share page's link handed to the running program: the shell's receiving of it over the signed-in
// account's own sharing pass, with the question and the answer in hooks in place of message boxes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Library/tests/LiveLibraryWindowFixture.hpp"
#include "app/Shell/ShareLinkOpening.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AppSync.hpp"
#include "core/Localization/Keys.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareLink.hpp"

namespace tallowmere::app::testing {
namespace {

// The address that signUp registers and then uses to look up the sign-up code in the service
// double, so both steps must name the same one.
const std::string shareLinkEmail = "noor@example.org";
const std::string shareLinkPassword = "correct horse battery";

// Signs an account up against the in-process FakeService and opens links through a
// ShareLinkOpening made by opening() or openingOnScreen(). What the person would be asked or told
// lands in asked, told and shown, and the double's request log shows whether a share was really
// fetched.
class ShareLinkOpeningTest : public LiveLibraryWindowTest {
 protected:
  // The sync setting is written from syncOnAtStart here, so that field must have its value before
  // this runs.
  void adjust(AppEnvironment& env) override {
    env.account.service = fake;
    env.account.syncRunsOnItsOwn = false;
    Settings(settingsStore).account().setSyncOn(syncOnAtStart);
  }

  // The opening is built over model and main and its hooks capture this fixture. As a member it
  // would outlive the base TearDown, so it is dropped first.
  void TearDown() override {
    opening_.reset();
    LiveLibraryWindowTest::TearDown();
  }

  // Turns a call that reports through a callback into one that returns its outcome. If the wait
  // ends without an answer, the result is refused, so a comparison with done() fails instead of
  // reading an empty optional.
  AccountOutcome awaitOutcome(const std::function<void(AccountModel::Done)>& start) {
    std::optional<AccountOutcome> outcome;
    start([&](AccountOutcome o) { outcome = o; });
    drainUntil([&] { return outcome.has_value(); });
    return outcome.value_or(AccountOutcome::of(AccountOutcome::Case::refused));
  }
  // A failed ASSERT leaves only this function, not the test that called it, which is why callers
  // check HasFatalFailure() right after.
  void signUp() {
    auto& account = model->account();
    ASSERT_EQ(awaitOutcome(
                  [&](auto done) { account.startSignUp(shareLinkEmail, shareLinkPassword, shareLinkPassword, done); }),
              AccountOutcome::done());
    // The code is read straight from the double, in place of the person reading it from a message.
    const auto code = fake->account().latestCode(shareLinkEmail);
    ASSERT_TRUE(code);
    ASSERT_EQ(awaitOutcome([&](auto done) { account.completeSignUp(*code, done); }), AccountOutcome::done());
    account.recoveryKey().confirmRecoveryKeyKept();
    pump();
    // Tests open links as soon as this returns, so it waits until the account's sharing pass
    // exists, with sync off as well as on.
    drainUntil([&] { return model->sync().sharesPass() != nullptr; });
  }

  // The opening with its question answered `answer`; what it asked and told is kept.
  ShareLinkOpening& opening(bool answer) {
    // emplace destroys any earlier opening, so a reference returned before is no longer valid.
    // asked and told belong to the fixture and keep their entries across openings.
    opening_.emplace(model, Helpers::english(), main,
                     ShareLinkOpening::Hooks{.ask =
                                                 [this, answer](const ShareLinkOpening::Question& question) {
                                                   asked.push_back(question.title);
                                                   return answer;
                                                 },
                                             .tell = [this](const std::string& words) { told.push_back(words); }});
    return *opening_;
  }

  // The opening with the real question on screen, answered by `press`ing its button of that name.
  ShareLinkOpening& openingOnScreen(std::string press, std::string picture) {
    opening_.emplace(
        model, Helpers::english(), main,
        ShareLinkOpening::Hooks{.ask = {}, .tell = [this](const std::string& words) { told.push_back(words); }});
    // Queued before the caller reaches open(), so that it fires in the event loop that runs while
    // the modal question is up. press and picture are captured by value because this function has
    // returned by then.
    QTimer::singleShot(0, [this, press, picture] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) {
        ADD_FAILURE() << "no question on screen";
        return;
      }
      const auto buttonText = [box](const char* name) {
        auto* button = box->findChild<QAbstractButton*>(name);
        // A missing button yields an empty string, which makes the comparison of shown fail
        // instead of dereferencing null.
        return button ? button->text().toStdString() : std::string();
      };
      // Read before the click, which ends the question. The receiving button's words are taken
      // even when the test presses cancel.
      shown = {box->text().toStdString(), box->informativeText().toStdString(), buttonText("alert.shareLink.receive")};
      Helpers::writeScreenshot(box->grab().toImage(), picture);
      if (auto* button = box->findChild<QAbstractButton*>(QString::fromStdString(press)))
        button->click();
      else
        ADD_FAILURE() << "no button " << press;
    });
    return *opening_;
  }
  int sharesOpened() const {
    int count = 0;
    // Each comparison adds 0 or 1, so the sum is the number of requests under that path.
    for (const auto& request : fake->requests()) count += request.path.starts_with("/v1/shares/");
    return count;
  }

  bool syncOnAtStart = true;
  std::vector<std::string> shown;  // the question's title, detail and the words of its answer that receives
  // The double takes its time from the fixture's clock, so advancing that clock moves the
  // service's time too.
  std::shared_ptr<FakeService> fake = std::make_shared<FakeService>([clock = clock] { return clock->now(); });
  std::vector<std::string> asked;
  std::vector<std::string> told;
  std::optional<ShareLinkOpening> opening_;
};

// Well formed, but with a random id that the double holds no share for, so receiving it ends in
// the not-found words.
const std::string shareLinkOfNoShare = ShareLink::programLink(base::UUID::random(), ShareKey::make());

TEST_F(ShareLinkOpeningTest, OnlyALinkOfTheProgramsOwnFormIsTakenAndSignedOutItSaysToSignInFirst) {
  auto& shell = opening(true);
  // Another site's address, the program's scheme without a share path, a share path that climbs
  // folders, and an empty text.
  for (const std::string& text : {std::string("https://elsewhere.example/s/x#y"), std::string("tallowmere:--help"),
                                  std::string("tallowmere:/s/../../etc/passwd#key"), std::string()})
    shell.open(text);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(told.empty()) << "nothing is said of a text that is no link";

  shell.open(shareLinkOfNoShare);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(told, std::vector<std::string>{Helpers::english().words(L10n::shareLinkSignIn)});
}

TEST_F(ShareLinkOpeningTest, SignedInTheLinkIsReceivedOffTheMainThreadOnlyWhenThePersonSaysSo) {
  signUp();
  if (HasFatalFailure()) return;
  opening(false).open(shareLinkOfNoShare);
  EXPECT_EQ(asked, std::vector<std::string>{Helpers::english().words(L10n::shareLinkAskTitle)});
  // Runs what is queued on main first, so that an empty told means nothing was said rather than
  // not yet said.
  main.drain();
  EXPECT_TRUE(told.empty()) << "cancelled, nothing is received or said";
  const auto opened = [&] {
    int count = 0;
    for (const auto& request : fake->requests()) count += request.path.starts_with("/v1/shares/");
    return count;
  };
  EXPECT_EQ(opened(), 0);

  // The cancelled opening left its title in asked; without clearing, the size below would be 2.
  asked.clear();
  opening(true).open(shareLinkOfNoShare);
  EXPECT_EQ(asked.size(), 1u);
  drainUntil([&] { return !told.empty(); });
  EXPECT_EQ(told, std::vector<std::string>{Helpers::english().words(L10n::shareLinkNotFound)});
  EXPECT_EQ(opened(), 1) << "the share is opened by its id on the account's own service";
}

// A link opened with record sync on or off here, and the question's button pressed: with sync off
// the question says that receiving turns sync on, and its answer receives.
struct ShareLinkSyncCase {
  const char* name;
  bool syncOn;
  // The object name of the button to click, not its words, which differ with the sync setting.
  const char* press;
  std::string detail;
  std::string receive;
  bool opensTheShare;
  bool syncOnAfter;
  friend void PrintTo(const ShareLinkSyncCase& c, std::ostream* out) { *out << c.name; }
};

class ShareLinkOpeningWithSync : public ShareLinkOpeningTest, public ::testing::WithParamInterface<ShareLinkSyncCase> {
 protected:
  // The parameter has to reach syncOnAtStart before the base adjust writes it to the settings.
  void adjust(AppEnvironment& env) override {
    syncOnAtStart = GetParam().syncOn;
    ShareLinkOpeningTest::adjust(env);
  }
};

TEST_P(ShareLinkOpeningWithSync, TheAnswerThatReceivesIsTheOneTheQuestionOffers) {
  const auto& c = GetParam();
  signUp();
  if (HasFatalFailure()) return;
  // Makes sure signing up left the setting as the case needs it, so that syncOnAfter measures the
  // answer's effect.
  ASSERT_EQ(model->account().sync().syncOn(), c.syncOn);
  openingOnScreen(c.press, std::string("share-link-question-") + c.name).open(shareLinkOfNoShare);
  const auto words = [](L10n::Key key) { return Helpers::english().words(key); };
  EXPECT_EQ(shown, (std::vector<std::string>{words(L10n::shareLinkAskTitle), c.detail, c.receive}));
  if (c.opensTheShare) {
    drainUntil([&] { return !told.empty(); });
    EXPECT_EQ(told, std::vector<std::string>{words(L10n::shareLinkNotFound)}) << "the service was asked for the share";
  } else {
    main.drain();
    EXPECT_TRUE(told.empty());
  }
  EXPECT_EQ(sharesOpened(), c.opensTheShare ? 1 : 0);
  EXPECT_EQ(model->account().sync().syncOn(), c.syncOnAfter);
}

const auto english = []() -> const L10n::Strings& { return LibraryTestHelpers::english(); };
// The two cases with sync off see the same question and differ only in the button pressed:
// receiving gives one share request and sync on, cancelling gives none and leaves sync off.
INSTANTIATE_TEST_SUITE_P(
    ShareLinkOpening, ShareLinkOpeningWithSync,
    ::testing::Values(ShareLinkSyncCase{"SyncOn", true, "alert.shareLink.receive",
                                        english().words(L10n::shareLinkAskDetail),
                                        english().words(L10n::shareLinkAskReceive), true, true},
                      ShareLinkSyncCase{"SyncOffTurnedOn", false, "alert.shareLink.receive",
                                        english().words(L10n::shareLinkAskDetailSyncOff),
                                        english().words(L10n::shareLinkAskTurnOnSync), true, true},
                      ShareLinkSyncCase{"SyncOffCancelled", false, "alert.shareLink.cancel",
                                        english().words(L10n::shareLinkAskDetailSyncOff),
                                        english().words(L10n::shareLinkAskTurnOnSync), false, false}),
    [](const ::testing::TestParamInfo<ShareLinkSyncCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::app::testing
